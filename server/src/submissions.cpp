#include "submissions.h"

#include <limits>

#include "player_name.h"

namespace astral::scores {
namespace {

constexpr std::int32_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN_LEVEL = 1;
constexpr std::int32_t MAX_LEVEL = 5;

}  // namespace

FieldValue<GameReport> parse_game_report(const FormFields& fields) {
    struct Rule {
        const char* name;
        std::int32_t min;
        std::int32_t max;
        std::int32_t GameReport::*member;
    };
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
        if (!value.ok()) return {{}, value.error};
        report.*rule.member = value.value;
    }
    return {report, {}};
}

FieldValue<NameSubmission> parse_name_submission(const FormFields& fields) {
    FieldValue<std::int32_t> id = int32_field(fields, "id", 0, INT32_MAX_VALUE);
    if (!id.ok()) return {{}, id.error};
    FieldValue<std::string> name = single_field(fields, "name");
    if (!name.ok()) return {{}, name.error};
    if (auto reason = check_player_name(name.value)) return {{}, *reason};
    return {{id.value, std::move(name.value)}, {}};
}

}  // namespace astral::scores
