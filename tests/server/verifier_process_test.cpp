/*
 * Runs short shell scripts through run_limited and checks how each run ended, what it printed and
 * its exit status. The cases cover the limits, the surroundings a run sees, file writes,
 * cancelling and a program that does not exist.
 */
#include "verifier_process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "score_server_fixture.h"

namespace astral::scores::testing {
namespace {

ProcessRun shell(const std::string& script, const std::string& input, ProcessLimits limits) {
    return run_limited("/bin/sh", {"-c", script}, input, limits, nullptr);
}

TEST(VerifierProcess, TheRunIsHeldToItsLimitsAndGetsNothingOfTheService) {
    ProcessLimits limits;
    // CPU time is set below wall time so that the spinning loop ends by signal, not by deadline.
    // The longest expected output, "recording", is 9 of the 64 bytes.
    limits.cpu_seconds = 1;
    limits.wall_seconds = 5;
    limits.output_bytes = 64;
    struct Case {
        const char* what;
        std::string script;
        std::string input;
        ProcessRun::End end;
        std::string output;
    } cases[] = {
        {"reads its input from memory and exits", "cat; exit 3", "recording", ProcessRun::End::exited, "recording"},
        {"has an empty environment", "env | grep -v '^PWD=' | wc -l", "", ProcessRun::End::exited, "0\n"},
        {"has only its three standard descriptors", "ls /proc/$$/fd", "", ProcessRun::End::exited, "0\n1\n2\n"},
        {"has no network but its own loopback", "grep -c : /proc/net/dev", "", ProcessRun::End::exited, "1\n"},
        {"spinning is stopped by its CPU time", "while :; do :; done", "", ProcessRun::End::signalled, ""},
        {"flooding is cut off", "yes", "", ProcessRun::End::too_much_output, ""},
    };
    for (const Case& c : cases) {
        ProcessRun run = shell(c.script, c.input, limits);
        EXPECT_EQ(run.end, c.end) << c.what;
        if (c.end == ProcessRun::End::exited) {
            EXPECT_EQ(run.output, c.output) << c.what;
        }
    }
    EXPECT_EQ(shell("cat; exit 3", "", limits).status, 3);
}

TEST(VerifierProcess, TheRunWritesNoByteToAFile) {
    TempFolder folder;
    std::string file = (folder.path() / "written").string();
    ProcessRun run = shell("echo x > " + file + " && echo wrote", "", ProcessLimits{});
    EXPECT_EQ(run.output, "");
    // The redirection may create the file before the write fails, so an empty file passes too.
    EXPECT_TRUE(!std::filesystem::exists(file) || std::filesystem::file_size(file) == 0);
}

TEST(VerifierProcess, ARunPastItsDeadlineOrCancelledIsKilled) {
    ProcessLimits limits;
    limits.wall_seconds = 0.2;
    // exec puts sleep in the shell's place, so no child is left behind by the kill.
    EXPECT_EQ(shell("exec sleep 30", "", limits).end, ProcessRun::End::timed_out);
    std::atomic<bool> cancel{true};
    // Long enough that only the flag, set before the start, can explain the end.
    limits.wall_seconds = 30;
    EXPECT_EQ(run_limited("/bin/sh", {"-c", "exec sleep 30"}, "", limits, &cancel).end, ProcessRun::End::cancelled);
    EXPECT_EQ(run_limited("/no/such/program", {}, "", limits, nullptr).status, 127);
}

}  // namespace
}  // namespace astral::scores::testing
