#include "engine/animation/AnimationTrack.h"

#include <algorithm>

namespace bl {
namespace {
/// Up to this many keys a track's key search scans forward instead of bisecting.
constexpr std::size_t kScanKeys = 16;
} // namespace

const char* ToString(AnimationProperty property) {
    switch (property) {
    case AnimationProperty::Position:
        return "position";
    case AnimationProperty::Rotation:
        return "rotation";
    case AnimationProperty::Scale:
        return "scale";
    case AnimationProperty::Active:
        return "active";
    }
    return "?";
}

PoseValue AnimationTrack::Sample(float time) const {
    if (times.empty())
        return {};
    // Written so that NaN lands here too: it compares false with every key, and the key search
    // below would then run past the last one.
    if (!(time > times.front()))
        return values.front();
    if (time >= times.back())
        return values.back();
    // The first key after `time`; the one before it starts the segment. Tracks mostly have a
    // handful of keys, where a forward scan beats the binary search's mispredicted branches; it
    // stops at the last key at the latest, which lies after `time`.
    std::size_t next = 1;
    if (times.size() <= kScanKeys)
        while (times[next] <= time)
            ++next;
    else
        next = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    const std::size_t previous = next - 1;
    const PoseValue& a = values[previous];
    const PoseValue& b = values[next];
    const float span = times[next] - times[previous];
    const float t = span > 0 ? (time - times[previous]) / span : 1.0f;
    PoseValue result;
    switch (property) {
    case AnimationProperty::Position:
    case AnimationProperty::Scale:
        result.vector = a.vector + (b.vector - a.vector) * t;
        break;
    case AnimationProperty::Rotation: {
        // q and -q are the same rotation; take the nearer one so the turn goes the short way.
        Quaternion to = glm::dot(a.rotation, b.rotation) < 0 ? -b.rotation : b.rotation;
        result.rotation = glm::normalize(glm::slerp(a.rotation, to, t));
        break;
    }
    case AnimationProperty::Active:
        result.active = a.active;
        break;
    }
    return result;
}

} // namespace bl
