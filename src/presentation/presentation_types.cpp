/*
 * Adds the layer's components to the type registry it is given, one entry for each; the base
 * classes GameServices and SfxBase, which can't be created on their own, are not among them.
 */
#include "engine/core/type_info.h"
#include "presentation/audio_manager.h"
#include "presentation/background_scroller.h"
#include "presentation/camera_resizer.h"
#include "presentation/camera_shaker.h"
#include "presentation/popup_text.h"
#include "presentation/ui_score_resizer.h"

namespace astral {

void register_presentation_types(TypeRegistry& registry) {
    registry.add<AudioManager>();
    registry.add<BackgroundScroller>();
    registry.add<CameraResizer>();
    registry.add<CameraShaker>();
    registry.add<PopupText>();
    registry.add<PopupTextManager>();
    registry.add<UiScoreResizer>();
}

}  // namespace astral
