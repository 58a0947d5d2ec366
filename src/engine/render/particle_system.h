#pragma once
// Particles emitted from the object's position, simulated every frame (headless too, so that playing and
// stopped states behave the same everywhere).

#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec.h"
#include "engine/render/renderer.h"

namespace astral {

class ParticleSystem : public Renderer {
    ASTRAL_COMPONENT(ParticleSystem, Renderer)
public:
    bool play_on_awake = true;
    bool looping = true;
    float duration = 1.0f;        ///< emission time of one non-looping cycle, seconds
    float emission_rate = 10.0f;  ///< particles per second while emitting
    int burst = 0;                ///< particles emitted at once when playing starts
    int max_particles = 200;
    float lifetime = 1.0f;  ///< seconds
    float speed = 1.0f;     ///< units per second, in a random direction within the spread
    float spread = 180.0f;  ///< cone half-angle in degrees about the object's forward; 180 = all around
    float radius = 0.0f;    ///< emission sphere radius
    float start_size = 0.3f;
    float end_size = 0.0f;
    Color end_color{1, 1, 1, 0};  ///< colour at the end of life; the start colour is the material's
    bool world_space = true;      ///< particles stay where they were emitted when the object moves; if false,
                                  ///< they move and turn with the object
    /// Radius in world units (times the object's scale) of the flash and the expanding shockwave ring drawn
    /// when playing starts, as an explosion's; 0 draws none.
    float flash = 0;
    /// Shards of debris thrown out from the flash when playing starts (drawing only, sized by the flash); 0 draws none.
    int debris = 0;

    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    void play();
    /// Stops emitting; live particles fade out.
    void stop();
    /// Removes every live particle.
    void clear();
    bool is_playing() const { return playing_; }
    /// Not emitting and no live particle.
    bool is_stopped() const { return !playing_ && particles_.empty(); }
    /// Game seconds since playing last started (counting on after it stops).
    float age() const { return age_; }
    const std::vector<Particle>& particles() const { return particles_; }

protected:
    void awake() override;
    void update() override;

private:
    void emit(int count);
    /// Carries the live particles along with the object's move and turn since the last frame.
    void follow_object();
    void remember_placement();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0;
    float age_ = 0;
    float emit_debt_ = 0;
    Vec3 last_position_;
    Quat last_rotation_ = Quat::identity();
};

}  // namespace astral
