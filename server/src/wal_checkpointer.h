#pragma once
// Folds the write-ahead log back into the database file from a thread of its own.
//
// Design note: SQLite's automatic checkpoint runs inside whichever commit crosses the threshold, and with
// it the fsync of the database file; that commit, and every request queued behind the store's lock, then
// waits tens of milliseconds. A passive checkpoint on a second connection does the same work without
// holding up readers or writers. Under writes that never pause, passive checkpoints cannot restart the log,
// which then grows without end; once it passes its size limit a truncating checkpoint waits for a gap
// between writes (a short stall for the writers), folds everything back and cuts the file to zero.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sqlite_handle.h"

namespace astral::scores {

struct CheckpointPolicy {
    std::chrono::milliseconds interval{1000};
    std::int64_t wal_size_limit_bytes = 16 * 1024 * 1024;
};

class WalCheckpointer {
public:
    /// Opens its own connection to `path` and checkpoints every `policy.interval` until destroyed; nothing,
    /// with `error` set, when the file cannot be opened.
    static std::unique_ptr<WalCheckpointer> start(const std::string& path, CheckpointPolicy policy,
                                                  std::string& error);
    /// Stops the thread after a last checkpoint.
    ~WalCheckpointer();

    /// Asks for a checkpoint now, without waiting for it (a commit found the log past its limit).
    void urge();

private:
    WalCheckpointer(SqliteConnection db, std::string wal_path, CheckpointPolicy policy)
        : db_(std::move(db)), wal_path_(std::move(wal_path)), policy_(policy) {}
    void run();
    void checkpoint();

    SqliteConnection db_;
    std::string wal_path_;
    CheckpointPolicy policy_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool urged_ = false;
    std::thread thread_;
};

}  // namespace astral::scores
