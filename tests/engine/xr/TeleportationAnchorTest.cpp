/*
 * Takes an anchor through grip, trigger press, trigger release and grip release, once for each
 * trigger setting, and checks at which stage the rig jumps. A provider on the rig's origin carries
 * out the move. Every case builds its own rig, so the head starts away from the destination.
 */
#include "engine/xr/TeleportationAnchor.h"

#include "XrTestRig.h"
#include "engine/xr/TeleportationProvider.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(TeleportationAnchor, TeleportsOnItsTriggerNotification) {
    using Trigger = BaseTeleportationInteractable::TeleportTrigger;
    // Once the head has arrived it stays there, so each row turns true at its own stage and
    // remains true.
    const struct {
        Trigger trigger;
        bool afterSelect;
        bool afterActivate;
        bool afterDeactivate;
        bool afterRelease;
    } cases[] = {{Trigger::OnSelectEntered, true, true, true, true},
                 {Trigger::OnActivated, false, true, true, true},
                 {Trigger::OnDeactivated, false, false, true, true},
                 {Trigger::OnSelectExited, false, false, false, true}};
    for (const auto& c : cases) {
        XrTestRig rig;
        rig.origin->AddComponent<TeleportationProvider>();
        GameObject& pad = rig.test.Create("Pad", Vector3(0, 1, 0.5f));
        pad.AddComponent<SphereCollider>().radius = 0.05f;
        GameObject& spot = rig.test.Create("Spot", Vector3(10, 0, 0));
        auto& anchor = pad.AddComponent<TeleportationAnchor>();
        anchor.teleportAnchorTransform = &spot.GetTransform();
        anchor.teleportTrigger = c.trigger;
        int activations = 0;
        anchor.activated.Add([&](const ActivateEventArgs&) { ++activations; });
        auto arrived = [&] { return std::abs(rig.head->GetTransform().Position().x - 10.0f) < 1e-3f; };

        // The hand is 0.05 m from the pad's centre, equal to the collider's radius, so the grip
        // can select it.
        rig.SetHand(InputDevice::RightHand, Vector3(0, 1, 0.45f));
        rig.Grip(InputDevice::RightHand, 1.0f);
        rig.Step();
        EXPECT_EQ(arrived(), c.afterSelect) << static_cast<int>(c.trigger);
        rig.Trigger(InputDevice::RightHand, 1.0f);
        rig.Step();
        EXPECT_EQ(arrived(), c.afterActivate) << static_cast<int>(c.trigger);
        // With OnSelectEntered the rig has already jumped 10 m away from the pad, so the selection
        // has to outlast the move for this to be 1.
        EXPECT_EQ(activations, 1); // the hook is raised whatever the trigger
        rig.Trigger(InputDevice::RightHand, 0.0f);
        rig.Step();
        EXPECT_EQ(arrived(), c.afterDeactivate) << static_cast<int>(c.trigger);
        rig.Grip(InputDevice::RightHand, 0.0f);
        rig.Step();
        EXPECT_EQ(arrived(), c.afterRelease) << static_cast<int>(c.trigger);
    }
}
