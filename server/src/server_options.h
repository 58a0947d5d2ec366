#pragma once
// The command line of `astral-scores`.

#include <optional>
#include <string>
#include <vector>

#include "score_service.h"

namespace astral::scores {

struct ServerOptions {
    ServiceConfig service;
    bool help = false;
};

/// Reads the arguments after the program name into `out`; on a mistake returns what is wrong.
std::optional<std::string> parse_server_options(const std::vector<std::string>& args, ServerOptions& out);

std::string server_usage();

/// True for addresses only this machine can reach.
bool is_loopback_address(const std::string& address);

}  // namespace astral::scores
