/*
 * Turns the posted form fields into the typed submissions, or into an error text for the sender.
 * Each parser reads its fields in a fixed order and stops at the first bad one, so a form with
 * several mistakes reports just one. Numbers go through `int32_field` with an inclusive range,
 * restricted texts through `word_field`, and the player's name through `check_player_name`. The
 * parsers share no state and touch no store.
 */
#include "submissions.h"

#include <limits>
#include <string_view>

#include "player_name.h"

namespace astral::scores {
namespace {

constexpr std::int32_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN_LEVEL = 1;
constexpr std::int32_t MAX_LEVEL = 5;
constexpr std::size_t MAX_SEED_DIGITS = 20;
constexpr std::size_t MAX_BUILD_BYTES = 64;
constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view BUILD_CHARACTERS =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.+-_";
constexpr std::string_view BASE64URL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

/// Field `name` when it is 1 to `max_size` characters, all from `allowed` (which `kind` names).
FieldValue<std::string> word_field(const FormFields& fields, const std::string& name,
                                   std::string_view allowed, const char* kind, std::size_t max_size) {
    FieldValue<std::string> value = single_field(fields, name);
    if (!value.ok()) return value;
    // The limit counts characters as posted. The message is built from the arguments: a 21-digit
    // seed gives "seed must be 1 to 20 decimal digits".
    if (value.value.empty() || value.value.size() > max_size ||
        value.value.find_first_not_of(allowed) != std::string::npos)
        return {{}, name + " must be 1 to " + std::to_string(max_size) + " " + kind};
    return value;
}

}  // namespace

FieldValue<GameReport> parse_game_report(const FormFields& fields) {
    struct Rule {
        const char* name;
        std::int32_t min;
        std::int32_t max;
        std::int32_t GameReport::*member;
    };
    // One row per field, each with its range and the member it fills, so a new number in the
    // report needs a row here as well as a member. Row order decides which error is reported
    // first.
    static constexpr Rule rules[] = {
        {"score", 0, INT32_MAX_VALUE, &GameReport::score},
        {"stage", 1, INT32_MAX_VALUE, &GameReport::stage},
        {"boltLevel", MIN_LEVEL, MAX_LEVEL, &GameReport::boltLevel},
        {"sphereLevel", MIN_LEVEL, MAX_LEVEL, &GameReport::sphereLevel},
        {"laserLevel", MIN_LEVEL, MAX_LEVEL, &GameReport::laserLevel},
    };
    GameReport report;
    for (const Rule& rule : rules) {
        FieldValue<std::int32_t> value = int32_field(fields, rule.name, rule.min, rule.max);
        // Rows already stored are dropped here: a failed parse hands back a default report, never
        // a half-filled one.
        if (!value.ok()) return {{}, value.error};
        report.*rule.member = value.value;
    }
    return {report, {}};
}

FieldValue<NameSubmission> parse_name_submission(const FormFields& fields) {
    // Ids above 2147483647 are refused here, although the member that receives them is 64 bits
    // wide.
    FieldValue<std::int32_t> id = int32_field(fields, "id", 0, INT32_MAX_VALUE);
    if (!id.ok()) return {{}, id.error};
    FieldValue<std::string> name = single_field(fields, "name");
    if (!name.ok()) return {{}, name.error};
    if (auto reason = check_player_name(name.value)) return {{}, *reason};
    return {{id.value, std::move(name.value)}, {}};
}

FieldValue<ReplaySubmission> parse_replay_submission(const FormFields& fields,
                                                     std::size_t max_recording_bytes) {
    FieldValue<std::int32_t> id = int32_field(fields, "id", 0, INT32_MAX_VALUE);
    if (!id.ok()) return {{}, id.error};
    // Just the length and the digits are checked, not the numeric value, and leading zeros stay,
    // because the seed is later compared as text.
    FieldValue<std::string> seed = word_field(fields, "seed", DIGITS, "decimal digits", MAX_SEED_DIGITS);
    if (!seed.ok()) return {{}, seed.error};
    FieldValue<std::string> build =
        word_field(fields, "build", BUILD_CHARACTERS, "letters, digits or .+-_", MAX_BUILD_BYTES);
    if (!build.ok()) return {{}, build.error};
    // The alphabet has no "=", so padded base64 is refused. The limit applies to the encoded text,
    // not to the bytes it decodes to.
    FieldValue<std::string> recording =
        word_field(fields, "recording", BASE64URL, "characters of URL-safe base64", max_recording_bytes);
    if (!recording.ok()) return {{}, recording.error};
    return {{id.value, std::move(seed.value), std::move(build.value), std::move(recording.value)}, {}};
}

}  // namespace astral::scores
