// How `astral` starts for a newcomer: from another folder, with no display, in a window that fits the screen and
// comes back as it was left. These run the program itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/cli/content_location.h"
#include "engine/core/file_settings_store.h"
#include "engine/core/log.h"

namespace astral {
namespace {

const std::string kAstral = std::string(ASTRAL_BINARY_DIR) + "/astral";
// Used as a prefix of a shell command, hence the space at its end. It matters when the program is
// built with the leak sanitizer: leaks listed in the file do not change the exit status, and the
// list of suppressions used is not printed.
const std::string kQuietLeaks =
    std::string("LSAN_OPTIONS=suppressions=") + ASTRAL_SOURCE_DIR + "/tests/app/lsan_system_libraries.supp:print_suppressions=0 ";

std::string temp_path(const std::string& name) {
    // The process id keeps test runs at the same time from sharing files.
    return ::testing::TempDir() + "astral_" + std::to_string(getpid()) + "_" + name;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    // A file that cannot be opened leaves the text empty, so a test that searches it fails at its
    // own check.
    text << file.rdbuf();
    return text.str();
}

/// Runs `command` through the shell; its exit status.
int run(const std::string& command) {
    // std::system gives a wait status, not the exit code, so it has to be unpacked. A command
    // ended by a signal gives -1, which no test expects.
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesktopStartTest, FromAnotherFolderTheContentIsFoundNextToTheProgram) {
    // Starting in / keeps the relative folder "content" from leading to the source tree, so the
    // program has to look from its own location.
    EXPECT_EQ(run("cd / && " + kAstral + " --headless --seconds 0.1 --log-level off"), 0);

    // The order is the working folder first, then the program's folder and its two parents.
    const std::vector<std::string> looked = content_candidates("/opt/game/build/release/astral");
    const std::vector<std::string> expected = {"content", "/opt/game/build/release/content",
                                               "/opt/game/build/content", "/opt/game/content"};
    ASSERT_GE(looked.size(), expected.size() + 1) << "and the installed data folder last";
    EXPECT_EQ(std::vector<std::string>(looked.begin(), looked.begin() + 4), expected);

    Options options;  // with no content in any of the folders
    std::optional<std::string> error = locate_content(options, {temp_path("nowhere/content")});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(temp_path("nowhere/content")), std::string::npos) << *error;
    EXPECT_NE(error->find("--content DIR"), std::string::npos) << "says how to point elsewhere";
}

TEST(DesktopStartTest, WithNoDisplayItSaysSoAndExitsWithTwo) {
    const std::string err = temp_path("no_display.txt");
    // The display variables are removed so that the test behaves the same on a desktop and on a
    // server. env also accepts the assignments in kQuietLeaks, because they stand before the
    // program's name. The error output goes to a file to be searched below.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null " +
                                kQuietLeaks + kAstral + " --seconds 1 --settings-file " + temp_path("nd.txt") +
                                " 2> " + err;
    EXPECT_EQ(run(command), 2);
    std::string said = read_file(err);
    EXPECT_NE(said.find("no display"), std::string::npos) << said;
    EXPECT_NE(said.find("--headless"), std::string::npos) << said;
    std::remove(err.c_str());
}

TEST(DesktopStartTest, TheWindowFitsALaptopScreenAndIsKeptForTheNextRun) {
    if (run("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string settings = temp_path("window_options.txt");
    // A size kept from an earlier run would be used again and hide the one chosen for this screen.
    std::remove(settings.c_str());
    const std::string command = "SDL_RENDER_DRIVER=software ALSOFT_DRIVERS=null " + kQuietLeaks +
                                "xvfb-run -a -s '-screen 0 1366x768x24' " + kAstral +
                                " --seconds 0.5 --log-level warning --settings-file " + settings + " > /dev/null";
    ASSERT_EQ(run(command), 0) << command;
    Log log;
    log.set_stream(nullptr);
    FileSettingsStore kept(settings);
    kept.load(log);
    // The fallback 0 makes a missing entry fail the lower limit. On 768 rows the height must lie
    // above 614.4 and at most at 691.2.
    const float height = kept.number("window.height", 0);
    EXPECT_GT(height, 0.8f * 768) << read_file(settings);
    EXPECT_LE(height, 0.9f * 768) << "the title bar and edges fit on the screen too";
    // The window keeps the 9:16 shape, for example 387 by 688; one pixel is allowed for rounding.
    EXPECT_NEAR(kept.number("window.width", 0), height * 9 / 16, 1.0f);
    EXPECT_EQ(kept.get("window.full_screen"), "no");
    std::remove(settings.c_str());
}

}  // namespace
}  // namespace astral
