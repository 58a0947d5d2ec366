/*
 * Keeps two fixed tables indexed by layer number: a 32-bit mask of the layers each one pairs with,
 * and the names. Every change to a pair is written in both directions, which keeps the pair test
 * symmetric. Names are handed out in ascending order from kFirstNamed, and only a reset frees
 * them.
 */
#include "engine/physics/collision_layers.h"

#include <cassert>

namespace astral {

int CollisionLayers::index(Layer layer) {
    int i = static_cast<int>(layer);
    assert(i < kCount && "a layer beyond the last one");
    // With asserts compiled out, layer 33 wraps to 1 instead of reading past the tables.
    return i % kCount;
}

std::optional<Layer> CollisionLayers::find(std::string_view name) const {
    for (int i = 0; i < kCount; ++i) {
        if (!names_[i].empty() && names_[i] == name) return static_cast<Layer>(i);
    }
    return std::nullopt;
}

std::string CollisionLayers::name(Layer layer) const {
    const std::string& named = names_[index(layer)];
    return named.empty() ? std::to_string(index(layer)) : named;
}

std::vector<std::string_view> CollisionLayers::names() const {
    std::vector<std::string_view> out;
    for (const std::string& name : names_) {
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

std::optional<Layer> CollisionLayers::add(std::string_view name) {
    // The first name gets layer 8, the last 31; a refused name uses up no layer.
    if (name.empty() || find(name) || next_named_ == kCount) return std::nullopt;
    names_[next_named_] = name;
    return static_cast<Layer>(next_named_++);
}

void CollisionLayers::set_pairs(Layer a, Layer b, bool pair) {
    if (pair) {
        masks_[index(a)] |= bit(b);
        masks_[index(b)] |= bit(a);
    } else {
        masks_[index(a)] &= ~bit(b);
        masks_[index(b)] &= ~bit(a);
    }
}

void CollisionLayers::reset() {
    masks_.fill(~uint32_t{0});
    names_.fill({});
    names_[static_cast<int>(Layer::Default)] = "Default";
    names_[static_cast<int>(Layer::IgnoreRaycast)] = "IgnoreRaycast";
    next_named_ = kFirstNamed;
}

}  // namespace astral
