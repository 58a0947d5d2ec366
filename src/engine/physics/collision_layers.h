#pragma once
// Collision layers: an object's layer decides which other layers its colliders pair with for trigger events.
// Layers 0 to 7 are the engine's (Default is 0, IgnoreRaycast is 2; ray casts and box casts skip
// IgnoreRaycast, overlap queries see every layer); content names further layers (8 to 31) in its scene's
// settings and says which layer pairs do not pair. By default every layer pairs with every layer, so nothing
// changes until content says so. The pairing rule is symmetric and applies to trigger events only: queries
// are not filtered by it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace astral {

class CollisionLayers {
public:
    static constexpr int kCount = 32;
    static constexpr int kFirstNamed = 8;  ///< the first layer content can name

    CollisionLayers() { reset(); }

    /// The layer of that name: Default, IgnoreRaycast or one named with add().
    std::optional<Layer> find(std::string_view name) const;
    /// The layer's name; a layer without one reads as its number.
    std::string name(Layer layer) const;
    /// The names of the named layers, by layer number.
    std::vector<std::string_view> names() const;
    /// Names the next free layer; nullopt when the name is taken or every layer is named.
    std::optional<Layer> add(std::string_view name);

    /// Whether the colliders of two layers pair (both orders alike).
    bool pairs(Layer a, Layer b) const { return (mask(a) & bit(b)) != 0; }
    void set_pairs(Layer a, Layer b, bool pair);
    /// The bits (1 << layer) of the layers that `layer` pairs with.
    uint32_t mask(Layer layer) const { return masks_[index(layer)]; }
    static uint32_t bit(Layer layer) { return uint32_t{1} << index(layer); }

    /// No named layers, and every layer pairs with every layer.
    void reset();

private:
    static int index(Layer layer);

    std::array<uint32_t, kCount> masks_{};
    std::array<std::string, kCount> names_;
    int next_named_ = kFirstNamed;
};

}  // namespace astral
