/*
 * Tests the house ads: loads that end after a random delay, the closing of an interstitial, the
 * countdown and reward of a video, and the ways a video ends without a reward. The tests step
 * through real time, because a video goes on while game time is frozen, and they read and click
 * the panel through its objects under "HouseAd". Handlers added in SetUp() count the closings and
 * rewards of the client's one rewarded video.
 */
#include "ads/house_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/test_world.h"

namespace astral {
namespace {

class HouseAdTest : public testing::WorldTest {
protected:
    HouseAdClient* ads = nullptr;
    int closed = 0;
    int rewarded = 0;

    // The counting handlers sit on the video of the client made in SetUp(), so a test that
    // installs another client gets no counts from the new one.
    void install(HouseAdSettings settings) {
        auto client = std::make_unique<HouseAdClient>(
            world, house_ad_layout(HouseAdContent{"GAME", "Play it", {"One", "Two"}}), settings);
        ads = client.get();
        world.set_ads(std::move(client));
    }
    void SetUp() override {
        WorldTest::SetUp();
        install({});
        RewardedVideo& video = ads->rewarded_video();
        video.add_closed_handler([this](const AdEvent&) { ++closed; });
        video.add_rewarded_handler([this](const AdEvent&) { ++rewarded; });
    }
    /// The rewarded video, loaded; its events are counted.
    RewardedVideo& loaded_video() {
        RewardedVideo& video = ads->rewarded_video();
        video.load("ca-app-pub-0000000000000000/0000000002");
        // 1.6 s is just past the longest load delay of 1.5 s, so the load has ended by then.
        run_real(1.6f);
        EXPECT_TRUE(video.is_loaded());
        return video;
    }
    /// Steps frames until `seconds` of real time have passed (game time may stand still).
    void run_real(float seconds) {
        // The small margin keeps rounding in the summed frame times from costing an extra frame.
        // The wait ends on a whole frame, so it can run over by up to one.
        double end = world.real_time() + seconds - 1e-4;
        while (world.real_time() < end) step();
    }
    GameObject* part(const char* name) const { return world.find(std::string("HouseAd/") + name); }
    void click(const char* name) {
        ASSERT_NE(part(name), nullptr) << name << " is not showing";
        part(name)->get_component<Button>()->click();
    }
};

TEST_F(HouseAdTest, LoadsEndAfterARandomDelayWithTheFillRate) {
    struct Case {
        float fill_rate;
        int min_filled, max_filled;
    };
    // Of 100 ads at a rate of 0.5, 50 are filled on average with a standard deviation of 5, so 35
    // to 65 allows three deviations either way. Rates of 1 and 0 leave nothing to chance.
    const Case cases[] = {{1.0f, 100, 100}, {0.5f, 35, 65}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        HouseAdSettings settings;
        settings.fill_rate = c.fill_rate;
        install(settings);
        std::vector<std::shared_ptr<Interstitial>> interstitials;
        for (int i = 0; i < 100; ++i) {
            interstitials.push_back(ads->create_interstitial("ca-app-pub-0000000000000000/0000000001"));
            interstitials.back()->load();
        }
        float start = world.real_time();
        // -1 marks an ad whose load has not been seen to end; one left at -1 would fail the check
        // of the shortest delay.
        std::vector<float> ended(interstitials.size(), -1);
        while (world.real_time() - start < 2.0f) {
            step();
            for (size_t i = 0; i < interstitials.size(); ++i) {
                bool loading = interstitials[i]->state() == FullScreenAd::State::loading;
                if (!loading && ended[i] < 0) ended[i] = world.real_time() - start;
            }
        }
        int filled = 0;
        for (const auto& ad : interstitials) filled += ad->is_loaded();
        EXPECT_GE(filled, c.min_filled) << c.fill_rate;
        EXPECT_LE(filled, c.max_filled) << c.fill_rate;
        EXPECT_GE(*std::min_element(ended.begin(), ended.end()), 0.5f - 1e-4f)
            << "none before the shortest delay";
        // The end of a load is noticed after a step, so it may be seen up to one frame late.
        EXPECT_LE(*std::max_element(ended.begin(), ended.end()), 1.5f + kStep) << "all by the longest delay";
        // An unfilled ad is idle again: the next load tries again.
        for (const auto& ad : interstitials) {
            if (ad->is_loaded()) continue;
            ad->load();
            EXPECT_EQ(ad->state(), FullScreenAd::State::loading);
        }
    }
}

TEST_F(HouseAdTest, AnInterstitialCanBeClosedAfterTwoSecondsAndPausesNothing) {
    auto interstitial = ads->create_interstitial("ca-app-pub-0000000000000000/0000000001");
    interstitial->add_closed_handler([this](const AdEvent&) { ++closed; });
    interstitial->load();
    run_real(1.6f);
    interstitial->show();
    ASSERT_NE(world.find("HouseAd"), nullptr);
    EXPECT_EQ(part("Title")->get_component<Text>()->text, "GAME");
    EXPECT_EQ(world.find("HouseAd/Close"), nullptr) << "no close button at first";
    float game_time = world.time();
    // The panel is checked about 1.9 s and then 2.05 s after the show, on either side of the
    // moment when the close button appears.
    run_real(1.9f);
    EXPECT_EQ(world.find("HouseAd/Close"), nullptr);
    run_real(0.15f);
    EXPECT_GT(world.time(), game_time + 2.0f) << "the game runs on behind the ad";
    EXPECT_EQ(world.time_scale(), 1.0f);
    click("Close");
    EXPECT_EQ(closed, 0) << "events arrive between frames";
    step();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(world.find("HouseAd"), nullptr);
    EXPECT_EQ(interstitial->state(), FullScreenAd::State::idle);
}

TEST_F(HouseAdTest, ARewardedVideoCountsDownInRealTimeThenRewardsOnce) {
    RewardedVideo& video = loaded_video();
    world.set_time_scale(0);  // the extra-life prompt freezes the game; the video runs on real time
    video.show();
    // The same Text is read to the end of the test, so the panel has to update this label in place
    // and not replace it.
    Text* countdown = part("Countdown")->get_component<Text>();
    EXPECT_EQ(countdown->text, "Reward in 5 \u2026");
    EXPECT_NE(part("Skip"), nullptr);
    EXPECT_EQ(part("Close"), nullptr);
    // The label shows the seconds left, rounded up: after 1.01 s, 3.99 are left and read as 4;
    // after 4.91 s, 0.09 reads as 1; by 5.03 s the reward has come.
    run_real(1.01f);
    EXPECT_EQ(countdown->text, "Reward in 4 \u2026");
    run_real(3.9f);
    EXPECT_EQ(countdown->text, "Reward in 1 \u2026");
    EXPECT_EQ(rewarded, 0);
    run_real(0.12f);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(countdown->text, "Reward earned");
    EXPECT_EQ(part("Skip"), nullptr);
    // The panel stays open well past the reward, which must not come a second time, neither while
    // waiting nor on the close.
    run_real(3.0f);
    click("Close");
    step();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 1);
    // Showing and closing the video must leave the time scale as the test set it, so the game
    // stays frozen.
    EXPECT_EQ(world.time_scale(), 0.0f);
}

TEST_F(HouseAdTest, SkippingTheVideoOrLosingThePanelClosesItWithoutAReward) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"skipped", [this] { click("Skip"); }},
        {"removed by a scene load", [this] { world.load_scene([](World&) {}); }},
    };
    for (const Case& c : cases) {
        // Both rows use the same client and video, so the counts start again at 0 and the second
        // load also shows that the video can be used again.
        closed = rewarded = 0;
        RewardedVideo& video = loaded_video();
        video.show();
        // 4 s is short of the 5 s needed for the reward, and the 2 s after the end go past it, so
        // a countdown that kept running would show up as a reward.
        run_real(4.0f);
        c.end();
        run_real(2.0f);
        EXPECT_EQ(closed, 1) << c.name;
        EXPECT_EQ(rewarded, 0) << c.name;
        EXPECT_EQ(world.find("HouseAd"), nullptr) << c.name;
        EXPECT_EQ(video.state(), FullScreenAd::State::idle) << c.name;
    }
}

}  // namespace
}  // namespace astral
