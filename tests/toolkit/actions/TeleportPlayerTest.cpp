/*
 * Checks that TeleportPlayer queues a request only when both anchor and provider are set, and that
 * stepping the rig then carries the player to the anchor.
 */
#include "toolkit/actions/TeleportPlayer.h"

#include "engine/xr/XrTestRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(TeleportPlayer, MovesThePlayerToTheAnchorsSpotOnlyWithAnchorAndProvider) {
    XrTestRig rig;
    auto& provider = rig.origin->AddComponent<TeleportationProvider>();
    GameObject& spot = rig.test.Create("Spot", {4, 0, -2});
    auto& anchor = spot.AddComponent<TeleportationAnchor>();
    auto& teleport = rig.test.Create("Pad").AddComponent<TeleportPlayer>();

    teleport.provider = &provider;
    teleport.Teleport();
    EXPECT_FALSE(provider.HasPendingRequest()) << "no anchor, no request";
    teleport.anchor = &anchor;
    // The anchor is set but the provider is null, so this call only has to return.
    teleport.provider = nullptr;
    teleport.Teleport();

    teleport.provider = &provider;
    teleport.Teleport();
    EXPECT_TRUE(provider.HasPendingRequest());
    // Teleport only leaves a pending request; the move happens during these steps.
    rig.Step(2);
    const Vector3 head = rig.xrOrigin->CameraPosition();
    EXPECT_NEAR(head.x, 4.0f, 1e-3f);
    EXPECT_NEAR(head.z, -2.0f, 1e-3f);
}
