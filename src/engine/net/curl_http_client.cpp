/*
 * Runs HTTP requests without blocking, on libcurl's multi interface. start() checks the address,
 * sets up a transfer and hands back its pending result at once; the transfer then advances only
 * through repeated calls of poll(), which also resolves the finished ones. wait_for_activity()
 * lets a caller sleep between polls. libcurl holds raw pointers into each Transfer, so one must
 * stay at a fixed heap address until its handle is removed.
 */
#include "engine/net/curl_http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/net/service_address.h"

namespace astral {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long to_milliseconds(float seconds) {
    // At least 1, because libcurl takes 0 as a special value, for the total time no limit at all.
    // So 1.5 s gives 1500, and 0.0002 s gives 1 instead of 0.
    return std::max(1L, std::lround(static_cast<double>(seconds) * 1000.0));
}

}  // namespace

std::unique_ptr<HttpClient> make_http_client(HttpTimeouts timeouts) {
    return std::make_unique<CurlHttpClient>(timeouts);
}

struct CurlHttpClient::Transfer {
    CURL* easy = nullptr;
    Pending<HttpResponse> result;
    std::string form_body;
    std::string body;
    bool too_large = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Transfer() { curl_easy_cleanup(easy); }

    /// libcurl's write callback: keeps the body up to MAX_REPLY_BYTES, and ends the transfer past it.
    static size_t append_body(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Transfer*>(user);
        if (transfer->body.size() + size * count > MAX_REPLY_BYTES) {
            // Returning fewer bytes than offered makes libcurl abort the transfer; the flag lets
            // poll() report the size rather than a plain write error.
            transfer->too_large = true;
            return 0;
        }
        transfer->body.append(data, size * count);
        return size * count;
    }
};

struct CurlHttpClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;

    ~Impl() {
        // Easy handles leave the multi handle before they are cleaned up, and the multi handle
        // goes last, the order libcurl asks for.
        for (const auto& t : transfers) curl_multi_remove_handle(multi, t->easy);
        transfers.clear();
        curl_multi_cleanup(multi);
    }
};

CurlHttpClient::CurlHttpClient(HttpTimeouts timeouts) : timeouts_(timeouts), impl_(std::make_unique<Impl>()) {
    init_curl_once();
    impl_->multi = curl_multi_init();
}

// Defaulted here because Impl must be a complete type where its unique_ptr is destroyed.
CurlHttpClient::~CurlHttpClient() = default;

Pending<HttpResponse> CurlHttpClient::get(std::string url) {
    // No form body means GET; post_form() passes one even when it is empty, which still makes a
    // POST.
    return start(std::move(url), {}, std::nullopt);
}

Pending<HttpResponse> CurlHttpClient::get(std::string url, const std::vector<FormField>& query) {
    return start(std::move(url), encode_form(query), std::nullopt);
}

Pending<HttpResponse> CurlHttpClient::post_form(std::string url, const std::vector<FormField>& fields) {
    return start(std::move(url), {}, encode_form(fields));
}

Pending<HttpResponse> CurlHttpClient::start(std::string url, const std::string& query,
                                            std::optional<std::string> form_body) {
    if (AddressCheck check = check_service_address(url); !check.ok()) return failed_response(check.error);
    if (!query.empty()) url += "?" + query;
    auto transfer = std::make_unique<Transfer>();
    CURL* easy = transfer->easy = curl_easy_init();
    if (!easy || !impl_->multi) return failed_response("The HTTP library could not start a request.");
    // libcurl copies this string, so the local url may go out of scope.
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above makes the transfer fail, so poll() fills in an error and no body.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, to_milliseconds(timeouts_.connect_seconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, to_milliseconds(timeouts_.total_seconds));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "AstralVanguard/0.1");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::append_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    // A reply announced as too large is refused before its body comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_REPLY_BYTES));
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    if (form_body) {
        // libcurl posts POSTFIELDS as application/x-www-form-urlencoded.
        transfer->form_body = std::move(*form_body);
        // Unlike the URL, the posted data is not copied, so it lives in the transfer until the
        // request is over.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->form_body.c_str());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer->form_body.size()));
    }
    if (CURLMcode code = curl_multi_add_handle(impl_->multi, easy); code != CURLM_OK) {
        return failed_response(curl_multi_strerror(code));
    }
    // Taken before the move, which leaves transfer null.
    Pending<HttpResponse> result = transfer->result;
    impl_->transfers.push_back(std::move(transfer));
    return result;
}

void CurlHttpClient::poll() {
    if (impl_->transfers.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(impl_->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        // Both values are read first, as the message is no longer valid once its handle is
        // removed.
        CURL* easy = message->easy_handle;
        CURLcode code = message->data.result;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, reinterpret_cast<char**>(&transfer));
        HttpResponse response;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        if (code == CURLE_OK) {
            response.body = std::move(transfer->body);
        } else if (transfer->too_large || code == CURLE_FILESIZE_EXCEEDED) {
            response.error = reply_too_large_error();
        } else {
            response.error = transfer->error[0] ? transfer->error : curl_easy_strerror(code);
        }
        // Must come before the erase below, which destroys the Transfer and with it the easy
        // handle.
        curl_multi_remove_handle(impl_->multi, easy);
        transfer->result.resolve(std::move(response));
        std::erase_if(impl_->transfers, [transfer](const auto& t) { return t.get() == transfer; });
    }
}

void CurlHttpClient::wait_for_activity(std::chrono::milliseconds timeout) {
    // With nothing in flight this returns without waiting; otherwise the call only sleeps, and
    // poll() must still run to move data.
    if (impl_->transfers.empty()) return;
    curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

size_t CurlHttpClient::in_flight() const {
    return impl_->transfers.size();
}

}  // namespace astral
