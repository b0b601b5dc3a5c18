#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <vector>

namespace bl {

/// Position, rotation and scale of an object, relative to its parent. Every object has exactly one,
/// made with the object. World values are cached: a write (local pose, world position or rotation,
/// parent) marks this transform and its descendants dirty, and the first world read after that
/// recomputes the cache from the nearest clean ancestor down. Reading a clean transform's world
/// values walks no parent chain.
///
/// Invariant: a dirty transform's descendants are all dirty (reading a world value cleans the
/// whole ancestor chain), so marking stops at a transform that is already dirty.
class Transform final : public Component {
public:
    /// Told when a transform's world pose may have changed: once per change from clean to dirty,
    /// at the moment of the write (for the written transform and each descendant made dirty). The
    /// listener must read the transform's world pose (or its ChangeVersion) before it can be told
    /// again, since a dirty transform is not marked twice.
    class ChangeListener {
    public:
        /// `tag` is the value given with SetChangeListener.
        virtual void WorldPoseChanged(Transform& transform, int tag) = 0;

    protected:
        ~ChangeListener() = default;
    };

    const char* TypeName() const override { return "Transform"; }

    /// Sets the one listener of this transform (the physics world, for objects with colliders or
    /// bodies) with a tag it gets back; nullptr removes it. The listener must outlive the setting.
    void SetChangeListener(ChangeListener* listener, int tag = 0) {
        listener_ = listener;
        listenerTag_ = tag;
    }
    ChangeListener* GetChangeListener() const { return listener_; }
    int ChangeListenerTag() const { return listenerTag_; }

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
        LocalPoseWritten();
    }
    void SetLocalRotation(const Quaternion& value) {
        localRotation_ = glm::normalize(value);
        LocalPoseWritten();
    }
    void SetLocalScale(const Vector3& value) {
        localScale_ = value;
        LocalPoseWritten();
    }
    /// Local Euler angles in degrees, each 0..360.
    Vector3 LocalEulerAngles() const { return math::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

    /// World position, from the cache (recomputed first when dirty).
    Vector3 Position() const {
        if (dirty_)
            UpdateWorld();
        return worldPosition_;
    }
    void SetPosition(const Vector3& world);
    /// World rotation (unit), from the cache.
    Quaternion Rotation() const {
        if (dirty_)
            UpdateWorld();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& world);
    Vector3 EulerAngles() const { return math::EulerAngles(Rotation()); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    /// World scale, ignoring any skew from rotated non-uniform parents; from the cache.
    Vector3 LossyScale() const {
        if (dirty_)
            UpdateWorld();
        return lossyScale_;
    }

    Vector3 Forward() const { return Rotation() * math::Forward(); }
    Vector3 Right() const { return Rotation() * math::Right(); }
    Vector3 Up() const { return Rotation() * math::Up(); }
    /// Turns the object so that its forward is `direction` (world up kept as near as possible).
    void SetForward(const Vector3& direction) { SetRotation(math::LookRotation(direction, math::Up())); }

    /// From the cache. Returned by value, as every world value, so that a copy a caller keeps
    /// does not change under it when the transform moves.
    Matrix4 LocalToWorldMatrix() const {
        if (dirty_)
            UpdateWorld();
        return localToWorld_;
    }
    /// The inverse of LocalToWorldMatrix, cached as well (computed on first use after a change).
    Matrix4 WorldToLocalMatrix() const;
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
    /// or an ancestor's), so a device or a cache can tell that this one object moved. Contract:
    /// once a call has returned v, every later call returns a value above v if any write that can
    /// change this world pose came in between. The counter is bumped when the transform turns from
    /// clean to dirty; since a dirty transform is not marked again, this call first cleans the
    /// transform (recomputing its world cache if needed), so that the next write bumps it again.
    std::uint64_t ChangeVersion() const {
        if (dirty_)
            UpdateWorld();
        return changeVersion_;
    }

private:
    friend class GameObject;
    friend class World;

    /// A local value or the parent was written: marks the subtree dirty and grows the versions.
    void LocalPoseWritten() {
        ++poseVersion_;
        MarkDirty();
    }
    /// Marks this transform and its clean descendants dirty, bumps their change versions and
    /// tells their listeners. Stops below a transform that is already dirty (see the invariant).
    void MarkDirty();
    /// Recomputes the world cache from the parent's (cleaning the ancestors first).
    void UpdateWorld() const;

    inline static std::uint64_t poseVersion_ = 0;
    std::uint64_t changeVersion_ = 0;
    ChangeListener* listener_ = nullptr;
    int listenerTag_ = 0;
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;
    mutable Matrix4 localToWorld_{1.0f};
    mutable Matrix4 worldToLocal_{1.0f};
    mutable Vector3 worldPosition_{0.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 lossyScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0.0f};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1.0f};
};

} // namespace bl
