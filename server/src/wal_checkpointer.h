#pragma once
// Folds the write-ahead log back into the database file from a thread of its own.
//
// Design note: SQLite's automatic checkpoint runs inside whichever commit crosses the threshold, and with
// it the fsync of the database file; that commit, and every request queued behind the store's lock, then
// waits tens of milliseconds. A passive checkpoint on a second connection does the same work without
// holding up readers or writers.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sqlite_handle.h"

namespace astral::scores {

class WalCheckpointer {
public:
    /// Opens its own connection to `path` and checkpoints every `interval` until destroyed; nothing, with
    /// `error` set, when the file cannot be opened.
    static std::unique_ptr<WalCheckpointer> start(const std::string& path, std::chrono::milliseconds interval,
                                                  std::string& error);
    /// Stops the thread after a last checkpoint.
    ~WalCheckpointer();

private:
    WalCheckpointer(SqliteConnection db, std::chrono::milliseconds interval)
        : db_(std::move(db)), interval_(interval) {}
    void run();

    SqliteConnection db_;
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace astral::scores
