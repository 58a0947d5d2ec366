/*
 * Checks stored replays by running the game program on them and comparing its report with what was
 * submitted. `start` first asks the program for its build, then launches threads that loop in
 * `work`: take a pending replay, `verify` it, and sleep when the store has none. `verify` runs the
 * process and leaves the verdict to `judge`, which changes no state. `mutex_` guards the count of
 * wakes, while `stopping_` is atomic because running verifications poll it without the lock.
 */
#include "verification_pool.h"

#include <map>
#include <sstream>

namespace astral::scores {
namespace {

constexpr const char* SANITIZER_OPTIONS[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};
// The game program's exit statuses for a replay of another build, and for one that never reached its game
// over.
constexpr int UNREADABLE_STATUS = 1;
constexpr int OTHER_BUILD_STATUS = 3;
constexpr int NO_GAME_OVER_STATUS = 4;

// Names only: `run_limited` looks up the values and leaves out variables that are not set.
std::vector<std::string> passed_environment() {
    return {std::begin(SANITIZER_OPTIONS), std::end(SANITIZER_OPTIONS)};
}

/// The "key: value" lines of the game program's report.
std::map<std::string, std::string> read_report(const std::string& output) {
    // A line splits at its first ": ", so "score: 1200" gives key "score" and value "1200", and a
    // value may itself contain ": ". Lines without the separator are skipped, and a repeated key
    // keeps its last value.
    std::map<std::string, std::string> report;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos) report[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return report;
}

std::string describe(const ProcessRun& run) {
    switch (run.end) {
        case ProcessRun::End::timed_out:
            return "the replay ran out of time";
        case ProcessRun::End::too_much_output:
            return "the replay's run wrote too much";
        case ProcessRun::End::signalled:
            return "the replay's run was ended by signal " + std::to_string(run.status) +
                   " (a CPU or memory limit)";
        // Covers failures before the child exists, such as no pipe or no fork. A program that
        // cannot be executed shows up as exit status 127 instead, through the default case.
        case ProcessRun::End::not_started:
            return "the game program could not be started";
        default:
            return "the replay's run ended with status " + std::to_string(run.status);
    }
}

}  // namespace

std::unique_ptr<VerificationPool> VerificationPool::start(ScoreStore& store, VerifyConfig config, LogSink log,
                                                          std::string& error) {
    ProcessRun run = run_limited(config.program, {"--build-id", "--content", config.content_dir}, "",
                                 config.limits, nullptr, passed_environment());
    // Takes the first line, or the whole output when it has no line break. An empty first line
    // counts as a failure even with exit status 0.
    std::string build = run.output.substr(0, run.output.find('\n'));
    if (run.end != ProcessRun::End::exited || run.status != 0 || build.empty()) {
        error = "cannot verify replays: '" + config.program + " --build-id --content " + config.content_dir +
                "' did not give a build identity (" + describe(run) + ")";
        return nullptr;
    }
    std::unique_ptr<VerificationPool> pool(
        new VerificationPool(store, std::move(config), std::move(log), std::move(build)));
    // Threads start once the pool is fully built. They hold its raw address, which stays the same
    // when the `unique_ptr` is returned, and the destructor joins them before that address dies.
    for (std::size_t i = 0; i < pool->config_.workers; ++i)
        pool->workers_.emplace_back([p = pool.get()] { p->work(); });
    return pool;
}

VerificationPool::VerificationPool(ScoreStore& store, VerifyConfig config, LogSink log, std::string build)
    : store_(store), config_(std::move(config)), log_(std::move(log)), build_(std::move(build)) {
    // Uses the members, since the parameters have been moved from by now.
    log_("verifying replays of build " + build_ + " with " + std::to_string(config_.workers) + " workers");
}

VerificationPool::~VerificationPool() {
    {
        // Set under the lock so that a worker between testing its wait condition and falling
        // asleep cannot miss the notification; the join below would then hang.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void VerificationPool::wake() {
    {
        std::lock_guard lock(mutex_);
        // Counted rather than just notified: a wake that comes while all workers are busy would
        // otherwise be lost, and the new replay would lie until the next one.
        ++wakes_;
    }
    wake_.notify_one();
}

void VerificationPool::work() {
    while (!stopping_) {
        // Waiting replays are looked for at start and after every wake; the store hands each to one worker.
        while (!stopping_) {
            std::optional<PendingReplay> replay = store_.take_pending_replay();
            if (!replay) break;
            verify(*replay);
        }
        std::unique_lock lock(mutex_);
        // A replay stored after the inner loop found nothing leaves `wakes_` above zero, so this
        // returns at once and the store is asked again. A leftover wake costs one fruitless look.
        wake_.wait(lock, [this] { return stopping_ || wakes_ > 0; });
        if (wakes_ > 0) --wakes_;
    }
}

void VerificationPool::verify(const PendingReplay& replay) {
    const std::vector<std::string> args = {"--verify-replay", "-",
                                           "--content",       config_.content_dir,
                                           "--seconds",       std::to_string(config_.game_seconds)};
    // `stopping_` doubles as the cancel flag, so shutdown ends a running game instead of waiting
    // out its time limit.
    ProcessRun run = run_limited(config_.program, args, replay.recording, config_.limits, &stopping_,
                                 passed_environment());
    // A cancelled run says nothing about the replay, so the game goes back to awaiting without a
    // verdict or a log line.
    if (run.end == ProcessRun::End::cancelled) {
        store_.set_verification(replay.game_id, Verification::awaiting);
        return;
    }
    std::string why;
    Verification verdict = judge(replay, run, why);
    store_.set_verification(replay.game_id, verdict);
    std::string game = "game " + std::to_string(replay.game_id);
    log_(verdict == Verification::verified ? game + " verified" : game + " not verified: " + why);
}

Verification VerificationPool::judge(const PendingReplay& replay, const ProcessRun& run,
                                     std::string& why) const {
    // The three known statuses must be tested before the general check for a nonzero status below,
    // which would swallow them and lose both their reasons and the `disagreed` verdict for another
    // build.
    if (run.end == ProcessRun::End::exited && run.status == OTHER_BUILD_STATUS) {
        why = "the recording inside is of another build than its form says";
        return Verification::disagreed;
    }
    if (run.end == ProcessRun::End::exited && run.status == UNREADABLE_STATUS) {
        why = "the replay is damaged, cut short or does not read";
        return Verification::unverifiable;
    }
    if (run.end == ProcessRun::End::exited && run.status == NO_GAME_OVER_STATUS) {
        why = "the replay ended without its game over (within " + std::to_string(config_.game_seconds) +
              " game seconds)";
        return Verification::unverifiable;
    }
    if (run.end != ProcessRun::End::exited || run.status != 0) {
        why = describe(run);
        return Verification::unverifiable;
    }
    // Parsed only after exit status 0. A key missing from the report reads as empty text, so a
    // report without a score can never match the submitted one.
    std::map<std::string, std::string> report = read_report(run.output);
    std::string score = std::to_string(replay.score), galaxy = std::to_string(replay.stage);
    // Seeds are compared as text: "007" on the form and "7" in the report disagree.
    if (report["build"] != replay.build || report["seed"] != replay.seed) {
        why = "the recording is of build " + report["build"] + " and seed " + report["seed"] +
              ", the form says " + replay.build + " and " + replay.seed;
        return Verification::disagreed;
    }
    if (report["score"] != score || report["galaxy"] != galaxy) {
        why = "the replay reached score " + report["score"] + " in galaxy " + report["galaxy"] +
              ", the report said " + score + " in galaxy " + galaxy;
        return Verification::disagreed;
    }
    return Verification::verified;
}

}  // namespace astral::scores
