#pragma once
/// Exact geometry of the collider volumes in world space, shared by the colliders (closest points,
/// bounds) and the physics world (ray and overlap tests after the broadphase).
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace bl {

class Collider;

/// A collider's volume placed in the world: the pose of its frame and its scaled dimensions.
struct ShapeGeometry {
    ColliderShape kind = ColliderShape::Box;
    /// World position of the volume's centre (box, sphere, capsule) or of the object (mesh).
    Vector3 center{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    /// Columns are the frame's world axes.
    glm::mat3 axes{1.0f};
    /// Box half sizes along its axes.
    Vector3 halfExtents{0.0f};
    /// Sphere and capsule radius.
    float radius = 0.0f;
    /// Capsule core segment end points.
    Vector3 segmentA{0.0f}, segmentB{0.0f};
    /// Capsule axis index in the frame (0 x, 1 y, 2 z) and half length of its core segment.
    int axis = 1;
    float halfSegment = 0.0f;
    /// Mesh: scale applied to the local vertices (signed; the frame itself is rigid).
    Vector3 scale{1.0f};

    /// Places `collider` at its object's world position, rotation and (signed) lossy scale.
    static ShapeGeometry Of(const Collider& collider, const Vector3& position, const Quaternion& rotation,
                            const Vector3& lossyScale);
    /// The same at the collider's current pose.
    static ShapeGeometry Of(const Collider& collider);

    /// Closest point of a solid volume (the point itself when inside). Not for meshes.
    Vector3 ClosestPoint(const Vector3& point) const;
    /// World bounds of a solid volume. Not for meshes.
    Bounds WorldBounds() const;
    /// Solid volume only: the entry distance of the ray (origin, unit direction) within maxDistance
    /// and the outward normal there. A ray starting inside does not hit.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, float& distance,
                 Vector3& normal) const;
    /// Volume in cubic metres (solid volumes).
    float Volume() const;

    /// World point of a mesh vertex given in the object's local space.
    Vector3 MeshPointToWorld(const Vector3& local) const { return center + axes * (local * scale); }
    /// A world point in the mesh's scaled local frame (where distances are world distances).
    Vector3 WorldToMeshFrame(const Vector3& world) const { return glm::transpose(axes) * (world - center); }
};

namespace geometry {

Vector3 ClosestPointOnSegment(const Vector3& point, const Vector3& a, const Vector3& b);
Vector3 ClosestPointOnTriangle(const Vector3& point, const Vector3& a, const Vector3& b, const Vector3& c);

} // namespace geometry

} // namespace bl
