/*
 * Fills the collision layers from the scene's `physics` map. The layers are reset, the names are
 * added, and only then are pairs switched off, since a pair's names are looked up among the layers
 * already there. A mistake is reported through the reader and the item holding it is skipped, so
 * the remaining items still take effect.
 */
#include "engine/content/detail/physics_settings.h"

#include "engine/physics/collision_layers.h"

namespace astral::content_detail {
namespace {

constexpr std::string_view kPhysicsKeys[] = {"layers", "unpaired_layers"};

// Looks a name up before adding it, so that a repeated name and a full set of layers give
// different errors. The first use of a repeated name stays.
void read_layer_names(YamlReader& reader, const Located& value, CollisionLayers& layers) {
    std::vector<Located> items;
    if (!reader.items(value, "physics.layers", items)) return;
    for (const Located& item : items) {
        std::string name;
        if (!reader.read_string(item, "physics.layers", name)) continue;
        if (layers.find(name)) {
            reader.error(item.mark, "physics.layers: the layer '" + name + "' is named twice");
        } else if (!layers.add(name)) {
            reader.error(item.mark,
                         "physics.layers: at most " +
                             std::to_string(CollisionLayers::kCount - CollisionLayers::kFirstNamed) +
                             " layers can be named");
        }
    }
}

// An empty result has already been reported, as a value that is no string or as an unknown name,
// so the caller adds no error.
std::optional<Layer> read_layer_name(YamlReader& reader, const Located& value,
                                     const CollisionLayers& layers) {
    std::string name;
    if (!reader.read_string(value, "physics.unpaired_layers", name)) return std::nullopt;
    std::optional<Layer> layer = layers.find(name);
    if (!layer) {
        reader.error(value.mark, "physics.unpaired_layers: expected " + list_names(layers.names()) +
                                     ", found " + describe(value.node));
    }
    return layer;
}

void read_unpaired(YamlReader& reader, const Located& value, CollisionLayers& layers) {
    std::vector<Located> items;
    if (!reader.items(value, "physics.unpaired_layers", items)) return;
    for (const Located& item : items) {
        std::vector<Located> pair;
        // The size test guards pair[0] and pair[1] below: [A] or [A, B, C] is reported and
        // skipped.
        if (!item.node.IsSequence() || item.node.size() != 2) {
            reader.error(item.mark, "physics.unpaired_layers: expected a pair of layers [A, B], found " +
                                        describe(item.node));
            continue;
        }
        reader.items(item, "physics.unpaired_layers", pair);
        // Both names are read before either is tested, so two unknown names give two errors.
        std::optional<Layer> a = read_layer_name(reader, pair[0], layers);
        std::optional<Layer> b = read_layer_name(reader, pair[1], layers);
        if (a && b) layers.set_pairs(*a, *b, false);
    }
}

}  // namespace

void read_physics_settings(YamlReader& reader, std::span<const MapEntry> scene, CollisionLayers& layers) {
    // Runs even without a `physics` entry, so layers named earlier do not carry over.
    layers.reset();
    const MapEntry* physics = find_entry(scene, "physics");
    if (!physics) return;
    std::vector<MapEntry> entries;
    if (!reader.entries(physics->value, "physics", entries)) return;
    // The names first, whatever the order of the keys: the pairs refer to them.
    if (const MapEntry* names = find_entry(entries, "layers")) read_layer_names(reader, names->value, layers);
    for (const MapEntry& entry : entries) {
        if (entry.key == "unpaired_layers")
            read_unpaired(reader, entry.value, layers);
        else if (entry.key != "layers")
            reader.unknown_key(entry, "physics", kPhysicsKeys);
    }
}

}  // namespace astral::content_detail
