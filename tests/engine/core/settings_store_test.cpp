/*
 * Writes, reloads and damages a real options file in the temporary folder to check what the store
 * keeps and what it refuses. A second store on the same path plays the part of the next run, since
 * it can know only what reached the file. Problems show as counted log messages and default
 * values.
 */
#include "engine/core/file_settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"

namespace astral {
namespace {

// The running test's name is part of the path, so tests do not touch each other's files. The file
// is removed before as well as after each test, in case an aborted run left one behind.
class FileSettingsStoreTest : public ::testing::Test {
protected:
    std::string path = ::testing::TempDir() + "/astral_options_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    Log log;

    void SetUp() override {
        log.set_stream(nullptr);
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a store loads it. Binary mode keeps the bytes as given.
    void write_file(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
};

TEST_F(FileSettingsStoreTest, WrittenOptionsReadBackInTheNextRun) {
    {
        FileSettingsStore store(path);
        store.load(log);  // a first run: no file, no message
        store.set_number("audio.music_volume", 0.25f);
        store.set("player.name", "Ann Lee");
        ASSERT_TRUE(store.save_if_changed(log));
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".new")) << "the temporary file replaced the old one";
    FileSettingsStore next(path);
    next.load(log);
    EXPECT_FLOAT_EQ(next.number("audio.music_volume", 1), 0.25f);
    EXPECT_EQ(next.get("player.name"), "Ann Lee");
    EXPECT_EQ(log.count(LogLevel::warning) + log.count(LogLevel::error), 0u);
}

TEST_F(FileSettingsStoreTest, ARunOverrideWinsWithoutBeingKept) {
    write_file("audio.music_volume = 0.5\n");
    FileSettingsStore store(path);
    store.load(log);
    store.override_for_run("audio.music_volume", "0.1");
    EXPECT_EQ(store.get("audio.music_volume"), "0.1");
    // Changing another key makes the save write the file while the override is in force; the file
    // must still hold 0.5 and not 0.1.
    store.set("player.name", "Bo");
    ASSERT_TRUE(store.save_if_changed(log));
    FileSettingsStore next(path);
    next.load(log);
    EXPECT_EQ(next.get("audio.music_volume"), "0.5");
}

TEST_F(FileSettingsStoreTest, ADamagedFileGivesTheDefaultsAndOneWarning) {
    struct Case {
        const char* label;
        std::string text;
    };
    // The first case opens with a valid line, so the empty result shows that a damaged file is
    // dropped as a whole. The garbage is given its length of 8 because it holds zero bytes, and
    // its literal is split so that the E is not read as part of the hex escape.
    const Case cases[] = {
        {"a line without =", "audio.music_volume = 0.5\nnonsense\n"},
        {"a key with blanks", "audio music = 0.5\n"},
        {"binary garbage", std::string("\x7f"
                                       "ELF\x01\x02\x00\x00",
                                       8)},
        {"far too large", std::string(100 * 1024, '#')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        write_file(c.text);
        // A fresh log for each case keeps the count of one warning per file.
        Log quiet;
        quiet.set_stream(nullptr);
        FileSettingsStore store(path);
        store.load(quiet);
        EXPECT_TRUE(store.values().empty());
        EXPECT_EQ(quiet.count(LogLevel::warning), 1u);
        EXPECT_EQ(quiet.count(LogLevel::error), 0u);
    }
}

TEST_F(FileSettingsStoreTest, WhatIsNotAFileIsNeitherReadNorReplaced) {
    std::filesystem::create_directories(path);  // a folder where the file should be
    FileSettingsStore store(path);
    store.load(log);
    EXPECT_EQ(log.count(LogLevel::warning), 1u);
    store.set("player.name", "Ann");
    EXPECT_FALSE(store.save_if_changed(log));
    EXPECT_TRUE(std::filesystem::is_directory(path)) << "left as it was";
    // Removes the folder too, as it is still empty.
    std::filesystem::remove(path);
}

TEST_F(FileSettingsStoreTest, AHandEditedValueThatIsNoNumberGivesTheDefault) {
    write_file("# kept by hand\naudio.music_volume = loud\n");
    FileSettingsStore store(path);
    store.load(log);
    // The text "loud" cannot be read as a number, so the caller's 0.6 comes back.
    EXPECT_FLOAT_EQ(store.number("audio.music_volume", 0.6f), 0.6f);
}

}  // namespace
}  // namespace astral
