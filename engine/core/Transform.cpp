/*
 * Keeps a tree of local poses and derives world poses from it on demand. The setters here turn
 * world values into local ones through the parent, then call LocalPoseWritten, which dirties the
 * subtree; the next world read runs UpdateWorld, which cleans the ancestors first. Re-parenting
 * also keeps the world's root list, the scene id and the active state in step with the tree.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>

namespace bl {

bool Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == parent_)
        return true;
    if (parent && parent->IsChildOf(*this)) {
        Log::Error("Cannot parent '" + ObjectName() + "' under its own descendant '" + parent->ObjectName() +
                       "'",
                   this);
        return false;
    }
    // The world pose and scene are read before the links change; read later, the pose would be
    // computed under the new parent.
    Vector3 worldPosition = Position();
    Quaternion worldRotation = Rotation();
    Vector3 worldScale = LossyScale();
    GameObject& object = GetGameObject();
    Scene previousScene = object.GetScene();

    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    LocalPoseWritten();

    if (object.world_ && object.inWorld_) {
        // A root is looked up by its own scene id, so an object leaving its parent takes the scene
        // it was in before.
        if (!parent_)
            object.sceneId_ = previousScene.id;
        object.world_->RootsChanged(object, parent_ == nullptr);
    }

    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        // World scale is the per-axis product down the chain, so dividing undoes it: world 6 under
        // parent 2 stores local 3. An axis where the parent is 0 cannot be divided and stores the
        // world value.
        Vector3 parentScale = parent_ ? parent_->LossyScale() : Vector3(1.0f);
        for (int axis = 0; axis < 3; ++axis)
            localScale_[axis] =
                parentScale[axis] != 0.0f ? worldScale[axis] / parentScale[axis] : worldScale[axis];
        LocalPoseWritten();
    }
    // A root has no parent to switch it off, so it refreshes as if under an active one.
    if (object.inWorld_)
        object.RefreshActiveInHierarchy(parent_ ? parent_->GetGameObject().ActiveInHierarchy() : true);
    return true;
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

// Takes one name per turn: "a/b" matches child "a", then looks for "b" below it. The first match
// is final, so a later sibling also named "a" is not tried. An empty path returns this transform,
// and inactive children match too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->children_)
            if (child->ObjectName() == part && !child->GetGameObject().IsDestroyed()) {
                next = child;
                break;
            }
        if (!next)
            return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

void Transform::MarkDirty() {
    if (dirty_)
        return;
    // Flags and version are set before the listener runs, so a listener reading the pose back gets
    // fresh values.
    dirty_ = true;
    inverseDirty_ = true;
    ++changeVersion_;
    if (listener_)
        listener_->WorldPoseChanged(*this, listenerTag_);
    // A listener that reads this transform back cleans it while its children are still clean;
    // they are marked all the same, and a dirty child under a clean parent keeps the invariant.
    for (Transform* child : children_)
        child->MarkDirty();
}

void Transform::UpdateWorld() const {
    // Translation * rotation * scale, written out column by column: the two general 4x4 products
    // would only add terms that are zero.
    const Matrix4 rotation = glm::mat4_cast(localRotation_);
    Matrix4 local;
    local[0] = Vector4(Vector3(rotation[0]) * localScale_.x, 0.0f);
    local[1] = Vector4(Vector3(rotation[1]) * localScale_.y, 0.0f);
    local[2] = Vector4(Vector3(rotation[2]) * localScale_.z, 0.0f);
    local[3] = Vector4(localPosition_, 1.0f);
    if (parent_) {
        // The parent may already be clean, since marking only runs downwards; otherwise the
        // recursion climbs to the nearest clean ancestor or the root.
        if (parent_->dirty_)
            parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        lossyScale_ = parent_->lossyScale_ * localScale_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    worldPosition_ = parent_ ? Vector3(parent_->localToWorld_ * Vector4(localPosition_, 1.0f)) : localPosition_;
    dirty_ = false;
    // The inverse is only flagged here, so the cost of inverting is paid when WorldToLocalMatrix
    // is called.
    inverseDirty_ = true;
}

Matrix4 Transform::WorldToLocalMatrix() const {
    // Must come first: UpdateWorld sets inverseDirty_, which the next test relies on.
    if (dirty_)
        UpdateWorld();
    if (inverseDirty_) {
        worldToLocal_ = glm::inverse(localToWorld_);
        inverseDirty_ = false;
    }
    return worldToLocal_;
}

// Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local (14 - 10) / 2 = 2.
void Transform::SetPosition(const Vector3& world) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
    LocalPoseWritten();
}

void Transform::SetRotation(const Quaternion& world) {
    // World rotation is parent * local, so the parent's inverse goes on the left; normalizing
    // keeps rounding from building up in the stored quaternion.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * world : world);
    LocalPoseWritten();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    if (dirty_)
        UpdateWorld();
    return Vector3(localToWorld_ * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(WorldToLocalMatrix() * Vector4(world, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& local) const {
    // With w = 0 the matrix's translation column drops out; the point versions pass 1 to include
    // it.
    return Vector3(LocalToWorldMatrix() * Vector4(local, 0.0f));
}

Vector3 Transform::InverseTransformVector(const Vector3& world) const {
    return Vector3(WorldToLocalMatrix() * Vector4(world, 0.0f));
}

} // namespace bl
