#pragma once
// The autopilot's flying: from what it sees, where the ship should head next and which weapon suits the
// moment.
//
// Motion is read off the screen: an object's velocity is its shift since the last look. The ship then weighs
// a fan of places it can reach within a short while: each pays for every predicted close pass of an enemy, an
// asteroid, an oncoming bullet or a beam along the way there, and earns for being under a target (aimed ahead
// of its motion), near a crystal, low on the screen where there is time to react, and away from the edges.

#include <optional>
#include <unordered_map>
#include <vector>

#include "app/autopilot/autopilot_view.h"

namespace astral {

/// A sighting with the velocity seen since the last look (none yet for a newcomer).
struct Track {
    Sighting sighting;
    Vec3 velocity;
    bool moving_known = false;
};

/// Follows sightings from look to look by identity.
class MotionTracker {
public:
    std::vector<Track> update(const ScreenView& view);
    void reset() { last_.clear(); }

private:
    struct Sample {
        Vec3 position;
        float time = 0;
        Vec3 velocity;
        bool known = false;
    };
    std::unordered_map<Handle, Sample, HandleHash> last_;
    std::unordered_map<Handle, Sample, HandleHash> next_;  ///< update()'s buffer for the next last_
};

enum class WeaponChoice { bolt = 1, sphere = 2, laser = 3 };

struct FlightPlan {
    Vec3 target;  ///< where the ship should head
    WeaponChoice weapon = WeaponChoice::bolt;
};

class Pilot {
public:
    static constexpr float kShipSpeed = 14;  ///< how fast the ship flies when the finger is far ahead of it
    static constexpr float kShipRadius = 0.8f;

    FlightPlan plan(Vec3 ship, const std::vector<Track>& tracks, bool boss_shown, const FieldRect& field);

private:
    /// The cost of heading for `place`, lower is better; weighing stops once it passes `enough`.
    float cost(Vec3 ship, Vec3 place, const std::vector<Track>& threats, float aim_x, const Vec3* loot,
               const FieldRect& field, float enough) const;

    Vec3 last_target_;
    bool has_last_ = false;
};

/// The threats among the tracks near the ship: enemies, asteroids and beams, and bullets coming its way.
std::vector<Track> threats_to(Vec3 ship, const std::vector<Track>& tracks);
/// The X to line up on: the nearest target above the ship, led by its motion; nullopt with none in sight.
std::optional<float> aim_for(Vec3 ship, const std::vector<Track>& tracks);
/// The crystal or supply worth flying to, if any.
std::optional<Vec3> loot_for(Vec3 ship, const std::vector<Track>& tracks, const FieldRect& field);
WeaponChoice weapon_for(const std::vector<Track>& tracks, bool boss_shown);

}  // namespace astral
