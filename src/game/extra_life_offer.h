#pragma once
// The extra-life offer as the player meets it: a button on the heads-up display while the ship's health is
// low, until one rewarded video has been shown in the game. The button opens GameManager's prompt, which
// freezes game time; the prompt's two buttons come here, so that play always resumes: when the shown video
// closes, at once (with a short notice) when no video was ready, and when the player declines.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"

namespace astral {

class GameManager;

class ExtraLifeOffer : public Component {
    ASTRAL_COMPONENT(ExtraLifeOffer, Component)
public:
    /// The heads-up display's button that opens the prompt (GameManager's PromptForExtraLife).
    Ref<GameObject> offerButton;
    /// Shown for `noticeSeconds` of game time when the player asked for a video and none was ready.
    Ref<GameObject> noVideoNotice;
    float noticeSeconds = 0;
    /// The offer stands while the ship's health is above 0 and below this share of its maximum.
    float lowHealthRate = 0;

    /// The prompt's accept button: asks for the rewarded video; play resumes when it closes, or at once.
    void WatchVideo();
    /// The prompt's decline button: closes the prompt and resumes play.
    void Decline();

protected:
    void start() override;
    void update() override;

private:
    bool offerStands(const GameManager& manager) const;
    bool videoShowing() const;
    /// Game time runs again; the pause panel is not open here, so TogglePause only resumes.
    void resume(GameManager& manager);
    Routine resumeWhenVideoCloses();
    Routine showNotice();

    Ref<GameManager> _manager;
    /// The ship of the game in which a video was shown: the offer is used up for that game.
    Ref<GameObject> _videoShownFor;
    bool _waitingForVideo = false;
};

}  // namespace astral
