#pragma once
// One run of the game program on an untrusted recording, in a process of its own with hard limits: CPU time,
// address space, no files written, few descriptors, no new privileges, a network namespace of its own when
// the system allows one, an empty environment, the recording on standard input from memory, a bounded
// standard output read back, standard error discarded, and a wall-clock deadline after which it is killed.
// Nothing of the service (database, sockets) is inherited.

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace astral::scores {

struct ProcessLimits {
    int cpu_seconds = 60;
    int memory_mb = 1024;       ///< address space; 0 leaves it unlimited (sanitizer builds need that)
    double wall_seconds = 125;  ///< killed after this much real time
    std::size_t output_bytes = 4096;
};

struct ProcessRun {
    enum class End { exited, signalled, timed_out, too_much_output, cancelled, not_started };
    End end = End::not_started;
    int status = -1;     ///< the exit status when it exited, the signal when it was signalled
    std::string output;  ///< its standard output, at most `output_bytes`
};

/// Runs `program` with `args`, feeding it `input`. `cancel` (may be null) is checked while it runs; when it
/// becomes true the process is killed. Environment variables named in `pass_environment` are handed on
/// (the sanitizers' options in tests), nothing else.
ProcessRun run_limited(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const ProcessLimits& limits, const std::atomic<bool>* cancel,
                       const std::vector<std::string>& pass_environment = {});

}  // namespace astral::scores
