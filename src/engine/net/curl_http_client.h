#pragma once
// The HTTP client on libcurl's multi interface: every request is a transfer that poll() advances without
// blocking, once per frame. Certificates and host names are always verified, only http and https are spoken,
// redirects are not followed, and plain http:// goes only to loopback hosts.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace astral {

class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(HttpTimeouts timeouts = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    Pending<HttpResponse> get(std::string url) override;
    Pending<HttpResponse> get(std::string url, const std::vector<FormField>& query) override;
    Pending<HttpResponse> post_form(std::string url, const std::vector<FormField>& fields) override;
    /// Advances every transfer without blocking and resolves the finished ones.
    void poll() override;

    /// Blocks until a transfer has network activity or `timeout` has passed; returns at once when none is
    /// under way. For loops that have nothing else to do meanwhile (headless runs, tests).
    void wait_for_activity(std::chrono::milliseconds timeout);
    /// Transfers under way.
    size_t in_flight() const;

private:
    struct Transfer;
    struct Impl;
    /// Checks `url` as a service address, then asks it with `query` (when not empty) and posts `form_body`
    /// (when given).
    Pending<HttpResponse> start(std::string url, const std::string& query,
                                std::optional<std::string> form_body);

    HttpTimeouts timeouts_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace astral
