#pragma once
// The kept options in the browser's storage (localStorage, under one key of the page's origin), in the kept
// text of SettingsStore. A browser that refuses storage (a private window) keeps nothing, with one warning.

#include <string>

#include "engine/core/settings_store.h"

namespace astral {

class BrowserSettingsStore : public SettingsStore {
public:
    explicit BrowserSettingsStore(std::string key) : key_(std::move(key)) {}

    /// Nothing stored is a first visit (no message); a damaged text gives one warning line.
    void load(Log& log) override;

protected:
    bool write(Log& log) override;

private:
    std::string key_;
};

}  // namespace astral
