#pragma once

#include <string>

namespace astral {

/// A running `astral-scores` on an ephemeral loopback port, with its database in a temporary file.
class ScoreServerProcess {
public:
    ScoreServerProcess();
    ~ScoreServerProcess();
    /// The service's address; empty when it did not start.
    const std::string& url() const { return url_; }

private:
    int pid_ = -1;
    std::string url_;
    std::string db_;
};

}  // namespace astral
