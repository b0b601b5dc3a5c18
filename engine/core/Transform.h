#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace bl {

/// Position, rotation and scale of an object, relative to its parent. Every object has exactly one,
/// made with the object. World values are computed from the parent chain when read.
class Transform final : public Component {
public:
    const char* TypeName() const override { return "Transform"; }

    Transform* Parent() const { return parent_; }
    /// Re-parents; with `keepWorldPose` the world position, rotation and scale are kept, otherwise
    /// the local values are. A parent of none makes the object a root of its scene. Refuses (and
    /// returns false) a parent that is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool keepWorldPose = true);
    std::size_t ChildCount() const { return children_.size(); }
    Transform* Child(std::size_t index) const { return children_[index]; }
    const std::vector<Transform*>& Children() const { return children_; }
    Transform& Root();
    /// True when this is `ancestor` or lies below it.
    bool IsChildOf(const Transform& ancestor) const;
    /// The first direct child with that name, or a path "a/b/c" below this transform.
    Transform* Find(std::string_view path) const;

    const Vector3& LocalPosition() const { return localPosition_; }
    const Quaternion& LocalRotation() const { return localRotation_; }
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& value) {
        localPosition_ = value;
        ++poseVersion_;
        ++localVersion_;
    }
    void SetLocalRotation(const Quaternion& value) {
        localRotation_ = glm::normalize(value);
        ++poseVersion_;
        ++localVersion_;
    }
    void SetLocalScale(const Vector3& value) {
        localScale_ = value;
        ++poseVersion_;
        ++localVersion_;
    }
    /// Local Euler angles in degrees, each 0..360.
    Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    Vector3 Position() const;
    void SetPosition(const Vector3& world);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    /// World scale, ignoring any skew from rotated non-uniform parents.
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * math::Forward(); }
    Vector3 Right() const { return Rotation() * math::Right(); }
    Vector3 Up() const { return Rotation() * math::Up(); }
    /// Turns the object so that its forward is `direction` (world up kept as near as possible).
    void SetForward(const Vector3& direction) { SetRotation(math::LookRotation(direction, math::Up())); }

    Matrix4 LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    /// Local point to world point (position, rotation and scale applied).
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    /// Local direction to world direction: rotation only.
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(const Vector3& world) const { return glm::inverse(Rotation()) * world; }
    /// Local vector to world vector: rotation and scale, no translation.
    Vector3 TransformVector(const Vector3& local) const;
    Vector3 InverseTransformVector(const Vector3& world) const;

    /// Grows whenever any transform's local pose or parent changes, so that a system caching world
    /// poses can tell cheaply that nothing has moved since it last looked.
    static std::uint64_t PoseVersion() { return poseVersion_; }
    /// Grows whenever this transform's world pose may have changed (its own local pose or parent,
    /// or an ancestor's), so a device or a cache can tell that this one object moved.
    std::uint64_t ChangeVersion() const;

private:
    friend class GameObject;
    friend class World;

    inline static std::uint64_t poseVersion_ = 0;
    /// Writes of this transform's own local pose and parent.
    std::uint64_t localVersion_ = 0;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.0f};
};

} // namespace bl
