#pragma once
#include "engine/core/Math.h"

#include <string>
#include <string_view>

namespace bl {

/// A tracked device of the player: the head and the two hand controllers.
enum class InputDevice { Head, LeftHand, RightHand };
inline constexpr int InputDeviceCount = 3;

/// A control of a hand controller. Buttons and triggers read 0..1 in x; the thumbstick reads
/// x (left −1 to right 1) and y (back −1 to forward 1). Pose is the device's tracked pose.
enum class InputControl {
    Grip,
    Trigger,
    Thumbstick,
    PrimaryButton,
    SecondaryButton,
    MenuButton,
    ThumbstickClick,
    Pose
};
inline constexpr int InputControlCount = 8;

/// Which hand an interactor or controller belongs to.
enum class Handedness { None, Left, Right };

/// The tracked pose of a device in tracking space (relative to the rig's camera offset).
struct TrackedPose {
    Vector3 position{0.0f};
    Quaternion rotation{1, 0, 0, 0};
    /// Whether the device reported a pose.
    bool isTracked = false;
};

/// A parsed control path "<Device>/control", for example "<RightHand>/trigger".
struct InputControlPath {
    InputDevice device = InputDevice::RightHand;
    InputControl control = InputControl::Trigger;

    /// Parses a path; false with a reason in `error` for an unknown device or control.
    static bool Parse(std::string_view path, InputControlPath& out, std::string& error);
    std::string ToString() const;
};

/// "Head", "LeftHand", "RightHand".
const char* ToString(InputDevice device);
/// "grip", "trigger", "thumbstick", "primaryButton", "secondaryButton", "menuButton",
/// "thumbstickClick", "pose".
const char* ToString(InputControl control);
/// The control of that name; false when there is none.
bool ParseInputControl(std::string_view name, InputControl& out);
/// The hand device of a handedness; false for Handedness::None.
bool HandDevice(Handedness hand, InputDevice& out);

class Component;
/// A field check (TypeBuilder Options::check) for fields that name a control path: refuses a
/// path that names no device or control, so the scene that holds it fails to load.
bool CheckControlPath(Component& component, const std::string& path, std::string& error);

} // namespace bl
