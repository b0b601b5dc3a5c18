#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Physics.h"
#include "engine/render/Light.h"
#include "engine/xr/XRGrabInteractable.h"

#include <memory>
#include <vector>

namespace bl {

class UVReactive;

/// The hand-held UV torch. The player holds it (a grab interactable on the same object) and
/// switches it with the controller's activate input, hearing a click each time. While on, every
/// frame it measures how strongly its beam lights each enabled UV-reactive surface and hands the
/// surface that value as the level to fade towards; switched off or disabled, it sends every
/// surface towards 0. The beam is a light at the lens: its position and forward direction are
/// the beam's origin and axis, and a spot light's spot angle gives the cone.
class UVFlashlight : public Component {
public:
    /// = none. The beam light, switched with the torch; without it the torch lights nothing.
    Ref<Light> flashlightBeam;
    /// = 6, metres. Farthest lit depth along the beam's axis.
    float range = 6.0f;
    /// = 35, degrees. Half-angle of the cone when the beam is not a spot light with a positive
    /// spot angle.
    float coneAngle = 35.0f;
    /// = 1.5, at least 0.1. Exponent that concentrates the strength towards the axis.
    float centerFocus = 1.5f;
    /// = none. Played once on the torch's audio source at each switch.
    std::shared_ptr<const AudioClip> clickSound;

    /// Whether the torch is on.
    bool IsOn() const { return isOn_; }
    /// How strongly the beam lights the world point `targetPos`: 0 (unlit, or the torch is off or
    /// has no beam) to 1 (on the axis). Colliders of `targetRoot`'s hierarchy (when given) never
    /// shadow the point; any other collider hit more than 0.1 m before the point does.
    float GetBeamStrengthAtPoint(const Vector3& targetPos, const Transform* targetRoot) const;

    /// The grab interactable whose activated event switches the torch, found at creation.
    XRGrabInteractable* GrabInteractable() const { return grabInteractable_.Get(); }
    /// The audio source that plays the click, found or made at creation.
    AudioSource* GetAudioSource() const { return audioSource_.Get(); }

    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate(const Clock& clock) override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<UVFlashlight>& type);

private:
    /// The beam as one frame sees it: the lens's position, its unit axis, the cone's slope.
    struct Beam {
        Vector3 origin;
        Vector3 axis;
        float tanHalfAngle;
    };
    /// Where a point inside the cone lies: off the axis, the cone's radius at its depth, its
    /// distance from the lens and the unit direction there.
    struct Aim {
        float radial = 0.0f;
        float maxRadius = 0.0f;
        float distance = 0.0f;
        Vector3 direction{0.0f};
    };
    /// A surface in the cone whose line the frame's fan casts, with its strength when unshadowed.
    struct Lit {
        UVReactive* surface;
        float strength;
    };
    /// The reveal points of four surfaces, coordinate by coordinate, so that their cone tests run
    /// as one.
    struct alignas(16) PointBlock {
        float x[4], y[4], z[4];
    };
    /// What the cone test found for the four surfaces of a block: which are inside (bit per
    /// surface), their distances and directions from the lens, the shaped nearness to the axis
    /// (before centerFocus) and the strength at the default focus.
    struct alignas(16) ConeBlock {
        float distance[4], dx[4], dy[4], dz[4], shaped[4], strength[4];
        int inside;
    };
    static void MeasureBlock(const Beam& beam, float range, const PointBlock& points, ConeBlock& out);
    Beam MeasureBeam() const;
    bool InCone(const Beam& beam, const Vector3& targetPos, Aim& aim) const;
    static bool Shadows(const RaycastHit& hit, const Transform* targetRoot);
    float StrengthAt(const Beam& beam, const Vector3& targetPos, const Transform* targetRoot) const;
    float GetBeamHalfAngle() const;
    float EvaluateBeamProximity(float radialDistance, float maxRadiusAtDepth) const;
    void OnActivated(const ActivateEventArgs& args);
    void ClearLitObjects();
    void ResolveGrabInteractable();
    void EnsureAudioSource();

    bool isOn_ = false;
    Ref<XRGrabInteractable> grabInteractable_;
    Ref<AudioSource> audioSource_;
    /// The world's enabled surfaces (UVReactive::All), found at creation.
    const std::vector<Ref<UVReactive>>* surfaces_ = nullptr;
    /// The interactable whose event OnEnable subscribed to, so OnDisable removes exactly that one.
    Ref<XRGrabInteractable> subscribedTo_;
    // The frame's fan of lines, one slot per surface, kept so that a frame allocates nothing once
    // they have grown.
    std::vector<UVReactive*> seen_;
    std::vector<PointBlock> points_;
    std::vector<ConeBlock> cones_;
    std::vector<Lit> lit_;
    std::vector<Vector3> directions_;
    std::vector<float> lengths_;
    std::vector<RaycastHit> hits_;
};

} // namespace bl
