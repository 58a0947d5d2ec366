/*
 * Turns one frame's UI elements into batched shapes and text images. `draw` stores the frame's
 * clip, screen height, hovered button and focus in members, then walks the elements once and hands
 * each to the function for its type. Shapes queue in a shared batch, which must be flushed before
 * the clip changes, since the renderer applies the clip in force when it draws. An empty input
 * field marks its label in `placeholders_`, and the label's own later visit reads that mark to
 * draw it fainter, so the field has to come before its label in draw order.
 */
#include "app/desktop/ui_drawer.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/shapes.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "presentation/popup_text.h"

namespace astral {
namespace {

constexpr float kRoundedCorner = 0.25f;  ///< corner radius as a fraction of the shorter side
constexpr float kMaxCorner = 22.0f;      ///< canvas units
const Color kAccent{0.35f, 0.8f, 1, 1};
constexpr float kCaptionScale = 0.62f;  ///< a text's caption size, of the text's

// Multiplies the alpha instead of replacing it: a colour at 0.5 faded by 0.45 ends at 0.225.
Color with_alpha(Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }
// Each channel stops at 1, so 0.9 brightened by 1.3 gives 1 and not 1.17, which can shift the hue
// of bright colours. The alpha stays as it was.
Color shade(Color c, float k) { return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a}; }

Vec2 center_of(const PixelRect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

// Rectangles that are apart or only touch give a width or height of 0, never a negative one;
// `keep_off` relies on this to test for overlap.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// A negative `by` grows the rectangle, as the focus ring needs: -4 turns 100 × 40 into 108 × 48
// around the same centre. A positive one stops at size 0.
PixelRect inset(const PixelRect& r, float by) {
    return {r.x + by, r.y + by, std::max(r.width - 2 * by, 0.0f), std::max(r.height - 2 * by, 0.0f)};
}

constexpr Color kFocusColor{0.98f, 0.80f, 0.08f, 1};  ///< the focus ring: the titles' yellow
constexpr float kFocusRingWidth = 4;                  ///< canvas units

/// The look of an image on a button: darker while pressed, brighter under the mouse or with the focus, faded
/// when it cannot be used.
Color button_tint(World& world, const Image& image, Color color, bool highlighted) {
    // The order sets the priority: disabled wins over pressed, and pressed over highlighted. A
    // button in none of these states falls through to the touch test below.
    if (const Button* button = image.object().get_component<Button>()) {
        if (!button->interactable) return with_alpha(shade(color, 0.7f), 0.5f);
        if (button->pressed()) return shade(color, 0.78f);
        if (highlighted) return shade(color, 1.3f);
    }
    if (const OnScreenButton* on_screen = image.object().get_component<OnScreenButton>()) {
        for (const Touch& t : world.input().touches()) {
            if (on_screen->hit(t.position)) return shade(with_alpha(color, 1.25f), 1.35f);
        }
    }
    return color;
}

}  // namespace

// The x scale stands for both axes, so borders, corners and font sizes follow the width alone if
// an element is scaled unevenly.
float UiDrawer::scale_of(const UiElement& element) const { return element.transform().lossy_scale().x; }

// Null brings back the whole frame's clip. What is queued was meant for the old clip, so it is
// flushed before the new one is set.
void UiDrawer::set_clip(const PixelRect* rect) {
    batch_.flush();
    const PixelRect& r = rect ? *rect : clip_;
    // SDL counts y from the top, UI rectangles from the bottom: on a screen 600 high, a rectangle
    // at y 100 with height 50 has its top at 600 - 100 - 50 = 450.
    SDL_Rect sdl{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(screen_height_ - r.y - r.height)),
                 static_cast<int>(std::ceil(r.width)), static_cast<int>(std::ceil(r.height))};
    SDL_RenderSetClipRect(renderer_, &sdl);
}

void UiDrawer::draw(World& world, const PixelRect& clip, float screen_height) {
    screen_height_ = screen_height;
    clip_ = clip;
    placeholders_.clear();
    focus_ = world.ui().navigation_focus();
    hovered_ = nullptr;
    if (hover_) {
        // Hits that are not buttons are passed over, so a label lying on a button does not hide it
        // from the mouse; the first button in the list wins.
        for (const UiElement* hit : world.ui().raycast_all(*hover_)) {
            if (!dynamic_cast<const Button*>(hit)) continue;
            hovered_ = hit;
            break;
        }
    }
    set_clip(nullptr);
    bool ring_drawn = false;
    for (UiElement* element : world.ui().elements_in_draw_order()) {
        // Objects are compared, not components: the focus is a button or slider, while the image
        // drawn as its face is another component of the same object. The flag keeps the ring from
        // being drawn again, over the face, when a second component of that object comes up.
        if (focus_ && !ring_drawn && &element->object() == &focus_->object()) {
            draw_focus_ring(*focus_);  // behind the focused element's face: a border around it
            ring_drawn = true;
        }
        if (auto* image = dynamic_cast<Image*>(element)) draw_image(world, *image);
        else if (auto* text = dynamic_cast<Text*>(element)) draw_text(*text, placeholders_.count(text) ? 0.45f : 1.0f);
        else if (auto* slider = dynamic_cast<Slider*>(element)) draw_slider(world, *slider);
        else if (auto* field = dynamic_cast<InputField*>(element)) draw_input_field(world, *field);
    }
    // The last queued shapes must go out while the clip still holds; only then is clipping turned
    // off for whatever is drawn next.
    batch_.flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void UiDrawer::draw_focus_ring(const UiElement& element) {
    const float width = kFocusRingWidth * scale_of(element);
    batch_.use(nullptr, Blend::alpha);
    SDL_Color color = to_sdl(kFocusColor);
    if (dynamic_cast<const Slider*>(&element)) {
        // A slider's track is thin: an outline around it, with room for the knob.
        PixelRect r = inset(element.screen_rect(), -3 * width);
        // Four bars leave the inside empty. They overlap at the corners, which does not show
        // because the colour is opaque.
        fill_rounded_rect(batch_, {r.x, r.y, r.width, width}, 0, color);
        fill_rounded_rect(batch_, {r.x, r.y + r.height - width, r.width, width}, 0, color);
        fill_rounded_rect(batch_, {r.x, r.y, width, r.height}, 0, color);
        fill_rounded_rect(batch_, {r.x + r.width - width, r.y, width, r.height}, 0, color);
        return;
    }
    // Behind a button's face: a border of the focus colour around it.
    PixelRect r = inset(element.screen_rect(), -width);
    float radius = std::min(std::min(r.width, r.height) * kRoundedCorner, kMaxCorner * scale_of(element));
    fill_rounded_rect(batch_, r, radius, color);
}

void UiDrawer::draw_image(World& world, const Image& image) {
    float fill = image.fill_method == FillMethod::none ? 1.0f : image.fill_amount();
    // `hovered_` and `focus_` point to button or slider components, so the image has to look up
    // the one on its own object before it can compare.
    const UiElement* on_object = image.object().get_component<Button>();
    if (!on_object) on_object = image.object().get_component<Slider>();
    bool highlighted = on_object && (on_object == hovered_ || on_object == focus_);
    Color color = button_tint(world, image, image.color, highlighted);
    if (fill <= 0 || color.a <= 0) return;
    PixelRect r = image.screen_rect();
    Vec2 center = center_of(r);
    Vec2 radii{r.width * 0.5f, r.height * 0.5f};
    SDL_Color c = to_sdl(color);
    bool horizontal = image.fill_method == FillMethod::horizontal && fill < 1;
    // A horizontal fill draws the whole shape and lets the clip cut it, so rounded ends keep their
    // form: 200 pixels at 0.25 show the left 50. The spare pixel above and below keeps the clip's
    // rounding from shaving those edges.
    if (horizontal) {
        PixelRect shown = intersect(clip_, {r.x, r.y - 1, r.width * fill, r.height + 2});
        set_clip(&shown);
    }
    bool radial = image.fill_method == FillMethod::radial && fill < 1;
    // The sign carries the direction: a quarter fill is -90 degrees clockwise and 90 the other
    // way.
    float sweep = radial ? 360.0f * fill * (image.clockwise ? -1.0f : 1.0f) : 360.0f;
    batch_.use(nullptr, Blend::alpha);
    switch (image.shape) {
        case ImageShape::ring: {
            // The width is a fraction of the radius: 0.2 on a radius of 50 leaves a hole of radius
            // 40, and 1 leaves none.
            float thickness = std::clamp(image.ring_width, 0.0f, 1.0f);
            fill_ring(batch_, center, radii, radii * (1 - thickness), 90, sweep, c);
            break;
        }
        case ImageShape::circle:
            if (radial) fill_pie(batch_, radial_section(ellipse_outline(center, radii), center, 90, sweep), c);
            else fill_polygon(batch_, ellipse_outline(center, radii), c);
            break;
        case ImageShape::rounded: {
            // At scale 1, an 80 × 40 image gets a radius of 10, while 200 × 200 would get 50 and
            // is held at 22.
            float radius = std::min(std::min(r.width, r.height) * kRoundedCorner, kMaxCorner * scale_of(image));
            if (radial) fill_pie(batch_, radial_section(rounded_rect_outline(r, radius), center, 90, sweep), c);
            else fill_rounded_rect(batch_, r, radius, c);
            break;
        }
        case ImageShape::rect:
            if (radial) fill_pie(batch_, radial_section(rect_outline(r), center, 90, sweep), c);
            else fill_rounded_rect(batch_, r, 0, c);
            break;
    }
    // Flushes the shape under the narrowed clip and restores the frame's clip for the next
    // element.
    if (horizontal) set_clip(nullptr);
}

PixelRect UiDrawer::keep_off(PixelRect r, float text_width) const {
    constexpr float kGap = 4;
    // Only the drawn string counts, not its whole box.
    PixelRect drawn{r.x + (r.width - text_width) * 0.5f, r.y, text_width, r.height};
    // Moving off one rectangle can land the text on another that was already checked, hence a
    // second pass. The passes are bounded, so rectangles that push the text back and forth cannot
    // loop forever.
    for (int pass = 0; pass < 2; ++pass) {
        for (const PixelRect& clear : keep_clear_) {
            if (intersect(drawn, clear).width <= 0 || intersect(drawn, clear).height <= 0) continue;
            // With a clear area at y 100, height 50, and text at y 120, height 20, `up` is 154 and
            // `down` 76. Going up moves it 34 and going down 44, so it goes up; a tie also goes
            // up.
            float up = clear.y + clear.height + kGap, down = clear.y - kGap - drawn.height;
            bool up_fits = up + drawn.height <= clip_.y + clip_.height, down_fits = down >= clip_.y;
            bool go_up = up_fits && (!down_fits || up - drawn.y <= drawn.y - down);
            drawn.y = go_up ? up : down;
        }
    }
    r.y = drawn.y;
    return r;
}

void UiDrawer::draw_text(const Text& text, float alpha_scale) {
    int px = static_cast<int>(std::lround(text.font_size * scale_of(text)));
    Color color = with_alpha(text.color, alpha_scale);
    PixelRect rect = text.screen_rect();
    if (!keep_clear_.empty() && !text.text.empty() && text.object().get_component<PopupText>()) {
        rect = keep_off(rect, static_cast<float>(text_.measure(text.text, px, text.bold)));
    }
    // The left edge of the drawn string, not of its box, is kept, since a caption on the same line
    // is placed against it.
    float left = draw_string(text.text, rect, px, text.bold, static_cast<int>(text.alignment), color);
    if (text.caption.empty() || text.text.empty()) return;
    // Smaller and quieter than the text: a space before it on its line, or where the offset puts it.
    int caption_px = std::max(1, static_cast<int>(std::lround(static_cast<float>(px) * kCaptionScale)));
    float width = static_cast<float>(text_.measure(text.caption, caption_px, true));
    // A caption colour with alpha 0 counts as not set: the caption then takes the text's colour,
    // already scaled by `alpha_scale`, at 0.8 of its alpha.
    Color caption_color = text.caption_color.a > 0 ? with_alpha(text.caption_color, alpha_scale) : with_alpha(color, 0.8f);
    if (text.caption_offset == Vec2{}) {
        float gap = static_cast<float>(px) * 0.3f;
        draw_string(text.caption, {left - gap - width, rect.y, width, rect.height}, caption_px, true, 2, caption_color);
        return;
    }
    Vec2 at = center_of(rect) + text.caption_offset * scale_of(text);
    // The height only makes a box centred on `at`; `draw_string` centres the string in it, so 1.4
    // does not affect the size.
    float height = static_cast<float>(caption_px) * 1.4f;
    draw_string(text.caption, {at.x - width * 0.5f, at.y - height * 0.5f, width, height}, caption_px, true, 1, caption_color);
}

float UiDrawer::draw_string(const std::string& str, const PixelRect& r, int px, bool bold, int align, Color color) {
    if (str.empty() || color.a <= 0 || px <= 0) return r.x;
    // One pixel of tolerance absorbs the rounding of the width: in a box 100 wide a string
    // measuring 101 stays on one line, while 102 wraps at 100.
    int wrap = text_.measure(str, px, bold) > static_cast<int>(r.width) + 1 ? static_cast<int>(r.width) : 0;
    const TextCache::Entry* entry = text_.get(str, px, bold, wrap, align);
    if (!entry) return r.x;
    float w = static_cast<float>(entry->width), h = static_cast<float>(entry->height);
    float x = align == 0 ? r.x : align == 2 ? r.x + r.width - w : r.x + (r.width - w) * 0.5f;
    float y = r.y + (r.height - h) * 0.5f;
    // Whole pixels, because the text is a ready-made pixel image and is placed without a fraction.
    x = std::round(x);
    y = std::round(y);
    float shadow = static_cast<float>(entry->shadow);
    batch_.blend_image(entry->texture, entry->pixels, entry->width + entry->shadow, x, y - shadow, to_sdl(color));
    return x;
}

void UiDrawer::draw_slider(World& world, const Slider& slider) {
    PixelRect r = slider.screen_rect();
    float span = slider.max_value - slider.min_value;
    // An empty range puts the knob at the left end instead of dividing by zero. A reversed range
    // works too: from 10 to 0, the value 5 gives -5 / -10 = 0.5.
    float t = span != 0 ? std::clamp((slider.value() - slider.min_value) / span, 0.0f, 1.0f) : 0.0f;
    float track_h = std::max(4.0f, r.height * 0.28f);
    float knob = r.height * 0.5f;
    PixelRect track{r.x, r.y + (r.height - track_h) * 0.5f, r.width, track_h};
    batch_.use(nullptr, Blend::alpha);
    fill_rounded_rect(batch_, track, track_h * 0.5f, to_sdl(slider.track_color));
    float knob_x = r.x + r.width * t;
    if (t > 0) {
        // At least as wide as the track is high, so that the rounded ends keep their shape at
        // small values.
        PixelRect filled{track.x, track.y, std::max(knob_x - track.x, track_h), track_h};
        fill_rounded_rect(batch_, filled, track_h * 0.5f, to_sdl(slider.fill_color));
    }
    Vec2 at{knob_x, r.y + r.height * 0.5f};
    if (world.ui().selected_slider() == &slider) {
        fill_polygon(batch_, ellipse_outline(at, {knob * 1.45f, knob * 1.45f}), to_sdl(with_alpha(slider.fill_color, 0.35f)));
    }
    // Drawn from back to front: the halo of a selected slider, a shadow 1.5 pixels lower, then the
    // knob over both.
    fill_polygon(batch_, ellipse_outline({at.x, at.y - 1.5f}, {knob, knob}), to_sdl({0, 0, 0, 0.35f}));
    fill_polygon(batch_, ellipse_outline(at, {knob, knob}), to_sdl({0.96f, 0.97f, 1, 1}));
}

void UiDrawer::draw_input_field(World& world, const InputField& field) {
    PixelRect r = field.screen_rect();
    float scale = scale_of(field);
    float radius = std::min(r.height * 0.3f, kMaxCorner * scale);
    float border = std::max(1.5f, 2 * scale);
    bool focused = world.ui().focused_field() == &field;
    batch_.use(nullptr, Blend::alpha);
    fill_rounded_rect(batch_, r, radius, to_sdl(focused ? kAccent : Color{1, 1, 1, 0.35f}));
    // The border is what remains of the first fill around this smaller one; taking the border off
    // the radius keeps it evenly wide around the corners.
    fill_rounded_rect(batch_, inset(r, border), radius - border, to_sdl({0.04f, 0.06f, 0.12f, 0.92f}));
    const Text* label = field.text_component.get();
    if (label && field.text.empty() && !focused) placeholders_.insert(label);
    int px = label ? static_cast<int>(std::lround(label->font_size * scale_of(*label))) : static_cast<int>(r.height * 0.5f);
    PixelRect text_rect = label ? label->screen_rect() : inset(r, 10 * scale);
    // A label is an element of its own and draws the text on its own visit, so the field draws the
    // string only when it has none.
    if (!label) {
        bool empty = field.text.empty() && !focused;
        draw_string(empty ? field.placeholder : field.text, text_rect, px, false, 0,
                    empty ? Color{1, 1, 1, 0.45f} : Color::white());
    }
    // The caret shows for the first 0.55 of every second.
    bool blink_on = std::fmod(world.real_time(), 1.0f) < 0.55f;
    if (!focused || !blink_on) return;
    int align = label ? static_cast<int>(label->alignment) : 0;
    float width = static_cast<float>(text_.measure(field.text, px, label && label->bold));
    // The caret follows the text's end under each alignment: in a box at x 100, 200 wide, a text
    // of 60 ends at 160 on the left, 230 centred and 300 on the right.
    float end = align == 0 ? text_rect.x + width
              : align == 2 ? text_rect.x + text_rect.width
                           : text_rect.x + (text_rect.width + width) * 0.5f;
    float caret_h = static_cast<float>(px) * 1.1f;
    PixelRect caret{std::round(end + 2), text_rect.y + (text_rect.height - caret_h) * 0.5f, std::max(2.0f, scale * 2), caret_h};
    batch_.use(nullptr, Blend::alpha);
    fill_rounded_rect(batch_, caret, 0, to_sdl(kAccent));
}

}  // namespace astral
