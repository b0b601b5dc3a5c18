#pragma once
/// A touching hand for the control tests, driven through the scripted input source: the test sets
/// its pose and grip, and each change applies at the next frame's input step.
#include "engine/core/CallbackList.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/xr/XRDirectInteractor.h"
#include "support/TestWorld.h"

#include <string>
#include <vector>

namespace bl::testing {

class ScriptedHand {
public:
    ScriptedHand(TestWorld& w, InputDevice device, const Vector3& position,
                 const Quaternion& rotation = math::Identity())
        : world_(w.world()), device_(device), position_(position), rotation_(rotation) {
        GameObject& object = w.Create(device == InputDevice::LeftHand ? "LeftHand" : "RightHand");
        // Configure before the components come alive, so they start with the right hand.
        object.SetActive(false);
        object.AddComponent<TrackedPoseDriver>().device = device;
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

private:
    ScriptedInputSource& Scripted() { return world_.System<InputSystem>().Scripted(); }
    void Apply() { Scripted().SetPose(device_, position_, rotation_); }

    World& world_;
    InputDevice device_;
    Vector3 position_;
    Quaternion rotation_;
    XRDirectInteractor* interactor_ = nullptr;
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
