#include "engine/input/DesktopSimulatorSource.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace bl {
namespace {

constexpr DesktopSimulatorSource::HelpLine Help[] = {
    {"Right mouse (hold)", "look around"},
    {"W A S D", "walk"},
    {"Q / E", "down / up"},
    {"Tab", "switch the hand the mouse moves (each keeps what it holds)"},
    {"Mouse", "the hand reaches to what the pointer is on"},
    {"Mouse wheel", "held item nearer / farther"},
    {"Left mouse", "trigger (use, switch the torch)"},
    {"G or middle mouse", "grip (grab)"},
    {"Arrow keys", "right thumbstick: turn; up aims a teleport, let go to jump"},
    {"Shift + arrows", "left thumbstick"},
    {"Space", "primary button"},
    {"B", "secondary button"},
    {"M", "menu button"},
    {"T", "thumbstick click"},
    {"R", "stand up straight at the start"},
    {"F1", "show / hide this list"},
    {"Esc", "quit"},
};

int Index(InputDevice device) {
    return static_cast<int>(device);
}
int Index(InputControl control) {
    return static_cast<int>(control);
}

} // namespace

DesktopSimulatorSource::DesktopSimulatorSource(DesktopInput& input) : input_(input) {}

std::span<const DesktopSimulatorSource::HelpLine> DesktopSimulatorSource::HelpLines() {
    return Help;
}

bool DesktopSimulatorSource::Pressed(const DesktopInputState& state, DesktopKey key) const {
    return state.keysPressed[static_cast<int>(key)] || (state.Key(key) && !previous_.Key(key));
}

bool DesktopSimulatorSource::GripHeld(const DesktopInputState& state) const {
    return state.Key(DesktopKey::G) || state.Button(DesktopMouseButton::Middle);
}

void DesktopSimulatorSource::BeginFrame(double gameTime, double /*displayTime*/) {
    DesktopInputState state = input_.ReadDesktopInput();
    if (!state.focused) {
        // Keys held when the focus left never see their release: drop them all.
        state.keys.fill(false);
        state.buttons.fill(false);
        state.ClearEdges();
    }
    if (!started_) {
        started_ = true;
        previous_ = state;
        lastTime_ = gameTime;
    }
    const float deltaTime = static_cast<float>(std::clamp(gameTime - lastTime_, 0.0, 0.1));
    lastTime_ = gameTime;

    if (Pressed(state, DesktopKey::F1)) {
        helpVisible_ = !helpVisible_;
        helpEverOpened_ = true;
    }
    if (Pressed(state, DesktopKey::Tab)) {
        // The hand left behind keeps its grip on what it holds, so that torch and key can be
        // carried together; an empty hand lets go.
        const bool holds = !reach || reach->HeldLength(activeHand_) >= 0.0f;
        const bool gripping = (GripHeld(state) && holds) || gripLatched_[Index(activeHand_)];
        gripLatched_[Index(activeHand_)] = gripping;
        gripWaitsForRelease_ = GripHeld(state);
        activeHand_ = activeHand_ == InputDevice::RightHand ? InputDevice::LeftHand : InputDevice::RightHand;
    }
    if (gripWaitsForRelease_ && !GripHeld(state))
        gripWaitsForRelease_ = false;
    latchEnded_ = false;
    const auto middle = DesktopMouseButton::Middle;
    const bool gripPressed = Pressed(state, DesktopKey::G) || state.buttonsPressed[static_cast<int>(middle)] ||
                             (state.Button(middle) && !previous_.Button(middle));
    if (gripPressed && !gripWaitsForRelease_ && gripLatched_[Index(activeHand_)]) {
        // Gripping a hand that still holds takes the hold over: letting go then drops it.
        gripLatched_[Index(activeHand_)] = false;
        latchEnded_ = true;
    }
    if (Pressed(state, DesktopKey::R)) {
        headPosition_ = Vector3(0.0f, 1.6f, 0.0f);
        yaw_ = pitch_ = 0.0f;
    }
    // A quarter per notch: a few notches carry an item across the room, and near the body a
    // notch is a fine step.
    handDistance = std::clamp(handDistance * std::pow(1.25f, state.wheel), 0.15f, 3.0f);

    Look(state);
    Walk(state, deltaTime);
    PlaceHands(state);
    ReadControls(state);
    previous_ = state;
}

void DesktopSimulatorSource::Look(const DesktopInputState& state) {
    // The button must be down in both frames, so cursor travel from before the press does not turn
    // the head. With the default speed, dragging 100 pixels sideways turns it by 15 degrees.
    if (state.Button(DesktopMouseButton::Right) && previous_.Button(DesktopMouseButton::Right)) {
        const Vector2 delta = state.cursor - previous_.cursor;
        // Wrapping keeps the angle small however long the user keeps turning; the sign is kept, so
        // it stays between -360 and 360.
        yaw_ = std::fmod(yaw_ + delta.x * lookSpeed, 360.0f);
        pitch_ = std::clamp(pitch_ + delta.y * lookSpeed, -89.0f, 89.0f);
    }
    poses_[Index(InputDevice::Head)].rotation = math::Euler(pitch_, yaw_, 0.0f);
}

void DesktopSimulatorSource::Walk(const DesktopInputState& state, float deltaTime) {
    // Walking stays level whatever the pitch, as a person walks while looking down.
    const Quaternion heading = math::Euler(0.0f, yaw_, 0.0f);
    Vector3 move(0.0f);
    auto axis = [&](DesktopKey positive, DesktopKey negative) {
        return (state.Key(positive) ? 1.0f : 0.0f) - (state.Key(negative) ? 1.0f : 0.0f);
    };
    move += heading * math::Forward() * axis(DesktopKey::W, DesktopKey::S);
    move += heading * math::Right() * axis(DesktopKey::D, DesktopKey::A);
    move += math::Up() * axis(DesktopKey::E, DesktopKey::Q);
    // W and D together give a length of about 1.41; scaling back to 1 keeps diagonals from being
    // faster. The test also keeps a zero vector away from normalize.
    if (glm::length(move) > 1.0f)
        move = glm::normalize(move);
    headPosition_ += move * walkSpeed * deltaTime;
    headPosition_.y = std::clamp(headPosition_.y, 0.2f, 2.5f);
    TrackedPose& head = poses_[Index(InputDevice::Head)];
    head.position = headPosition_;
    head.isTracked = true;
}

void DesktopSimulatorSource::PlaceHands(const DesktopInputState& state) {
    const Quaternion headRotation = poses_[Index(InputDevice::Head)].rotation;
    const Quaternion heading = math::Euler(0.0f, yaw_, 0.0f);
    for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand}) {
        TrackedPose& pose = poses_[Index(hand)];
        pose.isTracked = true;
        const float heldLength = reach ? reach->HeldLength(hand) : -1.0f;
        const bool holding = gripLatched_[Index(hand)] || heldLength >= 0.0f;
        if (hand != activeHand_) {
            const float side = hand == InputDevice::LeftHand ? -1.0f : 1.0f;
            if (holding) {
                // A hand carrying something stays in view beside the chest and points where the
                // player looks: a torch left in it goes on lighting the way.
                pose.position = headPosition_ + headRotation * Vector3(0.22f * side, -0.3f, 0.35f);
                pose.rotation = headRotation;
            } else {
                // The empty resting hand hangs at the side, turning with the body.
                pose.position = headPosition_ + heading * Vector3(0.2f * side, -0.5f, 0.3f);
                pose.rotation = heading;
            }
            continue;
        }
        const Vector2 size = glm::max(state.windowSize, Vector2(1.0f));
        const float tanHalf = std::tan(viewFieldOfView * 0.5f * Deg2Rad);
        const Vector3 local(((2.0f * state.cursor.x / size.x) - 1.0f) * tanHalf * (size.x / size.y),
                            (1.0f - 2.0f * state.cursor.y / size.y) * tanHalf, 1.0f);
        const Vector3 ray = headRotation * glm::normalize(local);
        const Vector3 up = headRotation * math::Up();
        const float surface =
            reach ? reach->SurfaceDistance(headPosition_, ray, reachDistance, holding) : reachDistance;
        const bool hitSurface = reach && surface < reachDistance;
        if (!holding) {
            // An empty hand goes out to what the pointer is on, stopping just short of it, so
            // that what the player sees under the pointer is within the hand's touch.
            const float distance = hitSurface ? std::max(surface - surfaceMargin, 0.05f) : handDistance;
            pose.position = headPosition_ + ray * distance;
            pose.rotation = math::LookRotation(ray, up);
            continue;
        }
        // A holding hand carries its item at the wheel's distance (nearer in front of a wall, so
        // that the item's tip stays out of it), below and beside the ray, aimed at the point the
        // ray meets.
        const float tip = std::max(heldLength, 0.0f) + heldSurfaceMargin;
        const float distance =
            std::clamp(hitSurface ? std::min(handDistance, surface - tip) : handDistance, 0.1f, handDistance);
        // Within half a metre of the surface the item comes onto the ray.
        const float gap = hitSurface ? surface - tip - distance : 1.0f;
        const float aside = std::clamp(gap / 0.5f, 0.0f, 1.0f);
        const Vector3 right = headRotation * math::Right();
        pose.position = headPosition_ + ray * distance + (right * heldOffset.x + up * heldOffset.y) * aside;
        const Vector3 target = headPosition_ + ray * std::max(surface, distance + 0.3f);
        pose.rotation = math::LookRotation(glm::normalize(target - pose.position), up);
    }
}

void DesktopSimulatorSource::ReadControls(const DesktopInputState& state) {
    for (auto& hand : controls_)
        hand.fill(Vector2(0.0f));
    for (auto& hand : ranges_)
        hand.fill(InputControlRange{});
    auto& active = controls_[Index(activeHand_)];
    auto& activeRanges = ranges_[Index(activeHand_)];
    // The range since the previous read, so that a click or tap in between still presses.
    auto keyRange = [&](DesktopKey key) {
        const auto at = static_cast<std::size_t>(key);
        return OnOffRange(previous_.keys[at], state.keys[at],
                          previous_.keys[at] == state.keys[at] &&
                              (state.keysPressed[at] || state.keysReleased[at]));
    };
    auto buttonRange = [&](DesktopMouseButton button) {
        const auto at = static_cast<std::size_t>(button);
        return OnOffRange(previous_.buttons[at], state.buttons[at],
                          previous_.buttons[at] == state.buttons[at] &&
                              (state.buttonsPressed[at] || state.buttonsReleased[at]));
    };
    auto set = [&](InputControl control, InputControlRange range, bool on) {
        active[Index(control)] = Vector2(on ? 1.0f : 0.0f, 0.0f);
        activeRanges[Index(control)] = range;
    };
    set(InputControl::Trigger, buttonRange(DesktopMouseButton::Left), state.Button(DesktopMouseButton::Left));
    // Either of two inputs grips: it was off only if both were (as far as the reads tell).
    const InputControlRange g = keyRange(DesktopKey::G), middle = buttonRange(DesktopMouseButton::Middle);
    InputControlRange grip{std::max(g.lowest, middle.lowest), std::max(g.highest, middle.highest)};
    bool gripOn = GripHeld(state);
    if (gripWaitsForRelease_) {
        // Held over from the other hand: the keys are not this hand's grip yet.
        grip = {};
        gripOn = false;
    }
    if (gripLatched_[Index(activeHand_)] || (latchEnded_ && gripOn)) {
        grip = {1.0f, 1.0f};
        gripOn = true;
    }
    set(InputControl::Grip, grip, gripOn);
    for (InputDevice hand : {InputDevice::LeftHand, InputDevice::RightHand})
        if (hand != activeHand_ && gripLatched_[Index(hand)]) {
            controls_[Index(hand)][Index(InputControl::Grip)] = Vector2(1.0f, 0.0f);
            ranges_[Index(hand)][Index(InputControl::Grip)] = {1.0f, 1.0f};
        }
    set(InputControl::PrimaryButton, keyRange(DesktopKey::Space), state.Key(DesktopKey::Space));
    set(InputControl::SecondaryButton, keyRange(DesktopKey::B), state.Key(DesktopKey::B));
    set(InputControl::MenuButton, keyRange(DesktopKey::M), state.Key(DesktopKey::M));
    set(InputControl::ThumbstickClick, keyRange(DesktopKey::T), state.Key(DesktopKey::T));

    const Vector2 stick(
        (state.Key(DesktopKey::Right) ? 1.0f : 0.0f) - (state.Key(DesktopKey::Left) ? 1.0f : 0.0f),
        (state.Key(DesktopKey::Up) ? 1.0f : 0.0f) - (state.Key(DesktopKey::Down) ? 1.0f : 0.0f));
    const InputDevice stickHand =
        state.Key(DesktopKey::LeftShift) ? InputDevice::LeftHand : InputDevice::RightHand;
    controls_[Index(stickHand)][Index(InputControl::Thumbstick)] = stick;
    ranges_[Index(stickHand)][Index(InputControl::Thumbstick)] = {glm::length(stick), glm::length(stick)};
}

TrackedPose DesktopSimulatorSource::Pose(InputDevice device) const {
    return poses_[Index(device)];
}

// A pose does not fit a Vector2, so it reads zero here and comes from Pose instead. The head's row
// is never filled and reads zero too.
Vector2 DesktopSimulatorSource::ControlValue(InputDevice hand, InputControl control) const {
    if (control == InputControl::Pose)
        return Vector2(0.0f);
    return controls_[Index(hand)][Index(control)];
}

InputControlRange DesktopSimulatorSource::ControlRange(InputDevice hand, InputControl control) const {
    if (control == InputControl::Pose)
        return {};
    return ranges_[Index(hand)][Index(control)];
}

} // namespace bl
