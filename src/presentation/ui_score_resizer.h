#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

/// Makes the score label pulse: each change jumps to ChangedScale and eases back over RecoverTime.
class UiScoreResizer : public Component {
    ASTRAL_COMPONENT(UiScoreResizer, Component)
public:
    Vec3 ChangedScale{1, 1, 1};
    float RecoverTime = 0;

    /// Starts a pulse.
    void ChangeScale();

protected:
    void start() override;
    void update() override;

private:
    Vec3 InitialScale{1, 1, 1};
    float StartTime = 0;
};

}  // namespace astral
