#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

/// A perspective view from the object's position along its forward, with the object's up.
class Camera final : public Component {
public:
    /// = 60. Vertical field of view, degrees.
    float fieldOfView = 60.0f;
    /// = 16/9. Width over height of the view.
    float aspect = 16.0f / 9.0f;
    /// = 0.3. Distance of the near clip plane, metres.
    float nearClipPlane = 0.3f;
    /// = 1000. Distance of the far clip plane, metres.
    float farClipPlane = 1000.0f;
    /// = false. Whether the camera renders one view per eye.
    bool stereoEnabled = false;
    /// = 0.064. Distance between the two eyes of a stereo camera, metres.
    float stereoSeparation = 0.064f;

    /// The first enabled camera, in scene order, on an active object tagged "MainCamera"; nullptr
    /// when there is none. Allocates nothing.
    static Camera* Main();

    /// A world point in viewport terms: x and y run from 0 to 1 across the view (0.5, 0.5 is
    /// the centre), z is the distance along the camera's forward (0 or less behind the camera).
    Vector3 WorldToViewportPoint(const Vector3& world) const;

    static void Reflect(TypeBuilder<Camera>& type);
};

} // namespace bl
