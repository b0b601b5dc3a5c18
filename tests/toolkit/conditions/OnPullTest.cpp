/*
 * Checks a component that measures how far an interactor has moved since a check began, and raises
 * begin and end as that distance crosses a threshold. The first three tests use PullRig:
 * BeginCheck notes the hand and its position, MoveHand places the hand and steps one frame so the
 * distance is tested, and Take returns what that raised. The last test starts the check from a
 * grab handle's select event instead.
 */
#include "toolkit/conditions/OnPull.h"

#include "HookRecorder.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XrTestRig.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::HookRecorder;
using bl::testing::TestWorld;
using Events = std::vector<std::string>;

namespace {
// A hand at (0, 1, 0) and a pull component on an object of its own. The hand moves along x only,
// so its x is the pulled distance for a check begun at the starting place. The hooks are added in
// the constructor body because `record`, declared last, is constructed last.
struct PullRig {
    explicit PullRig(TestWorld& w)
        : hand(w.Create("Hand", {0, 1, 0}).AddComponent<XRDirectInteractor>()),
          pull(w.Create("Rope").AddComponent<OnPull>()) {
        pull.OnBegin.Add(record.Note("begin"));
        pull.OnEnd.Add(record.Note("end"));
    }
    void MoveHand(TestWorld& w, float x) {
        hand.GetTransform().SetPosition({x, 1, 0});
        w.Step();
    }
    XRDirectInteractor& hand;
    OnPull& pull;
    HookRecorder record;
};
} // namespace

TEST(OnPull, BeginsOnlyBeyondTheThresholdAndEndsWhenBackWithin) {
    const struct {
        float distance;
        Events expected;
    } cases[] = {{1.0f, {}}, {1.01f, {"begin"}}};
    // The threshold is left at its default: a pull of exactly 1 m raises nothing, while 1.01 m
    // begins. Each case gets a fresh world, so no result carries over.
    for (const auto& c : cases) {
        TestWorld w;
        PullRig rig(w);
        rig.pull.BeginCheck(&rig.hand);
        EXPECT_EQ(rig.pull.StartPosition(), Vector3(0, 1, 0));
        EXPECT_EQ(rig.record.Take(), Events{}) << "beginning a check raises nothing";
        rig.MoveHand(w, c.distance);
        EXPECT_EQ(rig.record.Take(), c.expected) << "pulled " << c.distance << " m";
    }
    TestWorld w;
    PullRig rig(w);
    rig.pull.BeginCheck(&rig.hand);
    rig.MoveHand(w, 1.5f);
    rig.MoveHand(w, 2.0f);
    EXPECT_EQ(rig.record.Take(), Events{"begin"}) << "staying beyond raises nothing more";
    rig.MoveHand(w, 0.5f);
    EXPECT_EQ(rig.record.Take(), Events{"end"});
}

TEST(OnPull, EveryEndOfACheckRaisesEndAndABrokenCheckEndsAgainOnTheNextOne) {
    TestWorld w;
    PullRig rig(w);
    rig.pull.EndCheck(nullptr);
    EXPECT_EQ(rig.record.Take(), Events{"end"}) << "also without a check begun";

    rig.pull.BeginCheck(&rig.hand);
    rig.MoveHand(w, 1.5f);
    rig.pull.EndCheck(&rig.hand);
    EXPECT_EQ(rig.record.Take(), (Events{"begin", "end"}));
    EXPECT_EQ(rig.pull.PullInteractor(), nullptr);
    // The pull to 1.5 m set this flag and EndCheck leaves it set. That is why the next check
    // raises end on its first frame: at distance 0 the kept result flips back.
    EXPECT_TRUE(rig.pull.WithinThreshold()) << "ending a check keeps the last result";
    w.Step();
    EXPECT_EQ(rig.record.Take(), Events{}) << "no check runs";

    rig.pull.BeginCheck(&rig.hand);
    w.Step();
    EXPECT_EQ(rig.record.Take(), Events{"end"}) << "the new check starts at distance 0";
}

TEST(OnPull, StopsTestingWhenTheInteractorIsGone) {
    TestWorld w;
    PullRig rig(w);
    rig.pull.BeginCheck(&rig.hand);
    // `rig.hand` refers to a destroyed component from here on, so nothing below may use it.
    w.world().Destroy(&rig.hand.GetGameObject());
    w.Step(2);
    EXPECT_EQ(rig.record.Take(), Events{});
}

TEST(OnPull, GivenTheInteractableOfASelectEventItWatchesTheHandSelectingIt) {
    bl::testing::XrTestRig rig;
    XRGrabInteractable& handle = rig.Ball("Handle", Vector3(0, 1, 0.5f));
    auto& pull = rig.test.Create("Rope").AddComponent<OnPull>();
    // What a scene binding of the interactable's select hook hands to BeginCheck.
    handle.selectEntered.Add(
        [&](const SelectEnterEventArgs& args) { pull.BeginCheck(args.interactableObject.Get()); });
    rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
    rig.Grip(InputDevice::RightHand, 1.0f);
    rig.Step();
    // BeginCheck was given the handle, not the hand, so this shows that the component looked up
    // the interactor selecting it.
    EXPECT_EQ(pull.PullInteractor(), rig.right);
    EXPECT_EQ(pull.StartPosition(), rig.right->GetTransform().Position());
}
