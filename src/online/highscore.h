#pragma once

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
};

/// A highscore screen: fills its rows from a fetched list once it has entries.
class Highscore : public Component {
    ASTRAL_COMPONENT(Highscore, Component)
public:
    std::vector<Ref<ScoreEntry>> ScoreEntries;

    /// Waits, a frame at a time, until `scoreData` has entries, then writes them into the rows from the top;
    /// rows beyond the entries keep their text.
    Routine UpdateScores(ScoreList scoreData);
};

}  // namespace astral
