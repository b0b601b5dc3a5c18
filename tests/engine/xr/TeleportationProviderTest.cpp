/*
 * Queues teleport requests on an XR rig and checks where the head and the origin end up and which
 * way they face. Queueing only accepts or refuses a request; the rig moves in the step that
 * follows, so each test steps before it looks.
 */
#include "engine/xr/TeleportationProvider.h"

#include "XrTestRig.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

namespace {
struct TeleportRig : XrTestRig {
    TeleportRig() {
        provider = &origin->AddComponent<TeleportationProvider>();
        SetHead(Vector3(0.3f, 1.7f, -0.2f)); // the head is off the origin's centre
        Step();
    }
    TeleportationProvider* provider = nullptr;
};
} // namespace

TEST(TeleportationProvider, PutsTheHeadAboveTheDestination) {
    // The rig starts at a yaw of 30 and the destination asks for 90. Only TargetUpAndForward takes
    // the destination's yaw; the other two modes keep 30.
    const struct {
        MatchOrientation mode;
        float destinationYaw;
        float expectedYaw;
    } cases[] = {{MatchOrientation::WorldSpaceUp, 90, 30},
                 {MatchOrientation::None, 90, 30},
                 {MatchOrientation::TargetUpAndForward, 90, 90}};
    for (const auto& c : cases) {
        TeleportRig rig;
        rig.origin->GetTransform().SetRotation(math::Euler(0, 30, 0));
        TeleportRequest request;
        request.destinationPosition = Vector3(4, 0.5f, 6);
        request.destinationRotation = math::Euler(0, c.destinationYaw, 0);
        request.matchOrientation = c.mode;
        request.requestTime = rig.test.world().GetClock().time;
        ASSERT_TRUE(rig.provider->QueueTeleportRequest(request));
        rig.Step();
        // The head is 0.3 m and -0.2 m off the origin's centre, so putting the origin itself at
        // (4, 6) would leave the head about 0.36 m away from it.
        const Vector3 headPosition = rig.head->GetTransform().Position();
        EXPECT_NEAR(headPosition.x, 4.0f, 1e-4f);
        EXPECT_NEAR(headPosition.z, 6.0f, 1e-4f);
        EXPECT_NEAR(headPosition.y, 0.5f + 1.7f, 1e-4f); // the origin's floor at the destination
        EXPECT_NEAR(rig.origin->GetTransform().Position().y, 0.5f, 1e-4f);
        // With TargetUpAndForward the head (looking along the origin) faces the destination's way.
        EXPECT_NEAR(rig.head->GetTransform().EulerAngles().y, c.expectedYaw, 1e-2f)
            << static_cast<int>(c.mode);
        EXPECT_FALSE(rig.provider->HasPendingRequest());
    }
}

TEST(TeleportationProvider, WorldSpaceUpStandsATiltedRigUpright) {
    TeleportRig rig;
    rig.origin->GetTransform().SetRotation(math::Euler(20, 0, 10));
    rig.provider->QueueTeleportRequest(
        {Vector3(1, 0, 1), math::Identity(), 0, MatchOrientation::WorldSpaceUp});
    rig.Step();
    EXPECT_LT(glm::length(rig.origin->GetTransform().Up() - math::Up()), 1e-4f);
}

TEST(TeleportationProvider, ADisabledProviderTakesNoRequest) {
    TeleportRig rig;
    rig.provider->SetEnabled(false);
    EXPECT_FALSE(rig.provider->QueueTeleportRequest({Vector3(9, 0, 9)}));
    rig.provider->SetEnabled(true);
    // A request kept from the disabled spell would be carried out in this step and move the rig
    // towards x = 9; staying at 0 shows that it was dropped.
    rig.Step();
    EXPECT_NEAR(rig.origin->GetTransform().Position().x, 0.0f, 1e-6f);
}
