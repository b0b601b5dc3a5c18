/*
 * Runs the input step of a world: it copies poses, controls and ranges from the active source into
 * arrays, offers them to the recorder, then applies poses to the drivers and updates the actions.
 * Drivers go first, so action notifications are raised after the poses have been handed out.
 * Callbacks may register or unregister entries during these loops, which is why removal then
 * leaves null holes. Haptic impulses travel the other way, into a history, the source and the
 * trace.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/ReplayRecorder.h"

#include "engine/core/Component.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/InputAction.h"
#include "engine/input/TrackedPoseDriver.h"

#include <algorithm>

namespace bl {
namespace {
constexpr std::size_t MaxHapticHistory = 1024;

template <class T> void RemoveEntry(std::vector<T*>& list, T* entry, bool updating) {
    auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end())
        return;
    // Inside an update loop, leave a hole so the loop's indices stay valid.
    if (updating)
        *it = nullptr;
    else
        list.erase(it);
}
} // namespace

InputSystem::InputSystem(World& world) : WorldSystem(world) {
    actions_.reserve(64);
    drivers_.reserve(8);
    haptics_.reserve(64);
}

// Actions can outlive the system, so their back pointers are cleared here. The list holds plain
// pointers and owns none of them.
InputSystem::~InputSystem() {
    for (InputAction* action : actions_)
        if (action)
            action->system_ = nullptr;
}

// The previous source is destroyed here, so a reference obtained earlier from Source() must not be
// kept across this call.
void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    source_ = std::move(source);
}

void InputSystem::Input() {
    InputSource& source = Source();
    source.BeginFrame(world_.GetClock().time, world_.GetClock().displayTime);
    for (int device = 0; device < InputDeviceCount; ++device) {
        poses_[device] = source.Pose(static_cast<InputDevice>(device));
        const bool head = device == static_cast<int>(InputDevice::Head);
        for (int control = 0; control < InputControlCount; ++control) {
            const auto hand = static_cast<InputDevice>(device);
            const auto which = static_cast<InputControl>(control);
            controls_[device][control] = head ? Vector2(0.0f) : source.ControlValue(hand, which);
            ranges_[device][control] = head ? InputControlRange{} : source.ControlRange(hand, which);
        }
    }

    if (recorder_)
        recorder_->Record(world_.GetClock().time, *this);

    updating_ = true;
    // The size is read again on each pass, so a driver registered during this loop still gets its
    // pose this frame.
    for (std::size_t i = 0; i < drivers_.size(); ++i)
        if (TrackedPoseDriver* driver = drivers_[i])
            driver->ApplyPose(poses_[static_cast<int>(driver->device)]);
    // Actions enabled by a notification are read from the next frame on.
    const std::uint64_t frame = world_.GetClock().frameCount;
    // The count is fixed before the loop, and indices are used because a push_back may move the
    // storage. An action disabled and enabled again by a callback leaves a hole and is appended
    // past this count.
    const std::size_t count = actions_.size();
    for (std::size_t i = 0; i < count; ++i)
        if (InputAction* action = actions_[i])
            action->Update(*this, frame);
    updating_ = false;
    std::erase(actions_, nullptr);
    std::erase(drivers_, nullptr);
}

void InputSystem::Register(InputAction& action) {
    // A second registration is ignored, since a duplicate entry would update the action twice in a
    // frame.
    if (std::find(actions_.begin(), actions_.end(), &action) == actions_.end())
        actions_.push_back(&action);
}

void InputSystem::Unregister(InputAction& action) {
    RemoveEntry(actions_, &action, updating_);
}

void InputSystem::Register(TrackedPoseDriver& driver) {
    if (std::find(drivers_.begin(), drivers_.end(), &driver) == drivers_.end())
        drivers_.push_back(&driver);
}

void InputSystem::Unregister(TrackedPoseDriver& driver) {
    RemoveEntry(drivers_, &driver, updating_);
}

void InputSystem::SendHapticImpulse(InputDevice hand, float amplitude, float duration,
                                    const Object* context) {
    HapticImpulse impulse{hand, amplitude, duration, world_.GetClock().time};
    // At 1024 entries the oldest 512 are dropped in one go, leaving 513 after the push, so most
    // calls shift nothing.
    if (haptics_.size() >= MaxHapticHistory)
        haptics_.erase(haptics_.begin(), haptics_.begin() + MaxHapticHistory / 2);
    haptics_.push_back(impulse);
    // Kept apart from the history, so trimming cannot lose a hand's latest impulse.
    lastHaptic_[static_cast<int>(hand)] = impulse;
    Source().SendHapticImpulse(hand, amplitude, duration);
    if (world_.GetTrace().Enabled()) {
        nlohmann::json fields = {{"hand", hand == InputDevice::LeftHand ? "left" : "right"},
                                 {"amplitude", amplitude},
                                 {"duration", duration}};
        // A null context fails both tests, and the event then has no "object" field.
        if (auto* component = dynamic_cast<const Component*>(context))
            fields["object"] = component->ObjectName();
        else if (context)
            fields["object"] = context->Name();
        world_.GetTrace().Emit("haptic", std::move(fields));
    }
}

std::optional<HapticImpulse> InputSystem::LastHapticImpulse(InputDevice hand) const {
    return lastHaptic_[static_cast<int>(hand)];
}

void InputSystem::ClearHapticImpulses() {
    haptics_.clear();
    lastHaptic_ = {};
}

} // namespace bl
