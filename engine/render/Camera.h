#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <array>

namespace bl {

class World;

/// Which view of a camera: the single view of a mono camera (also the centre of a stereo one), or
/// one eye of a stereo camera.
enum class Eye { Mono, Left, Right };

/// The four edges of an asymmetric view, each an angle in degrees from the view's forward axis
/// (the way an XR runtime hands them over, converted from radians): left and down are negative
/// for a view that contains its forward axis.
struct EyeFieldOfView {
    float left = -45.0f;
    float right = 45.0f;
    float up = 45.0f;
    float down = -45.0f;
};

/// A perspective view from the object's position along its forward, with the object's up. A
/// stereo camera gives one view per eye; an XR runtime may set each eye's pose offset and its
/// asymmetric field of view.
///
/// Conventions of the matrices: a view matrix maps world points into the eye's own space (x right,
/// y up, z forward, in metres, scale ignored); a projection matrix maps that space to clip space
/// with w = the depth along forward, x and y from −1 to 1 across the view (y up) and depth from −1
/// on the near plane to +1 on the far plane (OpenGL's clip range). Triangles that the engine winds
/// clockwise seen from their front stay clockwise on screen.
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
    /// = 0 (none). Exponential fog: what is d metres away keeps exp(-fogDensity * d) of its own
    /// colour and takes the rest from fogColor (at 0.2 and black, a darkness that leaves 67 % of
    /// a surface's light at 2 m and 45 % at 4 m).
    float fogDensity = 0.0f;
    /// = black (a darkness that swallows what is far away).
    Color fogColor{0.0f, 0.0f, 0.0f, 1.0f};

    /// The first enabled camera, in scene order, on an active object tagged "MainCamera"; nullptr
    /// when there is none. Allocates nothing.
    static Camera* Main(const World& world);

    /// A world point in viewport terms: x and y run from 0 to 1 across the view (0.5, 0.5 is
    /// the centre), z is the distance along the camera's forward (0 or less behind the camera).
    Vector3 WorldToViewportPoint(const Vector3& world) const;

    /// 2 for a stereo camera, else 1.
    int ViewCount() const { return stereoEnabled ? 2 : 1; }
    /// The eye of view `index` (0 ≤ index < ViewCount()): Mono for a mono camera, Left then Right
    /// for a stereo one.
    Eye ViewEye(int index) const;

    /// The eye's offset from the camera's object, in the object's space: a set offset, else for
    /// the left and right eyes ∓stereoSeparation/2 along the object's right, else none.
    Vector3 EyeLocalPosition(Eye eye) const;
    /// The eye's turn relative to the object: a set offset, else none.
    Quaternion EyeLocalRotation(Eye eye) const;
    /// Sets the eye's pose relative to the camera's object (an XR runtime's eye pose relative to
    /// the head); it replaces the offset that the stereo separation gives.
    void SetEyePoseOffset(Eye eye, const Vector3& localPosition, const Quaternion& localRotation);
    /// Goes back to the offsets that the stereo separation gives, for every eye.
    void ResetEyePoseOffsets();

    /// Sets an asymmetric projection for the eye, replacing fieldOfView and aspect for it.
    void SetEyeFieldOfView(Eye eye, const EyeFieldOfView& angles);
    /// Goes back to the symmetric projection of fieldOfView and aspect, for every eye.
    void ResetEyeFieldOfViews();

    /// The eye's position in the world.
    Vector3 EyePosition(Eye eye = Eye::Mono) const;
    /// The eye's rotation in the world.
    Quaternion EyeRotation(Eye eye = Eye::Mono) const;
    /// World to the eye's space (see the class comment).
    Matrix4 ViewMatrix(Eye eye = Eye::Mono) const;
    /// The eye's space to clip space, with the eye's field of view and the clip planes.
    Matrix4 ProjectionMatrix(Eye eye = Eye::Mono) const;

    /// A symmetric projection: vertical field of view in degrees, width over height, clip planes
    /// in metres.
    static Matrix4 PerspectiveProjection(float fieldOfView, float aspect, float nearClip, float farClip);
    /// An asymmetric projection from the four edge angles, clip planes in metres.
    static Matrix4 AsymmetricProjection(const EyeFieldOfView& angles, float nearClip, float farClip);

    static void Reflect(TypeBuilder<Camera>& type);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct EyeSettings {
        bool hasPose = false;
        Vector3 localPosition{0.0f};
        Quaternion localRotation{1, 0, 0, 0};
        bool hasFieldOfView = false;
        EyeFieldOfView fieldOfView;
    };
    const EyeSettings& Settings(Eye eye) const { return eyes_[static_cast<std::size_t>(eye)]; }
    EyeSettings& Settings(Eye eye) { return eyes_[static_cast<std::size_t>(eye)]; }

    std::array<EyeSettings, 3> eyes_{};
};

} // namespace bl
