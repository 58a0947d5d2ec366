#pragma once
// Shared, immutable resources (audio clips, meshes) owned by the world and referred to by name in content.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace astral {

enum class AssetKind { clip, mesh };

class Asset {
public:
    virtual ~Asset() = default;
    virtual AssetKind kind() const = 0;
    std::string name;
};

class AssetStore {
public:
    /// Adds an asset; an asset of the same kind and name is replaced.
    template <class A>
    const A& add(std::unique_ptr<A> asset) {
        const A& ref = *asset;
        assets_[{A::asset_kind, asset->name}] = std::move(asset);
        return ref;
    }
    template <class A>
    const A* find(std::string_view name) const {
        return static_cast<const A*>(find(A::asset_kind, name));
    }
    const Asset* find(AssetKind kind, std::string_view name) const {
        auto it = assets_.find({kind, std::string(name)});
        return it == assets_.end() ? nullptr : it->second.get();
    }
    template <class Fn>
    void for_each(AssetKind kind, Fn&& fn) const {
        for (const auto& [key, asset] : assets_) {
            if (key.first == kind) fn(*asset);
        }
    }

private:
    std::map<std::pair<AssetKind, std::string>, std::unique_ptr<Asset>> assets_;
};

}  // namespace astral
