/*
 * Chooses where the autopilot's ship should fly next and which weapon it should use. MotionTracker
 * turns successive looks at the screen into tracks with velocities. Pilot::plan then spreads a fan
 * of candidate places round the ship, has predict work out where the threats will be, and takes
 * the place with the lowest cost. cost reads what predict left in moments_ and predicted_, so
 * predict must run first in each plan. The last target carries over to the next plan and steadies
 * the choice.
 */
#include "app/autopilot/autopilot_pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace astral {
namespace {

constexpr float kVelocityWindow = 0.04f;  ///< seconds of motion between two velocity readings
constexpr float kHorizon = 0.8f;          ///< seconds of flight looked ahead
constexpr int kSamples = 10;
constexpr float kSafety = 1.2f;   ///< wanted clearance beyond touching
constexpr float kBoltSpeed = 40;  ///< to lead a moving target
constexpr float kLootRange = 9;

// Weights of the terms summed in cost; they are traded against one another, so changing one shifts
// the whole balance. Loot at 1.6 per unit outweighs aiming at 1.2, and a predicted hit outweighs
// both.
constexpr float kDangerWeight = 60;
constexpr float kHitWeight = 400;
constexpr float kAimWeight = 1.2f;
constexpr float kLootWeight = 1.6f;
constexpr float kHomeWeight = 0.35f;
constexpr float kEdgeWeight = 2;
constexpr float kSteadyWeight = 0.15f;

float flat_distance2(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

float flat_distance(Vec3 a, Vec3 b) {
    return std::sqrt(flat_distance2(a, b));
}

float distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float length2 = ab.x * ab.x + ab.z * ab.z;
    // The clamp keeps the nearest point between the two ends; a segment of zero length counts as
    // the point a, which avoids dividing by zero.
    float t = length2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / length2, 0.0f, 1.0f) : 0;
    return flat_distance(p, a + ab * t);
}

bool is_target(SightKind kind) {
    return kind == SightKind::enemy || kind == SightKind::asteroid;
}

// The field must be at least 2 wide and 7 deep: with less, the std::clamp calls in plan would get
// a lower bound above the upper one.
FieldRect ship_room(const FieldRect& field) {
    return {field.min_x + 1, field.max_x - 1, field.min_z + 3, field.max_z - 4};
}

}  // namespace

const std::vector<Track>& MotionTracker::update(const ScreenView& view) {
    uint64_t look = ++looks_;
    // A slot keeps two samples, one for even and one for odd looks, so this look writes one while
    // the other still holds the previous look's.
    size_t now = look & 1, before = now ^ 1;
    std::vector<Track>& tracks = tracks_;
    tracks.clear();
    for (const Sighting& s : view.sightings) {
        if (s.id.index >= slots_.size()) slots_.resize(s.id.index + 1);
        Slot& slot = slots_[s.id.index];
        Sample sample{s.position, view.motion_time, {}, false};
        // History counts only from the look just before and for the same generation; an object
        // missed for one look, or a reused index, starts again with unknown velocity.
        if (slot.look[before] == look - 1 && slot.generation[before] == s.id.generation) {
            const Sample& last = slot.sample[before];
            float elapsed = view.motion_time - last.time;
            // Under 0.04 s the old sample is carried on whole, with its time, so the gap grows: at
            // 60 looks a second the third look, 0.05 s on, gives the next reading. A standing
            // clock gives 0 and never reaches the division.
            if (elapsed >= kVelocityWindow)
                sample.velocity = (s.position - last.position) / elapsed, sample.known = true;
            else
                sample = last;
        }
        tracks.push_back({s, sample.velocity, sample.known});
        if (slot.look[now] == look) continue;  // seen twice in one look: the first sighting counts
        slot.look[now] = look;
        slot.generation[now] = s.id.generation;
        slot.sample[now] = sample;
    }
    return tracks;
}

std::vector<Track> threats_to(Vec3 ship, const std::vector<Track>& tracks) {
    std::vector<Track> out;
    for (const Track& t : tracks) {
        const Sighting& s = t.sighting;
        if (s.kind == SightKind::loot) continue;
        if (s.kind == SightKind::beam) {
            float reach = s.radius + Pilot::kShipRadius + kSafety + Pilot::kShipSpeed * kHorizon;
            if (distance_to_segment(ship, s.position, s.beam_end) < reach) out.push_back(t);
            continue;
        }
        // Out of reach: even flying straight at each other they could not meet within the horizon.
        float speed = std::sqrt(t.velocity.x * t.velocity.x + t.velocity.z * t.velocity.z);
        float reach = s.radius + Pilot::kShipRadius + kSafety + (speed + Pilot::kShipSpeed) * kHorizon;
        if (flat_distance(ship, s.position) > reach) continue;
        if (s.kind == SightKind::bullet) {
            // Only what comes this way: the ship's own shots fly off and its blasts stand still.
            Vec3 towards = ship - s.position;
            if (!t.moving_known || t.velocity.x * towards.x + t.velocity.z * towards.z <= 0) continue;
        }
        out.push_back(t);
    }
    return out;
}

std::optional<float> aim_for(Vec3 ship, const std::vector<Track>& tracks) {
    std::optional<float> best;
    float best_score = std::numeric_limits<float>::max();
    for (const Track& t : tracks) {
        const Sighting& s = t.sighting;
        if (!is_target(s.kind) || s.position.z < ship.z + 1) continue;
        float rise = s.position.z - ship.z;
        // Where the target will be once a bolt has covered the rise: x 2, moving at 4, 10 ahead
        // gives 2 + 4 * 10 / 40 = 3. From a ship at x 0 the score is then 3 + 0.25 * 10 = 5.5, and
        // the lowest score wins.
        float lead_x = s.position.x + t.velocity.x * rise / kBoltSpeed;
        float score = std::abs(lead_x - ship.x) + 0.25f * rise;
        if (score < best_score) best_score = score, best = lead_x;
    }
    return best;
}

std::optional<Vec3> loot_for(Vec3 ship, const std::vector<Track>& tracks, const FieldRect& field) {
    FieldRect room = ship_room(field);
    std::optional<Vec3> best;
    float best_distance = kLootRange;
    for (const Track& t : tracks) {
        if (t.sighting.kind != SightKind::loot) continue;
        // Judged by where the loot will be 0.3 s on, so a piece about to drift out of the ship's
        // room is not chased.
        Vec3 ahead = t.sighting.position + t.velocity * 0.3f;
        if (!room.contains(ahead)) continue;
        float d = flat_distance(ship, ahead);
        if (d < best_distance) best_distance = d, best = ahead;
    }
    return best;
}

WeaponChoice weapon_for(const std::vector<Track>& tracks, bool boss_shown) {
    if (boss_shown) return WeaponChoice::laser;
    int targets = 0;
    for (const Track& t : tracks) targets += is_target(t.sighting.kind) ? 1 : 0;
    return targets >= 6 ? WeaponChoice::sphere : WeaponChoice::bolt;
}

// Fills moments_ with 11 instants from 0 to 0.8 s and predicted_ with the threats that matter at
// each. The threats share one flat vector, in which a moment marks its own run by first and count.
void Pilot::predict(Vec3 ship, const std::vector<Track>& threats, float farthest) {
    moments_.clear();
    predicted_.clear();
    for (int i = 0; i <= kSamples; ++i) {
        float t = kHorizon * static_cast<float>(i) / kSamples;
        float weight = 1 / (1 + 2 * t);  // nearer moments are surer and matter more
        Moment& moment = moments_.emplace_back();
        moment = {kShipSpeed * t, kDangerWeight * weight, kHitWeight * weight, predicted_.size(), 0};
        float ship_range = std::min(moment.ship_reach, farthest);
        for (const Track& threat : threats) {
            const Sighting& s = threat.sighting;
            ThreatAt at;
            at.reach = s.radius + kShipRadius;
            // Margins far above float rounding: beyond `far` the gap is surely at least kSafety, and a threat
            // beyond `far` of every place the ship can be at this moment adds nothing to any of them.
            float far = (at.reach + kSafety) * 1.001f;
            at.harmless_far2 = far * far;
            at.beam = s.kind == SightKind::beam;
            at.position = at.beam ? s.position : s.position + threat.velocity * t;
            at.beam_end = s.beam_end;
            float out_of_reach = ship_range * 1.01f + far + 0.01f;
            if (!at.beam && flat_distance2(ship, at.position) > out_of_reach * out_of_reach) continue;
            predicted_.push_back(at);
        }
        moments_.back().count = predicted_.size() - moments_.back().first;
    }
}

float Pilot::add_danger(float total, const Moment& moment, Vec3 at) const {
    for (size_t k = moment.first; k < moment.first + moment.count; ++k) {
        const ThreatAt& threat = predicted_[k];
        float gap;
        if (threat.beam) {
            gap = distance_to_segment(at, threat.position, threat.beam_end) - threat.reach;
        } else {
            float distance2 = flat_distance2(at, threat.position);
            if (distance2 > threat.harmless_far2) continue;
            gap = std::sqrt(distance2) - threat.reach;
        }
        // At weight 1, a gap of 0.2 costs 60 * 1.0 * 1.0 = 60, while an overlap of 0.3 costs 60 *
        // 1.5 * 1.5 + 400 = 535.
        if (gap < kSafety) total += moment.danger * (kSafety - gap) * (kSafety - gap);
        if (gap < 0) total += moment.hit;
    }
    return total;
}

float Pilot::cost(Vec3 ship, const Place& candidate, float aim_x, const Vec3* loot, const FieldRect& room,
                  float enough) const {
    // Every term only adds: once past `enough` the place cannot win and the rest is not weighed.
    Vec3 place = candidate.place;
    float home_z = room.min_z + 3;
    // The edge term starts 2 units inside either side: in a room from -5 to 5, x = 4 gives 4 - 5 +
    // 2 = 1.
    float edge =
        std::max(0.0f, std::abs(place.x - (room.min_x + room.max_x) / 2) - (room.max_x - room.min_x) / 2 + 2);
    float total = kHomeWeight * std::abs(place.z - home_z) + kEdgeWeight * edge;
    total += kAimWeight * std::min(std::abs(place.x - aim_x), 5.0f);
    if (total > enough) return total;
    if (loot) total += kLootWeight * flat_distance(place, *loot);
    if (total > enough) return total;
    if (has_last_) total += kSteadyWeight * flat_distance(place, last_target_);
    // Where the ship is at each moment, heading straight for `place` at full speed.
    float length = std::sqrt(candidate.distance2);
    Vec3 way = place - ship;
    for (size_t i = 0; i < moments_.size() && total <= enough; ++i) {
        // A ship that has arrived stays at its place. Zero length means it is there already, and
        // the test below keeps that case from dividing by zero.
        float travelled = std::min(length, moments_[i].ship_reach);
        Vec3 at = length > 0 ? ship + way * (travelled / length) : ship;
        total = add_danger(total, moments_[i], at);
    }
    return total;
}

size_t Pilot::nearest_place(Vec3 target) const {
    size_t nearest = 0;
    float nearest2 = std::numeric_limits<float>::max();
    for (size_t i = 0; i < places_.size(); ++i) {
        float d2 = flat_distance2(places_[i].place, target);
        if (d2 < nearest2) nearest2 = d2, nearest = i;
    }
    return nearest;
}

FlightPlan Pilot::plan(Vec3 ship, const std::vector<Track>& tracks, bool boss_shown, const FieldRect& field) {
    FieldRect room = ship_room(field);
    places_.clear();
    float farthest2 = 0;
    // Seven rows of nine places, 63 in all, 1.5 apart; the middle one is the ship's own spot, so
    // staying put competes too. Near an edge the clamp can fold several onto one place.
    for (float dz = -4.5f; dz <= 4.5f; dz += 1.5f) {
        for (float dx = -6; dx <= 6; dx += 1.5f) {
            Vec3 place{std::clamp(ship.x + dx, room.min_x, room.max_x), 0,
                       std::clamp(ship.z + dz, room.min_z, room.max_z)};
            places_.push_back({place, flat_distance2(ship, place)});
            farthest2 = std::max(farthest2, places_.back().distance2);
        }
    }
    predict(ship, threats_to(ship, tracks), std::sqrt(farthest2));
    float aim_x = aim_for(ship, tracks).value_or(ship.x);
    std::optional<Vec3> loot = loot_for(ship, tracks, field);
    // The winner is the first place of the fan with the lowest cost. A likely winner weighed first (the place
    // nearest the last target: the plan seldom changes much from frame to frame) lets most of the others stop
    // weighing early; the first of equal costs still wins.
    size_t first = has_last_ ? nearest_place(last_target_) : 0;
    Vec3 best = ship;
    float best_cost = std::numeric_limits<float>::max();
    size_t best_index = places_.size();  // none yet
    for (size_t n = 0; n <= places_.size(); ++n) {
        size_t i = n == 0 ? first : n - 1;
        if (n > 0 && i == first) continue;
        float c = cost(ship, places_[i], aim_x, loot ? &*loot : nullptr, room, best_cost);
        // The likely winner may sit late in the fan, so an earlier place with the same cost has to
        // take over from it. cost stops early only above best_cost, so a tie has been weighed in
        // full.
        bool earlier_tie = best_index < places_.size() && c == best_cost && i < best_index;
        if (c < best_cost || earlier_tie) best_cost = c, best = places_[i].place, best_index = i;
    }
    last_target_ = best;
    has_last_ = true;
    return {best, weapon_for(tracks, boss_shown)};
}

}  // namespace astral
