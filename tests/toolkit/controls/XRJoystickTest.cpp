/*
 * Drives a joystick with scripted hands and checks its two-axis value, the tilt of its stick and
 * the calls of its two hooks. The rig puts the joystick into a fresh world and records both hooks
 * in one ordered list, so a test can also check which axis is reported first. One step before the
 * grip lets the joystick start, the next step selects it, and moving the hand and stepping again
 * gives the tilt to compare. Where the joystick is turned, hand positions go through the rig's own
 * transform, so cases can be written in joystick space.
 */
#include "toolkit/controls/XRJoystick.h"

#include "engine/physics/BoxCollider.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace bl;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;

namespace {

using Type = XRJoystick::JoystickType;

// The hook lambdas capture this, so a rig must stay where it was built while the world steps: a
// copy would leave the hooks filling the first rig's list. The object is declared first because
// members initialise in declaration order and the other two references are made from it.
struct JoystickRig {
    GameObject& object;
    Transform& stick;
    XRJoystick& joystick;
    /// Every raise of the two hooks, in order: ('x' or 'y', value).
    std::vector<std::pair<char, float>> raises;

    JoystickRig(TestWorld& w, Type type, float yaw = 0.0f)
        : object(w.Create("Joystick")), stick(w.CreateChild(object, "Stick").GetTransform()),
          joystick(AddJoystick(object)) {
        object.GetTransform().SetRotation(math::Euler(0, yaw, 0));
        // Handle and type are set before the world's first step, so the joystick does not run a
        // frame without its stick.
        joystick.handle = &stick;
        joystick.leverType = type;
        joystick.OnXValueChange.Add([this](float v) { raises.emplace_back('x', v); });
        joystick.OnYValueChange.Add([this](float v) { raises.emplace_back('y', v); });
    }
    static XRJoystick& AddJoystick(GameObject& object) {
        object.AddComponent<BoxCollider>().size = Vector3(0.2f);
        return object.AddComponent<XRJoystick>();
    }
    Vector3 World(const Vector3& local) const { return object.GetTransform().TransformPoint(local); }
};

// Compares by the angle between the rotations and not by components, because q and -q are the same
// rotation.
void ExpectRotation(const Quaternion& actual, const Quaternion& expected) {
    EXPECT_LT(math::Angle(actual, expected), 0.01f);
}

} // namespace

// The value is the tilt over its 30 degree limit, worked out per axis. A hand moved 0.1 m against
// a 0.1 m arm asks for atan(1) = 45 degrees, is held at 30 and reads as 1.
TEST(XRJoystick, HandDisplacementTiltsTheStickUpToThirtyDegreesPerAxis) {
    // tan(15 degrees) is about 0.268, so this is roughly 0.027 m: half the permitted tilt, which
    // reads as 0.5.
    const float fifteen = 0.1f * std::tan(15.0f * Deg2Rad);
    struct Case {
        Type type;
        Vector3 motion; // joystick space
        Vector2 value;
        Vector3 stickEuler;
    };
    // Forward is a positive turn about x, but a lean to the right is a negative turn about z,
    // hence +30 for the left. The one-axis types drop the other part of the motion: (0.1, 0, 0.1)
    // reads (0, 1) as FrontBack and (1, 0) as LeftRight.
    const Case cases[] = {
        {Type::Both, {0, 0, 0.1f}, {0, 1}, {30, 0, 0}},   // forward: the limit
        {Type::Both, {-0.1f, 0, 0}, {-1, 0}, {0, 0, 30}}, // left is negative x; the stick leans left
        {Type::Both, {fifteen, 0, -fifteen}, {0.5f, -0.5f}, {-15, 0, -15}},
        {Type::Both, {0, 0.2f, 0}, {0, 0}, {0, 0, 0}}, // up and down do nothing
        {Type::FrontBack, {0.1f, 0, 0.1f}, {0, 1}, {30, 0, 0}},
        {Type::FrontBack, {-0.1f, 0, 0}, {0, 0}, {0, 0, 0}},
        {Type::LeftRight, {0.1f, 0, 0.1f}, {1, 0}, {0, 0, -30}},
        {Type::None, {0.1f, 0, 0.1f}, {0, 0}, {0, 0, 0}},
    };
    // At 90 degrees the joystick's forward lies along a world side axis, so reading the
    // displacement in world axes would swap the two values and fail.
    for (const float yaw : {0.0f, 90.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "yaw " << yaw << ", type " << static_cast<int>(c.type) << ", motion ("
                         << c.motion.x << ", " << c.motion.y << ", " << c.motion.z << ")");
            TestWorld w;
            JoystickRig rig(w, c.type, yaw);
            ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
            w.Step();
            hand.Grip(true);
            w.Step();
            ASSERT_TRUE(rig.joystick.IsSelected());
            hand.MoveTo(rig.World(Vector3(0, 0.1f, 0) + c.motion));
            w.Step();
            EXPECT_NEAR(rig.joystick.Value().x, c.value.x, 1e-4f);
            EXPECT_NEAR(rig.joystick.Value().y, c.value.y, 1e-4f);
            ExpectRotation(rig.stick.LocalRotation(), math::Euler(c.stickEuler));
            // The size is unsigned, so without two entries the index size() - 2 would wrap round.
            // The last two entries are the latest frame's pair, x before y.
            ASSERT_GE(rig.raises.size(), 2u);
            EXPECT_EQ(rig.raises[rig.raises.size() - 2], std::make_pair('x', rig.joystick.Value().x));
            EXPECT_EQ(rig.raises.back(), std::make_pair('y', rig.joystick.Value().y));
        }
    }
}

TEST(XRJoystick, RaisesNothingBeforeAGrabThenBothHooksEveryGrabbedFrame) {
    TestWorld w;
    JoystickRig rig(w, Type::None);
    ScriptedHand hand(w, InputDevice::RightHand, {0, 0.1f, 0});
    w.Step(3);
    EXPECT_TRUE(rig.raises.empty());
    hand.Grip(true);
    w.Step(3);
    // Three frames times two hooks: the frame in which the grab happens already reports, and a
    // joystick that cannot tilt still reports its zeros.
    ASSERT_EQ(rig.raises.size(), 6u);
    for (std::size_t i = 0; i < rig.raises.size(); ++i)
        EXPECT_EQ(rig.raises[i], std::make_pair(i % 2 == 0 ? 'x' : 'y', 0.0f));
}

TEST(XRJoystick, ReleaseReportsZeroAndReturnsTheStickUpright) {
    TestWorld w;
    JoystickRig rig(w, Type::Both);
    ScriptedHand hand(w, InputDevice::RightHand, {0, 0.1f, 0});
    w.Step();
    hand.Grip(true);
    w.Step();
    hand.MoveBy({0.1f, 0, 0.1f});
    w.Step();
    ASSERT_EQ(rig.joystick.Value(), Vector2(1, 1));
    // From here the list holds just what the release causes. Two steps run but one pair is
    // expected, so zero is reported once and the free joystick then falls silent.
    rig.raises.clear();
    hand.Grip(false);
    w.Step(2);
    EXPECT_FALSE(rig.joystick.IsSelected());
    const std::vector<std::pair<char, float>> expected = {{'x', 0.0f}, {'y', 0.0f}};
    EXPECT_EQ(rig.raises, expected);
    EXPECT_EQ(rig.joystick.Value(), Vector2(0, 0));
    ExpectRotation(rig.stick.LocalRotation(), math::Identity());
}

TEST(XRJoystick, AfterAnyReleaseTheStickWaitsForANewGrab) {
    TestWorld w;
    JoystickRig rig(w, Type::Both);
    rig.joystick.selectMode = InteractableSelectMode::Multiple;
    ScriptedHand left(w, InputDevice::LeftHand, {0.02f, 0.1f, 0});
    ScriptedHand right(w, InputDevice::RightHand, {-0.02f, 0.1f, 0});
    w.Step();
    left.Grip(true);
    w.Step();
    right.Grip(true);
    w.Step();
    // The right hand grabbed last and is the one followed. It sits 0.02 m left of centre, yet x
    // must read exactly 0, so displacement counts from the point of the grab and not from the
    // stick's base.
    right.MoveBy({0, 0, 0.1f});
    left.MoveBy({0.1f, 0, 0}); // not the followed hand
    w.Step();
    EXPECT_EQ(rig.joystick.Value(), Vector2(0, 1));

    left.Grip(false);
    w.Step();
    ASSERT_TRUE(rig.joystick.IsSelected());
    EXPECT_EQ(rig.joystick.Value(), Vector2(0, 0)) << "any release springs the stick back";
    rig.raises.clear();
    // The right hand still selects the joystick but is no longer followed; if it were, this move
    // would give x = -1 and fill the list.
    right.MoveBy({-0.1f, 0, 0});
    w.Step(2);
    EXPECT_TRUE(rig.raises.empty());
    ExpectRotation(rig.stick.LocalRotation(), math::Identity());
}

TEST(XRJoystick, NonFiniteHandPoseWhileHeldKeepsTheTilt) {
    const float fifteen = 0.1f * std::tan(15.0f * Deg2Rad);
    for (const bl::testing::NonFinitePose& pose : bl::testing::NonFinitePoses()) {
        SCOPED_TRACE(pose.name);
        TestWorld w;
        JoystickRig rig(w, Type::Both, 30.0f);
        ScriptedHand hand(w, InputDevice::RightHand, rig.World({0, 0.1f, 0}));
        w.Step();
        hand.Grip(true);
        w.Step();
        hand.MoveTo(rig.World({fifteen, 0.1f, fifteen}));
        w.Step();
        const Vector2 before = rig.joystick.Value();
        ASSERT_NEAR(before.x, 0.5f, 1e-3f);
        ASSERT_NEAR(before.y, 0.5f, 1e-3f);
        const Quaternion tilt = rig.stick.LocalRotation();

        // The list is cleared after the glitch is set but before a step runs, so it covers exactly
        // the three glitched frames, two calls in each.
        hand.Glitch(pose);
        rig.raises.clear();
        w.Step(3);
        ASSERT_TRUE(rig.joystick.IsSelected());
        EXPECT_EQ(rig.joystick.Value(), before);
        ExpectRotation(rig.stick.LocalRotation(), tilt);
        ASSERT_EQ(rig.raises.size(), 6u) << "still reported every processed frame";
        for (const auto& [axis, value] : rig.raises)
            EXPECT_EQ(value, axis == 'x' ? before.x : before.y);

        hand.Recover();
        w.Step();
        // The glitch must not move the point of the grab. From there this is -0.027 m, or -0.5;
        // counted from the last good position it would be about -0.054 m, or -0.94.
        hand.MoveTo(rig.World({-fifteen, 0.1f, 0}));
        w.Step();
        EXPECT_NEAR(rig.joystick.Value().x, -0.5f, 1e-3f);
        EXPECT_NEAR(rig.joystick.Value().y, 0.0f, 1e-3f);
    }
}
