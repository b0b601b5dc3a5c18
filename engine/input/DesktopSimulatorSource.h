#pragma once
#include "engine/input/DesktopInput.h"
#include "engine/input/InputSource.h"

#include <array>
#include <span>
#include <string_view>

namespace bl {

/// What the mouse ray of the desktop simulator meets in the world, so that a hand can reach to
/// the first surface the player points at instead of floating at a fixed distance. The host
/// implements it on the world's physics; rays are in tracking space.
class DesktopHandReach {
public:
    virtual ~DesktopHandReach() = default;
    /// Distance along the unit ray to the first solid surface the hand could touch (what the
    /// hands hold does not count), or `maxDistance` when there is none that near. For a hand that
    /// holds an item (`holding`), the controls it could work (handles, buttons, pads) do not count
    /// either: a key goes past a lock's turn handle into the lock.
    virtual float SurfaceDistance(const Vector3& origin, const Vector3& direction, float maxDistance,
                                  bool holding) = 0;
    /// How far the item a hand holds reaches ahead of the hand, metres; negative when it holds
    /// nothing.
    virtual float HeldLength(InputDevice hand) = 0;
};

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
    /// = 0.45, degrees per pixel (a full turn in 800 pixels). Mouse look speed.
    float lookSpeed = DefaultLookSpeed;
    static constexpr float DefaultLookSpeed = 360.0f / 800.0f;
    /// = 1.5, metres per second. Walking speed.
    float walkSpeed = 1.5f;
    /// = 0.5, metres, 0.15..3. Distance along the mouse ray at which the mouse-driven hand carries
    /// what it holds (and where an empty hand floats when the ray meets nothing); each wheel notch
    /// makes it a quarter longer or shorter.
    float handDistance = 0.5f;
    /// = 3, metres. Farthest an empty hand reaches along the ray to the first surface.
    float reachDistance = 3.0f;
    /// = 0.05, metres. How far short of the surface an empty hand stops (inside its touch radius).
    float surfaceMargin = 0.05f;
    /// = 0.02, metres. How far short of the surface the tip of a held item stops (a torch's lens,
    /// a key's bit), so that it never goes into the wall.
    float heldSurfaceMargin = 0.02f;
    /// = (0.1, -0.08), metres right and up of the mouse ray. Where a holding hand carries its item,
    /// as a person holds a torch below and beside the eye, aimed at what the ray meets, so that
    /// the item never hides the middle of what it points at. Brought in onto the ray as the item
    /// nears the surface, so that a key goes where the pointer is.
    Vector2 heldOffset{0.1f, -0.08f};
    /// = none. What the ray meets; without it the hand sits at `handDistance` along the ray.
    DesktopHandReach* reach = nullptr;

    /// Reads keyboard and mouse from `input`, which must outlive the source.
    explicit DesktopSimulatorSource(DesktopInput& input);

    void BeginFrame(double gameTime, double displayTime) override;
    TrackedPose Pose(InputDevice device) const override;
    Vector2 ControlValue(InputDevice hand, InputControl control) const override;
    /// A click or key tap that came and went since the previous frame shows in the range.
    InputControlRange ControlRange(InputDevice hand, InputControl control) const override;

    /// The hand the mouse moves (RightHand to start; Tab switches). A hand left gripping when Tab
    /// switches keeps gripping (and so keeps what it holds) until it is driven again and G or the
    /// middle button is pressed and let go.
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
    bool GripHeld(const DesktopInputState& state) const;

    DesktopInput& input_;
    std::array<TrackedPose, InputDeviceCount> poses_{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> controls_{};
    std::array<std::array<InputControlRange, InputControlCount>, InputDeviceCount> ranges_{};
    DesktopInputState previous_;
    Vector3 headPosition_{0.0f, 1.6f, 0.0f};
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    InputDevice activeHand_ = InputDevice::RightHand;
    /// Per device: a hand still gripping after the mouse went to the other hand.
    std::array<bool, InputDeviceCount> gripLatched_{};
    /// After a switch made while gripping, the grip keys drive the new hand only once let go.
    bool gripWaitsForRelease_ = false;
    /// Whether the active hand's latch ended this frame (its grip stays on without a gap).
    bool latchEnded_ = false;
    bool helpVisible_ = false;
    bool helpEverOpened_ = false;
    bool started_ = false;
    double lastTime_ = 0.0;
};

} // namespace bl
