/*
 * Keeps an object's health and turns its changes into colour, flashes and death. applyDamage
 * either starts the short flash routine or calls the virtual destroy(), which lets a derived class
 * act first and ends in explosion, loot and removal. The low-health blink works on the material's
 * colour from fixed_update, while the hit flash swaps its shader, so the two can run together
 * without undoing each other.
 */
#include "combat/damageable.h"

#include <algorithm>

#include "combat/scene_services.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "presentation/camera_shaker.h"
#include "presentation/game_services.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Damageable, ASTRAL_FIELD(maxHealth), ASTRAL_FIELD(experience), ASTRAL_FIELD(healDropRate),
                        ASTRAL_FIELD(enabledDropSupply), ASTRAL_FIELD(EnabledShakeOnDeath),
                        ASTRAL_FIELD(vfxExplosion));

namespace {
constexpr Color kLightRed{1, 0.5f, 0.5f, 1};
constexpr float kLowHealthBlinkInterval = 0.15f;
constexpr float kHitFlashSeconds = 0.05f;
}  // namespace

Renderer* Damageable::materialRenderer() const { return object().get_component_in_children<Renderer>(); }

void Damageable::start() {
    SfxBase::start();
    _health = maxHealth;
    if (Renderer* renderer = materialRenderer()) _shaderNormal = renderer->material().shader;
}

void Damageable::fixed_update() {
    // The comparison is strict: with maxHealth 100 the limit is 25, so 24 blinks and 25 does not.
    if (static_cast<float>(maxHealth) * LOW_HEALTH_RATE > static_cast<float>(_health)) {
        blinkOnLowHealth();
        return;
    }
    // Written at every healthy step, so that healing out of the low range also clears a red left
    // behind by the blink.
    if (Renderer* renderer = materialRenderer()) renderer->material().color = Color::white();
}

void Damageable::blinkOnLowHealth() {
    if (world().time() < NextColorChangeTime) return;
    if (Renderer* renderer = materialRenderer()) renderer->material().color = IsNextColorRed ? kLightRed : Color::white();
    IsNextColorRed = !IsNextColorRed;
    NextColorChangeTime = world().time() + kLowHealthBlinkInterval;
}

void Damageable::SetDifficulty(float difficulty) {
    Difficulty = difficulty;
    healDropRate *= difficulty;
    // The product is truncated: 15 at difficulty 1.5 gives 22. Both scaled fields are overwritten,
    // so a second call would multiply them again.
    maxHealth = static_cast<int>(static_cast<float>(maxHealth) * difficulty);
    _health = maxHealth;
}

void Damageable::applyDamage(int damage) {
    if (damage < 0) {
        world().log().warning("Invalid damage amount: negative value.");
        return;
    }
    // Hits that arrive after death stop here, which keeps score, loot and explosion to a single
    // payout.
    if (_health <= 0) return;
    _health -= damage;
    if (_health > 0) {
        start_routine(blinkOnHit());
        return;
    }
    // An overkill hit is raised back to zero before destroy() runs, so a further hit during the
    // death meets the check above.
    _health = 0;
    destroy();
}

void Damageable::applyHealing(int healing) {
    if (healing < 0) {
        world().log().warning("Invalid healing amount: negative value.");
        return;
    }
    _health = std::min(_health + healing, maxHealth);
}

Routine Damageable::blinkOnHit() {
    // The flash keeps hold of the renderer it started on, so that it restores the same material.
    Ref<Renderer> flashed = materialRenderer();
    // Hits may overlap, each with its own routine. Restoring the shader remembered in start(), not
    // the one found here, keeps a second hit from taking the flare for the normal look; the
    // earliest routine to finish ends the flash.
    if (Renderer* renderer = flashed.get()) renderer->material().shader = world().render().find_shader("FX/Flare");
    co_await wait_seconds(kHitFlashSeconds);
    if (Renderer* renderer = flashed.get()) renderer->material().shader = _shaderNormal;
}

void Damageable::spawnExplosion() {
    if (const GameObject* vfx = vfxExplosion.get()) {
        world().instantiate(*vfx, transform().position(), transform().rotation());
    }
}

void Damageable::destroy() {
    SfxBase::destroy();
    // Explosion and loot both read the object's transform, so they come before its removal.
    spawnExplosion();
    dropLoot();
    world().destroy(object());
}

void Damageable::dropLoot() {
    GameServices* manager = require_game_services(world());
    if (!manager) return;
    Vec3 center = transform().position();
    const Collider* collider = get_component<Collider>();
    // Half the collider's width along x gives the scatter radius; without a collider it is 0.
    float radius = collider ? collider->bounds().extents.x : 0.0f;
    if (experience >= 1) manager->dropExperience(center, radius, experience);
    if (world().random().value() <= healDropRate) manager->dropHealing(center, radius);
    if (enabledDropSupply) manager->dropRandomSupply(center, radius);
    if (EnabledShakeOnDeath) {
        if (CameraShaker* shaker = manager->cameraShaker().get()) shaker->SetShake(0.5f, 0.2f, 1.0f);
    }
}

}  // namespace astral
