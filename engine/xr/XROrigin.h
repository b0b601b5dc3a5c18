#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace bl {

class Camera;
class GameObject;
template <class T> class TypeBuilder;

/// The player rig: the origin object (the tracking space's floor centre), a camera offset object
/// below it (the tracked devices' parent), and the head camera below that. Locomotion moves and
/// turns the origin.
class XROrigin : public Component {
public:
    /// = none. The object that locomotion moves; none means this object.
    Ref<GameObject> originBaseGameObject;
    /// = none. The camera offset object (parent of the head and hands).
    Ref<GameObject> cameraFloorOffsetObject;
    /// = none. The head camera; when none at creation, the first camera below the origin.
    Ref<Camera> camera;

    /// The origin object's transform.
    Transform& OriginTransform() const;
    /// The head camera's transform, or nullptr without a camera.
    Transform* CameraTransform() const;
    /// The head's world position (the origin's position without a camera).
    Vector3 CameraPosition() const;

    /// Turns the rig about the origin's up axis through the head, so the head stays in place.
    void RotateAroundCameraUsingOriginUp(float degrees);
    /// Turns the rig so the origin's up is `up` (keeping the head in place).
    void MatchOriginUp(const Vector3& up);
    /// Turns the rig so the origin's up is `up` and the head's forward, flattened, is `forward`.
    void MatchOriginUpCameraForward(const Vector3& up, const Vector3& forward);
    /// Moves the rig so that the head is at `worldPosition`.
    void MoveCameraToWorldLocation(const Vector3& worldPosition);

    /// The rig for a component: on its object or a parent, else the first in the loaded scenes
    /// (inactive ones included); nullptr when there is none.
    static XROrigin* FindFor(const Component& component);

    void OnCreate() override;
    static void Reflect(TypeBuilder<XROrigin>& type);
};

} // namespace bl
