/*
 * Checks that the area delays only its trigger notification until the fade in is over, and how it
 * finds its canvas. Unlike the anchor, it accepts a canvas on an inactive object and searches
 * again at a later teleport if it has none. The tests raise activation straight through the
 * interaction manager, so events that are not held back are noted without a step.
 */
#include "toolkit/teleport/TeleportAreaWithFade.h"

#include "TeleportFadeRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TeleportFadeRig;
using Events = std::vector<std::string>;
using Trigger = BaseTeleportationInteractable::TeleportTrigger;

namespace {
// 'Pad' is the name the rig's Target gives the object it creates.
const char* const NoCanvasError =
    "TeleportAreaWithFade on 'Pad' could not find a FadeCanvas. Teleport will continue without fade.";
} // namespace

TEST(TeleportAreaWithFade, TheTriggerIsHandledAfterTheFadeInAndTheOthersAtOnce) {
    TeleportFadeRig t;
    TeleportAreaWithFade& area = t.Target<TeleportAreaWithFade>(
        [](TeleportAreaWithFade& a) { a.teleportTrigger = Trigger::OnActivated; });
    t.Grab();
    t.Step();
    EXPECT_EQ(t.Names(), Events{"selectEntered"});
    t.rig.manager->ActivateEnter(*t.rig.right, area);
    EXPECT_EQ(t.Names(), Events{}) << "the trigger waits for the fade";
    // The deactivation overtakes the activation still held back, so listeners get the two in
    // reverse order.
    t.rig.manager->ActivateExit(*t.rig.right, area);
    EXPECT_EQ(t.Names(), Events{"deactivated"});
    t.StepSeconds(0.2);
    EXPECT_EQ(t.Names(), Events{});
    // This makes 0.3 s in total, just past the 0.25 s fade in.
    t.StepSeconds(0.1);
    EXPECT_EQ(t.Names(), Events{"activated"});
    EXPECT_TRUE(t.fade->CurrentRoutine().IsRunning()) << "the fade out has begun";
    EXPECT_GT(t.fade->Alpha(), 0.5f) << "and has only just begun";
}

TEST(TeleportAreaWithFade, FindsACanvasOnAnInactiveObjectWhenTheFieldIsEmpty) {
    TeleportFadeRig t;
    t.fadeObject->SetActive(false);
    TeleportAreaWithFade& area = t.Target<TeleportAreaWithFade>([](TeleportAreaWithFade&) {});
    EXPECT_EQ(area.fadeCanvas.Get(), t.fade);
}

TEST(TeleportAreaWithFade, WithoutAnyCanvasEachTeleportLogsAndGoesAtOnceUntilOneExists) {
    TeleportFadeRig t;
    World& world = t.rig.test.world();
    // Deactivating the object would not do here, since the area would still find its canvas.
    world.Destroy(t.fadeObject);
    t.Step();
    TeleportAreaWithFade& area = t.Target<TeleportAreaWithFade>(
        [](TeleportAreaWithFade& a) { a.teleportTrigger = Trigger::OnActivated; });
    EXPECT_EQ(area.fadeCanvas.Get(), nullptr);
    t.Grab();
    t.Step();
    t.Names();
    // The second round shows that a failed search is repeated and logged again, not remembered.
    for (int i = 0; i < 2; ++i) {
        t.rig.manager->ActivateEnter(*t.rig.right, area);
        EXPECT_EQ(t.Names(), Events{"activated"});
    }
    EXPECT_EQ(t.rig.test.log().Count(LogLevel::Error, NoCanvasError), 2);

    GameObject& late = t.rig.test.Create("Late Fade");
    late.AddComponent<Canvas>();
    late.AddComponent<CanvasGroup>();
    auto& fade = late.AddComponent<FadeCanvas>();
    t.rig.manager->ActivateEnter(*t.rig.right, area);
    EXPECT_EQ(area.fadeCanvas.Get(), &fade) << "a canvas that exists by the next teleport is picked up";
    // With a canvas found, the activation is held for the fade again, and the error count stays at
    // 2.
    EXPECT_EQ(t.Names(), Events{});
    EXPECT_EQ(t.rig.test.log().Count(LogLevel::Error, NoCanvasError), 2);
}
