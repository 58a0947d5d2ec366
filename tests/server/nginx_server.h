#pragma once
// nginx for tests, run with the repository's configuration (deploy/nginx) rendered into a temporary folder:
// its ports, the instances it balances, the certificate and the web folder replaced by the test's own.
// It stops with the test, also when the test process dies.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace astral::scores::testing {

struct NginxSetup {
    std::filesystem::path folder;     ///< for the rendered configuration, logs and temporary files
    std::vector<int> instance_ports;  ///< the astral-scores instances to balance over
    std::string certificate_file;     ///< PEM
    std::string key_file;
    std::filesystem::path web_root;
};

class NginxServer {
public:
    /// Renders the configuration and starts nginx; see `error()` when it did not start.
    explicit NginxServer(NginxSetup setup);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    /// Empty when nginx runs; else what went wrong, with its error log.
    const std::string& error() const { return error_; }
    int https_port() const { return https_port_; }

private:
    std::string render_site(const NginxSetup& setup) const;
    std::string main_config(const NginxSetup& setup) const;
    bool wait_until_listening();

    int https_port_ = 0;
    int http_port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

}  // namespace astral::scores::testing
