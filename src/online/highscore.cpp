/*
 * Fills the rows of a score screen from a list that arrives some frames later, and keeps a status
 * label in step with the fetch. UpdateScores polls the shared list once a frame, while
 * fetchStarted and fetchEnded drive the label and the failure flag that UpdateScores reads once
 * entries appear.
 */
#include "online/highscore.h"

#include <algorithm>
#include <cassert>

#include "engine/core/text_format.h"
#include "engine/core/world.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(ScoreEntry, ASTRAL_FIELD(Name), ASTRAL_FIELD(Score));
ASTRAL_DEFINE_COMPONENT(Highscore, ASTRAL_FIELD(ScoreEntries), ASTRAL_FIELD(StatusText));

void ScoreEntry::clear() {
    if (Text* name = Name.get()) name->text.clear();
    if (Text* score = Score.get()) score->text.clear();
}

void ScoreEntry::show(const NameScoreData& row) {
    if (Text* name = Name.get()) name->text = row.Name.value_or("");
    if (Text* score = Score.get()) score->text = format_int(row.Score);
}

Routine Highscore::UpdateScores(ScoreList scoreData) {
    assert(scoreData && "UpdateScores needs the list the fetch fills");
    while (scoreData->empty()) co_await next_frame();
    // The flag is read once, after the wait, so fetchEnded must have set it before this routine
    // sees a filled list.
    if (_fetchFailed) co_return;  // the placeholder row of a failed fetch is not a score
    // The shorter side decides: 10 entries on a screen of 5 rows show the first 5, and 3 entries
    // fill rows 0 to 2.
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

namespace astral {

void Highscore::fetchStarted() {
    _fetchFailed = false;
    setStatus("loading scores\u2026");
}

void Highscore::fetchEnded(bool arrived, size_t rows) {
    if (!StatusText) return;  // a screen with nothing to say it on shows the rows as they come
    _fetchFailed = !arrived;
    if (arrived && rows > 0) {
        setStatus("");
        return;
    }
    for (const Ref<ScoreEntry>& entry : ScoreEntries) {
        if (ScoreEntry* row = entry.get()) row->clear();
    }
    setStatus(arrived ? "no scores yet" : "offline");
}

void Highscore::setStatus(const std::string& text) {
    Text* status = StatusText.get();
    if (!status) return;
    status->text = text;
    // An empty text also deactivates the label's object; the next non-empty one activates it
    // again.
    status->object().set_active(!text.empty());
}

}  // namespace astral
