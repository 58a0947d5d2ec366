#pragma once
// Options kept between runs (volumes, full screen, the window's place, the last name entered): text values by
// key, read once at start and written back when they changed. A platform gives the backend (a file on the
// desktop, the browser's storage on the web); the in-memory store keeps nothing and serves headless runs and
// tests. Values given on the command line for this run win over the kept ones without being kept themselves.
//
// The kept text is one `key = value` line per option, in key order; `#` starts a comment line. A text that is
// not in this form is damaged: it gives the defaults as a whole (one warning), never a half-read set.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace astral {

class Log;

class SettingsStore {
public:
    using Values = std::map<std::string, std::string, std::less<>>;

    virtual ~SettingsStore() = default;

    /// The value under `key` (a run override first), or `fallback`.
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    /// The number under `key`, or `fallback` when there is none or it is not a finite number.
    float number(std::string_view key, float fallback) const;
    /// Keeps `value` under `key`; a run override of the key ends, since the player chose anew.
    void set(std::string_view key, std::string value);
    void set_number(std::string_view key, float value);
    /// A value for this run only (`--set`): read before the kept one, never written back.
    void override_for_run(std::string key, std::string value) {
        overrides_[std::move(key)] = std::move(value);
    }
    const Values& values() const { return values_; }

    /// Reads the kept values, replacing those held; a damaged text gives none and one warning line.
    virtual void load(Log& log) = 0;
    /// Writes the values if they changed since the last load or save; false (with an error line) on failure.
    bool save_if_changed(Log& log);

    /// The kept text of `values`, and the values of a kept text (nullopt, with the 1-based line of the first
    /// fault in `bad_line`, when it is damaged). For backends.
    static std::string format(const Values& values);
    static std::optional<Values> parse(std::string_view text, int& bad_line);

protected:
    virtual bool write(Log& log) = 0;
    /// For load(): the values read, as the new clean state.
    void replace(Values values);

private:
    Values values_, overrides_;
    bool changed_ = false;
};

/// Keeps nothing beyond the run.
class MemorySettingsStore : public SettingsStore {
public:
    void load(Log&) override {}

protected:
    bool write(Log&) override { return true; }
};

}  // namespace astral
