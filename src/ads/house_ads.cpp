/*
 * Supplies the text of the game's own advertisements and builds the panel that shows it.
 * build_house_ad creates a canvas object carrying the HouseAdPanel, then hangs labels and buttons
 * under it with the add_ helpers, whose positions are relative to the parent. house_ad_layout
 * wraps that builder with fixed content, so it can be called again for further ads.
 */
#include "ads/house_ads.h"

#include <string>
#include <utility>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"

namespace astral {

namespace {

// Layout in the canvas's reference units (540 x 960, origin at the bottom-left).
constexpr Vec2 kCentre{270, 480};
constexpr Color kBackdrop{0.02f, 0.03f, 0.10f, 0.97f};
constexpr Color kAccent{0.35f, 0.85f, 1.0f, 1};
constexpr Color kDim{0.6f, 0.65f, 0.75f, 1};
constexpr Color kButton{0.15f, 0.45f, 0.75f, 1};

GameObject& add_child(World& world, GameObject& parent, std::string name, Vec2 position) {
    GameObject& object = world.create_object(std::move(name), &parent);
    object.transform().set_local_position({position.x, position.y, 0});
    return object;
}

Text& add_text(World& world, GameObject& parent, std::string name, std::string text, Vec2 position,
               float font_size, Color color) {
    Text& label = add_child(world, parent, std::move(name), position).add_component<Text>();
    label.text = std::move(text);
    label.font_size = font_size;
    label.color = color;
    label.size = {500, font_size * 1.5f};
    // Text takes no pointer hits, so a label does not catch the press meant for the button beneath
    // it.
    label.raycast_target = false;
    return label;
}

GameObject& add_button(World& world, HouseAdPanel& panel, std::string name, std::string label, Vec2 position,
                       Vec2 size) {
    GameObject& object = add_child(world, panel.object(), std::move(name), position);
    Image& face = object.add_component<Image>();
    face.color = kButton;
    face.shape = ImageShape::rounded;
    face.size = size;
    Button& button = object.add_component<Button>();
    button.size = size;
    // The handler is bound by name, so HouseAdPanel must keep a method called close; the Close and
    // Skip buttons both arrive there.
    button.on_click.push_back({&panel, "close"});
    // add_text makes a box 500 wide; the trailing assignment cuts it to the button's face. The
    // font follows the height: 64 gives 28.8.
    add_text(world, object, "Label", std::move(label), {0, 0}, size.y * 0.45f, Color::white()).size = size;
    return object;
}

}  // namespace

HouseAdContent house_ad_content() {
    return {"ASTRAL VANGUARD",
            "The galaxy needs a pilot",
            {"Three weapons, five levels each", "Bosses that change in three phases",
             "Galaxy after galaxy, ever harder", "Your name in the online highscore table"}};
}

HouseAdPanel& build_house_ad(World& world, HouseAdFormat format, const HouseAdContent& content,
                             float close_delay, float reward_delay) {
    GameObject& root = world.create_object("HouseAd");
    root.add_component<Canvas>();
    HouseAdPanel& panel = root.add_component<HouseAdPanel>();
    panel.close_delay = close_delay;
    // Set before the countdown label below, which takes its first text from this value. An
    // interstitial has no reward to wait for, so its delay is 0.
    panel.reward_delay = format == HouseAdFormat::rewarded_video ? reward_delay : 0;

    Image& backdrop = add_child(world, root, "Backdrop", kCentre).add_component<Image>();
    backdrop.color = kBackdrop;
    backdrop.size = {540 * 3, 960 * 3};  // past the canvas edges, whatever the screen's aspect
    add_text(world, root, "Badge", "Advertisement", {270, 925}, 18, kDim);
    add_text(world, root, "Title", content.title, {270, 700}, 44, kAccent).bold = true;
    add_text(world, root, "Tagline", content.tagline, {270, 640}, 24, Color::white());
    // Rows step down 50 units from 540, so four features sit at 540, 490, 440 and 390. A seventh
    // would land at 240, on top of the countdown at 250.
    for (size_t i = 0; i < content.features.size(); ++i) {
        add_text(world, root, "Feature" + std::to_string(i + 1), content.features[i],
                 {270, 540 - 50 * static_cast<float>(i)}, 22, Color::white());
    }
    panel.close_button = add_button(world, panel, "Close", "Close", {270, 140}, {220, 64});
    // Close starts hidden, and nothing in this function brings it back.
    panel.close_button->set_active(false);
    if (format == HouseAdFormat::rewarded_video) {
        panel.countdown = add_text(world, root, "Countdown", reward_countdown_text(panel.reward_delay),
                                   {270, 250}, 30, kAccent);
        panel.skip_button = add_button(world, panel, "Skip", "Skip", {470, 870}, {110, 44});
    }
    return panel;
}

HouseAdLayout house_ad_layout(HouseAdContent content) {
    // The returned function owns the content, so it stays usable after house_ad_layout has
    // returned.
    return [content = std::move(content)](World& world, HouseAdFormat format, float close_delay,
                                          float reward_delay) -> HouseAdPanel& {
        return build_house_ad(world, format, content, close_delay, reward_delay);
    };
}

}  // namespace astral
