#pragma once
// The autopilot's flying: from what it sees, where the ship should head next and which weapon suits the
// moment.
//
// Motion is read off the screen: an object's velocity is its shift since the last look. The ship then weighs
// a fan of places it can reach within a short while: each pays for every predicted close pass of an enemy, an
// asteroid, an oncoming bullet or a beam along the way there, and earns for being under a target (aimed ahead
// of its motion), near a crystal, low on the screen where there is time to react, and away from the edges.

#include <cstdint>
#include <optional>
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
    /// The view's sightings with their motion; valid until the next update.
    const std::vector<Track>& update(const ScreenView& view);
    /// Forgets every sighting.
    void reset() { ++looks_; }

private:
    struct Sample {
        Vec3 position;
        float time = 0;
        Vec3 velocity;
        bool known = false;
    };
    /// What was seen of one handle slot at the last two looks, by the parity of the look: the last look's
    /// samples stay readable while this look's are written.
    struct Slot {
        uint64_t look[2] = {0, 0};
        uint32_t generation[2] = {0, 0};
        Sample sample[2];
    };
    std::vector<Slot> slots_;  ///< by handle index
    std::vector<Track> tracks_;
    uint64_t looks_ = 1;  ///< counts the looks; a reset skips one, so that nothing reads as the last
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
    /// A threat as it will be at one of the moments weighed: where it is predicted to be and how close the
    /// ship may come. What does not depend on the place weighed is worked out once per plan.
    struct ThreatAt {
        Vec3 position;  ///< predicted; a beam's near end
        Vec3 beam_end;
        float reach = 0;          ///< the threat's radius plus the ship's
        float harmless_far2 = 0;  ///< a squared distance beyond which the threat surely adds nothing
        bool beam = false;        ///< measured against its segment
    };
    /// The moments along the horizon and their weights.
    struct Moment {
        float ship_reach = 0;         ///< how far the ship flies by then
        float danger = 0;             ///< the danger weight at this moment
        float hit = 0;                ///< the weight of a hit at this moment
        size_t first = 0, count = 0;  ///< the threats within reach then, in predicted_
    };

    /// The moments and, at each, the threats that may come near a place `farthest` or less from the ship.
    void predict(Vec3 ship, const std::vector<Track>& threats, float farthest);
    /// A place the ship may head for.
    struct Place {
        Vec3 place;
        float distance2 = 0;  ///< the square of its distance from the ship
    };
    /// The index of the place nearest `target` (the first of equals).
    size_t nearest_place(Vec3 target) const;
    /// The cost of heading for a place, lower is better; weighing stops once it passes `enough`. `room` is the
    /// ship's part of the field.
    float cost(Vec3 ship, const Place& candidate, float aim_x, const Vec3* loot, const FieldRect& room,
               float enough) const;
    /// `total` with the danger of the threats at one moment added, for the ship at `at`.
    float add_danger(float total, const Moment& moment, Vec3 at) const;

    Vec3 last_target_;
    bool has_last_ = false;
    std::vector<Moment> moments_;
    std::vector<ThreatAt> predicted_;  ///< moment by moment, the threats in order
    std::vector<Place> places_;        ///< the places weighed, in order
};

/// The threats among the tracks near the ship: enemies, asteroids and beams, and bullets coming its way.
std::vector<Track> threats_to(Vec3 ship, const std::vector<Track>& tracks);
/// The X to line up on: the nearest target above the ship, led by its motion; nullopt with none in sight.
std::optional<float> aim_for(Vec3 ship, const std::vector<Track>& tracks);
/// The crystal or supply worth flying to, if any.
std::optional<Vec3> loot_for(Vec3 ship, const std::vector<Track>& tracks, const FieldRect& field);
WeaponChoice weapon_for(const std::vector<Track>& tracks, bool boss_shown);

}  // namespace astral
