/*
 * Runs HTTP requests through the browser's fetch and hands over their results once per frame.
 * start() checks the address, fills in a Transfer and gives the browser a raw pointer to it. The
 * browser's callback only stores the response there; poll() later resolves the caller's Pending
 * and drops the Transfer.
 */
#include "engine/net/web/fetch_http_client.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/net/service_address.h"

namespace astral {

// One request under way. It lives on the heap behind a unique_ptr, so the pointer held in userData
// stays valid while transfers_ grows or closes gaps.
struct FetchHttpClient::Transfer {
    Pending<HttpResponse> result;
    // Owns the posted bytes: requestData points into this string, so it must stay unchanged until
    // the request ends.
    std::string form_body;
    double started_ms = 0;
    double timeout_ms = 0;
    emscripten_fetch_t* fetch = nullptr;  ///< null once finished
    std::optional<HttpResponse> response;  ///< set by the browser's callback, handed on by poll()

    ~Transfer() {
        if (fetch) emscripten_fetch_close(fetch);
    }
};

namespace {

using Transfer = FetchHttpClient::Transfer;

/// The reply, or the failure in the words the libcurl client uses.
HttpResponse response_of(const emscripten_fetch_t& fetch, const Transfer& transfer) {
    HttpResponse response;
    response.status = fetch.status;
    // A 3xx status counts as a reply here. From 400 on the body is left empty and only the status
    // and error are kept.
    if (fetch.status >= 200 && fetch.status < 400) {
        response.body.assign(fetch.data, static_cast<size_t>(fetch.numBytes));
    } else if (fetch.status >= 400) {
        // Without a usable status, the elapsed time tells the two failures apart: with a 15000 ms
        // limit, failing after 15004 ms is a time-out, after 200 ms a failed connection.
        response.error = "The requested URL returned error: " + std::to_string(fetch.status);
    } else if (const double elapsed = emscripten_get_now() - transfer.started_ms; elapsed >= transfer.timeout_ms) {
        response.error = "Operation timed out after " + std::to_string(std::lround(elapsed)) +
                         " milliseconds with 0 bytes received";
    } else {
        response.error = "Couldn't connect to server";
    }
    return response;
}

// Serves success and error alike, since response_of() tells them apart. The response is copied out
// before the close frees the fetch, and the pointer is cleared so that ~Transfer() does not close
// it again.
void on_finished(emscripten_fetch_t* fetch) {
    auto* transfer = static_cast<Transfer*>(fetch->userData);
    transfer->response = response_of(*fetch, *transfer);
    transfer->fetch = nullptr;
    emscripten_fetch_close(fetch);
}

}  // namespace

std::unique_ptr<HttpClient> make_http_client(HttpTimeouts timeouts) {
    return std::make_unique<FetchHttpClient>(timeouts);
}

FetchHttpClient::FetchHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts) {}

FetchHttpClient::~FetchHttpClient() = default;

Pending<HttpResponse> FetchHttpClient::get(std::string url) { return start(std::move(url), {}, std::nullopt); }

Pending<HttpResponse> FetchHttpClient::get(std::string url, const std::vector<FormField>& query) {
    return start(std::move(url), encode_form(query), std::nullopt);
}

// The form is passed even when there are no fields, so an empty form still goes out as a POST.
Pending<HttpResponse> FetchHttpClient::post_form(std::string url, const std::vector<FormField>& fields) {
    return start(std::move(url), {}, encode_form(fields));
}

Pending<HttpResponse> FetchHttpClient::start(std::string url, const std::string& query,
                                             std::optional<std::string> form_body) {
    // The check must come before the query is appended, because it refuses any address that has
    // one.
    if (AddressCheck check = check_service_address(url); !check.ok()) return failed_response(check.error);
    if (!query.empty()) url += "?" + query;
    auto transfer = std::make_unique<Transfer>();
    transfer->started_ms = emscripten_get_now();
    // At least 1 ms, because a time-out of 0 means no limit to the browser. The default of 15
    // seconds gives 15000.
    transfer->timeout_ms = std::max(1.0, static_cast<double>(timeouts_.total_seconds) * 1000.0);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(transfer->timeout_ms);
    attr.onsuccess = &on_finished;
    attr.onerror = &on_finished;
    attr.userData = transfer.get();
    static const char* const form_headers[] = {"Content-Type", "application/x-www-form-urlencoded", nullptr};
    if (form_body) {
        std::strcpy(attr.requestMethod, "POST");
        transfer->form_body = std::move(*form_body);
        attr.requestHeaders = form_headers;
        attr.requestData = transfer->form_body.data();
        attr.requestDataSize = transfer->form_body.size();
    } else {
        std::strcpy(attr.requestMethod, "GET");
    }
    transfer->fetch = emscripten_fetch(&attr, url.c_str());
    // A null fetch is a failure only if the callback has not already left a response for poll() to
    // deliver.
    if (!transfer->fetch && !transfer->response) return failed_response("The browser could not start a request.");
    // Taken before the move below, which leaves transfer null.
    Pending<HttpResponse> result = transfer->result;
    transfers_.push_back(std::move(transfer));
    return result;
}

void FetchHttpClient::poll() {
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (!(*it)->response) {
            ++it;
            continue;
        }
        (*it)->result.resolve(std::move(*(*it)->response));
        // erase() returns the next element, so the loop advances only past unfinished transfers.
        it = transfers_.erase(it);
    }
}

}  // namespace astral
