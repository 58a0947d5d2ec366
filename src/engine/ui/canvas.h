#pragma once

#include "engine/core/component.h"
#include "engine/core/type_info.h"
#include "engine/math/vec.h"

namespace astral {

/// The screen-overlay canvas: lays its children out in reference units over the main camera's pixel rectangle.
class Canvas : public Component {
    ASTRAL_COMPONENT(Canvas, Component)
public:
    Vec2 reference_size{540, 960};

    /// Canvas units to screen pixels.
    float scale_factor() const { return scale_; }
    /// Fits the canvas transform to the current camera rectangle.
    void fit();

protected:
    void awake() override { fit(); }
    void update() override { fit(); }

private:
    float scale_ = 1;
};

/// Plays one clip on its object: rises and fades the texts and images below it over the clip's length.
class Animator : public Component {
    ASTRAL_COMPONENT(Animator, Component)
public:
    std::string clip = "Popup";
    float clip_length = 1.0f;  ///< seconds of game time
    Vec2 rise{0, 80};          ///< canvas units moved over the clip
    bool fade = true;

    /// Length in seconds of the clip that plays now.
    float current_clip_length() const { return clip_length; }
    float elapsed() const { return elapsed_; }

protected:
    void start() override;
    void update() override;

private:
    float elapsed_ = 0;
    Vec3 start_local_{};
    struct Faded {
        Ref<Component> element;
        float alpha;
    };
    std::vector<Faded> faded_;
};

}  // namespace astral
