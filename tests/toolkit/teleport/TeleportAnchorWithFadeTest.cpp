/*
 * Checks that the anchor holds back the notification that triggers its teleport until the fade
 * canvas covers the view, then handles it, lets the player move and fades back. Each test builds a
 * TeleportFadeRig, makes the pad through Anchor, and works the grip while stepping frames. The rig
 * logs events with their frame, and Names returns and empties that log, so each check sees only
 * what came since the last call.
 */
#include "toolkit/teleport/TeleportAnchorWithFade.h"

#include "TeleportFadeRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TeleportFadeRig;
using Events = std::vector<std::string>;
using Trigger = BaseTeleportationInteractable::TeleportTrigger;

namespace {
// The destination must be the rig's spot, because the rig notes "teleported" only when the head
// reaches its x position.
TeleportAnchorWithFade& Anchor(TeleportFadeRig& t, Trigger trigger) {
    return t.Target<TeleportAnchorWithFade>([&](TeleportAnchorWithFade& anchor) {
        anchor.teleportTrigger = trigger;
        anchor.teleportAnchorTransform = &t.spot->GetTransform();
    });
}
} // namespace

TEST(TeleportAnchorWithFade, ReleaseFadesTeleportsWhileCoveredAndFadesBack) {
    TeleportFadeRig t;
    TeleportAnchorWithFade& anchor = Anchor(t, Trigger::OnSelectExited);
    EXPECT_EQ(anchor.GetFadeCanvas(), t.fade);
    t.Grab();
    t.Step();
    EXPECT_EQ(t.Names(), Events{"selectEntered"}) << "selecting only gets the anchor's own handling";
    EXPECT_FLOAT_EQ(t.fade->Alpha(), 0.0f);

    t.Release();
    t.Step();
    const std::uint64_t released = t.Frame();
    EXPECT_EQ(t.Names(), Events{}) << "the release is held back until the view is covered";
    EXPECT_TRUE(t.fade->CurrentRoutine().IsRunning());
    // The fade in needs 0.25 s, so at 0.2 s the view is not yet covered.
    t.StepSeconds(0.2);
    EXPECT_FALSE(t.arrived);

    t.StepSeconds(0.15);
    // FrameOf returns 0 for an event that was not noted, and the unsigned subtraction below would
    // then wrap. It reads the same log that Names empties, so Names must wait until the frames are
    // compared.
    ASSERT_NE(t.FrameOf("selectExited"), 0u);
    // The fade in writes 0 at the release and passes 1 after 0.25 s; it ends one frame later, and
    // then the handling runs and the provider moves the player at its next update.
    const std::uint64_t handled = t.FrameOf("selectExited");
    // At 72 frames per second 0.25 s is 18 frames, and the closing frame of the fade brings it to
    // about 19.
    EXPECT_GE(handled - released, 18u);
    EXPECT_LE(handled - released, 20u);
    EXPECT_LE(t.FrameOf("teleported") - handled, 1u);
    EXPECT_GT(t.fade->Alpha(), 0.5f) << "the view is still covered when the player arrives";
    EXPECT_EQ(t.Names(), (Events{"selectExited", "teleported"}));

    t.StepSeconds(0.3);
    // The fade out passes 0 before it ends, as the fade in passes 1, so the last alpha is below
    // zero.
    EXPECT_LT(t.fade->Alpha(), 0.0f) << "faded back to clear";
    EXPECT_FALSE(t.fade->CurrentRoutine().IsRunning());
}

TEST(TeleportAnchorWithFade, ASelectTriggerTeleportsOnceAfterTheFade) {
    TeleportFadeRig t;
    Anchor(t, Trigger::OnSelectEntered);
    t.Grab();
    t.Step();
    EXPECT_EQ(t.Names(), Events{}) << "not at the moment of selection";
    t.StepSeconds(0.5);
    // One copy serves both counts, since a second call to Names would return nothing.
    const Events events = t.Names();
    EXPECT_EQ(std::count(events.begin(), events.end(), "selectEntered"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "teleported"), 1);
}

TEST(TeleportAnchorWithFade, NotificationsThatAreNotTheTriggerPassStraightThrough) {
    TeleportFadeRig t;
    TeleportAnchorWithFade& anchor = Anchor(t, Trigger::OnSelectExited);
    t.Grab();
    t.Step();
    t.Names();
    // The manager is called directly, so the events are noted without stepping a frame.
    t.rig.manager->ActivateEnter(*t.rig.right, anchor);
    t.rig.manager->ActivateExit(*t.rig.right, anchor);
    EXPECT_EQ(t.Names(), (Events{"activated", "deactivated"}));
    EXPECT_FALSE(t.fade->CurrentRoutine().IsRunning()) << "no fade for them";
}

TEST(TeleportAnchorWithFade, WithoutAFadeCanvasItSaysSoAndTeleportsAtOnce) {
    TeleportFadeRig t;
    // This comes before the pad is made, because the anchor has already looked for its canvas when
    // Anchor returns.
    t.fadeObject->SetActive(false);
    TeleportAnchorWithFade& anchor = Anchor(t, Trigger::OnSelectExited);
    EXPECT_EQ(anchor.GetFadeCanvas(), nullptr) << "only active objects are searched";
    t.Grab();
    t.Step();
    t.Names();
    t.Release();
    t.Step();
    EXPECT_TRUE(t.rig.test.log().Contains(
        LogLevel::Error,
        "TeleportAnchorWithFade on 'Pad' could not find a FadeCanvas. Teleport will continue without fade."));
    // The provider moves the player at its next update, so the arrival can need one more frame.
    t.Step();
    EXPECT_EQ(t.Names(), (Events{"selectExited", "teleported"}));
}
