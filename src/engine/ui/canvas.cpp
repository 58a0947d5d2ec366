/*
 * Keeps a canvas fitted to the camera's rectangle, and plays a rise-and-fade on an object under
 * it. The canvas refits at awake and on each update, so a resized view is picked up without a
 * call. The animator records position and alphas at start and derives each frame from them, so no
 * error builds up.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/widgets.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Canvas, ASTRAL_FIELD(reference_size));
ASTRAL_DEFINE_COMPONENT(Animator, ASTRAL_FIELD(clip), ASTRAL_FIELD(clip_length), ASTRAL_FIELD(rise),
                        ASTRAL_FIELD(fade));

void Canvas::fit() {
    PixelRect rect;
    if (Camera* camera = world().render().main_camera()) {
        rect = camera->pixel_rect();
    } else {
        const Screen& s = world().render().screen();
        rect = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    }
    // The smaller ratio lets the whole reference area fit: 540 x 960 in 1080 x 1600 gives min(2,
    // 1.67) = 1.67.
    float scale = std::min(rect.width / std::max(reference_size.x, 1.0f), rect.height / std::max(reference_size.y, 1.0f));
    if (scale <= 0) scale = 1;
    if (scale == scale_ && transform().position() == Vec3{rect.x, rect.y, 0}) return;
    scale_ = scale;
    transform().set_position({rect.x, rect.y, 0});
    transform().set_local_scale({scale, scale, 1});
}

void Animator::start() {
    start_local_ = transform().local_position();
    for (Text* t : object().get_components_in_children<Text>()) faded_.push_back({t, t->color.a});
    for (Image* i : object().get_components_in_children<Image>()) faded_.push_back({i, i->color.a});
}

void Animator::update() {
    elapsed_ += world().delta_time();
    // A clip without length jumps straight to its end.
    float t = clip_length > 0 ? std::min(elapsed_ / clip_length, 1.0f) : 1.0f;
    // Ease out: fast at first, settling at the top.
    float eased = 1 - (1 - t) * (1 - t);
    transform().set_local_position(start_local_ + Vec3{rise.x * eased, rise.y * eased, 0});
    if (!fade) return;
    // Opaque for the first half, then linear: t = 0.75 gives 0.5.
    float alpha = t < 0.5f ? 1.0f : 1.0f - (t - 0.5f) * 2.0f;
    for (const Faded& f : faded_) {
        Component* c = f.element.get();
        if (auto* text = dynamic_cast<Text*>(c)) text->color.a = f.alpha * alpha;
        else if (auto* image = dynamic_cast<Image*>(c)) image->color.a = f.alpha * alpha;
    }
}

}  // namespace astral
