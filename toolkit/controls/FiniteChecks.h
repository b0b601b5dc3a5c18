#pragma once
/// Tests the controls use to refuse poses that are not numbers. A hand pose that overflowed or
/// went NaN for one frame would otherwise be written into a control's value and stay there for
/// good, since the next frame measures from it.
#include "engine/core/Math.h"

#include <cmath>

namespace bl::controls {

/// Whether every component is finite (neither infinite nor NaN).
inline bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const Quaternion& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace bl::controls
