/*
 * Keeps one target ratio per bar and moves both images toward it. Callers set the target through
 * the update overloads that take arguments; the one without arguments applies it frame by frame. A
 * new target restarts the delay, so rapid changes keep postponing the slide. The health and weapon
 * variants add tints and labels, and a weapon switch writes the images directly so that nothing is
 * left to slide.
 */
#include "player/bar.h"

#include <cmath>

#include "engine/core/text_format.h"
#include "engine/core/world.h"
#include "player/player_weapon.h"

namespace astral {

ASTRAL_DEFINE_COMPONENT(Bar, ASTRAL_FIELD(delayedTime), ASTRAL_FIELD(lerpTime), ASTRAL_FIELD(imageBarBehind),
                        ASTRAL_FIELD(imageBar));
ASTRAL_DEFINE_COMPONENT(HealthBar, ASTRAL_FIELD(textValue), ASTRAL_FIELD(textValueMax), ASTRAL_FIELD(textLife));
ASTRAL_DEFINE_COMPONENT(WeaponBar, ASTRAL_FIELD(imageWeaponIndicator), ASTRAL_FIELD(textLevel));

namespace {
// The slide only approaches its target, so within this distance the image is set to it exactly.
constexpr float kSnapDistance = 0.025f;
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
constexpr Color kRed{1, 0, 0, 1};

void set_fill(const Ref<Image>& image, float amount) {
    if (Image* target = image.get()) target->set_fill_amount(amount);
}
void set_color(const Ref<Image>& image, Color color) {
    if (Image* target = image.get()) target->color = color;
}
void set_text(const Ref<Text>& label, std::string text) {
    if (Text* target = label.get()) target->text = std::move(text);
}
}  // namespace

// ---- Bar -------------------------------------------------------------------------------------------------------

void Bar::on_enable() {
    _currentValue = 1;
    set_fill(imageBarBehind, 1);
    set_fill(imageBar, 1);
}

void Bar::update(float value, float max) {
    _lastUpdateTime = world().time();
    float ratio = value / max;
    // Only the lower end is limited here; a value above max gives a target over 1.
    _currentValue = ratio < 0 ? 0 : ratio;
}

void Bar::update() {
    Image* behind = imageBarBehind.get();
    Image* front = imageBar.get();
    if (!behind || !front) return;
    // With both images at 1 and a target of 0.6, the front drops to 0.6 and the back stays at 1.
    // If the target then rises to 0.8 after both settled at 0.6, the back jumps and the front
    // waits.
    if (_currentValue > behind->fill_amount()) {
        behind->set_fill_amount(_currentValue);
    } else if (_currentValue < front->fill_amount()) {
        front->set_fill_amount(_currentValue);
    }
    if (world().time() - _lastUpdateTime >= delayedTime) {
        lerpBarToValue(*front);
        lerpBarToValue(*behind);
    }
}

void Bar::lerpBarToValue(Image& bar) {
    // A slide time of 0 or less means no slide: the image reaches the target at once.
    float fraction = lerpTime > 0 ? world().delta_time() / lerpTime : 1.0f;
    // Each frame covers a share of the remaining gap, so the slide slows down: with lerpTime 0.5
    // and a frame of 0.1, a bar at 1 with target 0.6 moves to 0.92.
    bar.set_fill_amount(bar.fill_amount() + (_currentValue - bar.fill_amount()) * fraction);
    if (std::abs(_currentValue - bar.fill_amount()) < kSnapDistance) bar.set_fill_amount(_currentValue);
}

// ---- HealthBar -------------------------------------------------------------------------------------------------

void HealthBar::update(float value, float max) {
    Bar::update(value, max);
    updateBarColor(value, max);
    // textValue decides for both numbers: without it textValueMax is not written either.
    if (textValue) updateText(value, max);
}

void HealthBar::updateBarColor(float value, float max) {
    float ratio = value / max;
    // The limits belong to the upper colour: of 100, 50 is green, 49 and 25 are yellow, 24 is red.
    Color color = ratio >= 0.5f ? kGreen : ratio >= 0.25f ? kYellow : kRed;
    set_color(imageBar, color);
    set_color(imageBarBehind, color / 2);
}

void HealthBar::updateText(float value, float max) {
    set_text(textValue, format_float(value < 0 ? 0 : value));
    set_text(textValueMax, "/" + format_float(max));
}

void HealthBar::updateLife(int life) { set_text(textLife, format_int(life)); }

// ---- WeaponBar -------------------------------------------------------------------------------------------------

namespace {
// The way to the weapon's next level: 1 at the top level, never below 0.
float progress_of(const PlayerWeapon& weapon) {
    if (weapon.isMaxLevel()) return 1;
    // The casts prevent integer division: 30 of 120 gives 0.25, not 0.
    float progress = static_cast<float>(weapon.experience) / static_cast<float>(weapon.getExpForNextLevel());
    return progress < 0 ? 0 : progress;
}
}  // namespace

void WeaponBar::update(PlayerWeapon& weapon) {
    Bar::update(progress_of(weapon), 1);
    set_text(textLevel, format_int(weapon.level));
    changeColor(weapon.color);
}

void WeaponBar::switchWeapon(PlayerWeapon& weapon) {
    float progress = progress_of(weapon);
    set_fill(imageBar, progress);
    set_fill(imageBarBehind, progress);
    // The same ratio becomes the target, so no gap remains to slide over.
    update(weapon);
}

void WeaponBar::changeColor(Color color) {
    set_color(imageBarBehind, color / 2);
    set_color(imageBar, color);
    set_color(imageWeaponIndicator, color);
}

}  // namespace astral
