#pragma once
// The kept options in a file (the desktop keeps it in SDL's preference folder). Written atomically: the text
// goes to a temporary file beside it, which then replaces the old one, so a crash mid-write leaves the old
// options or the new ones, never half of them.

#include <string>

#include "engine/core/settings_store.h"

namespace astral {

class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    /// A missing file is a first run (no message); an unreadable or damaged one gives one warning line.
    void load(Log& log) override;

protected:
    bool write(Log& log) override;

private:
    std::string path_;
};

}  // namespace astral
