#pragma once
// Settings of a run: strings by key (the service addresses, the advertising identifiers, time-outs), filled
// by the front end from the command line and the environment before the scene is built.

#include <map>
#include <string>
#include <string_view>

namespace astral {

class Log;

class Settings {
public:
    /// Stores `value` under `key`, replacing an earlier value.
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    /// Forgets `key`.
    void erase(std::string_view key);
    bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
    /// The value under `key`, or `fallback` when there is none.
    std::string get(std::string_view key, std::string_view fallback = {}) const;
    /// The number under `key`, or `fallback` when there is none; a value that is not a number is logged as an
    /// error naming the key and gives `fallback`.
    float number(std::string_view key, float fallback, Log& log) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace astral
