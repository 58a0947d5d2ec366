#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"
#include "online/heroku_database.h"

namespace astral {

/// One row of a highscore screen.
class ScoreEntry : public Component {
    ASTRAL_COMPONENT(ScoreEntry, Component)
public:
    Ref<Text> Name;
    Ref<Text> Score;

    /// Writes the row's name (empty when it has none) and its score in plain decimal into the labels.
    void show(const NameScoreData& row);
    void clear();
};

/// A highscore screen: fills its rows from a fetched list once it has entries.
class Highscore : public Component {
    ASTRAL_COMPONENT(Highscore, Component)
public:
    std::vector<Ref<ScoreEntry>> ScoreEntries;
    Ref<Text> StatusText;  ///< says what the rows cannot: loading, offline, no scores yet (optional)

    /// Waits, a frame at a time, until `scoreData` has entries, then writes them into the rows from the top;
    /// rows beyond the entries keep their text. A failed fetch (see fetchEnded) leaves the rows as they are.
    Routine UpdateScores(ScoreList scoreData);
    /// The screen opened and its fetch began: the status says the table is on its way.
    void fetchStarted();
    /// The fetch ended: with no table ("offline") or an empty one ("no scores yet") the rows are cleared and
    /// the status says so; otherwise the status goes. Without a StatusText nothing changes.
    void fetchEnded(bool arrived, size_t rows);

private:
    void setStatus(const std::string& text);
    bool _fetchFailed = false;
};

}  // namespace astral
