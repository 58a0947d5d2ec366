/*
 * Answers requests from a list instead of a network. A post to the report path takes the next
 * recorded answer, so reports must come in their recorded order; other posts get a plain OK and
 * leave the list alone.
 */
#include "app/session/replayed_service.h"

namespace astral {
namespace {

constexpr std::string_view REPORT_PATH = "/SubmitPlayerData.php";
constexpr int NOT_IN_TABLE = -1;

Pending<HttpResponse> answered(std::string body) {
    Pending<HttpResponse> result;
    result.resolve({200, std::move(body), {}});
    return result;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

Pending<HttpResponse> ReplayedService::get(std::string) {
    return answered("");
}

Pending<HttpResponse> ReplayedService::get(std::string, const std::vector<FormField>&) {
    return failed_response("A replay fetches no replays.");
}

Pending<HttpResponse> ReplayedService::post_form(std::string url, const std::vector<FormField>&) {
    if (!ends_with(url, REPORT_PATH)) return answered("OK");
    if (next_answer_ >= answers_.size())
        return failed_response("The recorded session had no answer for this report.");
    int answer = answers_[next_answer_++];
    // Recorded answers of 12, -1 and -2 give the replies "12" and "-1", then a failed response.
    if (answer < NOT_IN_TABLE) return failed_response("The recorded session's report failed.");
    return answered(std::to_string(answer));
}

}  // namespace astral
