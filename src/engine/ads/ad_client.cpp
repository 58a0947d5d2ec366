/*
 * Runs the state cycle of full-screen ads and delivers their events. Each step checks the state
 * first and ignores a call that comes out of turn, so a late or repeated call from the network
 * changes nothing. Rewarded and closed events are queued rather than sent at once, and poll()
 * hands them to the handlers in the order they were raised.
 */
#include "engine/ads/ad_client.h"

#include <cassert>

namespace astral {

FullScreenAd::FullScreenAd(AdClient& client, AdKind kind, std::string ad_unit_id)
    : client_(client), kind_(kind), ad_unit_id_(std::move(ad_unit_id)) {}

void FullScreenAd::load_for(std::string ad_unit_id) {
    if (state_ != State::idle) return;
    ad_unit_id_ = std::move(ad_unit_id);
    // Set before the network is called, so that a network ending the load inside begin_load()
    // finds the state finish_load() requires.
    state_ = State::loading;
    client_.begin_load(*this);
}

void FullScreenAd::show() {
    if (state_ != State::loaded) return;
    state_ = State::showing;
    rewarded_this_showing_ = false;
    client_.begin_show(*this);
}

void FullScreenAd::finish_load(bool filled) {
    if (state_ != State::loading) return;
    state_ = filled ? State::loaded : State::idle;
}

void FullScreenAd::grant_reward() {
    assert(kind_ == AdKind::rewarded_video && "only a rewarded video earns a reward");
    if (state_ != State::showing || rewarded_this_showing_) return;
    rewarded_this_showing_ = true;
    client_.queue(*this, AdClient::EventKind::rewarded);
}

void FullScreenAd::dismiss() {
    if (state_ != State::showing) return;
    // The ad is idle before its closed event goes out, so a closed handler can start the next load
    // straight away.
    state_ = State::idle;
    client_.queue(*this, AdClient::EventKind::closed);
}

void FullScreenAd::emit(const std::vector<AdHandler>& handlers, const AdEvent& event) {
    // A copy: a handler may attach more handlers, which hear the next event.
    std::vector<AdHandler> current = handlers;
    for (const AdHandler& handler : current) handler(event);
}

AdClient::~AdClient() = default;

RewardedVideo& AdClient::rewarded_video() {
    if (!rewarded_) rewarded_ = std::make_shared<RewardedVideo>(*this);
    return *rewarded_;
}

std::shared_ptr<Interstitial> AdClient::create_interstitial(std::string ad_unit_id) {
    return std::make_shared<Interstitial>(*this, std::move(ad_unit_id));
}

void AdClient::poll() {
    advance();
    // The batch is moved out first: an event queued by a handler waits for the next poll and
    // cannot disturb this loop.
    std::vector<QueuedEvent> events = std::move(queued_);
    queued_.clear();
    for (const QueuedEvent& queued : events) {
        // The lock keeps the ad alive while its handlers run; events of an ad that has gone are
        // dropped.
        std::shared_ptr<FullScreenAd> ad = queued.ad.lock();
        if (!ad) continue;
        AdEvent event{ad->kind(), ad->ad_unit_id()};
        FullScreenAd::emit(queued.kind == EventKind::closed ? ad->closed_handlers_ : ad->rewarded_handlers_,
                           event);
    }
}

}  // namespace astral
