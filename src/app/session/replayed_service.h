#pragma once
// The highscore service as a replayed session meets it, without a network: each game report is answered as
// the recorded session's was (a row id, -1, or a failure), a name is taken, the table is empty and no replay
// can be fetched. Answers arrive in the frame after their request.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/net/http_client.h"

namespace astral {

class ReplayedService final : public HttpClient {
public:
    /// The answers of the session's game reports, in order; a negative one other than -1 was a failure.
    explicit ReplayedService(std::vector<int> report_answers) : answers_(std::move(report_answers)) {}

    /// Any address: the replay's service has no address of its own.
    static constexpr const char* ADDRESS = "https://replayed.invalid";

    Pending<HttpResponse> get(std::string url) override;
    Pending<HttpResponse> get(std::string url, const std::vector<FormField>& query) override;
    Pending<HttpResponse> post_form(std::string url, const std::vector<FormField>& fields) override;
    void poll() override {}

private:
    std::vector<int> answers_;
    std::size_t next_answer_ = 0;
};

}  // namespace astral
