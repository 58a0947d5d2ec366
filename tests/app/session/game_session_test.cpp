/*
 * Plays one small scene from scripts, from simulated SDL events and from recordings of either, and
 * compares the summaries of the final worlds. A Probe turns input and random draws into tagged
 * objects, so a shift in timing, order or random numbers tends to change the counts. Each run
 * builds a fresh world from the options' seed, steps the session frame by frame, closes it and
 * then makes the summary. A replay must be given the seed of the run it repeats.
 */
#include "app/session/game_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/desktop/sdl_input.h"
#include "app/headless/summary.h"
#include "engine/core/type_info.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"

namespace astral {
namespace {

/// Leaves traces of the input and of random draws as tagged objects, which the summary counts.
class Probe : public Component {
    ASTRAL_COMPONENT(Probe, Component)
public:
    Ref<GameObject> pause_panel;
    Ref<InputField> field;

    void TogglePause() {
        // The time scale itself is the pause state, so the on-screen button and the Pause input,
        // which both end up here, cannot disagree. update() must go on running at scale 0, or the
        // keyboard could not resume the game.
        bool pausing = world().time_scale() > 0;
        world().set_time_scale(pausing ? 0.0f : 1.0f);
        if (GameObject* panel = pause_panel.get()) panel->set_active(pausing);
    }

protected:
    void update() override {
        Input& input = world().input();
        if (input.button_down("Pause")) TogglePause();
        if (input.button_down("Fire1")) leave("Shot");
        // The random number is drawn only while the axis is off centre. Steering for one frame
        // more or less therefore shifts the draws that follow, which makes small timing errors in
        // a replay visible.
        if (input.axis("Horizontal") != 0 && world().random().value() < 0.3f) leave("Steer");
        if (input.touch_count() > 0 && input.touch(0).phase == TouchPhase::began) leave("Tap");
        if (input.touch_count() > 0 && input.touch(0).phase == TouchPhase::moved) leave("Drag");
        // Drawn in each update whatever the input, so the number of frames played also moves the
        // random sequence on.
        if (world().random().value() < 0.05f) leave("Spark");
        // Leaves at most one trace per frame and catches up over the next ones: four letters
        // arriving at once give four traces in four updates. letters_ counts the traces left, so
        // shortening the text does not lower it.
        if (InputField* f = field.get(); f && static_cast<int>(f->text.size()) > letters_) {
            ++letters_;
            leave("Letter");
        }
        // Latched, so a resize leaves one trace however many frames the new width lasts.
        if (world().render().screen().width != 540 && !resized_) {
            resized_ = true;
            leave("Resized");
        }
    }

private:
    void leave(const char* tag) {
        GameObject& trace = world().create_object(tag);
        trace.set_tag(tag);
        // The lifetime is one more draw from the world's generator, so each trace also affects the
        // random numbers after it.
        world().destroy(trace, world().random().range(1.0f, 100.0f));  // some leave before the end, at random
    }
    int letters_ = 0;
    bool resized_ = false;
};
// Registers the method under the name that the pause button's action uses in build_probe_scene().
ASTRAL_DEFINE_COMPONENT(Probe, ASTRAL_METHOD(TogglePause));

template <class T>
T& ui(World& world, GameObject& parent, const char* name, Vec2 center, Vec2 size) {
    // The centre is given in canvas units with y upwards. The parent chain gives the element a
    // path such as Canvas/Hud/PauseButton, which the scripts' click lines refer to.
    GameObject& object = world.create_object(name, &parent);
    object.transform().set_local_position({center.x, center.y, 0});
    T& element = object.add_component<T>();
    element.size = size;
    return element;
}

void build_probe_scene(World& world) {
    world.log().set_stream(nullptr);
    GameObject& canvas = world.create_object("Canvas");
    canvas.add_component<Canvas>();
    GameObject& hud = world.create_object("Hud", &canvas);
    GameObject& pause = world.create_object("Pause", &canvas);
    pause.set_active(false);
    Probe& probe = world.create_object("Probe").add_component<Probe>();
    probe.pause_panel = &pause;
    probe.field = &ui<InputField>(world, hud, "Name", {270, 500}, {300, 60});
    Button& button = ui<Button>(world, hud, "PauseButton", {500, 900}, {60, 60});
    UiAction action;
    action.target = static_cast<Component*>(&probe);
    action.operation = "TogglePause";
    button.on_click.push_back(action);
}

/// A file of this test process in the temporary folder (test runs of other checkouts may share it).
std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "astral_" + std::to_string(getpid()) + "_" + name;
}

// Binary mode keeps line ends and a leading byte order mark exactly as given.
void write_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The probe scene in a world seeded from the options, with a session opened on it.
struct ProbeSession {
    // Declared before the session so that it is destroyed after it; the session works on this
    // world to its end.
    World world;
    std::unique_ptr<GameSession> session;

    explicit ProbeSession(const Options& options) : world(WorldSettings{.seed = options.seed}) {
        build_probe_scene(world);
        std::string error;
        session = GameSession::open(world, options, error);
        // Does not stop the test, since a constructor cannot use the ASSERT macros. Callers must
        // check session before using it.
        EXPECT_TRUE(session) << error;
    }
};

Summary run_headless(const Options& options) {
    ProbeSession run(options);
    // An empty summary would equal that of another failed run, but the expectation in ProbeSession
    // has already failed the test by then.
    if (!run.session) return {};
    while (run.session->run_frame(true)) {
    }
    // Closed before the summary is made and before a caller reads the recording.
    run.session->close();
    return make_summary(run.world, 0);
}

// Three lines share 1.5 s: the click pauses, 30 frames pass, and the tap resumes. Game time stands
// still in between, so only the order of the lines and the frame count can separate them.
const char* kScript = R"(# steer, fire, pause with the button and from the keyboard, type a name
0.1 axis Horizontal 1
0.5 tap Fire1
0.6 axis Horizontal 0
0.8 touch-down 270 500
0.9 touch-move 280 505
1 touch-up
1 type Nova
1.5 click Canvas/Hud/PauseButton
1.5 wait-frames 30
1.5 tap Pause
2 press Fire1
2.2 release Fire1
)";

TEST(GameSessionTest, TwoHeadlessRunsWithOneSeedGiveTheSameSummary) {
    Options options;
    options.seed = 7;
    options.seconds = 4;
    options.input_file = temp_path("determinism.txt");
    write_file(options.input_file, kScript);
    Summary first = run_headless(options);
    Summary second = run_headless(options);
    EXPECT_EQ(first, second);
    EXPECT_NE(format_summary(first).find("objects.Letter: 4"), std::string::npos) << format_summary(first);
    // 240 frames of running time, and 31 standing still: the frame that resumes still starts at time scale 0.
    EXPECT_NE(format_summary(first).find("frames: 271"), std::string::npos) << format_summary(first);
    // Guards the comparison above: if the summary ignored the random numbers, two equal summaries
    // would prove little.
    options.seed = 8;
    EXPECT_NE(run_headless(options), first) << "the summary must show what the random numbers did";
}

TEST(GameSessionTest, AScriptedSessionRecordedAsItPlaysReplaysToTheSameSummary) {
    Options options;
    options.seed = 3;
    options.seconds = 3;
    options.input_file = temp_path("scripted.txt");
    options.record_file = temp_path("scripted-recording.txt");
    write_file(options.input_file, kScript);
    Summary scripted = run_headless(options);

    // No length is set here, so the recording itself has to end the replay at the right frame; the
    // summary contains the frame count and would show a difference.
    Options replay;
    replay.seed = 3;
    replay.input_file = options.record_file;
    EXPECT_EQ(run_headless(replay), scripted) << read_file(options.record_file);
    // The click has to be recorded by the element's path, as it was scripted.
    EXPECT_NE(read_file(options.record_file).find("click Canvas/Hud/PauseButton"), std::string::npos);
}

SDL_Event key_event(Uint32 type, SDL_Scancode code) {
    SDL_Event e{};
    e.type = type;
    // Only the physical key is filled in; the layout-dependent key code stays 0.
    e.key.keysym.scancode = code;
    return e;
}

SDL_Event mouse_event(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events keep x and y in different members of SDL's union, so the type
    // decides which to fill. SDL counts y from the top: the 459 used below is 960 - 1 - 500, the
    // name field's centre, and 59 is 960 - 1 - 900, the pause button's.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event text_event(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // Cuts a text that is too long for SDL's fixed array and still ends it with a null.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return e;
}

/// Plays `events` (by frame, as the desktop front end feeds them) for `frames` frames while recording them;
/// the summary of what was played.
Summary play_recorded(const Options& options, std::map<int, std::vector<SDL_Event>> events, int frames,
                      int resize_at = -1) {
    ProbeSession run(options);
    if (!run.session) return {};
    SdlInputMapper mapper(run.world.input());
    for (int frame = 0; frame < frames; ++frame) {
        // Frames count from 0, so the default of -1 means no resize.
        if (frame == resize_at) run.world.render().screen().width = 600;  // the window was resized
        // Looking up a frame without events inserts an empty list, which is why the map is taken
        // by value and is not const.
        for (const SDL_Event& e : events[frame]) mapper.handle(e);
        // Focus changes while a frame runs, so the mapper learns of it after the next frame's
        // events. The click released in frame 21 is thus known well before P is pressed in frame
        // 40, where it must type a letter and not pause.
        mapper.set_text_entry(run.world.ui().focused_field() != nullptr);
        EXPECT_TRUE(run.session->run_frame(false));
    }
    run.session->close();
    return make_summary(run.world, 0);
}

TEST(GameSessionTest, ARecordedSessionReplaysHeadlessToTheSameSummary) {
    Options options;
    options.seed = 5;
    options.record_file = temp_path("recording.txt");
    // What a player did, frame by frame, as the desktop front end would have fed it.
    std::map<int, std::vector<SDL_Event>> events = {
        {3, {key_event(SDL_KEYDOWN, SDL_SCANCODE_RIGHT)}},
        {9, {key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE), key_event(SDL_KEYUP, SDL_SCANCODE_SPACE)}},
        {20, {key_event(SDL_KEYUP, SDL_SCANCODE_RIGHT), mouse_event(SDL_MOUSEBUTTONDOWN, 270, 459)}},
        {21, {mouse_event(SDL_MOUSEBUTTONUP, 270, 459)}},  // on the name field
        {25, {text_event("Ve"), text_event("ga")}},
        {40, {key_event(SDL_KEYDOWN, SDL_SCANCODE_P), text_event("p")}},  // the field has the focus: P types
        {41, {key_event(SDL_KEYUP, SDL_SCANCODE_P), mouse_event(SDL_MOUSEBUTTONDOWN, 500, 59)}},
        {42, {mouse_event(SDL_MOUSEBUTTONUP, 500, 59)}},  // the pause button: time stands still
        {60, {key_event(SDL_KEYDOWN, SDL_SCANCODE_SPACE)}},
        {75, {key_event(SDL_KEYUP, SDL_SCANCODE_SPACE), mouse_event(SDL_MOUSEBUTTONDOWN, 500, 59)}},
        {76, {mouse_event(SDL_MOUSEBUTTONUP, 500, 59)}},  // and runs again
        {90, {mouse_event(SDL_MOUSEBUTTONDOWN, 100, 100), mouse_event(SDL_MOUSEMOTION, 120, 130)}},
        {91, {mouse_event(SDL_MOUSEMOTION, 150, 160)}},
        {95, {mouse_event(SDL_MOUSEBUTTONUP, 150, 160), key_event(SDL_KEYDOWN, SDL_SCANCODE_P)}},
        {96, {key_event(SDL_KEYUP, SDL_SCANCODE_P)}},  // paused from the keyboard
        {130, {key_event(SDL_KEYDOWN, SDL_SCANCODE_P), key_event(SDL_KEYUP, SDL_SCANCODE_P)}},
    };
    // Time stands still from the click in frame 42 to the one in 76, and again from P in frame 95
    // to P in 130. Input also arrives in those stretches, where the game time cannot tell frames
    // apart, hence the wait-frames lines expected below. The resize falls in the second one.
    Summary played = play_recorded(options, events, 200, 100);
    std::string recording = read_file(options.record_file);
    EXPECT_NE(recording.find("wait-frames"), std::string::npos) << recording;
    EXPECT_NE(recording.find("screen 600 960"), std::string::npos) << recording;

    Options replay;
    replay.seed = 5;
    replay.headless = true;
    replay.input_file = options.record_file;
    Summary replayed = run_headless(replay);
    // Compares the formatted texts so that a failure shows both summaries in readable form.
    EXPECT_EQ(format_summary(replayed), format_summary(played)) << recording;
    EXPECT_NE(format_summary(played).find("frames: 200"), std::string::npos);
    EXPECT_NE(format_summary(played).find("objects.Letter: 5"), std::string::npos) << "Vegap";
}

TEST(GameSessionTest, AHeadlessRunPausedBeforeItsLastLinesEndsAfterTenStillSeconds) {
    // The length is left at its default, so it is the limit on standing still that ends this run.
    Options options;
    options.input_file = temp_path("paused.txt");
    // The line at 5 s can never play: game time stands still from 1 s on.
    write_file(options.input_file, "1 click Canvas/Hud/PauseButton\n5 tap Fire1\n");
    std::string summary = format_summary(run_headless(options));
    // 60 frames up to the pause, then ten seconds of frames standing still.
    EXPECT_NE(summary.find("frames: 660"), std::string::npos) << summary;
}

SDL_Event pad_button(Uint32 type, SDL_GameControllerButton button) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.type = type;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}

SDL_Event pad_stick(SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    return e;
}

TEST(GameSessionTest, APadAndTheWindowsFocusAreRecordedAndReplayToTheSameSummary) {
    Options options;
    options.seed = 9;
    options.record_file = temp_path("pad_recording.txt");
    std::map<int, std::vector<SDL_Event>> events = {
        {2, {pad_stick(SDL_CONTROLLER_AXIS_LEFTX, 30000)}},
        {12, {pad_stick(SDL_CONTROLLER_AXIS_LEFTX, 2000)}},  // inside the dead zone: centred
        {15, {pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A)}},
        {16, {pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_A)}},
        {20, {pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)}},
        {21, {pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START)}},  // paused
        {40, {window_event(SDL_WINDOWEVENT_FOCUS_LOST)}},
        {50, {window_event(SDL_WINDOWEVENT_FOCUS_GAINED)}},
        {60, {pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_START)}},
        {61, {pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_START)}},  // and on again
        {70, {pad_button(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}},
        {80, {pad_button(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_DPAD_LEFT)}},
    };
    // Start pauses in frame 20 and resumes in frame 60, so losing and regaining the focus in
    // frames 40 and 50 both happen while time stands still. The d-pad then steers from frame 70 to
    // 80, after the stick has been centred.
    Summary played = play_recorded(options, events, 120);
    std::string recording = read_file(options.record_file);
    // These are searched for as parts of lines, so "0.9" matches whatever digits follow: 30000 of
    // the stick's 32767 is about 0.916.
    for (const char* line : {"axis Horizontal 0.9", "press Fire1", "press Pause", "focus-out", "focus-in"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;

    Options replay;
    replay.seed = 9;
    replay.headless = true;
    replay.input_file = options.record_file;
    EXPECT_EQ(format_summary(run_headless(replay)), format_summary(played)) << recording;
    // The A button goes down once, in frame 15, and a press held into the next frame must count
    // once.
    EXPECT_NE(format_summary(played).find("objects.Shot: 1"), std::string::npos);
}

TEST(GameSessionTest, AScriptWithAByteOrderMarkReadsLikeOneWithout) {
    const std::string script = "0.1 tap Fire1\n0.2 axis Horizontal 1\n0.5 tap Fire1\n";
    std::string summaries[2];
    for (int bom = 0; bom < 2; ++bom) {
        Options options;
        options.seconds = 1;
        options.input_file = temp_path("bom" + std::to_string(bom) + ".txt");
        // The three bytes are the UTF-8 byte order mark. Left in place, they would make the first
        // time unreadable as a number.
        write_file(options.input_file, (bom ? "\xEF\xBB\xBF" : "") + script);
        summaries[bom] = format_summary(run_headless(options));
    }
    EXPECT_EQ(summaries[1], summaries[0]);
    // Two taps give two shots; one would mean that the tap at 0.1 s was lost. This also rules out
    // two summaries that are equal because both runs did nothing.
    EXPECT_NE(summaries[1].find("objects.Shot: 2"), std::string::npos) << "its first line plays too";
}

TEST(GameSessionTest, SecondsBoundARunThatAScriptHoldsStill) {
    Options options;
    options.seconds = 3;
    options.input_file = temp_path("long_wait.txt");
    write_file(options.input_file, "1 click Canvas/Hud/PauseButton\n1 wait-frames 100000\n2 tap Fire1\n");
    std::string summary = format_summary(run_headless(options));
    // 60 frames run up to the pause and 120 stand still, 180 in all. In the first test the 31
    // still frames came on top of the full running time, because there the game went on again.
    EXPECT_NE(summary.find("frames: 180"), std::string::npos) << "three seconds of frames, not 100000\n"
                                                              << summary;
}

TEST(GameSessionTest, AScriptWithMistakesIsRefusedWithItsLines) {
    Options options;
    options.input_file = temp_path("bad.txt");
    write_file(options.input_file, "1 press Fire1\n2 fly away\n");
    // Needs no scene, since a session that is refused never plays a frame.
    World world;
    std::string error;
    EXPECT_FALSE(GameSession::open(world, options, error));
    // The parser's message begins with the line number, and opening the session puts the file's
    // path in front of it.
    EXPECT_EQ(error, options.input_file + ":2: unknown action 'fly'");
    options.input_file = temp_path("missing-file.txt");
    // A path with no file behind it is refused in the same way, with a null session.
    EXPECT_FALSE(GameSession::open(world, options, error));
}

}  // namespace
}  // namespace astral
