/*
 * Tests AdDisplayer against a scripted ad client whose loads, rewards and closings the tests
 * trigger by hand, so that a chosen order of events can be played out. The tests cover the
 * requests made at creation, the cases around showing and rewarding, identifiers that turn ads
 * off, and settings that replace the defaults. Events reach the displayer between frames, so a
 * step() stands between a reward or a close and the check of its effect.
 */
#include "ads/ad_displayer.h"

#include <gtest/gtest.h>

#include "engine/ads/scripted_ad_client.h"
#include "support/test_world.h"

namespace astral {
namespace {

constexpr AdKind kInterstitial = AdKind::interstitial;
constexpr AdKind kVideo = AdKind::rewarded_video;

class AdDisplayerTest : public testing::WorldTest {
protected:
    ScriptedAdClient* ads = nullptr;
    AdDisplayer* displayer = nullptr;
    int rewards = 0;

    void SetUp() override {
        WorldTest::SetUp();
        install_client();
    }
    /// A fresh scripted client, with nothing counted.
    void install_client() {
        auto client = std::make_unique<ScriptedAdClient>();
        ads = client.get();
        // The world takes over the client; ads stays a plain pointer to it for the tests and has
        // to be renewed or cleared whenever the client is replaced.
        world.set_ads(std::move(client));
    }
    AdDisplayer& create() {
        displayer = &world.create_object("AdDisplayer").add_component<AdDisplayer>();
        step();  // start
        return *displayer;
    }
    /// Loads everything under way, with an ad.
    void fill() {
        ads->finish_loads(kInterstitial);
        ads->finish_loads(kVideo);
    }
    void accept_offer() {
        // The callback counts into the fixture, so rewards shows how often the displayer has paid
        // out, over however many acceptances.
        displayer->UserOptToWatchAd([this] { ++rewards; });
    }
};

TEST_F(AdDisplayerTest, AtCreationInitialisesAndLoadsOneOfEach) {
    create();
    EXPECT_EQ(AdDisplayer::Instance(), displayer);
    EXPECT_EQ(ads->application_id(), AdDisplayer::DEFAULT_APPLICATION_ID);
    EXPECT_EQ(ads->loads(kInterstitial), 1);
    EXPECT_EQ(ads->loads(kVideo), 1) << "the request at start finds the one of creation under way";
    EXPECT_EQ(ads->last_ad_unit(kInterstitial), AdDisplayer::DEFAULT_INTERSTITIAL_UNIT);
    EXPECT_EQ(ads->last_ad_unit(kVideo), AdDisplayer::DEFAULT_REWARDED_UNIT);
    // Keeping the object across loads is what lets the displayer survive in the scene-load case
    // below.
    EXPECT_TRUE(displayer->object().keep_across_loads());
}

TEST_F(AdDisplayerTest, EdgeCases) {
    struct Case {
        const char* name;
        std::function<void()> play;
    };
    const Case cases[] = {
        {"game-over panel before the first interstitial has loaded",
         [&] {
             // The request made at creation is still under way, so this call must not add another:
             // the count of 2 below leaves room just for the retry after the failed load.
             displayer->ShowAd();
             EXPECT_EQ(ads->shows(kInterstitial), 0) << "still loading: nothing shown";
             ads->finish_loads(kInterstitial, false);
             displayer->ShowAd();
             EXPECT_EQ(ads->shows(kInterstitial), 0);
             EXPECT_EQ(ads->loads(kInterstitial), 2) << "a second load request";
             ads->finish_loads(kInterstitial);
             displayer->ShowAd();
             EXPECT_EQ(ads->shows(kInterstitial), 1);
             ads->dismiss(kInterstitial);
             step();
             EXPECT_EQ(ads->loads(kInterstitial), 3) << "reloaded on close";
         }},
        {"extra life with nothing loaded",
         [&] {
             // The load from creation ends without an ad, so the acceptance finds nothing to show
             // and has to ask for a new video.
             ads->finish_loads(kVideo, false);
             accept_offer();
             EXPECT_EQ(ads->shows(kVideo), 0);
             EXPECT_EQ(ads->loads(kVideo), 2) << "a load request";
             step(10);
             EXPECT_EQ(rewards, 0);
             ads->finish_loads(kVideo);
             accept_offer();
             EXPECT_EQ(ads->shows(kVideo), 1) << "a later acceptance succeeds";
             ads->reward_video();
             step();
             // A count of 1 and not 2 shows that the callback of the first acceptance, which found
             // no video, did not run as well.
             EXPECT_EQ(rewards, 1);
         }},
        {"watched to the reward",
         [&] {
             fill();
             accept_offer();
             ASSERT_EQ(ads->shows(kVideo), 1);
             ads->reward_video();
             // A second reward event for the same showing must not pay out again.
             ads->reward_video();
             EXPECT_EQ(rewards, 0) << "events arrive between frames";
             step();
             EXPECT_EQ(rewards, 1) << "once";
             ads->dismiss(kVideo);
             step();
             EXPECT_EQ(rewards, 1);
             EXPECT_EQ(ads->loads(kVideo), 2) << "the next video is requested on close";
         }},
        {"closed before the reward",
         [&] {
             fill();
             accept_offer();
             // The video closes with no reward event before it, so the callback must stay unused
             // while the next video is still requested.
             ads->dismiss(kVideo);
             step();
             EXPECT_EQ(rewards, 0);
             EXPECT_EQ(ads->loads(kVideo), 2);
         }},
        {"a second displayer at a scene load",
         [&] {
             // Both ads are loaded before the scene changes, so the counts of 1 below show that
             // the copy requested nothing, and the shows at the end prove that the loaded ads are
             // still usable.
             fill();
             AdDisplayer* survivor = displayer;
             // The first displayer lives through the load, so the new scene's displayer finds an
             // instance already there and has to give way.
             world.load_scene([](World& w) { w.create_object("AdDisplayer").add_component<AdDisplayer>(); });
             step(2);
             auto all = world.find_components<AdDisplayer>();
             ASSERT_EQ(all.size(), 1u) << "the copy removed its own object";
             EXPECT_EQ(all[0], survivor);
             EXPECT_EQ(AdDisplayer::Instance(), survivor);
             EXPECT_EQ(ads->loads(kInterstitial), 1);
             EXPECT_EQ(ads->loads(kVideo), 1);
             survivor->ShowAd();
             accept_offer();
             EXPECT_EQ(ads->shows(kInterstitial), 1) << "the survivor kept its loaded ads";
             EXPECT_EQ(ads->shows(kVideo), 1);
         }},
        {"the displayer gone while its video shows",
         [&] {
             fill();
             accept_offer();
             // The reward and the close below come after the displayer has gone, so a handler left
             // on the video would call into a destroyed object.
             world.destroy(displayer->object());
             step();
             EXPECT_EQ(AdDisplayer::Instance(), nullptr);
             ads->reward_video();
             ads->dismiss(kVideo);
             step();
             EXPECT_EQ(rewards, 0) << "no handler outlives the displayer";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new client, a zero count and a new displayer for each case: the counts inside a case
        // start from the one load of each kind that create() causes.
        install_client();
        rewards = 0;
        create();
        c.play();
        // Reached through Instance() and not through displayer, which points to a destroyed object
        // after the last case. The step() completes the removal, as the next case's displayer
        // would otherwise find an instance and remove itself.
        if (AdDisplayer* d = AdDisplayer::Instance()) world.destroy(d->object());
        step();
    }
}

TEST_F(AdDisplayerTest, MalformedIdentifiersOrNoClientTurnAdsOff) {
    struct Case {
        const char* name;
        std::string_view setting;
        const char* value;
    };
    // A row with a value breaks one setting and leaves the other two at their defaults, so a
    // single bad identifier has to turn off both kinds of ad. The last row has no value and takes
    // the client away instead.
    const Case cases[] = {
        {"application id with a slash", AdDisplayer::APPLICATION_ID_SETTING,
         "ca-app-pub-0000000000000000/0000000000"},
        {"interstitial unit too short", AdDisplayer::INTERSTITIAL_UNIT_SETTING, "ca-app-pub-123/456"},
        {"rewarded unit with a tilde", AdDisplayer::REWARDED_UNIT_SETTING,
         "ca-app-pub-0000000000000000~0000000002"},
        {"no advertising client", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        install_client();
        // Emptied so that the count of one line below covers this row alone.
        world.log().clear();
        if (c.value) {
            world.settings().set(std::string(c.setting), c.value);
        } else {
            world.set_ads(nullptr);
            ads = nullptr;
        }
        create();
        EXPECT_FALSE(displayer->adsEnabled());
        // With ads off, both calls must do nothing: no load, no reward and no further line in the
        // log.
        displayer->ShowAd();
        accept_offer();
        step();
        EXPECT_EQ(rewards, 0);
        if (ads) {
            EXPECT_EQ(ads->loads(kInterstitial) + ads->loads(kVideo), 0);
            ASSERT_EQ(world_log().lines().size(), 1u);
            EXPECT_EQ(world_log().lines()[0].level, LogLevel::error);
            // The error has to quote the bad value, so that whoever reads the log can tell which
            // setting is wrong.
            EXPECT_NE(world_log().lines()[0].text.find(c.value), std::string::npos);
            // Removed so that the next row again has just one bad setting.
            world.settings().erase(c.setting);
        }
        world.destroy(displayer->object());
        step();
    }
}

TEST_F(AdDisplayerTest, TheIdentifierSettingsReplaceTheDefaults) {
    // The two units differ from each other, so a mix-up between interstitial and video would fail
    // the checks.
    const std::string app = "ca-app-pub-1111111111111111~3333333333";
    const std::string interstitial = "ca-app-pub-1111111111111111/2222222222";
    const std::string video = "ca-app-pub-1111111111111111/4444444444";
    // The settings have to be in place before create(), since the displayer initialises the client
    // and requests its first ads there.
    world.settings().set(std::string(AdDisplayer::APPLICATION_ID_SETTING), app);
    world.settings().set(std::string(AdDisplayer::INTERSTITIAL_UNIT_SETTING), interstitial);
    world.settings().set(std::string(AdDisplayer::REWARDED_UNIT_SETTING), video);
    create();
    EXPECT_EQ(ads->application_id(), app);
    EXPECT_EQ(ads->last_ad_unit(kInterstitial), interstitial);
    EXPECT_EQ(ads->last_ad_unit(kVideo), video);
}

}  // namespace
}  // namespace astral
