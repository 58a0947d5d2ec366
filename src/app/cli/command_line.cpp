/*
 * Turns the argument list into Options and supplies the help text. parse_options() walks the
 * arguments once from left to right; options with a value pull it from the next argument, which
 * moves the walk on. The first mistake ends the parse with a message, and whatever was stored
 * before it stays in the output, so a caller should not use the options after an error. A repeated
 * single-value option overwrites the earlier one, while --set entries pile up in order.
 */
#include "app/cli/command_line.h"

#include <charconv>
#include <type_traits>

#include "engine/core/number_text.h"

namespace astral {
namespace {

// Succeeds only when the text is a number of the type wanted.
template <class T>
bool parse_option_number(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return parse_number(text, out);
    } else {
        // from_chars stops at the first character that does not fit, so the end must be checked
        // too: "60" passes, "60fps" does not. Empty text, a value out of range, a leading plus,
        // and a minus for an unsigned type such as the seed fail as well.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

}  // namespace

// The list must not include the program's name: the first entry is already read as an option.
std::optional<std::string> parse_options(const std::vector<std::string>& args, Options& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances the loop's own index, so the value is not read again as an option. It is taken
        // whatever it looks like: after "--input", even "--headless" becomes the file name.
        auto value = [&](std::string& target) -> std::optional<std::string> {
            if (i + 1 >= args.size()) return "missing value after " + arg;
            target = args[++i];
            return std::nullopt;
        };
        std::string text;
        std::optional<std::string> error;
        if (arg == "--headless") out.headless = true;
        else if (arg == "--autopilot") out.autopilot = true;
        else if (arg == "--summary") out.summary = true;
        else if (arg == "--help" || arg == "-h") out.help = true;
        else if (arg == "--bench-draw") out.bench_draw = true;
        else if (arg == "--build-id") out.build_id = true;
        else if (arg == "--frames") {
            // The assignment inside the condition keeps a "missing value" error as it is; the
            // number is parsed only when a value was there.
            if (!(error = value(text)) && (!parse_option_number(text, out.frames) || out.frames <= 0))
                error = "--frames takes a positive whole number, not '" + text + "'";
        }
        else if (arg == "--seconds") {
            // Zero is allowed here, unlike for frames and fps, because it means running until the
            // game quits.
            if (!(error = value(text)) && (!parse_option_number(text, out.seconds) || out.seconds < 0))
                error = "--seconds takes a number of game seconds, not '" + text + "'";
        } else if (arg == "--fps") {
            if (!(error = value(text)) && (!parse_option_number(text, out.fps) || out.fps <= 0))
                error = "--fps takes a positive whole number, not '" + text + "'";
        } else if (arg == "--seed") {
            if (!(error = value(text)) && !parse_option_number(text, out.seed))
                error = "--seed takes a whole number, not '" + text + "'";
        } else if (arg == "--scores-url") error = value(out.scores_url);
        else if (arg == "--input") error = value(out.input_file);
        else if (arg == "--scene") error = value(out.scene_file);
        else if (arg == "--log-level") error = value(out.log_level);
        else if (arg == "--screenshot") error = value(out.screenshot_file);
        else if (arg == "--record") error = value(out.record_file);
        else if (arg == "--verify-replay") error = value(out.verify_replay_file);
        else if (arg == "--dump-template") error = value(out.dump_template);
        else if (arg == "--render-audio") error = value(out.render_audio_file);
        else if (arg == "--content") {
            error = value(out.content_dir);
            // Recorded apart from the folder, since naming the default "content" explicitly must
            // still stop locate_content() from searching elsewhere.
            out.content_given = true;
        } else if (arg == "--settings-file")
            error = value(out.settings_file);
        else if (arg == "--set") {
            if (!(error = value(text))) {
                // Splits at the first equals sign: "a=b=c" gives key "a" and value "b=c", and "a="
                // gives an empty value. "=b" has no key and is refused, as is text without the
                // sign.
                size_t equals = text.find('=');
                if (equals == 0 || equals == std::string::npos) error = "--set takes KEY=VALUE, not '" + text + "'";
                else out.settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
            }
        } else if (arg == "--check-content") {
            // The folder is optional: the empty string already marks the check as asked for, and
            // the next argument is taken only if it does not start with two dashes.
            // "--check-content --summary" thus leaves --summary to the next round.
            out.check_content = "";
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) out.check_content = args[++i];
        } else {
            error = "unknown option '" + arg + "' (see --help)";
        }
        if (error) return error;
    }
    return std::nullopt;
}

std::string usage() {
    // The defaults quoted here, such as 60 frames per second and seed 1, are set in Options and
    // must be kept in step by hand.
    return "usage: astral [options]\n"
           "  --headless            run without a window (deterministic)\n"
           "  --seconds S           game seconds to run, then quit (default: until the game quits)\n"
           "  --fps N               game frames per second, headless and desktop (default 60)\n"
           "  --seed N              random seed (default 1)\n"
           "  --autopilot           let the autopilot play\n"
           "  --input FILE          scripted input (lines: TIME ACTION ARGS; see the README)\n"
           "  --record FILE         write what the player did as an input script\n"
           "  --verify-replay FILE  play a replay (\"-\": standard input) headless, print what it reached;\n"
           "                        --seconds bounds its game time (default 3 hours)\n"
           "  --build-id            print this build's identity (version and content hash)\n"
           "  --scene FILE          scene file (default content/scene.yaml)\n"
           "  --content DIR         content folder (default: content here, next to astral, or installed)\n"
           "  --settings-file FILE  where the options are kept (default: the user's data folder on the\n"
           "                        desktop; headless runs keep none)\n"
           "  --scores-url URL      base address of the highscore service\n"
           "  --set KEY=VALUE       a setting, for example http.timeout=15 or ads.fill_rate=0.5\n"
           "  --log-level LEVEL     info, warning, error or off\n"
           "  --screenshot FILE     save a frame as PNG and quit (desktop)\n"
           "  --frames N            frames drawn before the screenshot (default 30) or by --bench-draw (600)\n"
           "  --bench-draw          draw a built-in heavy scene and print the frame times (desktop)\n"
           "  --summary             print a final summary\n"
           "  --check-content [DIR] validate the content and exit\n"
           "  --dump-template NAME  print a template as loaded\n"
           "  --render-audio FILE   mix the sound of a headless run into a stereo WAV file\n"
           "  --help                this text\n";
}

}  // namespace astral
