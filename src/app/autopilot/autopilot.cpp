#include "app/autopilot/autopilot.h"

#include <array>
#include <string>

#include "engine/core/world.h"
#include "engine/input/input.h"

namespace astral {
namespace {

/// The buttons that lead from the screens between games back into play, the most urgent first.
constexpr std::array<const char*, 5> kWayBack = {"Close", "SubmitButton", "PlayAgainButton", "StartButton",
                                                 "BackButton"};
constexpr const char* kPlayerName = "Autopilot";

/// Where the steering finger goes down relative to the ship, in order of preference: below it, so the ship
/// stays in sight, else beside or above it.
constexpr std::array<Vec3, 5> kFingerOffsets = {Vec3{0, 0, -2.5f}, Vec3{-2.5f, 0, -1}, Vec3{2.5f, 0, -1},
                                                Vec3{0, 0, 2.5f}, Vec3{0, 0, -1}};

const char* weapon_button(WeaponChoice weapon) {
    switch (weapon) {
        case WeaponChoice::bolt:
            return "Weapon1";
        case WeaponChoice::sphere:
            return "Weapon2";
        case WeaponChoice::laser:
            return "Weapon3";
    }
    return "Weapon1";
}

}  // namespace

void Autopilot::before_frame() {
    const ScreenView& view = reader_.look();
    if (navigate(view)) return;
    bool time_moved = view.game_time != last_game_time_;
    last_game_time_ = view.game_time;
    if (time_moved) fly(view);
}

bool Autopilot::navigate(const ScreenView& view) {
    const ScreenControl* way = nullptr;
    for (const char* name : kWayBack)
        if ((way = view.control(ScreenControl::Kind::button, name))) break;
    if (!way) return false;
    // Between games: no steering, and the next game starts with the bolt again.
    lift_finger();
    tracker_.reset();
    pilot_ = Pilot{};
    weapon_ = WeaponChoice::bolt;
    if (world_.frame_count() < next_tap_frame_) return true;
    next_tap_frame_ = world_.frame_count() + kFramesBetweenTaps;
    for (const ScreenControl& c : view.controls) {
        if (c.kind != ScreenControl::Kind::text_field || !c.empty) continue;
        if (field_tapped_)
            world_.input().type_text(kPlayerName);
        else
            tap(c.centre);
        field_tapped_ = !field_tapped_;
        return true;
    }
    field_tapped_ = false;
    tap(way->centre);
    return true;
}

void Autopilot::fly(const ScreenView& view) {
    if (view.ship) {
        ship_ = *view.ship;
        ship_seen_at_ = view.game_time;
    } else if (ship_seen_at_ < 0 || view.game_time - ship_seen_at_ > kLostShip) {
        lift_finger();  // dead, or not yet there
        return;
    }
    const std::vector<Track>& tracks = tracker_.update(view);
    FlightPlan plan = pilot_.plan(ship_, tracks, view.boss_bar_shown, view.field);
    if (finger_down_)
        steer(plan.target);
    else if (view.ship)
        put_finger_down(ship_);
    choose_weapon(view, judge_laser(view, plan.weapon));
}

WeaponChoice Autopilot::judge_laser(const ScreenView& view, WeaponChoice wanted) {
    if (!view.boss_bar_shown) {
        laser_weak_ = false;  // the next boss gets its own trial
        laser_trial_since_ = -1;
        return wanted;
    }
    if (weapon_ != WeaponChoice::laser) {
        laser_trial_since_ = -1;
    } else if (laser_trial_since_ < 0) {
        laser_trial_since_ = view.game_time;
        laser_trial_fill_ = view.boss_bar_fill;
    } else if (view.game_time - laser_trial_since_ >= kLaserTrial) {
        laser_weak_ = laser_weak_ || laser_trial_fill_ - view.boss_bar_fill < kLaserWorth;
        laser_trial_since_ = view.game_time;
        laser_trial_fill_ = view.boss_bar_fill;
    }
    return wanted == WeaponChoice::laser && laser_weak_ ? WeaponChoice::bolt : wanted;
}

void Autopilot::steer(Vec3 target) {
    Vec2 at = reader_.to_screen(target + offset_);
    if (reader_.blocked(at)) {
        lift_finger();  // down again elsewhere next frame
        return;
    }
    world_.input().touch_move(kSteeringFinger, at);
}

void Autopilot::put_finger_down(Vec3 ship) {
    for (Vec3 offset : kFingerOffsets) {
        Vec2 at = reader_.to_screen(ship + offset);
        if (reader_.blocked(at)) continue;
        world_.input().touch_down(kSteeringFinger, at);
        offset_ = offset;
        finger_down_ = true;
        return;
    }
}

void Autopilot::lift_finger() {
    if (!finger_down_) return;
    world_.input().touch_up(kSteeringFinger);
    finger_down_ = false;
}

void Autopilot::choose_weapon(const ScreenView& view, WeaponChoice weapon) {
    if (weapon == weapon_ || view.game_time - weapon_since_ < kWeaponHold) return;
    const ScreenControl* button = view.control(ScreenControl::Kind::on_screen_button, weapon_button(weapon));
    if (!button) return;
    tap(button->centre);
    weapon_ = weapon;
    weapon_since_ = view.game_time;
}

void Autopilot::tap(Vec2 screen) {
    Input& input = world_.input();
    input.touch_down(kTappingFinger, screen);
    input.touch_up(kTappingFinger);  // held back by the input to the next frame: a tap of one frame
}

}  // namespace astral
