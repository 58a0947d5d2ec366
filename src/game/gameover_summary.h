#pragma once
// The game-over panel's account of the finished game: its score and the galaxy it reached, written each time
// the panel opens.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"

namespace astral {

class GameoverSummary : public Component {
    ASTRAL_COMPONENT(GameoverSummary, Component)
public:
    /// The final score, in plain decimal.
    Ref<Text> scoreText;
    /// "Galaxy " and the number of the galaxy in play at the end.
    Ref<Text> galaxyText;

protected:
    void on_enable() override;
};

}  // namespace astral
