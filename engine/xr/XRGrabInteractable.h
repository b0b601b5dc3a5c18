#pragma once
#include "engine/xr/XRBaseInteractable.h"

#include <array>

namespace bl {

class Rigidbody;

/// An interactable that is picked up: while selected, its attach point follows the attach point
/// of the interactor that has been selecting it longest, every Dynamic and OnBeforeRender phase.
/// Its rigid body (on the own object) is kinematic while held; when the last interactor lets go
/// the body's flags come back and, with `throwOnDetach`, it takes the velocity the object had
/// over the last `throwSmoothingDuration`.
///
/// The select hooks see the object in its free state: selectEntered and firstSelectEntered run
/// before the grab takes the body over, selectExited and lastSelectExited after it has handed
/// it back, so a listener may change the body's free flags and the grab keeps them.
class XRGrabInteractable : public XRBaseInteractable {
public:
    /// = none. The point of this object that goes to the hand; none means the object's origin.
    Ref<Transform> attachTransform;
    /// = true. On release, go back under the parent the object had when it was picked up (it may
    /// be re-parented while held).
    bool retainTransformParent = true;
    /// = true. On release, give the body the velocity of the last moments of the hold.
    bool throwOnDetach = true;
    /// = 1. Scale of the throw velocity.
    float throwVelocityScale = 1.0f;
    /// = 1. Scale of the throw's angular velocity.
    float throwAngularVelocityScale = 1.0f;
    /// = 0.1. Time window over which the throw velocity is measured, seconds.
    float throwSmoothingDuration = 0.1f;

    /// `attachTransform` when set, else the own transform.
    Transform& GetAttachTransform() const;
    /// The rigid body found on the object at creation, or nullptr.
    Rigidbody* GetRigidbody() const;
    /// Whether the grab has the object (between the first select and the last release).
    bool IsGrabbed() const { return grabbed_; }
    /// The object's velocity measured over the hold (m/s, degrees per second as a rotation
    /// vector for the angular part).
    Vector3 TrackedVelocity() const;
    Vector3 TrackedAngularVelocity() const;

    void ProcessInteractable(UpdatePhase phase) override;
    /// Only while grabbed: a free item does nothing per frame.
    bool WantsProcessing() const override { return grabbed_; }
    void OnCreate() override;
    static void Reflect(TypeBuilder<XRGrabInteractable>& type);

protected:
    void OnSelectEntered(const SelectEnterEventArgs& args) override;
    void OnSelectExited(const SelectExitEventArgs& args) override;

private:
    void Grab();
    void Release();
    /// Sets grabbed_ and tells the manager, which calls ProcessInteractable only while grabbed.
    void SetGrabbed(bool grabbed);
    void FollowInteractor();
    void RecordSample();
    /// Ring index of the oldest sample within the smoothing window (at least one step back).
    int OldestSampleInWindow() const;

    struct Sample {
        double time = 0;
        Vector3 position{0.0f};
        Quaternion rotation{1, 0, 0, 0};
    };
    static constexpr int SampleCount = 32;

    Ref<Rigidbody> rigidbody_;
    bool grabbed_ = false;
    bool wasKinematic_ = false;
    bool usedGravity_ = true;
    Ref<Transform> parentAtGrab_;
    bool hadParentAtGrab_ = false;
    std::array<Sample, SampleCount> samples_{};
    int sampleHead_ = 0;
    int sampleCount_ = 0;
};

} // namespace bl
