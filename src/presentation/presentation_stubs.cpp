#include "presentation/background_scroller.h"
#include "presentation/camera_resizer.h"
#include "presentation/camera_shaker.h"
#include "presentation/popup_text.h"
#include "presentation/ui_score_resizer.h"

namespace astral {

// Camera fitting and shake, background scroller, score pulse and popups: to be built (issue "Game spine"),
// each in a source file of its own that replaces this one.
ASTRAL_DEFINE_COMPONENT(CameraShaker);
ASTRAL_DEFINE_COMPONENT(CameraResizer, ASTRAL_FIELD(DefaultHeight), ASTRAL_FIELD(DefaultWidth),
                        ASTRAL_FIELD(MainCamera));
ASTRAL_DEFINE_COMPONENT(BackgroundScroller, ASTRAL_FIELD(scrollSpeed), ASTRAL_FIELD(scrollSpeedBoost),
                        ASTRAL_FIELD(boostDuration), ASTRAL_FIELD(backgroundHeight));
ASTRAL_DEFINE_COMPONENT(UiScoreResizer, ASTRAL_FIELD(ChangedScale), ASTRAL_FIELD(RecoverTime));
ASTRAL_DEFINE_COMPONENT(PopupText, ASTRAL_FIELD(UIText), ASTRAL_FIELD(animator));
ASTRAL_DEFINE_COMPONENT(PopupTextManager, ASTRAL_FIELD(popupText));

void CameraShaker::SetShake(float, float, float) {}
void CameraShaker::start() {}
void CameraShaker::update() {}
void CameraResizer::start() {}
void CameraResizer::update() {}
void BackgroundScroller::start() {}
void BackgroundScroller::fixed_update() {}
void UiScoreResizer::ChangeScale() {}
void UiScoreResizer::start() {}
void UiScoreResizer::update() {}
void PopupText::setText(const std::string&) {}
void PopupText::start() {}
void PopupTextManager::showMessage(const std::string&, Vec3) {}

}  // namespace astral
