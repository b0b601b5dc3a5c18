#pragma once
/// A touching hand for the control tests, driven through the scripted input source: the test sets
/// its pose and grip, and each change applies at the next frame's input step.
#include "engine/core/CallbackList.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/xr/XRDirectInteractor.h"
#include "support/TestWorld.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace bl::testing {

/// A hand pose that is not a number, as a replay with an overflowing value (1e39 reads as
/// infinity in single precision) or a tracking glitch delivers it. Parts left unset keep the
/// hand's own pose.
struct NonFinitePose {
    const char* name;
    std::optional<Vector3> position;
    std::optional<Quaternion> rotation;
};

inline std::vector<NonFinitePose> NonFinitePoses() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // What a replay's 1e39 becomes once read into a float.
    const float overflowed = static_cast<float>(std::pow(10.0, 39.0));
    return {
        {"position +inf", Vector3(inf, inf, inf), std::nullopt},
        {"position -inf along one axis", Vector3(0, -inf, 0), std::nullopt},
        {"position NaN", Vector3(nan, 0, nan), std::nullopt},
        {"rotation inf", std::nullopt, Quaternion(inf, 0, inf, 0)},
        {"rotation NaN", std::nullopt, Quaternion(nan, nan, nan, nan)},
        {"pose 1e39", Vector3(overflowed), Quaternion(overflowed, overflowed, 0, 0)},
    };
}

class ScriptedHand {
public:
    ScriptedHand(TestWorld& w, InputDevice device, const Vector3& position,
                 const Quaternion& rotation = math::Identity())
        : world_(w.world()), device_(device), position_(position), rotation_(rotation) {
        GameObject& object = w.Create(device == InputDevice::LeftHand ? "LeftHand" : "RightHand");
        // Configure before the components come alive, so they start with the right hand.
        object.SetActive(false);
        driver_ = &object.AddComponent<TrackedPoseDriver>();
        driver_->device = device;
        interactor_ = &object.AddComponent<XRDirectInteractor>();
        interactor_->handedness = device == InputDevice::LeftHand ? Handedness::Left : Handedness::Right;
        interactor_->touchRadius = 0.05f;
        object.SetActive(true);
        Apply();
    }

    XRDirectInteractor& Interactor() const { return *interactor_; }
    void MoveTo(const Vector3& position) {
        position_ = position;
        Apply();
    }
    void MoveBy(const Vector3& offset) { MoveTo(position_ + offset); }
    void TurnTo(const Quaternion& rotation) {
        rotation_ = rotation;
        Apply();
    }
    void Grip(bool held) { Scripted().SetControl(device_, InputControl::Grip, held ? 1.0f : 0.0f); }
    /// Puts the hand at a pose that is not a number, keeping its own pose for Recover. The input
    /// source refuses such poses, so the glitch goes straight onto the hand's transform (with its
    /// tracking paused): that is what a control must survive whatever the input does.
    void Glitch(const NonFinitePose& pose) {
        driver_->SetEnabled(false);
        Transform& hand = interactor_->GetTransform();
        hand.SetPosition(pose.position.value_or(position_));
        hand.SetRotation(pose.rotation.value_or(rotation_));
    }
    /// Tracks the hand's own pose again after a glitch.
    void Recover() {
        driver_->SetEnabled(true);
        Apply();
    }

private:
    ScriptedInputSource& Scripted() { return world_.System<InputSystem>().Scripted(); }
    void Apply() { Scripted().SetPose(device_, position_, rotation_); }

    World& world_;
    InputDevice device_;
    Vector3 position_;
    Quaternion rotation_;
    XRDirectInteractor* interactor_ = nullptr;
    TrackedPoseDriver* driver_ = nullptr;
};

/// Records every raise of a hook.
template <class... Args> struct HookRecorder;

template <> struct HookRecorder<> {
    int count = 0;
    explicit HookRecorder(CallbackList<>& hook) {
        hook.Add([this] { ++count; });
    }
};

template <> struct HookRecorder<float> {
    std::vector<float> values;
    explicit HookRecorder(CallbackList<float>& hook) {
        hook.Add([this](float value) { values.push_back(value); });
    }
    int Count() const { return static_cast<int>(values.size()); }
    float Last() const { return values.empty() ? -1234.0f : values.back(); }
};

} // namespace bl::testing
