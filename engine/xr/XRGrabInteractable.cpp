/*
 * Carries an object along with the hand that selects it and can throw it on release. The first
 * select entry runs Grab, which stores the parent and the body's flags; the exit that leaves no
 * selector runs Release, which puts them back. In between, ProcessInteractable poses the object
 * and records a pose per Dynamic phase in a ring, from which Release derives the throw. A new hold
 * empties the ring, so poses of an earlier one never count.
 */
#include "engine/xr/XRGrabInteractable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRInteractionManager.h"

namespace bl {

Transform& XRGrabInteractable::GetAttachTransform() const {
    Transform* attach = attachTransform.Get();
    return attach ? *attach : GetTransform();
}

Rigidbody* XRGrabInteractable::GetRigidbody() const {
    return rigidbody_.Get();
}

void XRGrabInteractable::OnCreate() {
    XRBaseInteractable::OnCreate();
    rigidbody_ = GetGameObject().GetComponent<Rigidbody>();
}

// A further hand joining changes nothing, since grabbed_ is already set. The selection is asked
// for again after the base call because a handler may have ended it by then.
void XRGrabInteractable::OnSelectEntered(const SelectEnterEventArgs& args) {
    XRBaseInteractable::OnSelectEntered(args);
    // After the hooks, so that flags a listener set on the free body are the ones kept.
    if (!grabbed_ && IsSelected())
        Grab();
}

// The manager removes the pair from both lists before calling this, so IsSelected already leaves
// the parting hand out. When another hand takes over a Single interactable, this releases and the
// new entry grabs afresh.
void XRGrabInteractable::OnSelectExited(const SelectExitEventArgs& args) {
    if (grabbed_ && !IsSelected())
        Release();
    XRBaseInteractable::OnSelectExited(args);
}

// The flag has to be written before the manager is told, because ProcessingChanged reads it back
// through WantsProcessing.
void XRGrabInteractable::SetGrabbed(bool grabbed) {
    grabbed_ = grabbed;
    if (XRInteractionManager* manager = RegisteredManager())
        manager->ProcessingChanged(*this);
}

void XRGrabInteractable::Grab() {
    SetGrabbed(true);
    Transform* parent = GetTransform().Parent();
    parentAtGrab_ = parent;
    // Kept apart from the reference so that Release can tell an object picked up without a parent
    // from one whose parent was destroyed during the hold.
    hadParentAtGrab_ = parent != nullptr;
    if (!rigidbody_)
        rigidbody_ = GetGameObject().GetComponent<Rigidbody>();
    // The flags must be read before the body is made kinematic, or Release would restore the held
    // state instead of the free one.
    if (Rigidbody* body = rigidbody_.Get()) {
        wasKinematic_ = body->IsKinematic();
        usedGravity_ = body->UseGravity();
        body->SetKinematic(true);
    }
    sampleCount_ = 0;
    sampleHead_ = 0;
}

void XRGrabInteractable::Release() {
    SetGrabbed(false);
    Transform& transform = GetTransform();
    if (retainTransformParent) {
        Transform* current = transform.Parent();
        if (hadParentAtGrab_) {
            // A parent destroyed meanwhile cannot be gone back to; the object stays where it is.
            if (Transform* previous = parentAtGrab_.Get(); previous && previous != current)
                transform.SetParent(previous, true);
        } else if (current) {
            transform.SetParent(nullptr, true);
        }
    }
    parentAtGrab_.Reset();
    if (Rigidbody* body = rigidbody_.Get()) {
        body->SetKinematic(wasKinematic_);
        body->SetUseGravity(usedGravity_);
        // The velocities follow the restored flags, so they reach a body that is no longer
        // kinematic. A body that was kinematic before the grab gets none.
        if (throwOnDetach && !wasKinematic_) {
            body->SetLinearVelocity(TrackedVelocity() * throwVelocityScale);
            body->SetAngularVelocity(TrackedAngularVelocity() * (throwAngularVelocityScale * Deg2Rad));
        }
    }
}

void XRGrabInteractable::ProcessInteractable(UpdatePhase phase) {
    XRBaseInteractable::ProcessInteractable(phase);
    if (!grabbed_)
        return;
    if (phase == UpdatePhase::Dynamic || phase == UpdatePhase::OnBeforeRender)
        FollowInteractor();
    if (phase == UpdatePhase::Dynamic)
        RecordSample();
}

void XRGrabInteractable::FollowInteractor() {
    XRBaseInteractor* interactor = FirstInteractorSelecting();
    if (!interactor)
        return;
    const Transform& target = interactor->GetAttachTransform();
    Transform& self = GetTransform();
    const Transform& attach = GetAttachTransform();
    // Without a separate attach point both offsets would be zero, so the hand's pose is copied
    // directly.
    if (&attach == &self) {
        self.SetPositionAndRotation(target.Position(), target.Rotation());
        return;
    }
    // Place the object so that its attach point lands on the interactor's attach point.
    const Quaternion inverseSelf = glm::inverse(self.Rotation());
    const Quaternion attachOffset = inverseSelf * attach.Rotation();
    // Only the rotation is undone, so the offset stays in world units. With no rotations, an
    // object at (0,0,0), its attach point at (0,1,0) and the hand at (2,3,0), the object goes to
    // (2,2,0).
    const Vector3 positionOffset = inverseSelf * (attach.Position() - self.Position());
    const Quaternion rotation = glm::normalize(target.Rotation() * glm::inverse(attachOffset));
    self.SetPositionAndRotation(target.Position() - rotation * positionOffset, rotation);
}

void XRGrabInteractable::RecordSample() {
    const Transform& transform = GetTransform();
    samples_[sampleHead_] = Sample{GetWorld().GetClock().time, transform.Position(), transform.Rotation()};
    sampleHead_ = (sampleHead_ + 1) % SampleCount;
    if (sampleCount_ < SampleCount)
        ++sampleCount_;
}

namespace {
// Index of the i-th newest sample (0 = newest) in a ring whose next write is at `head`.
int Newest(int head, int i, int size) {
    // The added size keeps the index positive, as % in C++ keeps the sign: head 0, i 0, size 32
    // gives -1, then 31.
    return ((head - 1 - i) % size + size) % size;
}
} // namespace

// Needs two samples, which both callers check. With samples at 1.00, 0.96, 0.92 and 0.88 s and a
// window of 0.1 s, it returns the one at 0.92, since 0.12 s is too far back.
int XRGrabInteractable::OldestSampleInWindow() const {
    const Sample& newest = samples_[Newest(sampleHead_, 0, SampleCount)];
    int oldest = Newest(sampleHead_, 1, SampleCount);
    for (int i = 2; i < sampleCount_; ++i) {
        const int index = Newest(sampleHead_, i, SampleCount);
        if (newest.time - samples_[index].time > throwSmoothingDuration + 1e-6)
            break;
        oldest = index;
    }
    return oldest;
}

Vector3 XRGrabInteractable::TrackedVelocity() const {
    if (sampleCount_ < 2)
        return Vector3(0.0f);
    const Sample& newest = samples_[Newest(sampleHead_, 0, SampleCount)];
    const Sample& oldest = samples_[OldestSampleInWindow()];
    const double dt = newest.time - oldest.time;
    return dt > 0 ? (newest.position - oldest.position) / static_cast<float>(dt) : Vector3(0.0f);
}

Vector3 XRGrabInteractable::TrackedAngularVelocity() const {
    if (sampleCount_ < 2)
        return Vector3(0.0f);
    const Sample& newest = samples_[Newest(sampleHead_, 0, SampleCount)];
    const Sample& oldest = samples_[OldestSampleInWindow()];
    const double dt = newest.time - oldest.time;
    if (dt <= 0)
        return Vector3(0.0f);
    Quaternion delta = glm::normalize(newest.rotation * glm::inverse(oldest.rotation));
    // A quaternion and its negative are the same rotation; a non-negative w picks the shorter way
    // round.
    if (delta.w < 0)
        delta = -delta;
    const float sinHalf = std::sqrt(std::max(0.0f, 1.0f - delta.w * delta.w));
    if (sinHalf < 1e-6f)
        return Vector3(0.0f);
    // A quarter turn in 0.1 s has w near 0.707, so the angle is 90 degrees and the result 900
    // degrees per second.
    const float angle = 2.0f * std::acos(std::clamp(delta.w, -1.0f, 1.0f));
    const Vector3 axis(delta.x / sinHalf, delta.y / sinHalf, delta.z / sinHalf);
    return axis * (angle * Rad2Deg / static_cast<float>(dt));
}

void XRGrabInteractable::Reflect(TypeBuilder<XRGrabInteractable>& type) {
    ReflectInteractable(type);
    type.Field("attachTransform", &XRGrabInteractable::attachTransform, {.group = "Grab"})
        .Field("retainTransformParent", &XRGrabInteractable::retainTransformParent, {.group = "Grab"})
        .Field("throwOnDetach", &XRGrabInteractable::throwOnDetach, {.group = "Throw"})
        .Field("throwVelocityScale", &XRGrabInteractable::throwVelocityScale,
               {.group = "Throw", .limit = FieldLimit::Min(0)})
        .Field("throwAngularVelocityScale", &XRGrabInteractable::throwAngularVelocityScale,
               {.group = "Throw", .limit = FieldLimit::Min(0)})
        .Field("throwSmoothingDuration", &XRGrabInteractable::throwSmoothingDuration,
               {.group = "Throw", .limit = FieldLimit::Min(0)});
}

} // namespace bl
