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

constexpr float kDangerWeight = 60;
constexpr float kHitWeight = 400;
constexpr float kAimWeight = 1.2f;
constexpr float kLootWeight = 1.6f;
constexpr float kHomeWeight = 0.35f;
constexpr float kEdgeWeight = 2;
constexpr float kSteadyWeight = 0.15f;

float flat_distance(Vec3 a, Vec3 b) {
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

float distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float length2 = ab.x * ab.x + ab.z * ab.z;
    float t = length2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / length2, 0.0f, 1.0f) : 0;
    return flat_distance(p, a + ab * t);
}

/// Where the ship is `t` seconds after heading straight for `place` at full speed.
Vec3 along_path(Vec3 ship, Vec3 place, float t) {
    float length = flat_distance(ship, place);
    float travelled = std::min(length, Pilot::kShipSpeed * t);
    return length > 0 ? ship + (place - ship) * (travelled / length) : ship;
}

float clearance(const Track& threat, Vec3 at, float t) {
    const Sighting& s = threat.sighting;
    float reach = s.radius + Pilot::kShipRadius;
    if (s.kind == SightKind::beam) return distance_to_segment(at, s.position, s.beam_end) - reach;
    return flat_distance(at, s.position + threat.velocity * t) - reach;
}

bool is_target(SightKind kind) {
    return kind == SightKind::enemy || kind == SightKind::asteroid;
}

FieldRect ship_room(const FieldRect& field) {
    return {field.min_x + 1, field.max_x - 1, field.min_z + 3, field.max_z - 4};
}

}  // namespace

std::vector<Track> MotionTracker::update(const ScreenView& view) {
    std::unordered_map<Handle, Sample, HandleHash>& next = next_;
    next.clear();
    next.reserve(view.sightings.size());
    std::vector<Track> tracks;
    tracks.reserve(view.sightings.size());
    for (const Sighting& s : view.sightings) {
        Sample sample{s.position, view.motion_time, {}, false};
        if (auto it = last_.find(s.id); it != last_.end()) {
            const Sample& before = it->second;
            float elapsed = view.motion_time - before.time;
            if (elapsed >= kVelocityWindow)
                sample.velocity = (s.position - before.position) / elapsed, sample.known = true;
            else
                sample = {before.position, before.time, before.velocity, before.known};
        }
        tracks.push_back({s, sample.velocity, sample.known});
        next.emplace(s.id, sample);
    }
    std::swap(last_, next);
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

float Pilot::cost(Vec3 ship, Vec3 place, const std::vector<Track>& threats, float aim_x, const Vec3* loot,
                  const FieldRect& field, float enough) const {
    FieldRect room = ship_room(field);
    float home_z = room.min_z + 3;
    float edge =
        std::max(0.0f, std::abs(place.x - (room.min_x + room.max_x) / 2) - (room.max_x - room.min_x) / 2 + 2);
    float total = kHomeWeight * std::abs(place.z - home_z) + kEdgeWeight * edge;
    total += kAimWeight * std::min(std::abs(place.x - aim_x), 5.0f);
    if (loot) total += kLootWeight * flat_distance(place, *loot);
    if (has_last_) total += kSteadyWeight * flat_distance(place, last_target_);
    // The danger only adds: once past `enough` the place cannot win and the rest is not weighed.
    for (int i = 0; i <= kSamples && total <= enough; ++i) {
        float t = kHorizon * static_cast<float>(i) / kSamples;
        Vec3 at = along_path(ship, place, t);
        float weight = 1 / (1 + 2 * t);  // nearer moments are surer and matter more
        for (const Track& threat : threats) {
            float gap = clearance(threat, at, t);
            if (gap < kSafety) total += kDangerWeight * weight * (kSafety - gap) * (kSafety - gap);
            if (gap < 0) total += kHitWeight * weight;
        }
    }
    return total;
}

FlightPlan Pilot::plan(Vec3 ship, const std::vector<Track>& tracks, bool boss_shown, const FieldRect& field) {
    std::vector<Track> threats = threats_to(ship, tracks);
    float aim_x = aim_for(ship, tracks).value_or(ship.x);
    std::optional<Vec3> loot = loot_for(ship, tracks, field);
    FieldRect room = ship_room(field);
    Vec3 best = ship;
    float best_cost = std::numeric_limits<float>::max();
    for (float dz = -4.5f; dz <= 4.5f; dz += 1.5f) {
        for (float dx = -6; dx <= 6; dx += 1.5f) {
            Vec3 place{std::clamp(ship.x + dx, room.min_x, room.max_x), 0,
                       std::clamp(ship.z + dz, room.min_z, room.max_z)};
            float c = cost(ship, place, threats, aim_x, loot ? &*loot : nullptr, field, best_cost);
            if (c < best_cost) best_cost = c, best = place;
        }
    }
    last_target_ = best;
    has_last_ = true;
    return {best, weapon_for(tracks, boss_shown)};
}

}  // namespace astral
