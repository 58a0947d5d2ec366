/*
 * Runs each content command on a World of its own: `setup` first, so that types and clips are in
 * place, then the load, then text on the streams and an exit status.
 */
#include "engine/content/content_commands.h"

#include "engine/content/content_dump.h"
#include "engine/core/world.h"

namespace astral {

int check_content(const ContentOptions& options, const ContentSetup& setup, std::ostream& out,
                  std::ostream& err) {
    World world;
    setup(world);
    ContentReport report = load_content(world, options);
    // Faults found while the world was made ready (a sound that does not render, say) are in its log.
    const size_t logged = world.log().count(LogLevel::error);
    if (!report.ok() || logged > 0) {
        print_errors(report, err);
        if (logged > 0) err << logged << (logged == 1 ? " error" : " errors") << " in the log above\n";
        return kContentErrorStatus;
    }
    out << "content OK: " << report.templates << " templates, " << report.objects << " objects\n";
    return 0;
}

int dump_template_command(const ContentOptions& options, std::string_view name, const ContentSetup& setup,
                          std::ostream& out, std::ostream& err) {
    World world;
    setup(world);
    ContentReport report = load_content(world, options);
    // Errors do not stop the dump: what was loaded of the template is still printed, and the
    // status reports the errors at the end.
    if (!report.ok()) print_errors(report, err);
    std::string text = dump_template(world, name);
    // A template that exists yields at least its name line, so empty text can only mean that none
    // was found.
    if (text.empty()) {
        err << "no template named '" << name << "'\n";
        return kContentErrorStatus;
    }
    out << text;
    return report.ok() ? 0 : kContentErrorStatus;
}

}  // namespace astral
