/*
 * Turns the argument list into a ServerOptions by looking each option up in a map of small reader
 * functions, each bound to the field it fills. The loop consumes an option together with its value
 * and returns the text of the first mistake, while an empty result means success. Checks that
 * concern the options as a whole run after the loop, so options may come in any order. Fields that
 * no argument mentions keep their ServiceConfig defaults, and those read before a mistake stay
 * changed.
 */
#include "server_options.h"

#include <charconv>
#include <functional>
#include <map>
#include <type_traits>

namespace astral::scores {
namespace {

constexpr long MAX_TABLE_SIZE = 1000;
// Also the upper bound for --db-connections, so changing it moves both limits.
constexpr long MAX_THREADS = 256;
constexpr long MAX_PORT = 65535;
constexpr long MAX_REPORTS_PER_MINUTE = 1000000;
constexpr long MAX_CONNECTIONS = 10000;

/// Reads a whole number in [min, max] into `out`; an error text otherwise.
std::optional<std::string> read_number(const std::string& option, const std::string& text, long min, long max,
                                       long& out) {
    const char* end = text.data() + text.size();
    // from_chars skips no leading space and takes no plus sign. It stops at the first character
    // that doesn't belong to the number: "80x" leaves `stop` at the x, short of `end`, and is
    // refused. A number too large for long gives an error code instead of wrapping.
    auto [stop, code] = std::from_chars(text.data(), end, out);
    if (text.empty() || code != std::errc() || stop != end || out < min || out > max)
        return option + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
               ", not '" + text + "'";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_server_options(const std::vector<std::string>& args, ServerOptions& out) {
    ServiceConfig& config = out.service;
    bool port_given = false;
    // The readers hold references into `out`, so they must not outlive this call.
    auto text = [](std::string& target) {
        return [&target](const std::string&, const std::string& value) -> std::optional<std::string> {
            target = value;
            return std::nullopt;
        };
    };
    // Generic, because the targets are int as well as std::size_t. The limits given below are
    // inclusive and never negative, so an accepted value fits its target unchanged.
    auto number = [](auto& target, long min, long max) {
        return [&target, min, max](const std::string& option, const std::string& value) {
            long read = 0;
            std::optional<std::string> error = read_number(option, value, min, max, read);
            // Written even when the reading failed: 70000 for --port is stored along with its
            // error, and text without digits stores 0. The fields therefore count only after the
            // parse has succeeded.
            target = static_cast<std::remove_reference_t<decltype(target)>>(read);
            return error;
        };
    };
    // Repeating the option adds an entry, whereas with `text` and `number` the last value wins.
    auto append = [](std::vector<std::string>& target) {
        return [&target](const std::string&, const std::string& value) -> std::optional<std::string> {
            target.push_back(value);
            return std::nullopt;
        };
    };
    using Reader = std::function<std::optional<std::string>(const std::string&, const std::string&)>;
    const std::map<std::string, Reader> readers = {
        {"--port", number(config.port, 0, MAX_PORT)},
        {"--db", text(config.db_path)},
        {"--bind", text(config.bind_address)},
        {"--table-size", number(config.table_size, 1, MAX_TABLE_SIZE)},
        {"--cert", text(config.cert_file)},
        {"--key", text(config.key_file)},
        {"--reports-per-minute", number(config.reports_per_minute, 1, MAX_REPORTS_PER_MINUTE)},
        {"--names-per-minute", number(config.names_per_minute, 1, MAX_REPORTS_PER_MINUTE)},
        {"--threads", number(config.threads, 1, MAX_THREADS)},
        {"--connections-per-address",
         number(config.connection_limits.connections_per_address, 1, MAX_CONNECTIONS)},
        {"--db-connections", number(config.db_connections, 1, MAX_THREADS)},
        {"--trusted-proxy", append(config.trusted_proxies)},
        {"--web-root", text(config.web_root)},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Help doesn't end the loop, so a mistake in a later argument is still reported.
        if (option == "--help" || option == "-h") {
            out.help = true;
            continue;
        }
        auto reader = readers.find(option);
        if (reader == readers.end()) return "unknown option '" + option + "' (see --help)";
        if (i + 1 >= args.size()) return "missing value after " + option;
        // The next argument is taken as the value whatever it looks like: `--db --help` sets the
        // path to "--help" and shows no help.
        if (auto error = reader->second(option, args[++i])) return error;
        // Port 0 is a valid request and also the default, so the field can't tell whether the
        // option was given.
        port_given = port_given || option == "--port";
    }
    // Comes before the checks for required options so that `--help` works alone.
    if (out.help) return std::nullopt;
    if (!port_given) return "--port is required (0 picks a free port)";
    if (config.db_path.empty()) return "--db is required";
    // The two differ only when exactly one is set.
    if (config.cert_file.empty() != config.key_file.empty()) return "--cert and --key go together";
    return std::nullopt;
}

// The defaults quoted here are plain text and must be kept in step with ServiceConfig.
std::string server_usage() {
    return "usage: astral-scores --port P --db FILE|URI [options]\n"
           "  --port P                 port to listen on; 0 picks a free one (printed at start)\n"
           "  --db FILE                SQLite database file, created when missing\n"
           "  --db postgresql://...    PostgreSQL database shared by several instances\n"
           "  --bind ADDR              address to listen on (default 127.0.0.1, loopback only)\n"
           "  --table-size N           rows in the highscore table (default 10)\n"
           "  --cert FILE --key FILE   serve HTTPS with this PEM certificate and private key\n"
           "  --reports-per-minute N   game reports accepted per client address (default 60)\n"
           "  --names-per-minute N     name attempts accepted per client address (default 10)\n"
           "  --threads N              request threads (default 32); an HTTPS connection holds one\n"
           "  --connections-per-address N  connections one address may keep waiting (default 8)\n"
           "  --db-connections N       PostgreSQL connections kept open (default 8)\n"
           "  --trusted-proxy ADDR     a proxy whose X-Real-IP header names the client (repeatable)\n"
           "  --web-root DIR           serve the web page's files in DIR at /\n"
           "  --help                   this text\n";
}

bool is_loopback_address(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

}  // namespace astral::scores
