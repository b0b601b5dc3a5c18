#pragma once
#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace bl {

/// What a track animates on its transform.
enum class AnimationProperty { Position, Rotation, Scale, Active };

/// The name of a property as clip files write it ("position", "rotation", "scale", "active").
const char* ToString(AnimationProperty property);

/// One sampled value of a track: `vector` for position and scale, `rotation` for rotation,
/// `active` for the active flag.
struct PoseValue {
    Vector3 vector{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    bool active = true;
};

/// The keyframes of one property of one transform. Key times are seconds from the clip's start,
/// ascending; `values` has one entry per key.
struct AnimationTrack {
    /// The transform below the animated object ("Hips/Spine"); empty for the object itself.
    std::string path;
    AnimationProperty property = AnimationProperty::Position;
    std::vector<float> times;
    std::vector<PoseValue> values;

    /// The value at `time` (seconds, already wrapped into the clip): linear between vector keys,
    /// spherical (the shorter way) between rotation keys, the earlier key's flag for the active
    /// flag; before the first key (and for NaN) the first value, after the last the last.
    PoseValue Sample(float time) const;
};

} // namespace bl
