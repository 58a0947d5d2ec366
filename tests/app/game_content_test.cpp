// The game's own content folder: it loads without faults, and no shot, hit or death of a template is silent.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/content_world.h"
#include "combat/bullet.h"
#include "combat/damageable.h"
#include "combat/weapon.h"
#include "player/laser_weapon.h"
#include "support/test_world.h"

namespace astral {
namespace {

/// The sounds a component must have: whatever can die or hit is heard when it does, and a weapon when it
/// fires. A laser weapon is the exception: its beam plays the firing sound.
std::vector<std::vector<std::string_view>> required_clips(const Component& component) {
    const TypeInfo& type = component.type();
    if (type.is_a(LaserWeapon::static_type())) return {};
    if (type.is_a(Weapon::static_type())) return {{"Clip_Fire", "Clip_LockOn"}};
    if (type.is_a(Damageable::static_type()) || type.is_a(Bullet::static_type())) return {{"Clip_OnDestroy"}};
    return {};
}

/// Whether one of the clip fields named in `any_of` is set on `component`.
bool has_clip(const Component& component, const std::vector<std::string_view>& any_of) {
    bool found = false;
    component.type().for_each_field([&](const Field& field) {
        const ValueType* type = field.type();
        if (type->kind != ValueKind::asset ||
            std::find(any_of.begin(), any_of.end(), field.name) == any_of.end())
            return;
        if (type->get_asset(field.at(&component))) found = true;
    });
    return found;
}

class GameContentTest : public testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        report = testing::load_game_content(world);
    }

    /// "Template/Child:Type" of every component in `object` and its children that lacks a sound it must have.
    void collect_silent(const GameObject& object, const std::string& place, std::vector<std::string>& out) {
        for (const auto& component : object.components()) {
            for (const auto& any_of : required_clips(*component)) {
                if (!has_clip(*component, any_of))
                    out.push_back(place + ":" + std::string(component->type().name) + "." +
                                  std::string(any_of.front()));
            }
        }
        for (const Transform* child : object.transform().children())
            collect_silent(child->object(), place + "/" + child->object().name(), out);
    }

    ContentReport report;
};

TEST_F(GameContentTest, LoadsWithoutFaults) {
    for (const ContentError& error : report.errors) ADD_FAILURE() << format_error(error);
    EXPECT_GT(report.templates, 0);
    EXPECT_EQ(world.log().count(LogLevel::error), 0u);
}

TEST_F(GameContentTest, EveryDeathHitAndShotIsHeard) {
    std::vector<std::string> silent;
    for (std::string_view name : world.template_names())
        collect_silent(*world.find_template(name), std::string(name), silent);
    for (const std::string& place : silent) ADD_FAILURE() << "no sound: " << place;
}

}  // namespace
}  // namespace astral
