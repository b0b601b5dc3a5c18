#pragma once
#include "engine/input/DesktopInput.h"
#include "engine/input/InputSource.h"

#include <array>
#include <span>
#include <string_view>

namespace bl {

/// Plays the headset with keyboard and mouse: the head walks and looks, one hand at a time
/// follows the mouse, and keys stand in for the controllers' buttons and thumbsticks (the keys
/// are listed by HelpLines). Poses are in tracking space, standing at the rig's origin to start.
class DesktopSimulatorSource final : public InputSource {
public:
    /// One line of the key list: the keys and what they do.
    struct HelpLine {
        std::string_view keys;
        std::string_view action;
    };

    /// = 90, degrees. Vertical field of view of the view the mouse points into (the head
    /// camera's), so the hand lands under the cursor.
    float viewFieldOfView = 90.0f;
    /// = 0.15, degrees per pixel. Mouse look speed.
    float lookSpeed = 0.15f;
    /// = 1.5, metres per second. Walking speed.
    float walkSpeed = 1.5f;
    /// = 0.5, metres, 0.15..3. Distance of the mouse-driven hand along the mouse ray.
    float handDistance = 0.5f;

    /// Reads keyboard and mouse from `input`, which must outlive the source.
    explicit DesktopSimulatorSource(DesktopInput& input);

    void BeginFrame(double gameTime, double displayTime) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;
    /// A click or key tap that came and went since the previous frame shows in the range.
    InputControlRange ControlRange(InputDevice hand, InputControl control) const override;

    /// The hand the mouse moves (RightHand to start; Tab switches).
    InputDevice ActiveHand() const { return activeHand_; }
    /// Whether the key list is shown (F1 switches it).
    bool HelpVisible() const { return helpVisible_; }
    /// Whether F1 was ever pressed (hosts stop showing the hint then).
    bool HelpEverOpened() const { return helpEverOpened_; }
    /// Every key and what it does.
    static std::span<const HelpLine> HelpLines();

private:
    void Look(const DesktopInputState& state);
    void Walk(const DesktopInputState& state, float deltaTime);
    void PlaceHands(const DesktopInputState& state);
    void ReadControls(const DesktopInputState& state);
    bool Pressed(const DesktopInputState& state, DesktopKey key) const;

    DesktopInput& input_;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
    std::array<std::array<InputControlRange, InputControlCount>, InputDeviceCount> ranges_{};
    DesktopInputState previous_;
    Vector3 headPosition_{0.0f, 1.6f, 0.0f};
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    InputDevice activeHand_ = InputDevice::RightHand;
    bool helpVisible_ = false;
    bool helpEverOpened_ = false;
    bool started_ = false;
    double lastTime_ = 0.0;
};

} // namespace bl
