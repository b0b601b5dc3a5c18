#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Every frame, turns its object to face away from the player's camera (its forward along the
/// line from the camera to the object) on the chosen Euler axes only; the other axes keep the
/// object's angles from creation. With only `lookY`, it turns about the vertical.
class LookAtPlayer : public Component {
public:
    /// = false. Follow the x angle ("Follow x axis").
    bool lookX = false;
    /// = false. Follow the y angle ("Follow y axis").
    bool lookY = false;
    /// = false. Follow the z angle ("Follow z axis").
    bool lookZ = false;

    /// The camera of the scene's player rig, found at creation.
    Transform* CameraObject() const { return cameraObject_.Get(); }

    void OnCreate() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<LookAtPlayer>& type);

private:
    Ref<Transform> cameraObject_;
    /// World Euler angles at creation, degrees.
    Vector3 originalRotation_{0.0f};
};

} // namespace bl
