#pragma once
// The HTTP client in the browser, on Emscripten's fetch: the browser sends the request and calls back between
// frames; poll() hands the finished replies to their awaiting routines, so that they arrive at step 1 of a
// frame as with libcurl. Same errors and texts as the libcurl client: a status of 400 or more, a time-out or a
// failed connection is a failed request. The browser has no connection time-out of its own: the whole-request
// time-out covers the connection too.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace astral {

class FetchHttpClient final : public HttpClient {
public:
    explicit FetchHttpClient(HttpTimeouts timeouts = {});
    ~FetchHttpClient() override;
    FetchHttpClient(const FetchHttpClient&) = delete;
    FetchHttpClient& operator=(const FetchHttpClient&) = delete;

    Pending<HttpResponse> get(std::string url) override;
    Pending<HttpResponse> get(std::string url, const std::vector<FormField>& query) override;
    Pending<HttpResponse> post_form(std::string url, const std::vector<FormField>& fields) override;
    /// Resolves the requests the browser has finished since the last poll.
    void poll() override;

    struct Transfer;

private:
    Pending<HttpResponse> start(std::string url, const std::string& query, std::optional<std::string> form_body);

    HttpTimeouts timeouts_;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace astral
