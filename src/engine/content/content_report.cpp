/*
 * Turns content errors into text: print_errors sends each error through format_error in the order
 * the report holds them, so any sorting has to happen before the call.
 */
#include "engine/content/content_report.h"

namespace astral {

std::string format_error(const ContentError& error) {
    return error.file + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
           error.message;
}

void print_errors(const ContentReport& report, std::ostream& out) {
    if (report.ok()) return;
    for (const ContentError& error : report.errors) out << format_error(error) << '\n';
    size_t count = report.errors.size();
    out << count << (count == 1 ? " error" : " errors") << " in the content\n";
}

}  // namespace astral
