/*
 * Points a ray from the left hand at a floor slab and checks that closing the grip only selects
 * the area, while opening it moves the rig. The origin carries the provider, so the result is read
 * from the position of the head.
 */
#include "engine/xr/TeleportationArea.h"

#include "XrTestRig.h"
#include "engine/physics/BoxCollider.h"
#include "engine/xr/TeleportationProvider.h"
#include "engine/xr/XRRayInteractor.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::XrTestRig;

TEST(TeleportationArea, TeleportsToWhereTheRayMetItOnRelease) {
    XrTestRig rig;
    rig.origin->AddComponent<TeleportationProvider>();
    // The slab is 0.1 thick and centred at y = -0.05, so its top face lies at y = 0. From height 1
    // at 45 degrees the ray therefore lands at z = 1.
    GameObject& floor = rig.test.Create("Floor", Vector3(0, -0.05f, 0));
    floor.AddComponent<BoxCollider>().size = Vector3(20, 0.1f, 20);
    auto& area = floor.AddComponent<TeleportationArea>();
    GameObject& pointer = rig.test.CreateChild(*rig.cameraOffset, "Pointer");
    pointer.AddComponent<TrackedPoseDriver>().device = InputDevice::LeftHand;
    auto& ray = pointer.AddComponent<XRRayInteractor>();
    ray.handedness = Handedness::Left;
    rig.left->SetEnabled(false);

    // Point down and forward: from 1 m up at 45 degrees the ray meets the floor 1 m ahead.
    rig.input().SetPose(InputDevice::LeftHand, Vector3(0, 1, 0), math::Euler(45, 0, 0));
    rig.Grip(InputDevice::LeftHand, 1.0f);
    rig.Step();
    ASSERT_TRUE(area.IsSelectedBy(ray));
    XRRayHit hit;
    ASSERT_TRUE(ray.TryGetCurrentRaycastHit(hit));
    EXPECT_EQ(hit.interactable.Get(), &area);
    EXPECT_NEAR(rig.head->GetTransform().Position().z, 0.0f, 1e-4f); // not yet: release teleports

    rig.Grip(InputDevice::LeftHand, 0.0f);
    rig.Step();
    const Vector3 head = rig.head->GetTransform().Position();
    EXPECT_NEAR(head.x, 0.0f, 1e-3f);
    EXPECT_NEAR(head.z, 1.0f, 1e-3f);
}
