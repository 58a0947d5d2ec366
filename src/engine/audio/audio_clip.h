#pragma once

#include <vector>

#include "engine/core/asset.h"

namespace astral {

/// A mono sound of 32-bit float samples; immutable once made, shared by every source that plays it.
class AudioClip : public Asset {
public:
    static constexpr AssetKind asset_kind = AssetKind::clip;
    AssetKind kind() const override { return asset_kind; }

    std::vector<float> samples;
    int sample_rate = 44100;

    /// Length in seconds.
    float length() const { return sample_rate > 0 ? static_cast<float>(samples.size()) / sample_rate : 0.0f; }
};

}  // namespace astral
