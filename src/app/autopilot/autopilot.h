#pragma once
// The autopilot (--autopilot): plays the game the way a person does, with fingers on the screen. It looks at
// the frame just drawn (ScreenReader), decides (Pilot) and queues touches into the world's input for the next
// frame, the same input path the desktop's mouse and fingers and the input scripts use, so a recorded
// autopilot session replays as it was played. It is deterministic: the same seed gives the same game and the
// same play.
//
// One finger steers: it goes down a little below the ship, and the ship keeps that offset to the finger, so
// the finger moves to the wanted place plus the offset. When that spot would be off the screen or on a
// button, the finger lifts and goes down again elsewhere. A second finger taps the weapon buttons. Away from
// play, it taps through the screens: closes advertisements, enters a name for the highscore table, plays
// again.

#include <cstdint>

#include "app/autopilot/autopilot_pilot.h"
#include "app/autopilot/autopilot_view.h"

namespace astral {

class World;

class Autopilot {
public:
    static constexpr int kSteeringFinger = 0;
    static constexpr int kTappingFinger = 1;
    static constexpr int kFramesBetweenTaps = 20;  ///< on the screens between games
    static constexpr float kWeaponHold = 3;        ///< seconds a chosen weapon is kept at least
    static constexpr float kLostShip = 0.4f;  ///< seconds without seeing the ship before the finger lifts
    static constexpr float kLaserTrial = 5;   ///< seconds the laser has at a boss to show it is worth it ...
    static constexpr float kLaserWorth = 0.05f;  ///< ... by taking this much of the boss's health bar

    explicit Autopilot(World& world) : world_(world), reader_(world) {}

    /// Looks at the last frame and queues the touches of the next; call between frames.
    void before_frame();

    /// Where the steering finger holds the ship relative to itself while it is down.
    const Vec3* finger_offset() const { return finger_down_ ? &offset_ : nullptr; }

private:
    bool navigate(const ScreenView& view);
    void fly(const ScreenView& view);
    void steer(Vec3 target);
    void choose_weapon(const ScreenView& view, WeaponChoice weapon);
    /// The laser at a boss, unless it has shown itself too weak (a low level) against this boss: the bar
    /// tells.
    WeaponChoice judge_laser(const ScreenView& view, WeaponChoice wanted);
    void put_finger_down(Vec3 ship);
    void lift_finger();
    void tap(Vec2 screen);

    World& world_;
    ScreenReader reader_;
    MotionTracker tracker_;
    Pilot pilot_;
    bool finger_down_ = false;
    Vec3 offset_;
    Vec3 ship_;
    float ship_seen_at_ = -1;
    float last_game_time_ = -1;
    WeaponChoice weapon_ = WeaponChoice::bolt;
    float weapon_since_ = 0;
    uint64_t next_tap_frame_ = 0;
    bool field_tapped_ = false;
    bool laser_weak_ = false;       ///< against the boss in sight
    float laser_trial_since_ = -1;  ///< game time the laser's trial began; below 0: none under way
    float laser_trial_fill_ = 0;    ///< the boss bar then
};

}  // namespace astral
