#include "app/desktop/desktop_app.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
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

    int run();

private:
    bool open();
    void handle_events();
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
    FrameTimes times_;
};

DesktopApp::~DesktopApp() {
    drawer_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
}

bool DesktopApp::open() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The software renderer presents through the window's own surface (X11 shared memory) rather than through
    // an OpenGL texture, which in software (Xvfb, no GPU) costs several milliseconds a frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "Cannot open the display: %s\n", SDL_GetError());
        return false;
    }
    const Screen& screen = world_.render().screen();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (screen.full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    window_ = SDL_CreateWindow("Astral Vanguard", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screen.width, screen.height, flags);
    if (!window_) {
        std::fprintf(stderr, "Cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    full_screen_applied_ = screen.full_screen;
    bool unpaced = options_.bench_draw || !options_.screenshot_file.empty();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (unpaced ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::fprintf(stderr, "Cannot draw in the window: %s\n", SDL_GetError());
        return false;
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
    return true;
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
        } else {
            mapper_.handle(event);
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

int DesktopApp::run() {
    if (!open()) return 1;
    bool screenshot = !options_.screenshot_file.empty();
    bool unpaced = options_.bench_draw || screenshot;
    int frame_limit = options_.frames > 0 ? options_.frames : screenshot ? kScreenshotFrames : options_.bench_draw ? kBenchFrames : 0;
    const double step = 1.0 / session_.fps();
    double behind = 0;
    Clock::time_point last = Clock::now();
    int drawn = 0;
    while (running_) {
        handle_events();
        Clock::time_point frame_start = Clock::now();
        int due = 1;
        if (!unpaced) {
            behind += std::chrono::duration<double>(frame_start - last).count();
            due = static_cast<int>(behind / step);
            behind -= due * step;
            if (due > kMaxCatchUpFrames) {
                due = kMaxCatchUpFrames;
                behind = 0;
            }
        }
        last = frame_start;
        for (int i = 0; i < due && running_; ++i) running_ = session_.run_frame(false);
        if (!running_) break;
        sync_window_from_screen();
        sync_text_entry();
        double world_ms = seconds_since(frame_start) * 1000;
        Clock::time_point draw_start = Clock::now();
        drawer_->draw(world_);
        double draw_ms = seconds_since(draw_start) * 1000;
        ++drawn;
        if (screenshot && drawn >= frame_limit) return save_screenshot() ? 0 : 1;
        Clock::time_point present_start = Clock::now();
        SDL_RenderPresent(renderer_);
        if (options_.bench_draw) {
            times_.world_ms.push_back(world_ms);
            times_.draw_ms.push_back(draw_ms);
            times_.present_ms.push_back(seconds_since(present_start) * 1000);
            times_.total_ms.push_back(seconds_since(frame_start) * 1000);
            times_.max_triangles = std::max(times_.max_triangles, drawer_->take_triangle_count());
            if (drawn >= frame_limit) break;
        }
        if (!unpaced && !vsync_) {
            double wait = step - behind - seconds_since(last);
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000));
        }
    }
    if (options_.bench_draw) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_, &info);
        std::printf("bench-draw: %d frames, %dx%d, %s renderer, up to %d triangles drawn per frame\n", drawn, w, h, info.name,
                    times_.max_triangles);
        print_times("world", times_.world_ms);
        print_times("draw", times_.draw_ms);
        print_times("present", times_.present_ms);
        print_times("frame", times_.total_ms);
    }
    return 0;
}

}  // namespace

int run_desktop(World& world, GameSession& session, const Options& options) {
    DesktopApp app(world, session, options);
    return app.run();
}

}  // namespace astral
