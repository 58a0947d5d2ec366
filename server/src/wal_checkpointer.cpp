/*
 * Checkpoints a SQLite write-ahead log from its own thread and connection, at every interval and
 * sooner when `urge` is called. The destructor wakes the thread, which makes one last checkpoint
 * before it ends. `mutex_` guards the two flags; the connection is used by the thread alone once
 * it runs.
 */
#include "wal_checkpointer.h"

#include <filesystem>

namespace astral::scores {
namespace {

constexpr int TRUNCATE_BUSY_TIMEOUT_MS = 5000;

}  // namespace

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path, CheckpointPolicy policy,
                                                        std::string& error) {
    SqliteConnection db = SqliteConnection::open(path, error);
    if (!db) return nullptr;
    db.set_busy_timeout_ms(TRUNCATE_BUSY_TIMEOUT_MS);
    std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(std::move(db), path + "-wal", policy));
    checkpointer->thread_ = std::thread([raw = checkpointer.get()] { raw->run(); });
    return checkpointer;
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::urge() {
    {
        std::lock_guard lock(mutex_);
        urged_ = true;
    }
    wake_.notify_one();
}

void WalCheckpointer::run() {
    std::unique_lock lock(mutex_);
    bool stopping = false;
    while (!stopping) {
        // The condition is tested before sleeping, so an urge made during a checkpoint starts the
        // next one at once; several urges merge into one.
        wake_.wait_for(lock, policy_.interval, [this] { return stopping_ || urged_; });
        stopping = stopping_;
        urged_ = false;
        lock.unlock();  // a commit may urge the next checkpoint while this one runs
        checkpoint();
        lock.lock();
    }
}

void WalCheckpointer::checkpoint() {
    std::string ignored;  // a checkpoint that cannot finish now is simply tried again next time
    db_.execute("PRAGMA wal_checkpoint(PASSIVE)", ignored);
    std::error_code no_file;
    // A passive checkpoint waits for nobody and leaves the file its size, so a log over the limit
    // needs TRUNCATE, which may wait for readers and writers up to the busy timeout.
    auto size = std::filesystem::file_size(wal_path_, no_file);
    if (!no_file && static_cast<std::int64_t>(size) > policy_.wal_size_limit_bytes)
        db_.execute("PRAGMA wal_checkpoint(TRUNCATE)", ignored);
}

}  // namespace astral::scores
