/*
 * Checks the scale pulse of a label: a jump to the changed scale, then a timed return to normal.
 * The tests trigger it directly and advance fixed frames of 0.05 s, so a recovery of 0.5 s takes
 * ten frames.
 */
#include "presentation/ui_score_resizer.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace astral {
namespace {

class UiScoreResizerTest : public astral::testing::WorldTest {
protected:
    static constexpr float kFrame = 0.05f;
    GameObject& label = world.create_object("Score");
    UiScoreResizer& pulse = label.add_component<UiScoreResizer>();

    void SetUp() override {
        WorldTest::SetUp();
        pulse.ChangedScale = {1.5f, 1.5f, 1};
        pulse.RecoverTime = 0.5f;
        step(1, kFrame);
    }
    Vec3 scale() const { return label.transform().local_scale(); }
};

TEST_F(UiScoreResizerTest, JumpsToTheChangedScaleAndEasesBack) {
    pulse.ChangeScale();
    EXPECT_EQ(scale(), (Vec3{1.5f, 1.5f, 1}));
    // Five frames are 0.25 s, half the recovery, so half of the extra 0.5 is left: 1.25.
    step(5, kFrame);
    EXPECT_NEAR(scale().x, 1.25f, 1e-4f);
    EXPECT_NEAR(scale().y, 1.25f, 1e-4f);
    EXPECT_EQ(scale().z, 1);
    step(5, kFrame);
    EXPECT_EQ(scale(), Vec3::one()) << "exactly the normal scale from RecoverTime on";
    step(3, kFrame);
    EXPECT_EQ(scale(), Vec3::one());
}

TEST_F(UiScoreResizerTest, APulseDuringAPulseStartsAgain) {
    pulse.ChangeScale();
    step(4, kFrame);
    pulse.ChangeScale();
    EXPECT_EQ(scale(), (Vec3{1.5f, 1.5f, 1}));
    // Had the first pulse run on, nine frames would have passed and the scale would be well below
    // 1.25.
    step(5, kFrame);
    EXPECT_NEAR(scale().x, 1.25f, 1e-4f);
}

TEST_F(UiScoreResizerTest, ATinyPulseSnapsBackAtTheNextFrame) {
    pulse.ChangedScale = {1.03f, 1, 1};  // squared distance 0.0009
    pulse.ChangeScale();
    step(1, kFrame);
    EXPECT_EQ(scale(), Vec3::one());
}

}  // namespace
}  // namespace astral
