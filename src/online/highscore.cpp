#include "online/highscore.h"

#include <algorithm>
#include <cassert>

#include "engine/core/text_format.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(ScoreEntry, ASTRAL_FIELD(Name), ASTRAL_FIELD(Score));
ASTRAL_DEFINE_COMPONENT(Highscore, ASTRAL_FIELD(ScoreEntries));

void ScoreEntry::show(const NameScoreData& row) {
    if (Text* name = Name.get()) name->text = row.Name.value_or("");
    if (Text* score = Score.get()) score->text = format_int(row.Score);
}

Routine Highscore::UpdateScores(ScoreList scoreData) {
    assert(scoreData && "UpdateScores needs the list the fetch fills");
    while (scoreData->empty()) co_await next_frame();
    size_t shown = std::min(scoreData->size(), ScoreEntries.size());
    for (size_t i = 0; i < shown; ++i) {
        if (ScoreEntry* row = ScoreEntries[i].get()) {
            row->show((*scoreData)[i]);
        } else {
            world().log().error("The highscore screen '" + object().path() + "' has no ScoreEntry for row " +
                                format_int(static_cast<int64_t>(i + 1)) + ".");
        }
    }
}

}  // namespace astral
