/*
 * Checks how the highscore screen copies a list of names and scores into its text labels. The
 * fixture builds a panel with ten rows, each with a name and a score label that start as "-", so
 * an untouched row can be told from a written one. UpdateScores runs as a routine on the screen:
 * with entries in the list it fills the rows during the start, otherwise it looks again each
 * frame.
 */
#include "online/highscore.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace astral {
namespace {

class HighscoreTest : public testing::WorldTest {
protected:
    static constexpr int kRows = 10;
    Highscore* screen = nullptr;
    // Index 0 is the top row; both columns are filled in the order the rows are created.
    std::vector<Text*> names, scores;

    void SetUp() override {
        WorldTest::SetUp();
        GameObject& panel = world.create_object("UiHighscoreFromMenu");
        screen = &panel.add_component<Highscore>();
        for (int i = 0; i < kRows; ++i) {
            GameObject& row = world.create_object("Row" + std::to_string(i + 1), &panel);
            ScoreEntry& entry = row.add_component<ScoreEntry>();
            entry.Name = add_label(row, "Name", names);
            entry.Score = add_label(row, "Score", scores);
            screen->ScoreEntries.push_back(entry);
        }
    }
    // Returns the label for the row's entry and also records it in `column`, so tests can read the
    // text by row index.
    Text* add_label(GameObject& row, const char* name, std::vector<Text*>& column) {
        Text& label = world.create_object(name, &row).add_component<Text>();
        label.text = "-";
        column.push_back(&label);
        return &label;
    }
    // rows_of(3) gives P1 with 100, P2 with 99 and P3 with 98. A count of 0 gives an empty list,
    // not a null one.
    static ScoreList rows_of(int count, int first_score = 100) {
        auto list = std::make_shared<std::vector<NameScoreData>>();
        for (int i = 0; i < count; ++i) list->push_back({"P" + std::to_string(i + 1), first_score - i});
        return list;
    }
};

TEST_F(HighscoreTest, FillsTheRowsFromTheTopAndLeavesTheRestAlone) {
    struct Case {
        const char* name;
        ScoreList list;
        std::vector<std::pair<std::string, std::string>> shown;  ///< every row, top to bottom
    };
    auto unchanged = std::pair<std::string, std::string>{"-", "-"};
    // The single row a failed fetch delivers: no name, which must show as empty text, and score 0.
    auto placeholder = std::make_shared<std::vector<NameScoreData>>(1, NameScoreData{std::nullopt, 0});
    auto big = std::make_shared<std::vector<NameScoreData>>(1, NameScoreData{"Max", 1234567});
    std::vector<std::pair<std::string, std::string>> three{{"P1", "100"}, {"P2", "99"}, {"P3", "98"}};
    // Rows past the end of the list must still show "-".
    three.resize(kRows, unchanged);
    std::vector<std::pair<std::string, std::string>> ten;
    // Expected for the list of 12: P1 to P10 are shown, and P11 and P12 have no row to go to.
    for (int i = 0; i < kRows; ++i) ten.push_back({"P" + std::to_string(i + 1), std::to_string(100 - i)});
    std::vector<std::pair<std::string, std::string>> failed{{"", "0"}};
    failed.resize(kRows, unchanged);
    std::vector<std::pair<std::string, std::string>> one_big{{"Max", "1234567"}};
    one_big.resize(kRows, unchanged);
    const Case cases[] = {
        {"3 rows on 10", rows_of(3), three},
        {"12 rows on 10", rows_of(12), ten},
        {"the placeholder of a failed fetch", placeholder, failed},
        {"a score of 1234567", big, one_big},
    };
    for (const Case& c : cases) {
        // The cases share one screen, so text from the last case would otherwise look like a
        // written row.
        for (int i = 0; i < kRows; ++i) names[i]->text = scores[i]->text = "-";
        // No step follows: the list already has entries, so the routine must fill the labels
        // before start_routine returns.
        screen->start_routine(screen->UpdateScores(c.list));
        for (int i = 0; i < kRows; ++i) {
            EXPECT_EQ(names[i]->text, c.shown[i].first) << c.name << ", row " << i + 1;
            EXPECT_EQ(scores[i]->text, c.shown[i].second) << c.name << ", row " << i + 1;
        }
    }
}

TEST_F(HighscoreTest, WaitsFrameByFrameUntilTheListHasEntries) {
    // The routine waits on this list while it is empty. The rows are later put into the same list,
    // which is also how a fetch delivers them.
    ScoreList list = rows_of(0);
    screen->start_routine(screen->UpdateScores(list));
    step(5);
    EXPECT_EQ(names[0]->text, "-");
    *list = *rows_of(2);
    step();
    EXPECT_EQ(names[0]->text, "P1");
    EXPECT_EQ(scores[1]->text, "99");
    // Having filled the rows once, the routine ends and stops watching the list.
    EXPECT_EQ(world.routines().live_count(), 0u);
}

}  // namespace
}  // namespace astral
