#pragma once
// The World owns everything of one running game: objects and templates, time, random numbers, the log, input,
// physics, audio, assets and the routines. Tests create as many worlds as they like, side by side.
//
// One frame (World::frame), in this order:
//   1. input is sampled and pollers (HTTP, ads) deliver their results;
//   2. zero or more fixed steps catch up with game time: pending start() calls, fixed_update() of every active
//      component, bodies integrated, overlaps found and trigger events dispatched, destroyed objects removed;
//   3. pending start() calls, then update() of every active component;
//   4. routines whose wait has ended resume;
//   5. late_update();
//   6. objects destroyed during the frame are removed (on_destroy runs, routines end, references read empty);
//   7. the front end draws (outside the world).
//
// The systems above the core (input, physics, audio, rendering, UI, HTTP, ads) are only declared here; they
// are created and driven by engine/world_frame.cpp, so that the core includes none of them.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/frame_clock.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/serial_index.h"
#include "engine/core/settings.h"
#include "engine/core/settings_store.h"
#include "engine/core/string_map.h"
#include "engine/core/type_info.h"
#include "engine/math/quat.h"

namespace astral {

class Input;
class PhysicsWorld;
class AudioSystem;
class RenderWorld;
class UiSystem;
class HttpClient;
class AdClient;

/// Something polled once per frame at step 1 (the HTTP client, an ad client).
class FramePoller {
public:
    virtual ~FramePoller() = default;
    virtual void poll() = 0;
};

struct WorldSettings {
    uint64_t seed = 1;
    float fixed_delta = 0.02f;
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects -----------------------------------------------------------------------------------------------
    /// A new, active scene object (under `parent` if given). Components added to it wake at once.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    /// A new template root; its children are made with create_object(name, &root). Templates never run.
    GameObject& create_template(std::string name);
    /// Registered template by name (loaded from content or created in code), or nullptr.
    GameObject* find_template(std::string_view name) const;
    /// Names of the registered templates, sorted.
    std::vector<std::string_view> template_names() const;

    /// A deep copy of `original` (a template or any object) at a world position and rotation; the copy keeps the
    /// original's scale. References inside the copied tree are remapped to the copy. Every awake() of the copy has
    /// run on return, no start() yet.
    GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation);
    /// A copy at the original's own position and rotation.
    GameObject& instantiate(const GameObject& original);
    /// A copy placed under `parent` with the original's local position, rotation and scale.
    GameObject& instantiate(const GameObject& original, Transform& parent);

    /// Marks the object; it and its children leave at the end of the current fixed step or frame. Twice is harmless.
    void destroy(GameObject& object);
    /// Removes the object after `delay` game seconds.
    void destroy(GameObject& object, float delay);
    /// Keeps a root object across load_scene.
    void keep_across_loads(GameObject& object);

    // ---- searches (active scene objects only) ------------------------------------------------------------------
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    /// Calls fn(object) for every active object with the tag, in creation order, without collecting them;
    /// fn must not create, remove, tag or activate objects.
    template <class Fn>
    void for_each_with_tag(std::string_view tag, Fn&& fn) const {
        auto it = by_tag_.find(tag);
        if (it == by_tag_.end()) return;
        for (GameObject* object : it->second)
            if (object->active_in_hierarchy()) fn(*object);
    }
    /// By name anywhere, or by path "A/B" from a root.
    GameObject* find(std::string_view name_or_path) const;
    /// Every component of type T on active scene objects, in creation order of their objects.
    template <class T>
    std::vector<T*> find_components() const {
        std::vector<T*> out;
        if constexpr (declares_type<T>) {
            if (!holds_any(T::static_type())) return out;  // none in the scene
        }
        for (const GameObject* object : scene_objects_) {
            if (!object->active_in_hierarchy()) continue;
            for (const auto& c : object->components())
                if (T* t = component_as<T>(c.get())) out.push_back(t);
        }
        return out;
    }
    template <class T>
    T* find_component() const {
        if constexpr (declares_type<T>) {
            if (!holds_any(T::static_type())) return nullptr;  // none in the scene
        }
        for (const GameObject* object : scene_objects_) {
            if (!object->active_in_hierarchy()) continue;
            if (T* c = object->get_component<T>()) return c;
        }
        return nullptr;
    }
    size_t object_count() const { return scene_objects_.size(); }
    /// Whether any scene object, active or not, holds a component that is a `type`.
    bool holds_any(const TypeInfo& type) const {
        auto it = held_.find(&type);
        return it != held_.end() && it->second > 0;
    }
    /// Scene objects (active or not), in creation order; fn must not create or remove objects.
    template <class Fn>
    void for_each_object(Fn&& fn) const {
        for (GameObject* object : scene_objects_) fn(*object);
    }
    std::vector<GameObject*> roots() const;

    // ---- scenes ------------------------------------------------------------------------------------------------
    /// At the end of the frame: removes every scene object not kept across loads, then calls `build`.
    void load_scene(std::function<void(World&)> build);
    /// Ends the loop after the current frame.
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    /// Builds objects without waking them; the outermost end wakes everything built meanwhile.
    void begin_construction();
    void end_construction();

    // ---- the frame ---------------------------------------------------------------------------------------------
    /// Runs one frame of `real_dt` real seconds.
    void frame(float real_dt);

    // ---- time --------------------------------------------------------------------------------------------------
    /// Game time of the current frame, or of the current fixed step inside one.
    float time() const { return static_cast<float>(clock_now_.time); }
    double time_precise() const { return clock_now_.time; }
    /// The frame's scaled step, or fixed_delta inside a fixed step.
    float delta_time() const { return in_fixed_step_ ? clock_.fixed_delta() : clock_.delta_time(); }
    float fixed_delta_time() const { return clock_.fixed_delta(); }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
    float real_time() const { return static_cast<float>(clock_.real_time()); }
    float real_delta_time() const { return clock_.real_delta(); }
    uint64_t frame_count() const { return clock_.frame(); }
    uint64_t fixed_step_count() const { return clock_.fixed_steps(); }
    bool in_fixed_step() const { return in_fixed_step_; }

    // ---- services ----------------------------------------------------------------------------------------------
    Random& random() { return random_; }
    Log& log() { return log_; }
    Input& input() { return *input_; }
    PhysicsWorld& physics() { return *physics_; }
    AudioSystem& audio() { return *audio_; }
    void set_audio(std::unique_ptr<AudioSystem> audio);
    RenderWorld& render() { return *render_; }
    UiSystem& ui() { return *ui_; }
    AssetStore& assets() { return assets_; }
    const AssetStore& assets() const { return assets_; }
    TypeRegistry& types() { return types_; }
    RoutineScheduler& routines() { return routines_; }
    HandleTable& handles() { return handles_; }
    const HandleTable& handles() const { return handles_; }
    /// Pollers run at step 1 of every frame, in the order added; the world does not own them.
    void add_poller(FramePoller& poller) { pollers_.push_back(&poller); }
    void remove_poller(FramePoller& poller);
    /// Strings by key that the front end fills before the scene is built (addresses, identifiers, time-outs).
    Settings& settings() { return run_settings_; }
    const Settings& settings() const { return run_settings_; }
    /// The options kept between runs; in memory (kept nowhere) until the front end installs a backend.
    SettingsStore& stored_settings() { return *stored_settings_; }
    /// Installs the backend of the kept options; the world owns it. Not nullptr.
    void set_stored_settings(std::unique_ptr<SettingsStore> store);
    /// The HTTP client the front end installed, or nullptr: no client means offline.
    HttpClient* http() const { return http_.get(); }
    /// Installs (or, with nullptr, removes) the HTTP client; the world owns it and polls it at step 1.
    void set_http(std::unique_ptr<HttpClient> client);
    /// The advertising client the front end installed, or nullptr: no client means no ads.
    AdClient* ads() const { return ads_.get(); }
    /// Installs (or, with nullptr, removes) the advertising client; the world owns it and polls it at step 1.
    void set_ads(std::unique_ptr<AdClient> client);
    /// Incremented by every change of a transform; physics uses it to know when to resynchronise.
    uint64_t transform_version() const { return transform_version_; }
    /// Incremented whenever an object with components or children gets another parent (copies being built
    /// excepted) or moves after its siblings: the order of the scene's components may have changed.
    uint64_t reparent_version() const { return reparent_version_; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Component;

    GameObject& new_object(std::string name, bool is_template);
    void adopt(GameObject& child, GameObject* parent);
    Component& attach(GameObject& object, std::unique_ptr<Component> component);
    /// Counts a scene component in (`added`) or out of held_.
    void count_held(const Component& c, bool added);
    GameObject& copy_tree(const GameObject& original, RefRemap& remap, std::vector<GameObject*>& made);
    GameObject& copy_of(const GameObject& original, Vec3 position, Quat rotation, Transform* parent);
    void init_active(GameObject& object, bool parent_active);
    void wake_tree(GameObject& root);
    void wake(Component& c);
    void refresh_active(GameObject& object, bool parent_active);
    void refresh_effective(Component& c);
    void queue_start(Component& c);
    void run_starts();
    void fixed_step();
    void update_phase(UpdatePhase phase);
    void process_delayed_destroys();
    void remove_destroyed();
    void remove_object(GameObject& object);
    void unindex(GameObject& object);
    void index(GameObject& object);
    void retag(GameObject& object, const std::string& old_tag);
    void rename(GameObject& object, const std::string& old_name);
    void notify_transform_changed() { ++transform_version_; }
    void notify_reparented() { ++reparent_version_; }
    void apply_scene_load();

    WorldSettings settings_;
    FrameClock clock_;
    RoutineScheduler::Clock clock_now_;
    float time_scale_ = 1;
    bool in_fixed_step_ = false;
    bool quit_requested_ = false;
    uint64_t transform_version_ = 0;
    uint64_t reparent_version_ = 0;
    uint64_t next_serial_ = 1;
    int construction_depth_ = 0;
    std::vector<GameObject*> constructed_;

    HandleTable handles_;
    Random random_;
    Log log_;
    AssetStore assets_;
    TypeRegistry types_;
    RoutineScheduler routines_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<RenderWorld> render_;
    std::unique_ptr<UiSystem> ui_;
    std::vector<FramePoller*> pollers_;

    std::vector<std::unique_ptr<GameObject>> storage_;  ///< every object, templates included
    SerialIndex scene_objects_;
    /// How many components of scene objects are each type, counted for the type and all its bases.
    std::unordered_map<const TypeInfo*, size_t> held_;
    StringMap<SerialIndex> by_tag_;
    StringMap<SerialIndex> by_name_;
    StringMap<GameObject*> templates_;
    /// The woken scene components whose type takes part in one update phase, in wake order; null after
    /// removal.
    struct UpdateList {
        std::vector<Component*> members;
        size_t removed = 0;
    };
    std::array<UpdateList, kUpdatePhases> update_lists_;
    std::vector<Component*> start_queue_;
    std::vector<GameObject*> marked_;
    struct DelayedDestroy {
        Handle object;
        double due;
    };
    std::vector<DelayedDestroy> delayed_destroys_;
    std::function<void(World&)> pending_scene_;

    Settings run_settings_;
    std::unique_ptr<SettingsStore> stored_settings_ = std::make_unique<MemorySettingsStore>();
    // Last, so that they go first: they may still reach the world's other parts while they close down.
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<AdClient> ads_;
};

}  // namespace astral
