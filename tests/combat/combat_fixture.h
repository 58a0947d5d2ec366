#pragma once
// A test world with the pieces the combat tests share: a GameManager, templates, and ways to find the copies
// that weapons and drops create.

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/game_manager.h"
#include "support/test_world.h"

namespace astral::testing {

class CombatTest : public WorldTest {
protected:
    /// A GameManager on an object tagged "GameManager". Unless `running`, its component is disabled: it never
    /// runs its own set-up or frame, so the ship stays in desktop mode, while the drops still work.
    GameManager& add_game_manager(bool running = false) {
        GameObject& object = world.create_object("GameManager");
        object.set_tag("GameManager");
        GameManager& manager = object.add_component<GameManager>();
        manager.set_enabled(running);
        return manager;
    }

    GameObject& add_template(const std::string& name, const std::string& tag = "Untagged") {
        GameObject& original = world.create_template(name);
        original.set_tag(tag);
        return original;
    }

    /// A template of a crystal of type T: tag "Powerup", a body and a trigger sphere.
    template <class T>
    T& add_crystal_template(const std::string& name) {
        GameObject& original = add_template(name, "Powerup");
        original.add_component<Rigidbody>();
        original.add_component<SphereCollider>().is_trigger = true;
        return original.add_component<T>();
    }

    /// Scene copies of the object named `name`, in creation order.
    std::vector<GameObject*> copies_named(const std::string& name) const {
        std::vector<GameObject*> out;
        world.for_each_object([&](GameObject& object) {
            if (object.name() == name && !object.marked_for_destroy()) out.push_back(&object);
        });
        return out;
    }
};

}  // namespace astral::testing
