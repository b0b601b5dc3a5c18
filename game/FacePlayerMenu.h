#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Keeps a menu panel floating in front of the player's head and turned towards it. Each frame,
/// after all updates (when the head pose of the frame is known), it moves its object towards a
/// point given by an offset in the head's frame and turns it to face the head, both with
/// frame-rate-independent exponential smoothing. Placement and facing can each be switched off,
/// and both can be kept to the horizontal plane so the menu neither tilts nor sinks when the
/// player looks up or down. At most one per object.
class FacePlayerMenu final : public Component {
public:
    /// = none: the main camera's transform. The head to follow and face.
    Ref<Transform> targetCamera;
    /// = true. When false the position stays where it is.
    bool followPosition = true;
    /// = (0, -0.1, 2), metres. Desired position from the head: x along its right, y along world
    /// up, z along its forward.
    Vector3 localOffset{0.0f, -0.1f, 2.0f};
    /// = true. When false the rotation is never touched.
    bool faceCamera = true;
    /// = true. Flattens the head's forward and right, and the facing direction, onto the
    /// horizontal plane.
    bool horizontalOnly = true;
    /// = (0, 180, 0), Euler degrees. Extra rotation after facing the head; with the default the
    /// object's forward points away from the head, so a panel read from its back faces the player.
    Vector3 rotationOffsetEuler{0.0f, 180.0f, 0.0f};
    /// = 8, per second. Exponential approach rate of the position; 0 or less moves in one step.
    float positionSmoothSpeed = 8.0f;
    /// = 10, per second. Exponential approach rate of the rotation; 0 or less turns in one step.
    float rotationSmoothSpeed = 10.0f;

    /// True when a head is known: `targetCamera`, else the main camera's transform (kept).
    bool ResolveTargetCamera();
    /// The followed point, world space.
    Vector3 GetDesiredPosition() const;

    void OnCreate() override;
    void OnLateUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<FacePlayerMenu>& type);
};

} // namespace bl
