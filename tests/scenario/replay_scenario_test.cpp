// Verified highscores on the real game and the real service: games played headless, reported, their
// recordings sent, verified by `astral --verify-replay` processes under the service's limits, shown and
// played back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "app/session/build_identity.h"
#include "app/session/game_session.h"
#include "app/headless/headless_game.h"
#include "app/headless/replay_verifier.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "online/heroku_database.h"
#include "online/replay.h"
#include "score_server_fixture.h"
#include "support/score_server_process.h"

namespace astral {
namespace {

const std::string CONTENT = std::string(ASTRAL_SOURCE_DIR) + "/content";
const std::string REPLAYS = std::string(ASTRAL_SOURCE_DIR) + "/tests/scenario/replays/";
constexpr int VERIFY_TIMEOUT_MS = 120 * 1000;  // a bound for a loaded machine, not a pause

// Binary mode keeps the script's bytes as they are on disk. A file that cannot be opened gives an
// empty string.
std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Only the script is stored as a fixture. The build identity is computed from the present content,
// so the replay matches the program under test.
Replay fixture_replay(const std::string& name, uint64_t seed) {
    Replay replay;
    replay.build = build_identity(CONTENT);
    replay.seed = seed;
    replay.script = read_file(REPLAYS + name);
    return replay;
}

// Plays the replay in this process to learn the score and galaxy that an honest report must carry.
// It returns a value, so it can only use EXPECT; after a failure the caller gets whatever outcome
// was filled in.
ReplayOutcome outcome_of(const Replay& replay) {
    Options options;
    options.content_dir = CONTENT;
    ReplayOutcome outcome;
    std::string error;
    EXPECT_TRUE(play_replay(replay, options, outcome, error)) << error;
    return outcome;
}

/// A verifying `astral-scores` with the game program of this build and short limits.
class VerifyingService {
public:
    explicit VerifyingService(std::vector<std::string> extra = {})
        : server_(ASTRAL_BINARY_DIR "/astral-scores", (folder_.path() / "scores.db").string(), args(extra)),
          client_(server_.url()) {}

    bool started() const { return !server_.url().empty(); }
    const std::string& url() const { return server_.url(); }
    testing::ScoreServerProcess& process() { return server_; }

    /// Reports a game; its row id, or -1.
    int report(int score, int galaxy) {
        httplib::Result reply =
            client_.Post("/SubmitPlayerData.php", httplib::Params{{"score", std::to_string(score)},
                                                                  {"stage", std::to_string(galaxy)},
                                                                  {"boltLevel", "1"},
                                                                  {"sphereLevel", "1"},
                                                                  {"laserLevel", "1"}});
        // The reply's body is the new row's id, which later calls use to attach a recording and to
        // find the verdict in the log.
        return reply && reply->status == 200 ? std::stoi(reply->body) : -1;
    }
    // Seed and build are passed separately from the recording, so a test can make the form
    // contradict what the recording holds. Returns the HTTP status, or 0 without a reply.
    int send_replay(int id, const std::string& seed, const std::string& build, const std::string& recording) {
        httplib::Result reply = client_.Post(
            "/SubmitReplay.php",
            httplib::Params{
                {"id", std::to_string(id)}, {"seed", seed}, {"build", build}, {"recording", recording}});
        return reply ? reply->status : 0;
    }
    std::string table() {
        httplib::Result reply = client_.Get("/GetHighscore.php");
        return reply ? reply->body : "(no reply)";
    }
    /// Waits for the service's verdict on game `id`: true when it was verified.
    bool verified(int id) {
        // The space after the number keeps game 1 from matching the lines of game 12.
        std::string prefix = "game " + std::to_string(id) + " ";
        std::string line;
        // The first wait has no timeout to spend and leaves `line` empty, which the return below
        // reads as verified. Otherwise the second wait takes a line about this game, and only an
        // exact match counts: "game 7 stays unverified" gives false.
        EXPECT_TRUE(server_.wait_for_log(prefix + "verified", 0) ||
                    server_.wait_for_log(prefix, VERIFY_TIMEOUT_MS, &line))
            << "no verdict on game " << id;
        return line.empty() || line == prefix + "verified";
    }

private:
    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> all = {"--verify",
                                        "--game",
                                        ASTRAL_BINARY_DIR "/astral",
                                        "--game-content",
                                        CONTENT,
                                        "--verify-cpu-seconds",
                                        "20"};
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves terabytes of address space: the memory limit is for release builds.
        all.insert(all.end(), {"--verify-memory-mb", "0"});
#endif
        // The test's own options follow the common ones, such as a replay size limit for a single
        // test.
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

    // The order of these members matters: the folder must exist before the server gets a path in
    // it, and the client needs the server's address. Destruction runs the other way, so the folder
    // goes last.
    scores::testing::TempFolder folder_;
    testing::ScoreServerProcess server_;
    httplib::Client client_;
};

/// The real game, seed 9, played by the input script `script` of the fixtures and reporting to `scores_url`.
HeadlessGame::Setup scripted_player(const std::string& scores_url, const std::string& script) {
    HeadlessGame::Setup setup;
    // The tests that replay these scripts outside a session use the same seed, since another seed
    // would play a different game from the same input.
    setup.seed = 9;
    setup.autopilot = false;
    setup.content_dir = CONTENT;
    setup.scores_url = scores_url;
    setup.input_file = REPLAYS + script;
    return setup;
}

/// The text of the label at `path`, or empty.
std::string text_at(World& world, const char* path) {
    GameObject* object = world.find(path);
    const Text* text = object ? object->get_component<Text>() : nullptr;
    return text ? text->text : "";
}

/// Taps the middle of the UI element at `path`, as a finger would.
void tap(World& world, const char* path) {
    GameObject* object = world.find(path);
    const UiElement* element = object ? object->get_component<UiElement>() : nullptr;
    // On failure this returns from tap alone, and the test continues without a touch.
    ASSERT_NE(element, nullptr) << path;
    PixelRect area = element->screen_rect();
    Vec2 middle{area.x + area.width / 2, area.y + area.height / 2};
    // Both calls use the same id, which makes them one finger, and both happen before the next
    // frame runs.
    world.input().touch_down(7, middle);
    world.input().touch_up(7);
}

/// Runs frames (while watching, the session's own game time stands still) until `until` holds.
bool run_until(HeadlessGame& run, int max_frames, const std::function<bool()>& until) {
    // The condition is tested before each frame, so no frame runs if it already holds. The bound
    // counts frames: 600 of them are ten seconds at 60 frames per second.
    for (int i = 0; i < max_frames; ++i) {
        if (until()) return true;
        if (!run.run_frames(1)) return false;
    }
    // One more look, because the last frame of the loop may have made the condition true.
    return until();
}

// Follows one game through the whole chain: played from a script, reported, verified by the
// service, listed, then watched from the table. The score and galaxy of the live game are the
// yardstick for each later stage.
TEST(ReplayScenario, AScriptedGameIsRecordedReportedVerifiedShownAndWatchedToTheSameEnd) {
    VerifyingService service;
    ASSERT_TRUE(service.started());
    HeadlessGame run(scripted_player(service.url(), "start_and_stay.txt"));
    ASSERT_TRUE(run.loaded());
    World& world = run.world();
    GameManager& manager = *world.find_component<GameManager>();
    ASSERT_TRUE(run.run_for(20 * 60, [&] { return manager.isGameover(); }));
    ASSERT_TRUE(run.run_frames(2));  // the report's answer, then the replay on its way and answered
    // Kept now, to be compared with the service's table, the table on screen and the watched
    // replay's outcome.
    int score = manager.score(), galaxy = manager.stage();

    ASSERT_TRUE(service.verified(world.find_component<HerokuDatabase>()->currentRowId()));
    // The table holds one score per line after a leading newline, so a score of 1200 reads
    // "\n1200\n". An exact match also rules out further rows.
    EXPECT_EQ(service.table(), "\n" + std::to_string(score) + "\n");
    EXPECT_EQ(run.errors(), 0u);
    // An unsent replay is logged as a warning, so the error count alone would miss it.
    EXPECT_EQ(world.log().count(LogLevel::warning), 0u) << "the replay was not sent";

    // No name: the table opens at once and shows the verified game; a tap on its row plays it.
    manager.SubmitHighscore();
    ASSERT_TRUE(run_until(run, 600, [&] {
        return text_at(world, "Canvas/HighscoreFromGameover/Row01/Score") == std::to_string(score);
    }));
    tap(world, "Canvas/HighscoreFromGameover/Row01");
    ASSERT_TRUE(run_until(run, 60, [&] { return run.session().watching(); }));
    // The replay runs in a world of its own, while key presses still go to the player's `world`.
    // That separation is what the pause and input checks below rely on.
    World& replay = run.session().shown_world();
    EXPECT_EQ(text_at(replay, "Canvas/ReplayLabel"), "Replay");
    // Three seconds are about 180 frames. Being well into the replay makes the pause happen in the
    // middle of play.
    ASSERT_TRUE(run_until(run, 600, [&] { return replay.time() > 3; }));
    // Pause holds the replay; the player's other input does not reach it.
    world.input().press("Pause");
    run.run_frames(1);
    world.input().release("Pause");
    // Read after the frame that handled the key, so the count already belongs to the held replay.
    uint64_t paused_at = replay.frame_count();
    world.input().press("Fire1");
    ASSERT_TRUE(run.run_frames(30));
    EXPECT_EQ(replay.frame_count(), paused_at);
    // A second press resumes the replay. The bound of 72000 frames is 20 minutes, the same limit
    // as for the live game.
    world.input().press("Pause");
    ASSERT_TRUE(run_until(run, 60 * 60 * 20, [&] { return !run.session().watching(); }));

    const std::optional<ReplayOutcome>& watched = run.session().last_watched();
    ASSERT_TRUE(watched);
    EXPECT_TRUE(watched->game_over);
    // The replay must reach the same numbers as the live game, even after being paused on the way.
    EXPECT_EQ(watched->score, score);
    EXPECT_EQ(watched->galaxy, galaxy);
    EXPECT_TRUE(text_at(world, "Canvas/HighscoreFromGameover/Row01/Score") == std::to_string(score))
        << "back at the table";

    // Watching again and leaving at once with Cancel.
    tap(world, "Canvas/HighscoreFromGameover/Row01");
    ASSERT_TRUE(run_until(run, 60, [&] { return run.session().watching(); }));
    world.input().press("Cancel");
    ASSERT_TRUE(run.run_frames(1));
    world.input().release("Cancel");
    EXPECT_FALSE(run.session().watching());
    // last_watched() now describes the second viewing, which was left before its game over; the
    // first one had ended with true.
    EXPECT_FALSE(run.session().last_watched()->game_over);
    EXPECT_EQ(run.errors(), 0u);
}

// Plays two games in one session and expects both to be verified. The second starts from a session
// that has already had answers from the service, so its replay must meet the same ones to end
// alike.
TEST(ReplayScenario, ALaterGameOfASessionMeetsTheSameServiceAnswersInItsReplayAndIsVerified) {
    VerifyingService service;
    ASSERT_TRUE(service.started());
    HeadlessGame run(scripted_player(service.url(), "two_games_named_with_keys.txt"));
    ASSERT_TRUE(run.loaded());
    GameManager& manager = *run.world().find_component<GameManager>();
    HerokuDatabase& database = *run.world().find_component<HerokuDatabase>();
    ASSERT_TRUE(run.run_for(20 * 60, [&] { return manager.isGameover(); }));
    // The script's own input leaves the first game over and starts the next game; the flag turning
    // false marks that moment.
    ASSERT_TRUE(run.run_for(30, [&] { return !manager.isGameover(); })) << "the second game did not start";
    // Read while the second game is still running, because its report will replace the id.
    int first = database.currentRowId();
    ASSERT_GE(first, 0);
    ASSERT_TRUE(run.run_for(20 * 60, [&] { return manager.isGameover(); }));
    // The end is checked by itself, as the 20 minutes may also pass without a game over.
    ASSERT_TRUE(manager.isGameover()) << "the second game did not end";
    ASSERT_TRUE(run.run_frames(2));
    int second = database.currentRowId();
    ASSERT_GE(second, 0);
    // Two different rows show that the second game was reported as a game of its own.
    ASSERT_NE(second, first);
    EXPECT_TRUE(service.verified(first));
    EXPECT_TRUE(service.verified(second));
    EXPECT_EQ(run.errors(), 0u);
}

TEST(ReplayScenario, APlayerWhoKeepsReplaysHomeReportsTheGameWithoutItsRecording) {
    scores::testing::TempFolder folder;
    // This service runs without --verify and lists a game on its report alone, so a missing
    // recording does not hide the score.
    testing::ScoreServerProcess plain(ASTRAL_BINARY_DIR "/astral-scores", (folder.path() / "scores.db").string());
    ASSERT_FALSE(plain.url().empty());
    HeadlessGame::Setup setup = scripted_player(plain.url(), "start_and_stay.txt");
    // Set through `adjust`, so that the choice is in place before the game is played.
    setup.adjust = [](World& world) { world.settings().set(std::string(REPLAYS_SEND_SETTING), "off"); };
    HeadlessGame run(setup);
    ASSERT_TRUE(run.loaded());
    GameManager& manager = *run.world().find_component<GameManager>();
    ASSERT_TRUE(run.run_for(20 * 60, [&] { return manager.isGameover(); }));
    ASSERT_TRUE(run.run_frames(2));
    httplib::Client client(plain.url());
    httplib::Result table = client.Get("/GetHighscore.php");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body, "\n" + std::to_string(manager.score()) + "\n");
    httplib::Result replay = client.Get("/GetReplay.php?rank=1");
    ASSERT_TRUE(replay);
    // The game holds rank 1 in the table, yet there is no recording to fetch for it.
    EXPECT_EQ(replay->status, 404);
}

// Sends one honest replay and a range of altered ones to a single service. Exactly one may appear
// in the table, and the service must still answer after the bad ones.
TEST(ReplayScenario, OnlyAReplayThatReachesItsReportIsShownAndNothingElseHarmsTheService) {
    Replay played = fixture_replay("start_and_stay.txt", 9);
    ReplayOutcome outcome = outcome_of(played);
    ASSERT_TRUE(outcome.game_over);
    const std::string wire = encode_replay(played);
    std::string damaged = wire;
    // Swaps one character in the middle for one that is sure to differ: 'A' becomes 'B', anything
    // else becomes 'A'. The length stays the same, so this is a different case from the one cut
    // short.
    damaged[wire.size() / 2] = damaged[wire.size() / 2] == 'A' ? 'B' : 'A';
    // Here form and recording agree on seed 10, so only playing it can show that the result is not
    // the reported one.
    Replay other_seed = played;
    other_seed.seed = 10;
    const std::string never_ends = encode_replay(fixture_replay("start_and_pause_forever.txt", 9));
    // The limit is 65536 bytes. The oversized case sends 67536 and is refused with 413 on arrival.
    constexpr int MAX_REPLAY = 64 * 1024;

    VerifyingService service({"--max-replay-bytes", std::to_string(MAX_REPLAY), "--verify-workers", "3"});
    ASSERT_TRUE(service.started());
    // `score_change` is added to the true score in the report, `status` is the answer to sending
    // the recording, and `verified` is the later verdict. A replay can be accepted with 200 and
    // still fail verification.
    struct Case {
        const char* what;
        int score_change;
        std::string seed, build, recording;
        int status;
        bool verified;
    } cases[] = {
        {"played as reported", 0, "9", played.build, wire, 200, true},
        {"its score raised by one", 1, "9", played.build, wire, 200, false},
        {"the form names another seed", 0, "10", played.build, wire, 200, false},
        {"played again with another seed", 0, "10", played.build, encode_replay(other_seed), 200, false},
        {"a byte damaged", 0, "9", played.build, damaged, 200, false},
        {"cut short", 0, "9", played.build, wire.substr(0, wire.size() / 2), 200, false},
        {"never reaching its game over", 0, "9", played.build, never_ends, 200, false},
        {"from a build the service does not have", 0, "9", "0.0-0000000000000000", wire, 200, false},
        {"oversized", 0, "9", played.build, std::string(MAX_REPLAY + 2000, 'A'), 413, false},
    };
    // Holds just the accepted replays, since a refused one gets no verdict to wait for. The
    // pointers stay valid because `cases` outlives this list.
    std::vector<std::pair<const Case*, int>> sent;
    // Each case is sent before the first verdict is awaited, so the workers can take several at
    // once.
    for (const Case& c : cases) {
        int id = service.report(outcome.score + c.score_change, outcome.galaxy);
        ASSERT_GE(id, 0) << c.what;
        EXPECT_EQ(service.send_replay(id, c.seed, c.build, c.recording), c.status) << c.what;
        if (c.status == 200) sent.emplace_back(&c, id);
    }
    for (const auto& [c, id] : sent) {
        // For an unknown build the exact log line is expected, not merely a verdict other than
        // verified.
        if (c->build != played.build) {
            EXPECT_TRUE(service.process().wait_for_log("game " + std::to_string(id) + " stays unverified",
                                                       VERIFY_TIMEOUT_MS))
                << c->what;
            continue;
        }
        EXPECT_EQ(service.verified(id), c->verified) << c->what;
    }
    // An old client reports a game and sends no replay: it is never shown.
    int unrecorded = service.report(outcome.score + 100, outcome.galaxy);
    ASSERT_GE(unrecorded, 0);
    // The unrecorded game has 100 points more and would be another row if it were listed. Several
    // failed cases reported the true score too, so a single line also shows that none of them got
    // in.
    EXPECT_EQ(service.table(), "\n" + std::to_string(outcome.score) + "\n");
}

}  // namespace
}  // namespace astral
