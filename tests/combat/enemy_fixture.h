#pragma once
// A play field for enemies and asteroids: a GameManager for the score, a stand-in for the player's ship, and
// enemy ships built in code.

#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "combat/damageable.h"
#include "combat/enemy_weapon.h"

namespace astral::testing {

/// The player's ship as far as enemies care: a Damageable on an object tagged "Player".
class Hull : public Damageable {
    ASTRAL_COMPONENT(Hull, Damageable)
};

class EnemyTest : public CombatTest {
protected:
    GameManager& manager = add_game_manager();

    /// An object with a body and a trigger sphere of radius 0.5 on the play plane.
    GameObject& add_body(const std::string& name, const std::string& tag, Vec3 position) {
        GameObject& object = world.create_object(name);
        object.set_tag(tag);
        object.transform().set_position(position);
        object.add_component<Rigidbody>();
        object.add_component<SphereCollider>().is_trigger = true;
        return object;
    }
    Hull& add_player(Vec3 position, int health = 100) {
        Hull& hull = add_body("Player", "Player", position).add_component<Hull>();
        hull.maxHealth = health;
        return hull;
    }
    /// An enemy ship of type T tagged "Enemy", free to move anywhere until a test narrows its boundary.
    template <class T>
    T& add_enemy(Vec3 position = {}) {
        T& enemy = add_body("Enemy", "Enemy", position).template add_component<T>();
        enemy.maxHealth = 10;
        enemy.boundaryX = {-100, 100};
        return enemy;
    }
    /// A weapon child of `ship` firing single bullets "EnemyShot" every `cooldown` seconds.
    EnemyWeapon& add_weapon(Component& ship, float cooldown) {
        if (!world.find_template("EnemyShot")) add_template("EnemyShot", "Bullet");
        EnemyWeapon& weapon = world.create_object("Gun", &ship.object()).add_component<EnemyWeapon>();
        weapon.bullet = *world.find_template("EnemyShot");
        weapon.shotPerFire = 1;
        weapon.fireCooldown = cooldown;
        return weapon;
    }
    size_t shots() const { return copies_named("EnemyShot").size(); }
};

}  // namespace astral::testing
