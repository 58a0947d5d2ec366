#pragma once
// A test world with the pieces the combat tests share: a GameManager, a popup manager with its canvas and a
// top-down camera, templates, and ways to find the copies that weapons and drops create.

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/widgets.h"
#include "game/game_manager.h"
#include "presentation/popup_text.h"
#include "support/popup_text_manager.h"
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

    /// The main camera 20 units above the play plane looking straight down, the canvas and the popup manager.
    void add_popup_manager() {
        GameObject& camera = world.create_object("Main Camera");
        camera.set_tag("MainCamera");
        camera.transform().set_position({0, 20, 0});
        camera.transform().set_rotation(Quat::euler(90, 0, 0));
        camera.add_component<Camera>();
        world.create_object("Canvas").add_component<Canvas>();
        testing::add_popup_text_manager(world);
    }
    /// The texts of the popups on the canvas, in order of creation.
    std::vector<std::string> popups() const {
        std::vector<std::string> out;
        for (PopupText* popup : world.find("Canvas")->get_components_in_children<PopupText>()) {
            out.push_back(popup->UIText->text);
        }
        return out;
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

    /// The body of a component's object.
    static Rigidbody& body(Component& c) { return *c.get_component<Rigidbody>(); }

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
