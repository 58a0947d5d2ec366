#include "wal_checkpointer.h"

namespace astral::scores {

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path,
                                                        std::chrono::milliseconds interval,
                                                        std::string& error) {
    SqliteConnection db = SqliteConnection::open(path, error);
    if (!db) return nullptr;
    std::unique_ptr<WalCheckpointer> checkpointer(new WalCheckpointer(std::move(db), interval));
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

void WalCheckpointer::run() {
    std::unique_lock lock(mutex_);
    bool stopping = false;
    while (!stopping) {
        stopping = wake_.wait_for(lock, interval_, [this] { return stopping_; });
        std::string ignored;  // a checkpoint that cannot finish now is simply tried again next time
        db_.execute("PRAGMA wal_checkpoint(PASSIVE)", ignored);
    }
}

}  // namespace astral::scores
