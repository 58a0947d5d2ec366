#pragma once
// The engine's advertising client. An application initialises the service with its identifier, shares one
// rewarded-video service and makes interstitials per ad unit. Loads are asynchronous (load() returns at once,
// is_loaded() answers true later); the closed and rewarded events reach their handlers on the main thread, at
// step 1 of a frame, when the world polls the client. A network (the house ads, a scripted one for tests)
// says how loads are served and how a shown ad looks.
//
// One ad's cycle: idle -load-> loading -filled-> loaded -show-> showing -dismissed-> idle, with the closed
// event; a load that gets no fill goes back to idle unannounced, and the next load simply tries again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace astral {

class AdClient;

enum class AdKind { interstitial, rewarded_video };

struct AdEvent {
    AdKind kind = AdKind::interstitial;
    std::string ad_unit_id;
};
using AdHandler = std::function<void(const AdEvent&)>;

/// One full-screen advertisement slot. Valid while its client lives.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
public:
    enum class State { idle, loading, loaded, showing };

    FullScreenAd(AdClient& client, AdKind kind, std::string ad_unit_id);
    virtual ~FullScreenAd() = default;
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    AdKind kind() const { return kind_; }
    /// The ad unit of the latest load.
    const std::string& ad_unit_id() const { return ad_unit_id_; }
    State state() const { return state_; }
    bool is_loaded() const { return state_ == State::loaded; }
    /// Shows the loaded ad; does nothing when none is loaded.
    void show();
    /// `handler` gets the closed event each time a shown ad is dismissed.
    void add_closed_handler(AdHandler handler) { closed_handlers_.push_back(std::move(handler)); }

    // ---- the network's side
    // ----------------------------------------------------------------------------------
    /// Ends a load: loaded when filled, idle otherwise.
    void finish_load(bool filled);
    /// The shown video has earned its reward: the rewarded event follows, once per showing.
    void grant_reward();
    /// The shown ad was dismissed: the closed event follows.
    void dismiss();

protected:
    /// Starts loading for `ad_unit_id`; nothing while a load is under way or an ad is loaded or showing.
    void load_for(std::string ad_unit_id);
    void add_rewarded(AdHandler handler) { rewarded_handlers_.push_back(std::move(handler)); }

private:
    friend class AdClient;
    static void emit(const std::vector<AdHandler>& handlers, const AdEvent& event);

    AdClient& client_;
    AdKind kind_;
    std::string ad_unit_id_;
    State state_ = State::idle;
    bool rewarded_this_showing_ = false;
    std::vector<AdHandler> closed_handlers_;
    std::vector<AdHandler> rewarded_handlers_;
};

/// A full-screen advertisement for one ad unit.
class Interstitial final : public FullScreenAd {
public:
    Interstitial(AdClient& client, std::string ad_unit_id)
        : FullScreenAd(client, AdKind::interstitial, std::move(ad_unit_id)) {}
    /// Starts loading; returns at once.
    void load() { load_for(ad_unit_id()); }
};

/// The application's one rewarded-video service; each load names its ad unit.
class RewardedVideo final : public FullScreenAd {
public:
    explicit RewardedVideo(AdClient& client) : FullScreenAd(client, AdKind::rewarded_video, {}) {}
    /// Starts loading a video for `ad_unit_id`; returns at once.
    void load(std::string ad_unit_id) { load_for(std::move(ad_unit_id)); }
    /// `handler` gets the rewarded event when a shown video has earned its reward.
    void add_rewarded_handler(AdHandler handler) { add_rewarded(std::move(handler)); }
};

class AdClient : public FramePoller {
public:
    ~AdClient() override;

    /// Starts the service for the application; loads may come before it.
    void initialize(std::string application_id) { application_id_ = std::move(application_id); }
    /// The identifier given to initialize(), empty before.
    const std::string& application_id() const { return application_id_; }
    /// The shared rewarded-video service.
    RewardedVideo& rewarded_video();
    /// A new interstitial for `ad_unit_id`, not loaded yet.
    std::shared_ptr<Interstitial> create_interstitial(std::string ad_unit_id);
    /// Step 1 of the frame: the network advances, then the events raised since the last poll are delivered.
    void poll() final;

protected:
    AdClient() = default;
    /// The network starts serving a load of `ad` (now loading) and ends it later with ad.finish_load().
    virtual void begin_load(FullScreenAd& ad) = 0;
    /// The network shows `ad` (now showing) and later calls ad.grant_reward() and ad.dismiss().
    virtual void begin_show(FullScreenAd& ad) = 0;
    /// Once per poll, before the events are delivered.
    virtual void advance() {}

private:
    friend class FullScreenAd;
    enum class EventKind { closed, rewarded };
    struct QueuedEvent {
        std::weak_ptr<FullScreenAd> ad;
        EventKind kind;
    };
    void queue(FullScreenAd& ad, EventKind kind) { queued_.push_back({ad.weak_from_this(), kind}); }

    std::string application_id_;
    std::shared_ptr<RewardedVideo> rewarded_;
    std::vector<QueuedEvent> queued_;
};

}  // namespace astral
