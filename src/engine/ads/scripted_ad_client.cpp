/*
 * Counts loads and shows per kind of ad and remembers each ad that has loaded. The ending calls
 * then act on the remembered ads that match in kind and state, so calling one with no such ad does
 * nothing.
 */
#include "engine/ads/scripted_ad_client.h"

#include <algorithm>

namespace astral {

void ScriptedAdClient::begin_load(FullScreenAd& ad) {
    ++loads_[index(ad.kind())];
    last_ad_unit_[index(ad.kind())] = ad.ad_unit_id();
    std::erase_if(seen_, [](const auto& w) { return w.expired(); });
    // Needs an ad owned by a shared_ptr; shared_from_this() throws otherwise.
    std::shared_ptr<FullScreenAd> shared = ad.shared_from_this();
    bool known = std::any_of(seen_.begin(), seen_.end(), [&](const auto& w) { return w.lock() == shared; });
    if (!known) seen_.push_back(shared);
}

void ScriptedAdClient::begin_show(FullScreenAd& ad) {
    ++shows_[index(ad.kind())];
}

template <class Fn>
void ScriptedAdClient::for_each(AdKind kind, FullScreenAd::State state, Fn&& fn) {
    // The callback must not start a load, because begin_load() edits this list. The calls passed
    // in only change state or queue events, so no handler runs inside the loop.
    for (const auto& weak : seen_) {
        std::shared_ptr<FullScreenAd> ad = weak.lock();
        if (ad && ad->kind() == kind && ad->state() == state) fn(*ad);
    }
}

void ScriptedAdClient::finish_loads(AdKind kind, bool filled) {
    for_each(kind, FullScreenAd::State::loading, [filled](FullScreenAd& ad) { ad.finish_load(filled); });
}

void ScriptedAdClient::reward_video() {
    for_each(AdKind::rewarded_video, FullScreenAd::State::showing,
             [](FullScreenAd& ad) { ad.grant_reward(); });
}

void ScriptedAdClient::dismiss(AdKind kind) {
    for_each(kind, FullScreenAd::State::showing, [](FullScreenAd& ad) { ad.dismiss(); });
}

}  // namespace astral
