/*
 * Records where a moving object has been, as OnLateUpdate hands the game time to Advance. Advance
 * first expires points at the front of points_, then may append one at the back, so the list runs
 * from oldest to newest. lastLaid_ and hasLaid_ outlive the point they came from.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace bl {

void TrailRenderer::Clear() {
    points_.clear();
    // Makes the next emitting Advance lay a point even if the object has not moved.
    hasLaid_ = false;
}

void TrailRenderer::Advance(double now) {
    std::size_t expired = 0;
    // The scan stops at the first live point; with `time` 5, one laid at 2 goes at 7. It precedes
    // the emitting test so that a stopped trail still fades.
    while (expired < points_.size() && now - points_[expired].laidAt >= time)
        ++expired;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(expired));
    if (!emitting)
        return;
    const Vector3 position = GetTransform().Position();
    // Measured from the last point laid, even once it has expired: an object standing still
    // leaves no line.
    if (hasLaid_ && glm::distance(lastLaid_, position) < minVertexDistance)
        return;
    hasLaid_ = true;
    lastLaid_ = position;
    if (static_cast<int>(points_.size()) >= std::max(maxPoints, 2))
        points_.erase(points_.begin());
    points_.push_back({position, now});
}

void TrailRenderer::OnEnable() {
    // Advance makes room before appending, so this capacity suffices while maxPoints is not
    // raised.
    points_.reserve(static_cast<std::size_t>(std::max(maxPoints, 2)));
}

void TrailRenderer::OnLateUpdate(const Clock& clock) {
    Advance(clock.time);
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& type) {
    type.Field("time", &TrailRenderer::time, {.limit = FieldLimit::Min(0)})
        .Field("emitting", &TrailRenderer::emitting, {.state = true})
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier, {.limit = FieldLimit::Min(0)})
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance, {.limit = FieldLimit::Min(0)})
        .Field("maxPoints", &TrailRenderer::maxPoints, {.limit = FieldLimit::Range(2, 10000)})
        .Operation("Clear", &TrailRenderer::Clear)
        .SinglePerObject();
}

} // namespace bl
