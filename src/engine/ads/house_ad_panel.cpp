/*
 * Drives a house ad's panel from creation to removal. awake() takes the input, and update() adds
 * up real time until the close button may appear, or until the reward is earned in a rewarded
 * video. Closing by button, by key or by destruction of the panel ends in notify_closed(), which
 * reports it once.
 */
#include "engine/ads/house_ad_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(HouseAdPanel, ASTRAL_FIELD(close_delay), ASTRAL_FIELD(reward_delay),
                        ASTRAL_FIELD(close_button), ASTRAL_FIELD(skip_button), ASTRAL_FIELD(countdown),
                        ASTRAL_METHOD(close));

std::string reward_countdown_text(float seconds_left) {
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when no time is left.
    int whole = static_cast<int>(std::ceil(std::max(seconds_left, 0.0f)));
    return "Reward in " + std::to_string(whole) + " \u2026";
}

void HouseAdPanel::awake() {
    world().ui().set_modal(&object());  // the ad takes all input until it goes
}

void HouseAdPanel::update() {
    // Escape (or the pad's B) closes the ad as its close button does, once that is shown.
    if (close_button && close_button->active_self() && world().input().captured_button_down("Cancel")) {
        close();
        return;
    }
    elapsed_ += world().real_delta_time();
    if (reward_delay > 0) {
        update_countdown();
    } else if (elapsed_ >= close_delay && close_button) {
        close_button->set_active(true);
    }
}

void HouseAdPanel::update_countdown() {
    if (rewarded_) return;
    if (elapsed_ < reward_delay) {
        if (countdown) countdown->text = reward_countdown_text(reward_delay - elapsed_);
        return;
    }
    // Set before the callback, and checked on entry, so the reward is reported once however long
    // the panel stays.
    rewarded_ = true;
    if (countdown) countdown->text = "Reward earned";
    if (skip_button) skip_button->set_active(false);
    if (close_button) close_button->set_active(true);
    if (on_reward) on_reward();
}

void HouseAdPanel::close() {
    if (closed_) return;
    world().destroy(object());
    notify_closed();
}

void HouseAdPanel::on_destroy() {
    notify_closed();
}

void HouseAdPanel::notify_closed() {
    if (closed_) return;
    // Set before on_close runs, so a close() from inside the callback, or the later on_destroy(),
    // does nothing more.
    closed_ = true;
    // Input is released only while this panel still holds it; another modal object that took over
    // keeps it.
    if (world().ui().modal() == &object()) world().ui().set_modal(nullptr);
    if (on_close) on_close();
}

}  // namespace astral
