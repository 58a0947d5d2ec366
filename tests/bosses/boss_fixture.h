#pragma once
// A test world for the bosses: a game manager with the boss status panel, the player's ship, and bosses built
// in code whose weapons write every shot into one journal (the game time, the weapon and the offset angle).

#include <ostream>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "combat/damageable.h"
#include "combat/weapon.h"
#include "engine/ui/widgets.h"
#include "player/bar.h"

namespace astral::testing {

struct ShotRecord {
    float time;
    int weapon;
    float angle;
};

/// A weapon that creates nothing and notes each shot that passes its cooldown.
class RecordingWeapon : public Weapon {
    ASTRAL_COMPONENT(RecordingWeapon, Weapon)
public:
    std::vector<ShotRecord>* journal = nullptr;
    int index = 0;

protected:
    Routine doFire(float fireOffsetAngle) override {
        if (journal) journal->push_back({world().time(), index, fireOffsetAngle});
        co_return;
    }
};

/// A volley shot as the tests write the schedules: seconds from the volley's start, weapon, aimed or
/// straight.
struct ExpectedShot {
    float offset;
    int weapon;
    bool aimed;
};

inline std::ostream& operator<<(std::ostream& out, const ExpectedShot& s) {
    return out << "{" << s.offset << ", " << s.weapon << (s.aimed ? ", aim}" : ", fire}");
}

class BossTest : public CombatTest {
protected:
    static constexpr int LASER_INDEX_BASE = 100;

    GameManager& manager = add_game_manager();
    GameObject& panel = make_panel();
    GameObject& player = make_player();
    std::vector<ShotRecord> journal;

    /// A boss of type B at `position`, facing down the screen, with `weaponCount` recording weapons.
    template <class B>
    B& add_boss(Vec3 position, int weaponCount, int maxHealth = 100) {
        GameObject& object = world.create_object("Boss");
        object.set_tag("Enemy");
        object.transform().set_position(position);
        object.transform().set_rotation(Quat::euler(0, 180, 0));
        object.add_component<Rigidbody>();
        object.add_component<BoxCollider>().is_trigger = true;
        B& boss = object.add_component<B>();
        boss.maxHealth = maxHealth;
        boss.BossName = "Test Boss";
        boss.boundaryX = {-100, 100};
        for (int i = 0; i < weaponCount; ++i) boss.weapons.push_back(add_weapon(object, i));
        return boss;
    }

    /// A recording weapon on a child of `owner`, noted in the journal as `index`.
    RecordingWeapon& add_weapon(GameObject& owner, int index) {
        GameObject& child = world.create_object("Weapon" + std::to_string(index), &owner);
        RecordingWeapon& weapon = child.add_component<RecordingWeapon>();
        weapon.journal = &journal;
        weapon.index = index;
        return weapon;
    }

    /// The journal's shots in [from, until), as offsets from `from`, each aimed when its angle is not 0.
    std::vector<ExpectedShot> shots_between(float from, float until) const {
        std::vector<ExpectedShot> out;
        for (const ShotRecord& shot : journal) {
            if (shot.time < from - 1e-4f || shot.time >= until - 1e-4f) continue;
            out.push_back({shot.time - from, shot.weapon, shot.angle != 0});
        }
        return out;
    }

    /// The shots of a schedule that fire at its start.
    static std::vector<ExpectedShot> at_once(const std::vector<ExpectedShot>& volley) {
        std::vector<ExpectedShot> out;
        for (const ExpectedShot& shot : volley) {
            if (shot.offset == 0) out.push_back(shot);
        }
        return out;
    }

    /// Compares a volley with its schedule: the same shots in the same order, each within one frame of its
    /// time.
    static void expect_schedule(const std::vector<ExpectedShot>& actual,
                                const std::vector<ExpectedShot>& expected, const char* name) {
        ASSERT_EQ(actual.size(), expected.size()) << name << ::testing::PrintToString(actual);
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].weapon, expected[i].weapon) << name << " shot " << i;
            EXPECT_EQ(actual[i].aimed, expected[i].aimed) << name << " shot " << i;
            EXPECT_NEAR(actual[i].offset, expected[i].offset, 0.021f) << name << " shot " << i;
        }
    }

    /// Puts the player's ship to the boss's right, so that aimed shots turn by 90 degrees.
    void player_to_the_right_of(const Damageable& boss) {
        player.transform().set_position(boss.transform().position() + boss.transform().right() * 5);
    }

private:
    GameObject& make_panel() {
        GameObject& status = world.create_object("BossStatus");
        status.set_active(false);
        world.create_object("BossName", &status).add_component<Text>();
        world.create_object("BossHealthBar", &status).add_component<HealthBar>();
        manager.UiBossStatus = status;
        return status;
    }
    GameObject& make_player() {
        GameObject& ship = world.create_object("Player");
        ship.set_tag("Player");
        ship.transform().set_position({0, 0, -8});
        return ship;
    }
};

}  // namespace astral::testing
