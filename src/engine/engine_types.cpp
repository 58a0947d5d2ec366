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
}

}  // namespace astral
