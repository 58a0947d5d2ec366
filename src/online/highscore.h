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
};

/// A highscore screen: fills its rows from a fetched list once it has entries.
class Highscore : public Component {
    ASTRAL_COMPONENT(Highscore, Component)
public:
    std::vector<Ref<ScoreEntry>> ScoreEntries;

    Routine UpdateScores(ScoreList scoreData);
};

}  // namespace astral
