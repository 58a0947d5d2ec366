/*
 * Renders the repository's nginx site configuration for a test and runs nginx on it as a child
 * process. The constructor picks two free loopback ports, writes three configuration files into
 * the setup's folder, forks, executes nginx and waits until the HTTPS port accepts connections.
 * Failures while rendering or starting end up in error_ instead of being thrown. The constructor,
 * the wait and the destructor share pid_, which is positive only while there is a child left to
 * stop.
 */
#include "nginx_server.h"

#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "raw_connection.h"

namespace astral::scores::testing {
namespace {

// A file that cannot be opened reads as an empty string. For the site template the first replace()
// then throws, because its pattern is not found.
std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

/// Replaces `pattern` in `text`, which must match at least once (so that a changed configuration fails
/// loudly instead of running with the deployment's ports).
std::string replace(const std::string& text, const std::string& pattern, const std::string& with) {
    std::regex expression(pattern);
    if (!std::regex_search(text, expression))
        throw std::runtime_error("nginx configuration lacks " + pattern);
    // Every match is replaced, not just the first, and a `$` in `with` is read as a reference into
    // the match.
    return std::regex_replace(text, expression, with);
}

}  // namespace

NginxServer::NginxServer(NginxSetup setup) {
    try {
        // Both ports must be set before render_site() runs, since it writes them into the listen
        // lines.
        https_port_ = free_loopback_port();
        http_port_ = free_loopback_port();
        // This makes the folder itself as well. nginx opens its log in logs/ but does not create
        // that directory.
        std::filesystem::create_directories(setup.folder / "logs");
        write_text(setup.folder / "astral-scores.conf", render_site(setup));
        write_text(
            setup.folder / "astral-scores-proxy.conf",
            read_text(std::filesystem::path(ASTRAL_SOURCE_DIR) / "deploy/nginx/astral-scores-proxy.conf"));
        write_text(setup.folder / "nginx.conf", main_config(setup));
    } catch (const std::exception& failure) {
        error_ = failure.what();
        return;
    }
    std::string prefix = setup.folder.string() + "/";
    std::string config = (setup.folder / "nginx.conf").string();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);             // the master then stops its workers
        std::string log = prefix + "logs/error.log";  // also for what nginx says before it reads the config
        execl("/usr/sbin/nginx", "nginx", "-p", prefix.c_str(), "-e", log.c_str(), "-c", config.c_str(),
              static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers it
        // inherited from the test process.
        _exit(127);
    }
    if (pid_ < 0 || !wait_until_listening())
        error_ = "nginx did not start: " + read_text(setup.folder / "logs/error.log");
}

NginxServer::~NginxServer() {
    // pid_ is -1 when rendering or fork failed or the child was already reaped, and kill(-1, ...)
    // would signal every process this user may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string NginxServer::render_site(const NginxSetup& setup) const {
    std::string site =
        read_text(std::filesystem::path(ASTRAL_SOURCE_DIR) / "deploy/nginx/astral-scores.conf");
    std::string upstreams;
    for (int port : setup.instance_ports)
        upstreams += "    server 127.0.0.1:" + std::to_string(port) + " max_fails=3 fail_timeout=5s;\n";
    // The pattern takes a whole run of server lines at once, so two test ports leave exactly two
    // lines there, whatever number the deployment lists.
    site = replace(site, R"((    server 127\.0\.0\.1:\d+ [^\n]*\n)+)", upstreams);
    // The IPv6 listeners are removed, so nginx binds only the loopback ports chosen above.
    site = replace(site, R"(\n\s*listen \[::\]:\d+[^\n]*)", "");
    site = replace(site, R"(listen 80;)", "listen 127.0.0.1:" + std::to_string(http_port_) + ";");
    site = replace(site, R"(listen 443 ssl)", "listen 127.0.0.1:" + std::to_string(https_port_) + " ssl");
    // The space after the directive's name keeps this pattern from also matching
    // ssl_certificate_key.
    site = replace(site, R"(ssl_certificate [^;]+;)", "ssl_certificate " + setup.certificate_file + ";");
    site = replace(site, R"(ssl_certificate_key [^;]+;)", "ssl_certificate_key " + setup.key_file + ";");
    site = replace(site, R"(/etc/nginx/astral-scores-proxy\.conf)",
                   (setup.folder / "astral-scores-proxy.conf").string());
    return replace(site, R"(root /srv/astral/web;)", "root " + setup.web_root.string() + ";");
}

std::string NginxServer::main_config(const NginxSetup& setup) const {
    std::string dir = setup.folder.string();
    std::ostringstream config;
    // As root the workers run as the unprivileged test user; otherwise as whoever runs the tests.
    if (geteuid() == 0 && getpwnam("astral-test")) config << "user astral-test;\n";
    // With `daemon off` the forked child stays the nginx master, so pid_ remains the process to
    // signal and wait for. The temporary paths lie in the test's folder, so the system's own need
    // not be writable.
    config << "daemon off;\nworker_processes 1;\npid " << dir << "/nginx.pid;\n"
           << "error_log " << dir << "/logs/error.log warn;\n"
           << "events { worker_connections 1024; }\n"
           << "http {\n  include /etc/nginx/mime.types;\n  access_log off;\n"
           << "  client_body_temp_path " << dir << "/body;\n  proxy_temp_path " << dir << "/proxy;\n"
           << "  fastcgi_temp_path " << dir << "/fastcgi;\n  uwsgi_temp_path " << dir << "/uwsgi;\n"
           << "  scgi_temp_path " << dir << "/scgi;\n"
           << "  include " << dir << "/astral-scores.conf;\n}\n";
    return config.str();
}

bool NginxServer::wait_until_listening() {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        if (RawConnection(https_port_).connected()) return true;
        // A child that ended, for example over a bad configuration, is noticed here at once
        // instead of after the full ten seconds.
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;  // gone and reaped: never signal that number again
            return false;
        }
        poll(nullptr, 0, 10);  // nginx says nothing when it is ready: look again shortly
    }
    // On a timeout pid_ stays positive, so the destructor still stops the process.
    return false;
}

}  // namespace astral::scores::testing
