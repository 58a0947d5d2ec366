/*
 * Runs each frame through a fixed chain of helpers built around one renderer. draw() observes the
 * ship, lays down the backdrop or a plain clear, draws the scene and the ship's effects inside the
 * camera's rectangle, and ends with the UI. The shared GeometryBatch holds triangles back, so it
 * is flushed before each clip change. Construction and destruction keep the helpers in dependency
 * order.
 */
#include "app/desktop/frame_drawer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/desktop/backdrop_drawer.h"
#include "app/desktop/geometry_batch.h"
#include "app/desktop/scene_drawer.h"
#include "app/desktop/ship_feedback.h"
#include "app/desktop/software_canvas.h"
#include "app/desktop/text_cache.h"
#include "app/desktop/ui_drawer.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"

namespace astral {
namespace {

/// The soft round sprite of particles: white, fading from the centre to the rim.
SDL_Texture* make_glow(SDL_Renderer* renderer) {
    constexpr int size = 64;
    std::vector<Uint32> pixels(size * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Pixel centres are mapped to -1 to 1, which keeps the sprite symmetric: column 0
            // gives -0.984 and column 63 gives 0.984.
            float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
            float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
            // The same curve as LightLayer::falloff: 1 at the centre, 0.2 at half the radius, 0 at
            // the rim. The clamp of d keeps the corners fully transparent.
            float a = (1 - d) * (1 - d) * (0.6f + 0.4f * (1 - d));
            pixels[static_cast<size_t>(y * size + x)] = 0x00FFFFFFu | (static_cast<Uint32>(a * 255.0f) << 24);
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, size, size);
    // A failed creation returns null, which the destructor and GeometryBatch::copy both accept.
    if (texture) SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
    return texture;
}

}  // namespace

std::vector<PixelRect> FrameDrawer::places_to_keep_clear(World& world, const Camera* camera) const {
    std::vector<PixelRect> places;
    if (camera) {
        // A width of 0 counts as no ship on screen.
        if (PixelRect ship = ship_->screen_rect(*camera); ship.width > 0) places.push_back(ship);
    }
    GameObject* manager_object = world.find_with_tag("GameManager");
    auto* manager = manager_object ? manager_object->get_component<GameManager>() : nullptr;
    if (const Text* score = manager ? manager->guiTextScore.get() : nullptr; score && score->object().active_in_hierarchy()) {
        places.push_back(score->screen_rect());
    }
    return places;
}

// Members are built in the order the class declares them: the canvas before the batch that takes
// its pointer, the batch and the text cache before the drawers that take references to them.
// Moving a declaration would hand out something not yet built.
FrameDrawer::FrameDrawer(SDL_Renderer* renderer, SDL_Surface* software_target)
    : renderer_(renderer),
      glow_(make_glow(renderer)),
      canvas_(SoftwareCanvas::attach(renderer, software_target)),
      batch_(std::make_unique<GeometryBatch>(renderer, canvas_.get())),
      text_(std::make_unique<TextCache>(renderer)),
      backdrop_(std::make_unique<BackdropDrawer>(renderer)),
      scene_(std::make_unique<SceneDrawer>(renderer, *batch_, glow_)),
      ship_(std::make_unique<ShipFeedback>()),
      ui_(std::make_unique<UiDrawer>(renderer, *batch_, *text_)) {}

FrameDrawer::~FrameDrawer() {
    // Users go before what they use; the glow texture goes last, after the scene drawer that was
    // given it.
    ui_.reset();
    scene_.reset();
    backdrop_.reset();
    text_.reset();
    batch_.reset();
    canvas_.reset();
    if (glow_) SDL_DestroyTexture(glow_);
}

bool FrameDrawer::has_font() const { return text_->available(); }

void FrameDrawer::set_hover(std::optional<Vec2> point) {
    ui_->set_hover(point);
}

int FrameDrawer::take_triangle_count() { return batch_->take_triangle_count(); }

void FrameDrawer::draw(World& world) {
    const Screen& screen = world.render().screen();
    world.render().take_clear_request();  // every frame starts from a cleared screen
    batch_->set_screen_height(static_cast<float>(screen.height));
    Camera* camera = world.render().main_camera();
    PixelRect rect = camera ? camera->pixel_rect()
                            : PixelRect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // The camera's rectangle counts Y from the bottom, SDL from the top: on a screen 960 high, y
    // 100 and height 800 give a top of 60.
    SDL_Rect clip{static_cast<int>(std::lround(rect.x)),
                  static_cast<int>(std::lround(static_cast<float>(screen.height) - rect.y - rect.height)),
                  static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height))};
    if (camera) ship_->observe(world);
    PixelRect whole{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // The backdrop covers the whole screen with opaque layers first; without one the frame starts cleared.
    bool backdrop = camera && backdrop_->draw(world, *batch_, glow_, *camera, whole);
    batch_->flush();
    if (!backdrop) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (camera) {
        if (!backdrop) {
            SDL_Color bg = to_sdl(camera->background);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
            SDL_RenderFillRect(renderer_, &clip);
        }
        SDL_RenderSetClipRect(renderer_, &clip);
        // The shake moves the scene and the bubble while the clip stays put. It is set back to
        // zero before the flash and the UI, which share this batch.
        batch_->set_offset(ship_->shake_offset(rect));
        scene_->draw(world, *camera);
        ship_->draw_bubble(*batch_, glow_, *camera);
        batch_->flush();
        batch_->set_offset({});
        ship_->draw_flash(*batch_, rect);
        // Triangles are clipped by the rectangle in force when they are drawn, not when they are
        // collected, so this comes before the clip is lifted.
        batch_->flush();
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
    ui_->set_keep_clear(places_to_keep_clear(world, camera));
    ui_->draw(world, rect, static_cast<float>(screen.height));
    text_->end_frame();
}

}  // namespace astral
