#include "app/desktop/desktop_app.h"

#include <SDL.h>
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/desktop/web/web_page.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/command_line.h"
#include "app/desktop/frame_drawer.h"
#include "app/desktop/png_writer.h"
#include "app/desktop/sdl_input.h"
#include "app/session/game_session.h"
#include "engine/core/world.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

namespace astral {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenshotFrames = 30;
constexpr int kBenchFrames = 600;
constexpr int kMaxCatchUpFrames = 4;  ///< more behind than this, the game slows down instead of jumping
constexpr float kWindowShareOfHeight = 0.9f;  ///< of the display's usable height: title bar and edges fit too
constexpr int kNoDisplayStatus = 2;

// The kept options of the window.
constexpr const char* kFullScreenSetting = "window.full_screen";
constexpr const char* kWindowSettings[] = {"window.x", "window.y", "window.width", "window.height"};

struct WindowPlace {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int width = 540, height = 960;
};

/// A phone's portrait (9 : 16) as tall as 90 % of the display's usable height.
WindowPlace fitted_place() {
    WindowPlace place;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return place;
    place.height = static_cast<int>(static_cast<float>(usable.h) * kWindowShareOfHeight);
    place.width = place.height * 9 / 16;
    if (place.width > usable.w) {
        place.width = usable.w;
        place.height = place.width * 16 / 9;
    }
    place.x = usable.x + (usable.w - place.width) / 2;
    place.y = usable.y + (usable.h - place.height) / 2;
    return place;
}

/// The window's place from the last run, if it is whole and still on a display; else the fitted one.
WindowPlace remembered_place(const SettingsStore& store) {
    float values[4];
    for (int i = 0; i < 4; ++i) values[i] = store.number(kWindowSettings[i], -1e9f);
    WindowPlace place{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                      static_cast<int>(values[3])};
    SDL_Rect usable;
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0) continue;
        bool fits = place.width >= 90 && place.height >= 160 && place.width <= usable.w &&
                    place.height <= usable.h && place.x >= usable.x && place.y >= usable.y &&
                    place.x + place.width <= usable.x + usable.w &&
                    place.y + place.height <= usable.y + usable.h;
        if (fits) return place;
    }
    return fitted_place();
}

/// SDL's own drivers that draw nowhere: chosen by SDL only when asked for, or when there is no display.
bool draws_nowhere(const char* driver) {
    std::string name = driver ? driver : "";
    return (name == "offscreen" || name == "dummy") && !std::getenv("SDL_VIDEODRIVER");
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct FrameTimes {
    std::vector<double> world_ms, draw_ms, present_ms, total_ms;
    int max_triangles = 0;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = static_cast<size_t>(std::min(p * static_cast<double>(values.size()), static_cast<double>(values.size() - 1)));
    return values[index];
}

void print_times(const char* name, const std::vector<double>& ms) {
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-8s mean %.2f ms  p50 %.2f  p95 %.2f  p99 %.2f  max %.2f\n", name, ms.empty() ? 0 : sum / static_cast<double>(ms.size()),
                percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 0.99), percentile(ms, 1.0));
}

class DesktopApp {
public:
    DesktopApp(World& world, GameSession& session, const Options& options)
        : world_(world), session_(session), options_(options), mapper_(world.input()) {}
    ~DesktopApp();

    /// Opens the window: 0, or the exit status (said on standard error) when it cannot.
    int start();
    /// Runs the frames due since the last call and draws; false once the run is over.
    bool frame();
    /// Sleeps until the next frame is due, unless the display paces the frames.
    void wait_for_next_frame() const;
    /// Prints what the run measured and returns the exit status.
    int finish();

private:
    /// 0, or the exit status of the failure (told on the standard error).
    int open();
    WindowPlace initial_place() const;
    void remember_place();
    void handle_events();
    void handle_controller(const SDL_ControllerDeviceEvent& device);
    void sync_screen_from_window();
    void sync_window_from_screen();
    void sync_text_entry();
    bool save_screenshot();

    World& world_;
    GameSession& session_;
    const Options& options_;
    SdlInputMapper mapper_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<FrameDrawer> drawer_;
    bool vsync_ = false;
    bool running_ = true;
    bool text_entry_ = false;
    bool full_screen_applied_ = false;
    int screen_written_w_ = 0, screen_written_h_ = 0;
    bool screenshot_ = false;
    bool unpaced_ = false;  ///< frames back to back (screenshots, --bench-draw) rather than paced to the clock
    int frame_limit_ = 0;
    double step_ = 0;
    double behind_ = 0;
    Clock::time_point last_;
    int drawn_ = 0;
    int status_ = 0;
    std::vector<SDL_GameController*> controllers_;
    FrameTimes times_;
};

DesktopApp::~DesktopApp() {
    remember_place();
    for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
}

WindowPlace DesktopApp::initial_place() const {
    const Screen& screen = world_.render().screen();
    // Screenshots, the drawing benchmark and scripts that set a size draw at the size asked for, as before.
    if (!options_.screenshot_file.empty() || options_.bench_draw || screen.width != 540 ||
        screen.height != 960)
        return WindowPlace{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width, screen.height};
    return remembered_place(world_.stored_settings());
}

void DesktopApp::remember_place() {
    if (!window_ || !options_.screenshot_file.empty() || options_.bench_draw) return;
    SettingsStore& store = world_.stored_settings();
    store.set(kFullScreenSetting, full_screen_applied_ ? "yes" : "no");
    if (!full_screen_applied_ &&
        !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))) {
        int values[4];
        SDL_GetWindowPosition(window_, &values[0], &values[1]);
        SDL_GetWindowSize(window_, &values[2], &values[3]);
        for (int i = 0; i < 4; ++i) store.set(kWindowSettings[i], std::to_string(values[i]));
    }
    store.save_if_changed(world_.log());
}

int DesktopApp::open() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The software renderer presents through the window's own surface (X11 shared memory) rather than through
    // an OpenGL texture, which in software (Xvfb, no GPU) costs several milliseconds a frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Drawn in the display's own pixels where the system scales windows (ALLOW_HIGHDPI below; on Windows the
    // process says it knows each monitor's scale), so texts and edges stay sharp.
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    const bool started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!started || draws_nowhere(SDL_GetCurrentVideoDriver())) {
        std::fprintf(stderr,
                     "astral: there is no display to open a window on (%s).\n"
                     "Start it from a desktop session, or run it without a window: astral --headless\n",
                     started ? "no X11 or Wayland display found" : SDL_GetError());
        return kNoDisplayStatus;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "astral: cannot start the font library: %s\n", TTF_GetError());
        return 1;
    }
    // Game controllers plugged in now or later arrive as device events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        world_.log().info(std::string("No game controllers: ") + SDL_GetError());
    Screen& screen = world_.render().screen();
    if (world_.stored_settings().get(kFullScreenSetting) == "yes" && options_.screenshot_file.empty())
        screen.full_screen = true;
    WindowPlace place = initial_place();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (screen.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("Astral Vanguard", place.x, place.y, place.width, place.height, flags);
    if (!window_) {
        std::fprintf(stderr, "astral: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    world_.log().info("A window of " + std::to_string(place.width) + " x " + std::to_string(place.height) + ".");
    full_screen_applied_ = screen.full_screen;
    bool unpaced = options_.bench_draw || !options_.screenshot_file.empty();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (unpaced ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::fprintf(stderr, "astral: cannot draw in the window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // The software renderer cannot wait for the display, whatever its flags say: the loop paces itself.
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && std::string(info.name) != "software";
        world_.log().info(std::string("Drawing with the ") + info.name + " renderer" + (vsync_ ? " at the display rate." : "."));
    }
    SDL_StopTextInput();  // on until a field takes the focus
    drawer_ = std::make_unique<FrameDrawer>(renderer_);
    if (!drawer_->has_font()) world_.log().warning("No DejaVu font found: texts are not drawn.");
    sync_screen_from_window();
    return 0;
}

void DesktopApp::handle_controller(const SDL_ControllerDeviceEvent& device) {
    if (device.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* controller = SDL_GameControllerOpen(device.which)) {
            controllers_.push_back(controller);
            world_.log().info(std::string("Game controller: ") + SDL_GameControllerName(controller) + ".");
        }
        return;
    }
    SDL_GameController* gone = SDL_GameControllerFromInstanceID(device.which);
    auto it = std::find(controllers_.begin(), controllers_.end(), gone);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(gone);
    controllers_.erase(it);
    mapper_.focus_lost();  // what the pad held is let go
}

void DesktopApp::sync_screen_from_window() {
    int window_w = 0, window_h = 0, pixel_w = 0, pixel_h = 0;
    SDL_GetWindowSize(window_, &window_w, &window_h);
    SDL_GetRendererOutputSize(renderer_, &pixel_w, &pixel_h);
    mapper_.set_view(window_w, window_h, pixel_w, pixel_h);
    Screen& screen = world_.render().screen();
    screen.width = screen_written_w_ = pixel_w;
    screen.height = screen_written_h_ = pixel_h;
}

void DesktopApp::sync_window_from_screen() {
    Screen& screen = world_.render().screen();
    if (screen.full_screen != full_screen_applied_) {
        full_screen_applied_ = screen.full_screen;
        SDL_SetWindowFullscreen(window_, screen.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if ((screen.width != screen_written_w_ || screen.height != screen_written_h_) && !screen.full_screen) {
        // The game or a script asked for another size; the window follows, then reports its real size.
        screen_written_w_ = screen.width;
        screen_written_h_ = screen.height;
        SDL_SetWindowSize(window_, screen.width, screen.height);
    }
}

void DesktopApp::sync_text_entry() {
    bool wanted = world_.ui().focused_field() != nullptr;
    if (wanted == text_entry_) return;
    text_entry_ = wanted;
    if (wanted) SDL_StartTextInput();
    else SDL_StopTextInput();
    mapper_.set_text_entry(wanted);
#ifdef __EMSCRIPTEN__
    show_web_text_field(world_.ui().focused_field(), screen_written_w_, screen_written_h_);
#endif
}

void DesktopApp::handle_events() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            running_ = false;
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_F11 && !event.key.repeat) {
            world_.render().screen().full_screen = !world_.render().screen().full_screen;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            sync_screen_from_window();
        } else if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) {
            handle_controller(event.cdevice);
        } else {
            const bool was_away = mapper_.away();
            mapper_.handle(event);
            // Away from the game (another window, minimised, in the background): keep the options now, since
            // a phone may end an app in the background without a word.
            if (!was_away && mapper_.away()) remember_place();
        }
    }
}

bool DesktopApp::save_screenshot() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) != 0 ||
        !write_png(options_.screenshot_file, w, h, rgb)) {
        std::fprintf(stderr, "Cannot save the screenshot '%s': %s\n", options_.screenshot_file.c_str(), SDL_GetError());
        return false;
    }
    world_.log().info("Saved the screenshot '" + options_.screenshot_file + "' (" + std::to_string(w) + "x" + std::to_string(h) + ").");
    return true;
}

int DesktopApp::start() {
    if (int status = open()) return status;
#ifdef __EMSCRIPTEN__
    connect_web_page(world_, session_);
#endif
    screenshot_ = !options_.screenshot_file.empty();
    unpaced_ = options_.bench_draw || screenshot_;
    frame_limit_ = options_.frames > 0 ? options_.frames
                   : screenshot_       ? kScreenshotFrames
                   : options_.bench_draw ? kBenchFrames
                                         : 0;
    step_ = 1.0 / session_.fps();
    last_ = Clock::now();
    return 0;
}

bool DesktopApp::frame() {
    handle_events();
    Clock::time_point frame_start = Clock::now();
    int due = 1;
    if (!unpaced_) {
        behind_ += std::chrono::duration<double>(frame_start - last_).count();
        due = static_cast<int>(behind_ / step_);
        behind_ -= due * step_;
        if (due > kMaxCatchUpFrames) {
            due = kMaxCatchUpFrames;
            behind_ = 0;
        }
    }
    last_ = frame_start;
    for (int i = 0; i < due && running_; ++i) running_ = session_.run_frame(false);
    if (!running_) return false;
    sync_window_from_screen();
    sync_text_entry();
    if (!screenshot_) drawer_->set_hover(mapper_.hover());  // a shot shows no stray pointer's highlight
    double world_ms = seconds_since(frame_start) * 1000;
    Clock::time_point draw_start = Clock::now();
    drawer_->draw(session_.shown_world());
    double draw_ms = seconds_since(draw_start) * 1000;
    ++drawn_;
    if (screenshot_ && drawn_ >= frame_limit_) {
        status_ = save_screenshot() ? 0 : 1;
        return false;
    }
    Clock::time_point present_start = Clock::now();
    SDL_RenderPresent(renderer_);
#ifdef __EMSCRIPTEN__
    world_.stored_settings().save_if_changed(world_.log());  // a page ends without telling the game
#endif
    if (options_.bench_draw) {
        times_.world_ms.push_back(world_ms);
        times_.draw_ms.push_back(draw_ms);
        times_.present_ms.push_back(seconds_since(present_start) * 1000);
        times_.total_ms.push_back(seconds_since(frame_start) * 1000);
        times_.max_triangles = std::max(times_.max_triangles, drawer_->take_triangle_count());
        if (drawn_ >= frame_limit_) return false;
    }
    return running_;
}

void DesktopApp::wait_for_next_frame() const {
    if (unpaced_ || vsync_) return;
    double wait = step_ - behind_ - seconds_since(last_);
    if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

int DesktopApp::finish() {
    if (options_.bench_draw) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        std::printf("bench-draw: %d frames, %dx%d, %s renderer, up to %d triangles drawn per frame\n", drawn_, w, h, info.name,
                    times_.max_triangles);
        print_times("world", times_.world_ms);
        print_times("draw", times_.draw_ms);
        print_times("present", times_.present_ms);
        print_times("frame", times_.total_ms);
    }
    return status_;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// The browser calls the frame from its animation callback (no loop may block its page); the stack of the caller
// stays as it is, since the call never returns.
int run_desktop(World& world, GameSession& session, const Options& options, const FinishRun& finish_run) {
    struct Run {
        DesktopApp app;
        FinishRun finish_run;
    };
    auto* run = new Run{DesktopApp(world, session, options), finish_run};
    if (int status = run->app.start()) return run->finish_run(status);
    emscripten_set_main_loop_arg(
        [](void* arg) {
            auto* run = static_cast<Run*>(arg);
            if (run->app.frame()) return;
            emscripten_cancel_main_loop();
            const int status = run->finish_run(run->app.finish());
            delete run;
            emscripten_force_exit(status);
        },
        run, 0, true);
    return 0;
}
#else
int run_desktop(World& world, GameSession& session, const Options& options, const FinishRun& finish_run) {
    DesktopApp app(world, session, options);
    if (int status = app.start()) return finish_run(status);
    while (app.frame()) app.wait_for_next_frame();
    return finish_run(app.finish());
}
#endif

}  // namespace astral
