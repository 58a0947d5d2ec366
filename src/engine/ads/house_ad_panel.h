#pragma once
// A house advertisement on screen: a full-screen panel on a canvas of its own, over the rest of the
// interface. An interstitial's close button appears after `close_delay`; a rewarded video counts down
// `reward_delay` ("Reward in 5 …"), then earns its reward and shows its close button, and skipping it
// before gives no reward. The panel counts real seconds, so it runs on while the game is paused; it pauses
// nothing itself.

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"

namespace astral {

class HouseAdPanel : public Component {
    ASTRAL_COMPONENT(HouseAdPanel, Component)
public:
    float close_delay = 2;   ///< real seconds before an interstitial's close button appears
    float reward_delay = 0;  ///< real seconds a rewarded video runs before its reward; 0 for an interstitial
    Ref<GameObject> close_button;
    Ref<GameObject> skip_button;
    Ref<Text> countdown;
    /// Called once when the video has earned its reward, and once when the panel goes (closed or removed).
    std::function<void()> on_reward;
    std::function<void()> on_close;

    /// Dismisses the ad and removes the panel; the close and skip buttons call this.
    void close();
    bool rewarded() const { return rewarded_; }

protected:
    /// The panel is modal from its creation: it takes all input until it goes.
    void awake() override;
    void update() override;
    void on_destroy() override;

private:
    void update_countdown();
    void notify_closed();

    float elapsed_ = 0;
    bool rewarded_ = false;
    bool closed_ = false;
};

enum class HouseAdFormat { interstitial, rewarded_video };

/// The countdown line of a rewarded video with `seconds_left` to go: "Reward in 5 …".
std::string reward_countdown_text(float seconds_left);

}  // namespace astral
