#include "engine/input/DesktopSimulatorSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace bl {
namespace {

/// Keyboard and mouse that a test sets by hand, handed over as a window does: the wheel, presses
/// and releases once.
class FakeDesktopInput final : public DesktopInput {
public:
    DesktopInputState state;
    DesktopInputState ReadDesktopInput() override {
        DesktopInputState read = state;
        state.wheel = 0.0f;
        state.ClearEdges();
        return read;
    }
    void Key(DesktopKey key, bool down) { state.SetKey(key, down); }
    void Button(DesktopMouseButton button, bool down) { state.SetButton(button, down); }
};

struct Simulator {
    FakeDesktopInput input;
    // Takes a reference to input, so input has to stay declared above it: members are constructed
    // in order of declaration and destroyed in reverse.
    DesktopSimulatorSource source{input};
    double time = 0.0;
    // Puts the cursor in the centre of an 800 x 600 window and runs one frame, so a test starts at
    // 0.1 s with the poses already worked out.
    Simulator() {
        input.state.windowSize = Vector2(800.0f, 600.0f);
        input.state.cursor = Vector2(400.0f, 300.0f);
        Frame();
    }
    // Advances a running clock and passes the total, not the step; the source gets the length of a
    // frame from the difference between calls.
    void Frame(double seconds = 0.1) {
        time += seconds;
        source.BeginFrame(time, time);
    }
    Vector3 HeadPosition() const { return source.Pose(InputDevice::Head).position; }
    Vector3 HeadForward() const { return source.Pose(InputDevice::Head).rotation * math::Forward(); }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(DesktopSimulatorSource, StandsAtTheOriginLookingAheadWithTrackedDevices) {
    Simulator s;
    ExpectNear(s.HeadPosition(), Vector3(0.0f, 1.6f, 0.0f));
    ExpectNear(s.HeadForward(), math::Forward());
    for (InputDevice device : {InputDevice::Head, InputDevice::LeftHand, InputDevice::RightHand})
        EXPECT_TRUE(s.source.Pose(device).isTracked) << ToString(device);
}

TEST(DesktopSimulatorSource, KeysWalkLevelAlongTheHeadingAndRiseAndSink) {
    struct Case {
        DesktopKey key;
        Vector3 direction;
    };
    const Case cases[] = {{DesktopKey::W, {0, 0, 1}}, {DesktopKey::S, {0, 0, -1}},
                          {DesktopKey::D, {1, 0, 0}}, {DesktopKey::A, {-1, 0, 0}},
                          {DesktopKey::E, {0, 1, 0}}, {DesktopKey::Q, {0, -1, 0}}};
    for (const Case& c : cases) {
        Simulator s;
        const Vector3 start = s.HeadPosition();
        s.input.Key(c.key, true);
        // 0.05 s stays below the 0.1 s limit on a frame's walking time, so the whole step counts
        // and the distance is walkSpeed x 0.05.
        s.Frame(0.05);
        ExpectNear(s.HeadPosition() - start, c.direction * s.source.walkSpeed * 0.05f);
    }
}

TEST(DesktopSimulatorSource, ALongFrameWalksNoFartherThanATenthOfASecond) {
    Simulator s;
    const Vector3 start = s.HeadPosition();
    s.input.Key(DesktopKey::W, true);
    s.Frame(2.0); // a stall: the player does not jump through a wall
    EXPECT_NEAR(glm::length(s.HeadPosition() - start), s.source.walkSpeed * 0.1f, 1e-4f);
}

TEST(DesktopSimulatorSource, LooksOnlyWhileTheRightButtonIsHeld) {
    Simulator s;
    s.input.state.cursor.x += 200.0f; // moved without the button: no turn
    s.Frame();
    ExpectNear(s.HeadForward(), math::Forward());

    s.input.Button(DesktopMouseButton::Right, true);
    s.Frame();
    // A full turn in 800 pixels by default: 200 pixels turn a quarter to the right.
    EXPECT_NEAR(s.source.lookSpeed * 800.0f, 360.0f, 1e-3f);
    s.input.state.cursor.x += 200.0f;
    s.Frame();
    ExpectNear(s.HeadForward(), math::Right());

    // Walking forward now goes where the head looks.
    s.input.Button(DesktopMouseButton::Right, false);
    s.input.Key(DesktopKey::W, true);
    const Vector3 start = s.HeadPosition();
    s.Frame(0.1);
    EXPECT_NEAR(s.HeadPosition().x - start.x, s.source.walkSpeed * 0.1f, 1e-3f);
    EXPECT_NEAR(s.HeadPosition().z, start.z, 1e-3f);
}

TEST(DesktopSimulatorSource, TheActiveHandFollowsTheMouseRayAtTheWheelsDistance) {
    Simulator s;
    // The cursor in the middle of the view: the hand straight ahead of the head.
    ExpectNear(s.source.Pose(InputDevice::RightHand).position,
               s.HeadPosition() + math::Forward() * s.source.handDistance);
    s.input.state.wheel = 1.0f; // a quarter farther per notch
    s.Frame();
    EXPECT_NEAR(s.source.handDistance, 0.625f, 1e-4f);
    s.source.handDistance = 0.7f;
    s.Frame();
    ExpectNear(s.source.Pose(InputDevice::RightHand).position, s.HeadPosition() + math::Forward() * 0.7f);

    // At the right edge of a 90-degree view (800 x 600) the ray leans 53 degrees right.
    s.input.state.cursor = Vector2(800.0f, 300.0f);
    s.Frame();
    const Vector3 offset = s.source.Pose(InputDevice::RightHand).position - s.HeadPosition();
    EXPECT_NEAR(glm::length(offset), 0.7f, 1e-4f);
    EXPECT_NEAR(std::atan2(offset.x, offset.z) * Rad2Deg, std::atan(4.0f / 3.0f) * Rad2Deg, 0.01f);

    // Tab hands the mouse to the left hand; the right hand goes back to its resting place.
    const Vector3 resting = s.source.Pose(InputDevice::LeftHand).position;
    s.input.Key(DesktopKey::Tab, true);
    s.Frame();
    EXPECT_EQ(s.source.ActiveHand(), InputDevice::LeftHand);
    ExpectNear(s.source.Pose(InputDevice::LeftHand).position, s.HeadPosition() + offset);
    EXPECT_NE(s.source.Pose(InputDevice::RightHand).position, s.HeadPosition() + offset);
    EXPECT_NE(s.source.Pose(InputDevice::LeftHand).position, resting);
    s.Frame(); // held, not pressed again: no switch back
    EXPECT_EQ(s.source.ActiveHand(), InputDevice::LeftHand);
}

/// A world seen as one wall across every ray at a set distance, and hands that hold as told.
class FakeReach final : public DesktopHandReach {
public:
    float surface = 1.2f;
    /// Per device: how far its item reaches ahead of the hand; negative for none.
    std::array<float, InputDeviceCount> held{-1.0f, -1.0f, -1.0f};
    float SurfaceDistance(const Vector3&, const Vector3&, float maxDistance, bool) override {
        return std::min(surface, maxDistance);
    }
    float HeldLength(InputDevice hand) override { return held[static_cast<int>(hand)]; }
};

TEST(DesktopSimulatorSource, AnEmptyHandReachesToTheSurfaceAndAHoldingHandCarriesAimedAtIt) {
    Simulator s;
    FakeReach reach;
    s.source.reach = &reach;
    auto hand = [&] { return s.source.Pose(InputDevice::RightHand); };
    struct Case {
        float surface;
        Vector3 expected;
    };
    // Stops 5 cm short of what the pointer is on, wherever it is; the wheel's distance when the
    // ray meets nothing within reach.
    for (const Case& c : {Case{1.2f, {0.0f, 1.6f, 1.15f}}, Case{2.6f, {0.0f, 1.6f, 2.55f}},
                          Case{10.0f, {0.0f, 1.6f, 0.5f}}}) {
        reach.surface = c.surface;
        s.Frame();
        ExpectNear(hand().position, c.expected);
        ExpectNear(hand().rotation * math::Forward(), math::Forward());
    }

    // Holding, it carries the item below and beside the ray at the wheel's distance, pointing at
    // the spot the pointer is on (a torch's beam lands there, not hidden by the torch).
    reach.held[static_cast<int>(InputDevice::RightHand)] = 0.15f;
    reach.surface = 2.0f;
    s.Frame();
    const Vector3 carried = Vector3(0.1f, 1.6f - 0.08f, 0.5f);
    ExpectNear(hand().position, carried);
    ExpectNear(hand().rotation * math::Forward(), glm::normalize(Vector3(0.0f, 1.6f, 2.0f) - carried));
    // Before a near wall it comes back, so that the item's tip stays 2 cm out of the wall, and
    // onto the ray, so that it goes where the pointer is (a key into a lock).
    reach.surface = 0.45f;
    s.Frame();
    ExpectNear(hand().position, Vector3(0.0f, 1.6f, 0.45f - 0.15f - 0.02f));
    // The wheel carries it farther, a quarter per notch, up to the wall.
    reach.surface = 10.0f;
    s.input.state.wheel = 2.0f;
    s.Frame();
    EXPECT_NEAR(s.source.handDistance, 0.5f * 1.25f * 1.25f, 1e-4f);
}

TEST(DesktopSimulatorSource, EachHandKeepsItsGripWhenTabSwitchesTheMouseToTheOther) {
    Simulator s;
    auto grip = [&](InputDevice hand) { return s.source.ControlValue(hand, InputControl::Grip).x; };
    s.input.Key(DesktopKey::G, true); // the right hand takes the torch
    s.Frame();
    s.input.Key(DesktopKey::Tab, true);
    s.Frame();
    s.input.Key(DesktopKey::Tab, false);
    EXPECT_EQ(s.source.ActiveHand(), InputDevice::LeftHand);
    EXPECT_EQ(grip(InputDevice::RightHand), 1.0f) << "the torch stays in the right hand";
    EXPECT_EQ(grip(InputDevice::LeftHand), 0.0f) << "G held over from the right hand is not the left's grip";
    s.input.Key(DesktopKey::G, false);
    s.Frame();
    EXPECT_EQ(grip(InputDevice::RightHand), 1.0f);
    EXPECT_EQ(grip(InputDevice::LeftHand), 0.0f);
    s.input.Key(DesktopKey::G, true); // the left hand takes the key
    s.Frame();
    EXPECT_EQ(grip(InputDevice::LeftHand), 1.0f);
    EXPECT_EQ(grip(InputDevice::RightHand), 1.0f);

    // Back on the right hand, both keep holding; G pressed and let go there drops the torch,
    // with no gap in the grip before the release.
    s.input.Key(DesktopKey::Tab, true);
    s.Frame();
    s.input.Key(DesktopKey::Tab, false);
    s.input.Key(DesktopKey::G, false);
    s.Frame();
    EXPECT_EQ(grip(InputDevice::RightHand), 1.0f);
    EXPECT_EQ(grip(InputDevice::LeftHand), 1.0f);
    s.input.Key(DesktopKey::G, true);
    s.Frame();
    EXPECT_EQ(s.source.ControlRange(InputDevice::RightHand, InputControl::Grip).lowest, 1.0f);
    s.input.Key(DesktopKey::G, false);
    s.Frame();
    EXPECT_EQ(grip(InputDevice::RightHand), 0.0f);
    EXPECT_EQ(grip(InputDevice::LeftHand), 1.0f) << "the key stays in the left hand";

    // Where the world tells what a hand holds, a hand gripping nothing lets go when left.
    Simulator empty;
    FakeReach reach;
    empty.source.reach = &reach;
    empty.input.Key(DesktopKey::G, true);
    empty.Frame();
    empty.input.Key(DesktopKey::Tab, true);
    empty.Frame();
    EXPECT_EQ(empty.source.ControlValue(InputDevice::RightHand, InputControl::Grip).x, 0.0f);
}

TEST(DesktopSimulatorSource, ButtonsAndKeysDriveTheActiveHandsControls) {
    struct Case {
        const char* name;
        DesktopKey key;
        DesktopMouseButton button;
        // Tells press which of the two fields to use. The other one holds Count, a placeholder
        // that must not reach Key or Button, where it would serve as an array index.
        bool isKey;
        InputControl control;
    };
    const Case cases[] = {
        {"left mouse", DesktopKey::Count, DesktopMouseButton::Left, false, InputControl::Trigger},
        {"middle mouse", DesktopKey::Count, DesktopMouseButton::Middle, false, InputControl::Grip},
        {"G", DesktopKey::G, DesktopMouseButton::Count, true, InputControl::Grip},
        {"Space", DesktopKey::Space, DesktopMouseButton::Count, true, InputControl::PrimaryButton},
        {"B", DesktopKey::B, DesktopMouseButton::Count, true, InputControl::SecondaryButton},
        {"M", DesktopKey::M, DesktopMouseButton::Count, true, InputControl::MenuButton},
        {"T", DesktopKey::T, DesktopMouseButton::Count, true, InputControl::ThumbstickClick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator s;
        auto press = [&](bool down) {
            c.isKey ? s.input.Key(c.key, down) : s.input.Button(c.button, down);
            s.Frame();
        };
        press(true);
        EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, c.control).x, 1.0f);
        EXPECT_EQ(s.source.ControlValue(InputDevice::LeftHand, c.control).x, 0.0f) << "only the active hand";
        press(false);
        EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, c.control).x, 0.0f);
    }
}

TEST(DesktopSimulatorSource, AClickOrTapBetweenTwoFramesStillPressesForOneFrame) {
    struct Case {
        const char* name;
        DesktopKey key;
        DesktopMouseButton button;
        bool isKey;
        InputControl control;
    };
    const Case cases[] = {
        {"left mouse", DesktopKey::Count, DesktopMouseButton::Left, false, InputControl::Trigger},
        {"middle mouse", DesktopKey::Count, DesktopMouseButton::Middle, false, InputControl::Grip},
        {"G", DesktopKey::G, DesktopMouseButton::Count, true, InputControl::Grip},
        {"Space", DesktopKey::Space, DesktopMouseButton::Count, true, InputControl::PrimaryButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator s;
        auto set = [&](bool down) { c.isKey ? s.input.Key(c.key, down) : s.input.Button(c.button, down); };
        set(true);
        set(false);
        s.Frame();
        EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, c.control).x, 0.0f);
        const ButtonChange tap =
            ReadButton(false, 0.0f, s.source.ControlRange(InputDevice::RightHand, c.control), 0.5f);
        EXPECT_TRUE(tap.pressed && tap.released && tap.held);
        s.Frame();
        EXPECT_EQ(s.source.ControlRange(InputDevice::RightHand, c.control).highest, 0.0f) << "once";
        // Held, let go and pressed again between two frames: a release and a new press.
        set(true);
        s.Frame();
        set(false);
        set(true);
        s.Frame();
        const ButtonChange again =
            ReadButton(true, 1.0f, s.source.ControlRange(InputDevice::RightHand, c.control), 0.5f);
        EXPECT_TRUE(again.released && again.pressed);
    }

    // The simulator's own keys count a tap too.
    Simulator s;
    for (DesktopKey key : {DesktopKey::Tab, DesktopKey::F1}) {
        s.input.Key(key, true);
        s.input.Key(key, false);
    }
    s.Frame();
    EXPECT_EQ(s.source.ActiveHand(), InputDevice::LeftHand);
    EXPECT_TRUE(s.source.HelpVisible());
}

TEST(DesktopSimulatorSource, ArrowsPushTheRightThumbstickOrTheLeftWithShift) {
    Simulator s;
    s.input.Key(DesktopKey::Left, true);
    s.input.Key(DesktopKey::Up, true);
    s.Frame();
    EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, InputControl::Thumbstick), Vector2(-1.0f, 1.0f));
    EXPECT_EQ(s.source.ControlValue(InputDevice::LeftHand, InputControl::Thumbstick), Vector2(0.0f));
    // The arrows are still held when Shift goes down, so the push has to move over to the left
    // stick and leave the right one at zero.
    s.input.Key(DesktopKey::LeftShift, true);
    s.Frame();
    EXPECT_EQ(s.source.ControlValue(InputDevice::LeftHand, InputControl::Thumbstick), Vector2(-1.0f, 1.0f));
    EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, InputControl::Thumbstick), Vector2(0.0f));
    s.input.state.keys.fill(false);
    s.Frame();
    EXPECT_EQ(s.source.ControlValue(InputDevice::LeftHand, InputControl::Thumbstick), Vector2(0.0f));
}

TEST(DesktopSimulatorSource, F1SwitchesTheKeyListWhichNamesEveryKey) {
    Simulator s;
    EXPECT_FALSE(s.source.HelpVisible());
    s.input.Key(DesktopKey::F1, true);
    s.Frame();
    EXPECT_TRUE(s.source.HelpVisible());
    EXPECT_TRUE(s.source.HelpEverOpened());
    s.Frame(); // still held
    EXPECT_TRUE(s.source.HelpVisible());
    // The release needs a frame of its own: without it the source would see F1 held throughout,
    // and the second press would not close the list.
    s.input.Key(DesktopKey::F1, false);
    s.Frame();
    s.input.Key(DesktopKey::F1, true);
    s.Frame();
    EXPECT_FALSE(s.source.HelpVisible());

    // Only the keys field of each line is joined, so a name that appears elsewhere in a line does
    // not satisfy the search.
    std::string list;
    for (const auto& line : DesktopSimulatorSource::HelpLines())
        list += std::string(line.keys) + "\n";
    for (const char* key : {"Right mouse", "W A S D", "Q / E", "Tab", "wheel", "Left mouse", "G or middle",
                            "Arrow", "Shift", "Space", "B", "M", "T", "F1", "Esc"})
        EXPECT_NE(list.find(key), std::string::npos) << key;
}

TEST(DesktopSimulatorSource, KeysHeldWhenTheFocusLeavesAreReleased) {
    Simulator s;
    s.input.Key(DesktopKey::W, true);
    s.input.Button(DesktopMouseButton::Left, true);
    s.input.state.focused = false;
    const Vector3 start = s.HeadPosition();
    // The state still has W and the left button down. If the focus flag were ignored, this frame
    // would walk forward for 0.1 s and read the trigger as 1.
    s.Frame();
    ExpectNear(s.HeadPosition(), start);
    EXPECT_EQ(s.source.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.0f);
}

} // namespace
} // namespace bl
