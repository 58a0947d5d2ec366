#pragma once
// What the autopilot sees: the drawn frame and nothing else. Each object drawn inside the camera's view
// becomes a sighting (where it is on the play field, how big it is drawn and what kind it looks like, told by
// its tag), and each button, on-screen control and text field of the interface becomes a place to touch. The
// game's components, health, weapon levels and the like are never read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/ref.h"
#include "engine/math/vec.h"
#include "engine/render/camera.h"

namespace astral {

class World;
class LineRenderer;
class MeshRenderer;
class GameObject;

enum class SightKind { enemy, asteroid, bullet, loot, beam };

struct Sighting {
    Handle id;  ///< the same object from frame to frame
    SightKind kind = SightKind::enemy;
    Vec3 position;  ///< on the play plane (height 0)
    float radius = 0.5f;
    Vec3 beam_end;  ///< beams: the far end of the line, `position` is the near one
};

/// A place on the interface to touch.
struct ScreenControl {
    enum class Kind { button, on_screen_button, text_field };
    Kind kind = Kind::button;
    std::string name;    ///< the object's name; for on-screen buttons the button name ("Weapon1")
    Vec2 centre;         ///< screen pixels
    bool empty = false;  ///< text fields: nothing typed yet
};

/// The play field as the camera shows it, in plane coordinates.
struct FieldRect {
    float min_x = -9, max_x = 9, min_z = -16, max_z = 16;
    bool contains(Vec3 p) const { return p.x >= min_x && p.x <= max_x && p.z >= min_z && p.z <= max_z; }
};

struct ScreenView {
    float game_time = 0;
    float motion_time =
        0;  ///< game time of the fixed step that last moved the objects (they move in fixed steps)
    std::optional<Vec3> ship;             ///< the ship, when it is drawn
    std::vector<Sighting> sightings;      ///< everything else drawn on the field, in creation order
    std::vector<ScreenControl> controls;  ///< in drawing order
    bool boss_bar_shown = false;          ///< the boss's name and health bar are on screen
    float boss_bar_fill = 0;              ///< how full the boss's health bar is drawn (0 to 1)
    FieldRect field;

    const ScreenControl* control(ScreenControl::Kind kind, const std::string& name) const;
};

/// Reads the last drawn frame of the world's main camera and interface.
class ScreenReader {
public:
    explicit ScreenReader(World& world) : world_(world) {}

    /// What the last frame shows; valid until the next look.
    const ScreenView& look();
    /// The screen point of a point on the play field, and back.
    Vec2 to_screen(Vec3 plane) const;
    Vec3 to_plane(Vec2 screen) const;
    /// Whether a finger at this point would land on an interface element (and so not steer), or off the
    /// screen.
    bool blocked(Vec2 screen) const;

private:
    /// The interface changes from screen to screen, not from frame to frame: it is read every few frames.
    static constexpr uint64_t kControlsEvery = 6;
    void read_controls();
    /// Lines (beams, bullet paths) are few and long-lived: they are looked for every few frames too, and
    /// their ends read every frame.
    void find_lines();

    /// How an object is drawn does not change: its renderer and drawn size are found once.
    struct Look {
        Ref<MeshRenderer> renderer;
        float radius = 0;
    };
    const Look& look_of(const GameObject& object);
    /// A look found for the object with this generation of its handle slot.
    struct KnownLook {
        bool known = false;
        uint32_t generation = 0;
        Look look;
    };

    World& world_;
    ScreenView view_;                    ///< filled anew at every look, its buffers kept
    std::vector<KnownLook> looks_;       ///< by handle index
    std::vector<uint32_t> known_slots_;  ///< the indices of the known looks
    std::vector<ScreenControl> controls_;
    std::vector<PixelRect> touch_targets_;  ///< every element that takes a touch
    std::vector<Ref<LineRenderer>> lines_;
    bool boss_bar_shown_ = false;
    float boss_bar_fill_ = 0;
    uint64_t next_controls_frame_ = 0;
};

}  // namespace astral
