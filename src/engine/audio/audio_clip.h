#pragma once

#include <cstddef>
#include <memory>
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
    /// The length in samples of a clip made without its samples, for a run in which nothing is heard: it
    /// keeps the clip's timing only. Unused while `samples` has any.
    size_t timing_frames = 0;
    /// Other takes of the same sound, each exactly as long, for variety when it repeats.
    std::vector<std::shared_ptr<const AudioClip>> takes;

    /// Length in samples, whether or not the clip has them.
    size_t frames() const { return samples.empty() ? timing_frames : samples.size(); }
    /// Length in seconds.
    float length() const { return sample_rate > 0 ? static_cast<float>(frames()) / sample_rate : 0.0f; }
};

}  // namespace astral
