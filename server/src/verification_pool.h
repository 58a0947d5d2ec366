#pragma once
// Verifies replays side by side on a bounded pool of workers. Each worker takes the oldest waiting replay
// from the store, plays it with the game program in a limited process (verifier_process.h), and marks the
// game verified when the replay is of that build and seed and reaches the reported score and galaxy at its
// game over; anything else leaves the game unshown, with one log line saying why.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "request_log.h"
#include "score_store.h"
#include "verifier_process.h"

namespace astral::scores {

struct VerifyConfig {
    std::string program;  ///< the game program (`astral`)
    std::string content_dir = "content";
    std::size_t workers = 2;
    int game_seconds = 3 * 60 * 60;  ///< game time a replay may run before it counts as never ending
    ProcessLimits limits;
};

class VerificationPool {
public:
    /// Asks the game program for its build identity and starts the workers on `store` (which must outlive the
    /// pool); nothing, with `error` set, when the program does not answer.
    static std::unique_ptr<VerificationPool> start(ScoreStore& store, VerifyConfig config, LogSink log,
                                                   std::string& error);
    /// Stops the workers, killing the verifications under way (their games wait again at the next start).
    ~VerificationPool();

    /// The build whose games this pool can verify.
    const std::string& build() const { return build_; }
    /// A replay has been stored: a worker looks for it.
    void wake();

private:
    VerificationPool(ScoreStore& store, VerifyConfig config, LogSink log, std::string build);
    void work();
    void verify(const PendingReplay& replay);
    /// What the run says about the replay: verified, or another state with the reason in `why`.
    Verification judge(const PendingReplay& replay, const ProcessRun& run, std::string& why) const;

    ScoreStore& store_;
    VerifyConfig config_;
    LogSink log_;
    std::string build_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::size_t wakes_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

}  // namespace astral::scores
