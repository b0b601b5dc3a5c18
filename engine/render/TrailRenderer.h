#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <vector>

namespace bl {

/// A line left behind a moving object: while emitting it adds a point wherever the object has
/// moved `minVertexDistance` since the last point, and each point fades out `time` seconds of
/// game time after it was laid. The points are engine state in world space, kept in a store sized
/// once, so frames allocate nothing; a device draws them from start colour (newest) to end
/// colour (oldest) at `widthMultiplier` metres wide.
class TrailRenderer final : public Component {
public:
    /// A point of the line.
    struct Point {
        Vector3 position{0.0f};
        /// Game time when it was laid, seconds.
        double laidAt = 0.0;
    };

    /// = 5, seconds, at least 0. How long each point lasts.
    float time = 5.0f;
    /// = true. Whether new points are laid.
    bool emitting = true;
    /// = 1, metres, at least 0. Width of the line.
    float widthMultiplier = 1.0f;
    /// = opaque white. Colour at the newest point.
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// = opaque white. Colour at the oldest point.
    Color endColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// = 0.1, metres, at least 0. Distance the object moves before a new point is laid.
    float minVertexDistance = 0.1f;
    /// = 256, 2..10000. Most points kept; the oldest goes first when the store is full.
    int maxPoints = 256;

    /// Removes every point at once.
    void Clear();
    /// The points, oldest first.
    const std::vector<Point>& Points() const { return points_; }
    int PositionCount() const { return static_cast<int>(points_.size()); }
    bool IsEmitting() const { return emitting; }

    /// Drops expired points and lays a new one where the object has moved far enough, at game
    /// time `now`.
    void Advance(double now);

    void OnEnable() override;
    /// Follows the object after the frame's motion (updates and animation have run).
    void OnLateUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<TrailRenderer>& type);

private:
    std::vector<Point> points_;
    Vector3 lastLaid_{0.0f};
    bool hasLaid_ = false;
};

} // namespace bl
