/*
 * Runs the player's ship. Each frame it fires the current weapon, steers and then handles weapon
 * selection, while damage, healing and experience come in through separate methods that also
 * refresh the bars. Death does not remove the ship: it is hidden, loses its collider and is
 * parked, and a respawn routine brings it back at the cost of a life, or the game ends. The
 * current weapon, the remaining lives and the immunity flag are shared by these paths; after
 * start, only the immunity routine changes that flag.
 */
#include "player/player_controller.h"

#include <algorithm>

#include "combat/scene_services.h"
#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_system.h"
#include "player/bar.h"
#include "player/bolt_weapon.h"
#include "player/laser_weapon.h"
#include "player/sphere_weapon.h"
#include "presentation/game_services.h"
#include "presentation/popup_text.h"

namespace astral {

ASTRAL_DEFINE_RECORD(PlayerWeapons, ASTRAL_FIELD(Bolt), ASTRAL_FIELD(Sphere), ASTRAL_FIELD(Laser));

ASTRAL_DEFINE_COMPONENT(PlayerController, ASTRAL_FIELD(initialLife), ASTRAL_FIELD(moveSpeed), ASTRAL_FIELD(tiltFactor),
                        ASTRAL_FIELD(rateExpToHp), ASTRAL_FIELD(WeaponGlobalCooldown), ASTRAL_FIELD(weapons),
                        ASTRAL_FIELD(objEngine), ASTRAL_FIELD(respawnDelay), ASTRAL_FIELD(immuneDuration),
                        ASTRAL_FIELD(immuneBlinkInterval), ASTRAL_FIELD(proportionExpDrop),
                        ASTRAL_FIELD(extendRangeExpDrop), ASTRAL_FIELD(boundaryX), ASTRAL_FIELD(boundaryZ),
                        ASTRAL_FIELD(Clip_Weapon_Switch));

namespace {
/// Where a dead ship waits for its respawn: above the play plane, out of reach of aiming enemies and powerups.
constexpr Vec3 kParkingPosition{0, 10, 0};

// Null covers both cases, no object of that name and an object without the component, so callers
// need a single check.
template <class T>
T* component_on_named(World& world, std::string_view name) {
    GameObject* object = world.find(name);
    return object ? object->get_component<T>() : nullptr;
}
}  // namespace

PlayerWeapon* PlayerController::currentWeapon() const { return _currentWeapon.get(); }

bool PlayerController::isMobile() const {
    const GameServices* manager = GameMgr.get();
    return manager && manager->IsMobile();
}

// ---- creation and the frame ------------------------------------------------------------------------------------

void PlayerController::start() {
    // isMobile reads this reference and reports false while it is empty, so it is set before
    // anything else.
    GameMgr = find_game_services(world());
    findBars();
    Damageable::start();
    _isImmune = false;
    _remainingLife = initialLife;
    if (HealthBar* bar = healthCircle.get()) {
        bar->update(static_cast<float>(maxHealth), static_cast<float>(maxHealth));
        bar->updateLife(_remainingLife);
    }
    // Set directly and not through loadWeapon, so the game begins without the switch sound.
    _currentWeapon = weapons.Bolt;
    if (WeaponBar* bar = weaponCircle.get(); bar && _currentWeapon) bar->switchWeapon(*_currentWeapon);
    start_routine(immuneOnRespawn(immuneDuration, immuneBlinkInterval));
}

void PlayerController::findBars() {
    healthCircle = component_on_named<HealthBar>(world(), "HealthCircle");
    weaponCircle = component_on_named<WeaponBar>(world(), "WeaponCircle");
    if (!healthCircle) world().log().error("Can not find the health bar.");
    if (!weaponCircle) world().log().error("Can not find the weapon bar.");
}

void PlayerController::update() {
    const Input& input = world().input();
    if (PlayerWeapon* weapon = _currentWeapon.get()) {
        if (isMobile() || (input.button("Fire1") && health() > 0)) weapon->fire(0);
    }
    // The release is tested before this frame's weapon selection, so it concerns the weapon that
    // was in use when the button went up.
    if (weapons.Laser && _currentWeapon == weapons.Laser.get() && input.button_up("Fire1")) endLaserFire();
    move();
    handleWeaponSelect();
}

// ---- steering --------------------------------------------------------------------------------------------------

void PlayerController::move() {
    const Input& input = world().input();
    Vec3 steering = isMobile() ? mobileSteering() : Vec3{input.axis("Horizontal"), 0, input.axis("Vertical")};
    // Only long vectors are shortened: a diagonal of (1, 1) becomes about (0.71, 0.71) and is no
    // faster than a straight course, while a slight stick deflection keeps its lower speed.
    if (steering.sqr_length() > 1) steering = steering.normalized();
    Rigidbody* body = get_component<Rigidbody>();
    if (!body) return;
    body->set_velocity(steering * moveSpeed);
    Vec3 position = body->position();
    // Only x and z are held inside the boundaries; the height passes through unchanged.
    body->set_position({clamp(position.x, boundaryX.min, boundaryX.max), position.y,
                        clamp(position.z, boundaryZ.min, boundaryZ.max)});
    // The bank follows the steered velocity, which stays unclamped at a boundary.
    body->set_rotation(Quat::euler(0, 0, -(body->velocity().x * tiltFactor)));
}

Vec3 PlayerController::mobileSteering() {
    const Input& input = world().input();
    const Vec3 axes{input.axis("Horizontal"), 0, input.axis("Vertical")};
    // The latest input wins: a new touch takes the steering from the axes, and an axis value that
    // changes and is not zero takes it back. A key held steady does not, since only a change
    // counts.
    const bool touchBegan = input.touch_count() > 0 && input.touch(0).phase == TouchPhase::began;
    if (touchBegan)
        _axesSteer = false;
    else if (!(axes == _lastAxes) && axes.sqr_length() > 0)
        _axesSteer = true;
    _lastAxes = axes;
    const Vec3 touch = touchSteering();  // also when the keys steer: a touch keeps the offset it began with
    return _axesSteer || input.touch_count() == 0 ? axes : touch;
}

Vec3 PlayerController::touchSteering() {
    const Input& input = world().input();
    if (input.touch_count() < 1) return {};
    const Touch& touch = input.touch(0);
    // The old offset goes before any of the early returns below, so a finger that lands on a
    // button leaves none behind.
    if (touch.phase == TouchPhase::began) _offsetTouchId.reset();
    // A finger on an on-screen button (on any element of its object) presses it and does not steer.
    auto on_button = [](const UiElement& element) { return element.get_component<OnScreenButton>() != nullptr; };
    if (world().ui().raycast_first(touch.position, on_button)) return {};
    const Camera* camera = world().render().main_camera();
    if (!camera) return {};
    Vec3 finger = camera->screen_to_world({touch.position.x, touch.position.y, 0});
    Vec3 ship = transform().position();
    if (touch.phase == TouchPhase::began) {
        // Remembers where the finger landed relative to the ship, so the ship does not jump to it.
        // With the finger at x 5 and the ship at 2 the offset is 3; moving the finger to 6 then
        // steers by 6 - (2 + 3) = 1.
        ControlOffset = Vec3{finger.x, 0, finger.z} - ship;
        _offsetTouchId = touch.id;
        return {};
    }
    // The offset belongs to the finger it was taken from: a finger that began on a button (and slid off it),
    // or one that became the first touch when another lifted, does not steer with another finger's offset.
    if (touch.id != _offsetTouchId) return {};
    return {finger.x - (ship.x + ControlOffset.x), 0, finger.z - (ship.z + ControlOffset.z)};
}

// ---- weapons ---------------------------------------------------------------------------------------------------

void PlayerController::handleWeaponSelect() {
    // A bound input and the on-screen button of the same name count alike. The chain below acts on
    // one name per frame, the first that matches.
    auto wentDown = [this](std::string_view name) {
        return world().input().button_down(name) || world().ui().on_screen_button_down(name);
    };
    if (wentDown("Weapon1")) {
        loadWeapon(weapons.Bolt.get());
        endLaserFire();
    } else if (wentDown("Weapon2")) {
        loadWeapon(weapons.Sphere.get());
        endLaserFire();
    } else if (wentDown("Weapon3")) {
        // No endLaserFire here: choosing the laser again while it burns keeps its beam.
        loadWeapon(weapons.Laser.get());
    } else if (wentDown("WeaponNext")) {
        selectWeapon(cycledWeapon(1));
    } else if (wentDown("WeaponPrevious")) {
        selectWeapon(cycledWeapon(-1));
    }
}

PlayerWeapon* PlayerController::cycledWeapon(int step) const {
    PlayerWeapon* order[] = {weapons.Bolt.get(), weapons.Sphere.get(), weapons.Laser.get()};
    const PlayerWeapon* current = _currentWeapon.get();
    // A current weapon found in none of the slots counts as the first.
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        if (order[i] == current) at = i;
    }
    // Adding 3 keeps the index from going negative: one step back from slot 0 gives (0 - 1 + 3) %
    // 3 = 2, the laser. The result is null when that slot is empty, which loadWeapon ignores.
    return order[(at + step + 3) % 3];
}

void PlayerController::selectWeapon(PlayerWeapon* weapon) {
    loadWeapon(weapon);
    if (weapon != weapons.Laser.get()) endLaserFire();
}

void PlayerController::loadWeapon(PlayerWeapon* weapon) {
    if (!weapon) return;
    // The comparison needs the old weapon, so it comes before the assignment. Only a real change
    // delays the new weapon: at time 10 with a cooldown of 0.5 its NextFire becomes 10.5, while
    // picking the same weapon again costs nothing.
    if (_currentWeapon && _currentWeapon != weapon) weapon->NextFire = world().time() + WeaponGlobalCooldown;
    _currentWeapon = weapon;
    play_once(Audio, Clip_Weapon_Switch, transform().position());
    if (WeaponBar* bar = weaponCircle.get()) bar->switchWeapon(*weapon);
}

void PlayerController::endLaserFire() {
    if (LaserWeapon* laser = weapons.Laser.get()) laser->endFire();
}

void PlayerController::addWeaponExp(int exp) {
    PlayerWeapon* weapon = _currentWeapon.get();
    if (!weapon) return;
    if (weapon->isMaxLevel()) {
        // At the top level experience turns into health. The cast cuts the fraction, so 5 points
        // at a rate of 0.5 heal 2, and a result of 0 is dropped by applyHealing.
        applyHealing(static_cast<int>(rateExpToHp * static_cast<float>(exp)));
        return;
    }
    if (!weapon->addExperience(exp)) {
        if (WeaponBar* bar = weaponCircle.get()) bar->update(*weapon);
        return;
    }
    // After a level gain the progress counts toward another level, so the bar is set at once
    // instead of sliding there from the old level's value.
    if (WeaponBar* bar = weaponCircle.get()) bar->switchWeapon(*weapon);
    if (PopupTextManager* popup = find_popup_text_manager(world())) {
        popup->showMessage("LEVEL UP", transform().position());
    }
}

// ---- health and lives ------------------------------------------------------------------------------------------

void PlayerController::refreshHealthBar() {
    if (HealthBar* bar = healthCircle.get()) bar->update(static_cast<float>(health()), static_cast<float>(maxHealth));
}

void PlayerController::applyDamage(int damage) {
    // Immunity stops damage only; healing still gets through.
    if (_isImmune) return;
    Damageable::applyDamage(damage);
    refreshHealthBar();
}

void PlayerController::applyHealing(int healing) {
    if (healing <= 0) return;
    Damageable::applyHealing(healing);
    refreshHealthBar();
}

void PlayerController::addArmor(int armor) {
    // The maximum rises first, so that the healing after it has room for the added amount.
    maxHealth += armor;
    applyHealing(armor);
}

void PlayerController::addLife(int life) {
    _remainingLife += life;
    if (HealthBar* bar = healthCircle.get()) bar->updateLife(_remainingLife);
}

// ---- death and respawn -----------------------------------------------------------------------------------------

void PlayerController::destroy() {
    die();
    GameServices* manager = require_game_services(world());
    // The count is of lives in reserve: with 1 left the respawn lowers it to 0, and the next death
    // ends the game.
    if (_remainingLife >= 1) {
        start_routine(respawn());
    } else if (manager) {
        manager->DoGameover();
    }
}

void PlayerController::die() {
    spawnExplosion();
    play_once(Audio, Clip_OnDestroy, transform().position());
    // A weapon at the top level drops nothing.
    if (PlayerWeapon* weapon = _currentWeapon.get(); weapon && !weapon->isMaxLevel()) dropWeaponExperience(*weapon);
    setVisible(false);
    setColliderEnabled(false);
    // Parking comes last, because the explosion sound, the dropped experience and the popup use
    // the place where the ship died.
    transform().set_position(kParkingPosition);
}

void PlayerController::dropWeaponExperience(PlayerWeapon& weapon) {
    // Saved before the reset, since the drop is computed from it: 41 points at a proportion of 0.5
    // drop 20, the fraction being cut off.
    int lost = weapon.experience;
    weapon.experience = 0;
    int dropped = static_cast<int>(proportionExpDrop * static_cast<float>(lost));
    if (WeaponBar* bar = weaponCircle.get()) bar->update(weapon);
    if (GameServices* manager = require_game_services(world())) {
        const Collider* collider = get_component<Collider>();
        // Without a collider the configured range alone makes up the radius.
        float radius = (collider ? collider->bounds().extents.x : 0.0f) + extendRangeExpDrop;
        manager->dropExperience(transform().position(), radius, dropped);
    }
    show_popup(world(), "LOSE " + format_float(proportionExpDrop * 100) + "% EXP", transform().position());
}

void PlayerController::DoRespawn() { start_routine(respawn()); }

Routine PlayerController::respawn() {
    // The life is taken before the wait, so the bar shows the new count while the ship is still
    // away.
    _remainingLife -= 1;
    if (HealthBar* bar = healthCircle.get()) bar->updateLife(_remainingLife);
    co_await wait_seconds(respawnDelay);
    // Healing and the move to the origin come before the collider is switched on, so the ship
    // takes part in collisions again only once it is restored and in place.
    applyHealing(maxHealth);
    refreshHealthBar();
    transform().set_position(Vec3::zero());
    setVisible(true);
    setColliderEnabled(true);
    start_routine(immuneOnRespawn(immuneDuration, immuneBlinkInterval));
}

Routine PlayerController::immuneOnRespawn(float duration, float interval) {
    _isImmune = true;
    float elapsed = 0;
    if (duration <= 0) {
        _isImmune = false;
        co_return;
    }
    if (interval <= 0) {
        // Without a blink interval the cycles below would never add up to the duration: stay immune for the
        // duration, visible, without blinking.
        co_await wait_seconds(duration);
        _isImmune = false;
        co_return;
    }
    // Runs whole blink cycles and ends with the ship visible, so immunity can outlast the
    // duration: a duration of 1 with an interval of 0.3 takes two cycles, about 1.2 seconds. Even
    // a very short duration gets one full cycle.
    do {
        setVisible(false);
        co_await wait_seconds(interval);
        setVisible(true);
        co_await wait_seconds(interval);
        elapsed += 2 * interval;
    } while (elapsed < duration);
    _isImmune = false;
}

void PlayerController::setVisible(bool isOn) {
    // Only the renderer and the engine object are switched, not the ship's own object, on which
    // the respawn and blink routines were started.
    if (Renderer* renderer = get_component<Renderer>()) renderer->set_enabled(isOn);
    if (GameObject* engine = objEngine.get()) engine->set_active(isOn);
}

void PlayerController::setColliderEnabled(bool enabled) {
    if (Collider* collider = get_component<Collider>()) collider->set_enabled(enabled);
}

}  // namespace astral
