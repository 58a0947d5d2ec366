/*
 * Makes a pulse: ChangeScale() jumps to ChangedScale and notes the time, and update() eases back
 * to the scale that start() recorded.
 */
#include "presentation/ui_score_resizer.h"

#include "engine/core/world.h"
#include "engine/math/mathf.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(UiScoreResizer, ASTRAL_FIELD(ChangedScale), ASTRAL_FIELD(RecoverTime));

namespace {
constexpr float SNAP_DISTANCE_SQUARED = 0.001f;
}

void UiScoreResizer::start() {
    InitialScale = transform().local_scale();
}

void UiScoreResizer::ChangeScale() {
    StartTime = world().time();
    transform().set_local_scale(ChangedScale);
}

void UiScoreResizer::update() {
    if ((transform().local_scale() - InitialScale).sqr_length() > SNAP_DISTANCE_SQUARED) {
        const float elapsed = world().time() - StartTime;
        // Without a RecoverTime, t is 1 and the scale is back at the next update, with no division
        // by 0.
        const float t = RecoverTime > 0 ? elapsed / RecoverTime : 1.0f;
        transform().set_local_scale(lerp(ChangedScale, InitialScale, t));
    } else {
        transform().set_local_scale(InitialScale);
    }
}

}  // namespace astral
