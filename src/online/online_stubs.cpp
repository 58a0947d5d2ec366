#include "ads/ad_displayer.h"
#include "online/heroku_database.h"
#include "online/highscore.h"

namespace astral {

// The highscore client, table and ad displayer: to be built (issues "Online highscores" and "Advertising"),
// each in a source file of its own that replaces this one.
ASTRAL_DEFINE_COMPONENT(HerokuDatabase);
ASTRAL_DEFINE_COMPONENT(ScoreEntry, ASTRAL_FIELD(Name), ASTRAL_FIELD(Score));
ASTRAL_DEFINE_COMPONENT(Highscore, ASTRAL_FIELD(ScoreEntries));
ASTRAL_DEFINE_COMPONENT(AdDisplayer, ASTRAL_FIELD(AdmobID_Android));

Routine HerokuDatabase::SubmitPlayerData(PlayerData, std::function<void(int)>) { co_return; }
Routine HerokuDatabase::SubmitHighscoreName(std::string, std::function<void(bool)>) { co_return; }
Routine HerokuDatabase::GetHighscoreData(ScoreList) { co_return; }
Routine Highscore::UpdateScores(ScoreList) { co_return; }
void AdDisplayer::ShowAd() {}
void AdDisplayer::UserOptToWatchAd(std::function<void()>) {}

}  // namespace astral
