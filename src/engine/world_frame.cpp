// The world's composition and its frame: the systems above the core (input, physics, audio, rendering, user
// interface, HTTP and ads) are created here and driven in the frame's order, so that the core itself knows
// none of them.

#include "engine/ads/ad_client.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/http_client.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"

namespace astral {

World::World(WorldSettings settings)
    : settings_(settings),
      clock_(settings.fixed_delta),
      routines_(clock_now_),
      input_(std::make_unique<Input>()),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      audio_(make_silent_audio()),
      render_(std::make_unique<RenderWorld>(*this)),
      ui_(std::make_unique<UiSystem>(*this)) {
    random_.seed(settings.seed);
}

World::~World() {
    // Scene objects leave as in play (on_disable, on_destroy) so that loops stop and bodies leave physics.
    for (GameObject* root : roots()) destroy(*root);
    remove_destroyed();
    scene_objects_.clear();
    storage_.clear();
}

void World::set_audio(std::unique_ptr<AudioSystem> audio) { audio_ = std::move(audio); }

namespace {
template <class Client>
void replace_polled(World& world, std::unique_ptr<Client>& slot, std::unique_ptr<Client> client) {
    if (slot) world.remove_poller(*slot);
    slot = std::move(client);
    if (slot) world.add_poller(*slot);
}
}  // namespace

void World::set_http(std::unique_ptr<HttpClient> client) { replace_polled(*this, http_, std::move(client)); }

void World::set_ads(std::unique_ptr<AdClient> client) { replace_polled(*this, ads_, std::move(client)); }


// ---- the frame ------------------------------------------------------------------------------------------------

void World::frame(float real_dt) {
    int steps = clock_.begin_frame(real_dt, time_scale_);
    clock_now_.frame = clock_.frame();

    // 1. input and results that arrived between frames
    audio_->update(clock_.real_time());
    input_->begin_frame();
    ui_->process_input();
    for (size_t i = 0; i < pollers_.size(); ++i) pollers_[i]->poll();

    // 2. fixed steps
    for (int i = 0; i < steps; ++i) fixed_step();

    clock_now_.time = clock_.game_time();
    // 3. start and update
    run_starts();
    update_phase(UpdatePhase::update);
    // 4. routines
    routines_.resume_ready();
    // 5. late update
    update_phase(UpdatePhase::late_update);
    // 6. removal
    process_delayed_destroys();
    remove_destroyed();
    apply_scene_load();
}

void World::fixed_step() {
    in_fixed_step_ = true;
    clock_now_.time = clock_.begin_fixed_step();
    run_starts();
    update_phase(UpdatePhase::fixed_update);
    physics_->integrate(clock_.fixed_delta());
    physics_->dispatch_triggers();
    process_delayed_destroys();
    remove_destroyed();
    in_fixed_step_ = false;
}

}  // namespace astral
