/*
 * Turns device and control names into enum values and back, and works out what a button did
 * between two input steps. The name tables serve both directions: ToString indexes them by enum
 * value, while Parse and ParseInputControl search them and cast the index found. ReadButton
 * compares a range with the press point, and OnOffRange builds such a range for inputs that are
 * only on or off. Nothing here keeps state between calls.
 */
#include "engine/input/InputControl.h"

#include <array>

namespace bl {
namespace {

// Indexed by InputDevice, so the order has to follow the enum.
constexpr std::array<const char*, InputDeviceCount> DeviceNames = {"Head", "LeftHand", "RightHand"};
// Indexed by InputControl, so the order has to follow the enum. The comparison is exact, including
// case.
constexpr std::array<const char*, InputControlCount> ControlNames = {
    "grip",       "trigger",         "thumbstick", "primaryButton", "secondaryButton",
    "menuButton", "thumbstickClick", "pose"};

} // namespace

const char* ToString(InputDevice device) {
    return DeviceNames[static_cast<int>(device)];
}
const char* ToString(InputControl control) {
    return ControlNames[static_cast<int>(control)];
}

bool ParseInputControl(std::string_view name, InputControl& out) {
    for (int i = 0; i < InputControlCount; ++i)
        if (name == ControlNames[i]) {
            out = static_cast<InputControl>(i);
            return true;
        }
    return false;
}

bool HandDevice(Handedness hand, InputDevice& out) {
    switch (hand) {
    case Handedness::Left:
        out = InputDevice::LeftHand;
        return true;
    case Handedness::Right:
        out = InputDevice::RightHand;
        return true;
    case Handedness::None:
        break;
    }
    return false;
}

float ControlMagnitude(InputControl control, const Vector2& value) {
    return control == InputControl::Thumbstick ? glm::length(value) : value.x;
}

ButtonChange ReadButton(bool wasDown, float magnitude, const InputControlRange& range, float pressPoint) {
    ButtonChange change;
    change.down = magnitude >= pressPoint;
    if (wasDown) {
        // Held before: any dip below the press point was a release, and being down again after
        // it a new press.
        change.released = !change.down || range.lowest < pressPoint;
        change.pressed = change.released && change.down;
    } else {
        // With a press point of 0.5, a magnitude of 0.1 now and a highest of 0.9, the button is up
        // but was pressed in between: pressed, released and held all come out true while down
        // stays false.
        change.pressed = change.down || range.highest >= pressPoint;
        change.released = change.pressed && !change.down;
    }
    change.held = change.down || change.pressed;
    return change;
}

InputControlRange OnOffRange(bool before, bool now, bool wentAndCameBack) {
    // An input that is off at both reads but flipped in between gives {0, 1}, which ReadButton
    // takes as a press and release. One that stayed on gives {1, 1}, and one that stayed off {0,
    // 0}.
    const bool sawOff = !before || !now || wentAndCameBack;
    const bool sawOn = before || now || wentAndCameBack;
    return {sawOff ? 0.0f : 1.0f, sawOn ? 1.0f : 0.0f};
}

bool InputControlPath::Parse(std::string_view path, InputControlPath& out, std::string& error) {
    std::size_t close = path.find('>');
    std::size_t slash = path.find('/');
    // The empty test has to come before front(), which needs at least one character. The first
    // slash must directly follow the first '>', so "<LeftHand>grip" and "<Left/Hand>/grip" are
    // both refused.
    if (path.empty() || path.front() != '<' || close == std::string_view::npos || slash != close + 1) {
        error = "control path '" + std::string(path) + "' is not of the form <Device>/control";
        return false;
    }
    std::string_view deviceName = path.substr(1, close - 1);
    std::string_view controlName = path.substr(slash + 1);
    int device = -1;
    for (int i = 0; i < InputDeviceCount; ++i)
        if (deviceName == DeviceNames[i])
            device = i;
    if (device < 0) {
        error = "unknown device '" + std::string(deviceName) + "' (expected Head, LeftHand or RightHand)";
        return false;
    }
    InputControl control;
    if (!ParseInputControl(controlName, control)) {
        error = "unknown control '" + std::string(controlName) + "'";
        return false;
    }
    if (device == static_cast<int>(InputDevice::Head) && control != InputControl::Pose) {
        error = "the head has only a pose, not '" + std::string(controlName) + "'";
        return false;
    }
    // `out` is written only once every test has passed, so a failed parse leaves the caller's path
    // as it was.
    out.device = static_cast<InputDevice>(device);
    out.control = control;
    return true;
}

std::string InputControlPath::ToString() const {
    return std::string("<") + bl::ToString(device) + ">/" + bl::ToString(control);
}

bool CheckControlPath(Component& /*component*/, const std::string& path, std::string& error) {
    InputControlPath parsed;
    std::string reason;
    if (InputControlPath::Parse(path, parsed, reason))
        return true;
    error = "no such control path '" + path + "': " + reason;
    return false;
}

} // namespace bl
