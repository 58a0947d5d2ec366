/*
 * Fills a type registry with the engine's built-in component types, then attaches limits to their
 * numeric fields, each with a phrase that says what the number measures.
 */
#include "engine/engine_types.h"

#include "engine/audio/audio_source.h"
#include "engine/core/type_info.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace astral {

// Works only on the registry passed in. A World holds its own registry as a member, reached
// through types(), so filling one world's registry does not fill another's.
void register_engine_types(TypeRegistry& registry) {
    registry.add<Rigidbody>();
    registry.add<SphereCollider>();
    registry.add<BoxCollider>();
    registry.add<CapsuleCollider>();
    registry.add<MeshRenderer>();
    registry.add<LineRenderer>();
    registry.add<ParticleSystem>();
    registry.add<Camera>();
    registry.add<AudioSource>();
    registry.add<Canvas>();
    registry.add<Animator>();
    registry.add<Text>();
    registry.add<Image>();
    registry.add<Slider>();
    registry.add<InputField>();
    registry.add<Button>();
    registry.add<OnScreenButton>();

    // Sizes in world units: none is negative, and none is far beyond the play area (about 26 x 48 units).
    constexpr ValueRange kSize{0, kLargestWorldSize, "a size in world units"};
    // Type and field are named by strings here, unlike the add calls above, so the compiler won't
    // notice a renamed class or field; change these strings along with it.
    registry.set_range("SphereCollider", "radius", kSize);
    registry.set_range("BoxCollider", "size", kSize);
    registry.set_range("CapsuleCollider", "radius", kSize);
    registry.set_range("CapsuleCollider", "height", kSize);
    registry.set_range("LineRenderer", "start_width", kSize);
    registry.set_range("LineRenderer", "end_width", kSize);
    registry.set_range("ParticleSystem", "start_size", kSize);
    registry.set_range("ParticleSystem", "end_size", kSize);
    // Seconds and units per second are not sizes, so these two fields carry their own upper bounds
    // and wording instead of kSize.
    registry.set_range("ParticleSystem", "lifetime", {0, kLongestLifetime, "a lifetime in seconds"});
    registry.set_range("ParticleSystem", "speed", {0, kFastestSpeed, "a speed in units per second"});
}

}  // namespace astral
