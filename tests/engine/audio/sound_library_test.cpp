/*
 * Loads sound effects and music from YAML, both the game's content and small texts written by the
 * tests, then checks the clips in the asset store and the lines in the log. Effects fail one by
 * one, so good entries load beside a faulty one, while a fault in the music leaves no track at
 * all. Timing-only loading and the cache are held to the same measure, a plain render. The
 * fixture's log gathers lines over a whole test, so the tests that compare exact messages clear it
 * before each case.
 */
#include "engine/audio/sound_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/asset.h"
#include "engine/core/log.h"

namespace astral {
namespace {

class SoundLibraryTest : public ::testing::Test {
protected:
    // Many tests provoke errors on purpose; they are read from the log's lines and need not be
    // printed.
    void SetUp() override { log.set_stream(nullptr); }

    /// Writes `text` to a file of this test's own and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& text) {
        // The running test's name is part of the path, so tests do not overwrite each other's
        // files. Within one test, writing the same name again replaces the text, which is how the
        // cache test changes a sound.
        const std::filesystem::path dir = std::filesystem::path(ASTRAL_BINARY_DIR) / "test_output" /
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // Joins all error lines, each with a newline, so a comparison with one expected message also
    // fails on a second error.
    std::string errors() const {
        std::string all;
        for (const LogLine& line : log.lines()) {
            if (line.level == LogLevel::error) all += line.text + "\n";
        }
        return all;
    }

    AssetStore assets;
    Log log;
};

TEST_F(SoundLibraryTest, TheGamesContentRendersEveryClipTheGameUses) {
    ASSERT_TRUE(load_sounds(assets, std::filesystem::path(ASTRAL_SOURCE_DIR) / "content", log)) << errors();
    // The names are spelled out, so a sound that is renamed or dropped in the content fails here
    // under its name.
    const char* const clips[] = {
        "button_click", "galaxy_intro",       "weapon_switch",  "bolt_fire",      "sphere_fire",
        "laser_charge", "laser_fire",         "laser_firing_loop", "laser_burn_loop", "lock_on",
        "enemy_fire",   "hit",                "explosion_small", "explosion_large", "crystal_experience",
        "crystal_heal", "crystal_armour",     "crystal_life",   "level_up",       "respawn",
        "game_over",    "boss_alarm",         "shuttle",        "music"};
    for (const char* name : clips) {
        SCOPED_TRACE(name);
        const AudioClip* clip = assets.find<AudioClip>(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sample_rate, 44100);
        EXPECT_GT(synth::loudness(clip->samples, clip->sample_rate, 0.05f), 0.05f);
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_LT(peak, 1.0f);
        // A clip that starts or ends away from zero gives an audible click. Loops are exempt,
        // since their end runs on into their start.
        const bool loops = std::string(name).ends_with("_loop") || std::string(name) == "music";
        if (!loops) {
            EXPECT_LT(std::abs(clip->samples.front()) + std::abs(clip->samples.back()), 1e-3f) << "clicks";
        }
    }
    EXPECT_GE(assets.find<AudioClip>("music")->length(), 60.0f);
}

// A run that plays no sound keeps only the clips' timing; which effect sources are busy, and so the game
// itself, must not depend on it.
TEST_F(SoundLibraryTest, ClipsMadeForTimingOnlyAreExactlyAsLongAsRenderedOnes) {
    const std::filesystem::path content = std::filesystem::path(ASTRAL_SOURCE_DIR) / "content";
    // The two ways of loading produce the same clip names, so each needs a store of its own.
    AssetStore timing;
    ASSERT_TRUE(load_sounds(timing, content, log, SoundLoading{.render = false, .cache_dir = {}}))
        << errors();
    ASSERT_TRUE(load_sounds(assets, content, log)) << errors();
    size_t clips = 0;
    assets.for_each(AssetKind::clip, [&](const Asset& asset) {
        const auto& rendered = static_cast<const AudioClip&>(asset);
        const AudioClip* kept = timing.find<AudioClip>(rendered.name);
        ASSERT_NE(kept, nullptr) << rendered.name;
        EXPECT_TRUE(kept->samples.empty()) << rendered.name;
        // The timing clip has no samples to count, so its frames() must know the length by other
        // means and still agree to the sample.
        EXPECT_EQ(kept->frames(), rendered.samples.size()) << rendered.name;
        ASSERT_EQ(kept->takes.size(), rendered.takes.size()) << rendered.name;
        // Every take is as long as its clip, so the choice of a take cannot change how long a
        // source is busy.
        for (const auto& take : rendered.takes) EXPECT_EQ(take->samples.size(), rendered.samples.size());
        ++clips;
    });
    // Without a lower bound, a store with no clips would pass by checking nothing. The 26 are the
    // 24 names listed in the test above and the two further tracks below.
    EXPECT_GE(clips, 26u);
    for (const char* track : {"music_menu", "music_boss"}) EXPECT_NE(assets.find<AudioClip>(track), nullptr);
    EXPECT_GE(assets.find<AudioClip>("bolt_fire")->takes.size(), 2u) << "the shot varies";
}

TEST_F(SoundLibraryTest, TakesDifferButLastAlike) {
    const std::filesystem::path file =
        write("sounds.yaml", "shot: {wave: square, freq: 880, decay: 0.1, takes: {count: 3, pitch: 100}}\n");
    ASSERT_TRUE(load_sound_effects(assets, file, log)) << errors();
    const AudioClip& shot = *assets.find<AudioClip>("shot");
    // The clip itself is the first of the three takes, so `takes` holds the other two.
    ASSERT_EQ(shot.takes.size(), 2u);
    for (const auto& take : shot.takes) {
        EXPECT_EQ(take->samples.size(), shot.samples.size());
        EXPECT_NE(take->samples, shot.samples);
    }
}

TEST_F(SoundLibraryTest, TheCacheGivesBackWhatWasRenderedAndRendersAgainWhatChangedOrIsDamaged) {
    // The dummy file is written only to create this test's folder. The cache is emptied because
    // entries left by an earlier run would upset the counts below.
    const std::filesystem::path cache = write("unused", "").parent_path() / "cache";
    std::filesystem::remove_all(cache);
    const SoundLoading cached{.render = true, .cache_dir = cache};
    // Lists the folder anew at each call. directory_iterator throws if the folder is missing, so
    // the first call has to follow a load that creates the cache.
    auto entries = [&] {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(cache)) files.push_back(entry.path());
        return files;
    };
    // Each call loads into a new store, so the samples come from the cache or a render and never
    // from a clip loaded before. They are returned as a copy, since the store ends with the call.
    auto samples_of = [&](const std::filesystem::path& file, const SoundLoading& how) {
        AssetStore store;
        EXPECT_TRUE(load_sound_effects(store, file, log, how)) << errors();
        return store.find<AudioClip>("tone")->samples;
    };
    const std::filesystem::path first = write("sounds.yaml", "tone: {wave: saw, freq: 440, decay: 0.2}\n");
    // Rendered without this cache, as the reference for the results that follow.
    const std::vector<float> fresh = samples_of(first, {});
    EXPECT_EQ(samples_of(first, cached), fresh);
    ASSERT_EQ(entries().size(), 1u);
    EXPECT_EQ(samples_of(first, cached), fresh) << "read back";

    {  // a damaged entry (one sample changed) is not believed
        // Overwrites the last four bytes, one float, and leaves the file's size as it was, so a
        // check of the size alone would not notice. The closing brace ends the stream, which
        // flushes it before the next load reads the file.
        std::fstream damaged(entries()[0], std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(-4, std::ios::end);
        const float wrong = 0.5f;
        damaged.write(reinterpret_cast<const char*>(&wrong), sizeof wrong);
    }
    EXPECT_EQ(samples_of(first, cached), fresh);
    std::filesystem::resize_file(entries()[0], 100);
    EXPECT_EQ(samples_of(first, cached), fresh) << "nor is a cut one";

    // Remembered to show that a changed definition gets another file name and not just new
    // contents under the old one.
    const std::filesystem::path old_entry = entries()[0];
    const std::filesystem::path changed = write("sounds.yaml", "tone: {wave: saw, freq: 220, decay: 0.2}\n");
    const std::vector<float> lower = samples_of(changed, cached);
    EXPECT_NE(lower, fresh);
    ASSERT_EQ(entries().size(), 1u) << "the new entry replaces the clip's old one";
    EXPECT_NE(entries()[0], old_entry);
    EXPECT_EQ(samples_of(changed, cached), lower);

    // A sound's name from the content cannot lead the cache's file outside its folder.
    const std::filesystem::path escape = write("sounds.yaml", "../../escape: {wave: sine, freq: 440}\n");
    AssetStore store;
    ASSERT_TRUE(load_sound_effects(store, escape, log, cached)) << errors();
    // The entry for `tone` stays, as a new entry replaces only one of the same clip, and the odd
    // name adds a second inside the folder.
    EXPECT_EQ(entries().size(), 2u);
    // Taken literally from the cache folder, `../../escape` would land two levels up; the level
    // between is searched as well.
    for (const std::filesystem::path& outside : {cache.parent_path(), cache.parent_path().parent_path()}) {
        for (const auto& entry : std::filesystem::directory_iterator(outside)) {
            EXPECT_NE(entry.path().extension(), ".clip") << entry.path();
        }
    }
}

TEST_F(SoundLibraryTest, AFaultyEntryIsReportedWithFileLineAndColumnAndTheOthersStillLoad) {
    struct Case {
        const char* entry;
        const char* error;  ///< after the file name
    };
    // The faulty entry stands on the file's second line, so each position starts with 2. Columns
    // count from 1 and point at the culprit: a bad value at its own start, as column 13 for
    // `sqare`, a missing key at the opening brace in column 6, and a reserved name at column 1.
    const Case cases[] = {
        {"bad: {wave: sqare, freq: 440}", "2:13: unknown wave 'sqare' (use square, saw, sine, triangle or noise)"},
        {"bad: {wave: sine, freq: 440, atack: 0.1}", "2:30: unknown key 'atack' in a layer"},
        {"bad: {wave: sine, freq: 440, decay: -1}", "2:37: 'decay' must be a number from 0 to 30, not '-1'"},
        {"bad: {wave: sine, freq: H4}",
         "2:25: a frequency is a number of Hz from 1 to 44100 or a note such as A4, C#3 or Bb2, not 'H4'"},
        {"bad: {freq: 440}", "2:6: a layer needs a wave (square, saw, sine, triangle or noise)"},
        {"bad: {wave: saw}", "2:6: a layer of a sound needs a freq"},
        {"bad: {layers: 3}", "2:15: 'layers' must be a list of one or more layers"},
        {"bad: {wave: sine, freq: 440, loop: often}", "2:36: 'loop' must be true or false, not 'often'"},
        {"bad: {wave: sine, freq: 440, duration: 31}", "2:40: 'duration' must be a number from 0 to 30, not '31'"},
        {"music: {wave: sine, freq: 440}",
         "2:1: the clip name 'music' belongs to the music track; rename this sound"},
        {"music_boss: {wave: sine, freq: 440}",
         "2:1: the clip name 'music_boss' belongs to a music track; rename this sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        log.clear();
        AssetStore store;
        const std::filesystem::path file = write("sounds.yaml", std::string("ok: {wave: sine, freq: 440}\n") + c.entry);
        EXPECT_FALSE(load_sound_effects(store, file, log));
        EXPECT_EQ(errors(), file.string() + ":" + c.error + "\n");
        // The call returned false, yet the good entry on the first line is there.
        EXPECT_NE(store.find<AudioClip>("ok"), nullptr);
        EXPECT_EQ(store.find<AudioClip>("bad"), nullptr);
    }
}

TEST_F(SoundLibraryTest, AFileThatIsMissingOrNotYamlAddsNothing) {
    // The unclosed bracket spoils the YAML as a whole, so the good entry before it is lost too,
    // unlike with a merely wrong value. This call and the one for the missing file log one error
    // each.
    EXPECT_FALSE(load_sound_effects(assets, write("sounds.yaml", "ok: {wave: sine, freq: 440}\nbad: {wave: ["), log));
    EXPECT_FALSE(load_music(assets, std::filesystem::path(ASTRAL_BINARY_DIR) / "no such music.yaml", log));
    EXPECT_EQ(log.count(LogLevel::error), 2u) << errors();
    EXPECT_EQ(assets.find<AudioClip>("ok"), nullptr);
}

TEST_F(SoundLibraryTest, AFaultInTheMusicIsReportedAndNoTrackIsMade) {
    // A valid piece in which each case below replaces one fragment. At tempo 120 its single bar of
    // four beats lasts 2 s.
    const std::string base =
        "tempo: 120\n"
        "instruments:\n"
        "  drum: {wave: noise, freq: 44100, decay: 0.05}\n"
        "  bass: {wave: saw, decay: 0.1}\n"
        "patterns:\n"
        "  beat: {instrument: drum, steps: \"x . o .\"}\n"
        "  line: {instrument: bass, steps: \"A1 - . C2*2\"}\n"
        "sections:\n"
        "  main: {bars: 1, play: [beat, line]}\n"
        "arrangement: [main]\n";
    // The unchanged text must load, or the cases could fail for a reason that has nothing to do
    // with their edit.
    ASSERT_TRUE(load_music(assets, write("base.yaml", base), log)) << errors();
    EXPECT_EQ(assets.find<AudioClip>("music")->length(), 2.0f);

    struct Case {
        const char* replace;
        const char* with;
        const char* error;  ///< after the file name
    };
    // Faults in the steps share the position 7:35, the start of the quoted text, because the
    // tokens are parts of one YAML string; the step number, counted from 1, tells which is meant.
    // `x` is refused for `bass`, whose layer has no freq, while `drum` has one and takes hits.
    const Case cases[] = {
        {"tempo: 120", "tempo: fast", "1:8: 'tempo' must be a number from 20 to 400, not 'fast'"},
        {"A1 - . C2*2", "A1 H2", "7:35: pattern 'line', step 2: 'H2' is not a note (A3, F#2, Bb4), a hit (x, o), "
                                 "a rest (.) or a hold (-)"},
        {"A1 - . C2*2", "- A1", "7:35: pattern 'line', step 1: '-' holds a note, but none sounds before it"},
        {"A1 - . C2*2", "A1 x", "7:35: pattern 'line', step 2: a hit needs an instrument whose every layer has its "
                                "own freq; give a note"},
        {"A1 - . C2*2", "A1*0", "7:35: pattern 'line', step 1: '*0' must repeat a token 1 to 1024 times"},
        {"instrument: drum", "instrument: piano", "6:22: unknown instrument 'piano' in pattern 'beat'"},
        {"[beat, line]", "[beat, solo]", "9:32: unknown pattern 'solo' in section 'main'"},
        {"arrangement: [main]", "arrangement: [main, bridge]", "10:21: unknown section 'bridge' in the arrangement"},
        {"bars: 1", "bars: 1000", "9:16: 'bars' must be a whole number from 1 to 256, not '1000'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with);
        log.clear();
        AssetStore store;
        std::string text = base;
        // Changes the first occurrence only. If the fragment is not in the base text, find() gives
        // npos and replace() throws, so an outdated case cannot pass unnoticed.
        text.replace(text.find(c.replace), std::string(c.replace).size(), c.with);
        const std::filesystem::path file = write("music.yaml", text);
        EXPECT_FALSE(load_music(store, file, log));
        EXPECT_EQ(errors(), file.string() + ":" + c.error + "\n");
        // No partial track is kept, even when the fault sits in just one pattern.
        EXPECT_EQ(store.find<AudioClip>("music"), nullptr);
    }
}

}  // namespace
}  // namespace astral
