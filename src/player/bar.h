#pragma once
// Bars of two filled images, one in front of the other, that follow a target with a delay: a drop shows at once
// on the front image while the back one lingers and then slides; a rise shows at once on the back image while
// the front one follows after the delay. HealthBar adds colours and labels, WeaponBar a weapon's level and colour.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/type_info.h"
#include "engine/ui/widgets.h"

namespace astral {

class PlayerWeapon;

class Bar : public Component {
    ASTRAL_COMPONENT(Bar, Component)
public:
    float delayedTime = 0;
    float lerpTime = 0;
    Ref<Image> imageBarBehind;
    Ref<Image> imageBar;

    /// Makes value / max (0 when negative) the bar's new target and restarts the delay.
    virtual void update(float value, float max);

protected:
    Bar() = default;
    /// A bar starts full whenever it is enabled.
    void on_enable() override;
    /// The per-frame step: the immediate jump, then the delayed slide.
    void update() override;

private:
    void lerpBarToValue(Image& bar);

    float _lastUpdateTime = 0;
    float _currentValue = 0;
};

class HealthBar : public Bar {
    ASTRAL_COMPONENT(HealthBar, Bar)
public:
    Ref<Text> textValue;
    Ref<Text> textValueMax;
    Ref<Text> textLife;

    /// The target, colour and labels for `value` of `max` health.
    void update(float value, float max) override;
    /// Shows the lives in reserve.
    void updateLife(int life);

protected:
    using Bar::update;

private:
    void updateBarColor(float value, float max);
    void updateText(float value, float max);
};

class WeaponBar : public Bar {
    ASTRAL_COMPONENT(WeaponBar, Bar)
public:
    Ref<Image> imageWeaponIndicator;
    Ref<Text> textLevel;

    /// Slides to the weapon's progress toward its next level and shows its level and colour.
    void update(PlayerWeapon& weapon);
    /// Shows the weapon's progress, level and colour at once, without a slide.
    void switchWeapon(PlayerWeapon& weapon);

protected:
    using Bar::update;

private:
    void changeColor(Color color);
};

}  // namespace astral
