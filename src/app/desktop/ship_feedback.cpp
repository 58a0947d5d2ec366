#include "app/desktop/ship_feedback.h"

#include <algorithm>
#include <cmath>

#include "app/desktop/shapes.h"
#include "engine/core/world.h"
#include "player/player_controller.h"

namespace astral {
namespace {

constexpr float kHitSeconds = 0.35f;       ///< game seconds a hit's flash and shake last
constexpr float kShakePixels = 7.0f;       ///< largest shake at a 960-pixel play area
constexpr float kBubbleRadius = 1.6f;      ///< world units around the ship's centre
constexpr float kShipHalfSize = 1.2f;      ///< world units from the ship's centre that popups keep clear of
constexpr float kParkedHeight = 1.0f;      ///< a ship further off the play plane waits to respawn: no bubble
const Color kBubble{0.45f, 0.85f, 1, 1};

}  // namespace

void ShipFeedback::observe(World& world) {
    now_ = world.time();
    GameObject* ship = world.find_with_tag("Player");
    auto* controller = ship ? ship->get_component<PlayerController>() : nullptr;
    if (!controller) {
        last_health_ = -1;
        immune_ = false;
        in_play_ = false;
        return;
    }
    int health = controller->health();
    if (last_health_ >= 0 && health < last_health_) hit_time_ = now_;
    last_health_ = health;
    ship_position_ = ship->transform().position();
    in_play_ = std::abs(ship_position_.y) < kParkedHeight;
    immune_ = controller->isImmune() && in_play_;
}

PixelRect ShipFeedback::screen_rect(const Camera& camera) const {
    if (!in_play_) return {};
    Vec3 s = camera.world_to_screen(ship_position_);
    float half = kShipHalfSize * camera.pixels_per_unit(s.z);
    return {s.x - half, s.y - half, half * 2, half * 2};
}

float ShipFeedback::hit_strength() const {
    float t = (now_ - hit_time_) / kHitSeconds;
    return t >= 0 && t < 1 ? 1 - t : 0.0f;
}

Vec2 ShipFeedback::shake_offset(const PixelRect& play_area) const {
    float k = hit_strength();
    if (k <= 0) return {};
    float amplitude = kShakePixels * play_area.height / 960.0f * k;
    return {std::round(amplitude * std::sin(now_ * 97.0f)), std::round(amplitude * std::cos(now_ * 71.0f))};
}

void ShipFeedback::draw_bubble(GeometryBatch& batch, SDL_Texture* glow, const Camera& camera) const {
    if (!immune_) return;
    Vec3 s = camera.world_to_screen(ship_position_);
    float radius = kBubbleRadius * camera.pixels_per_unit(s.z);
    float pulse = 0.8f + 0.2f * std::sin(now_ * 6.0f);
    Color rim = kBubble;
    rim.a = 0.55f * pulse;
    batch.use(glow, Blend::add);
    batch.sprite({s.x, s.y}, radius * 1.05f, to_sdl({kBubble.r, kBubble.g, kBubble.b, 0.18f * pulse}));
    batch.use(nullptr, Blend::add);
    fill_soft_ring(batch, {s.x, s.y}, radius, std::max(radius * 0.18f, 3.0f), to_sdl(rim));
}

void ShipFeedback::draw_flash(GeometryBatch& batch, const PixelRect& play_area) const {
    float k = hit_strength();
    if (k <= 0) return;
    // A red wash, stronger toward the edges: four soft bands along the sides of the play area.
    SDL_Color red = to_sdl({1, 0.15f, 0.1f, 0.5f * k});
    float band = play_area.width * 0.22f;
    float x0 = play_area.x, y0 = play_area.y, x1 = x0 + play_area.width, y1 = y0 + play_area.height;
    batch.use(nullptr, Blend::alpha);
    fill_soft_band(batch, {x0, y0}, {x0, y1}, band * 2, band * 2, red);
    fill_soft_band(batch, {x1, y0}, {x1, y1}, band * 2, band * 2, red);
    fill_soft_band(batch, {x0, y0}, {x1, y0}, band * 2, band * 2, red);
    fill_soft_band(batch, {x0, y1}, {x1, y1}, band * 2, band * 2, red);
    SDL_Color wash = to_sdl({1, 0.2f, 0.15f, 0.12f * k});
    batch.fill_rect(play_area.x, play_area.y, play_area.width, play_area.height, wash);
}

}  // namespace astral
