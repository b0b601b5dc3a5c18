#include "engine/render/Camera.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Camera, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    TestWorld w;
    EXPECT_EQ(Camera::Main(), nullptr);

    GameObject& untagged = w.Create("Untagged");
    untagged.AddComponent<Camera>();
    GameObject& inactive = w.Create("Inactive");
    inactive.SetTag("MainCamera");
    inactive.AddComponent<Camera>();
    inactive.SetActive(false);
    GameObject& disabled = w.Create("Disabled");
    disabled.SetTag("MainCamera");
    disabled.AddComponent<Camera>().SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);

    GameObject& head = w.Create("Head");
    head.SetTag("MainCamera");
    auto& camera = head.AddComponent<Camera>();
    GameObject& later = w.Create("Later");
    later.SetTag("MainCamera");
    auto& laterCamera = later.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &camera);

    head.SetActive(false);
    EXPECT_EQ(Camera::Main(), &laterCamera);
}

TEST(Camera, WorldToViewportPointMapsTheViewToUnitSquare) {
    TestWorld w;
    GameObject& head = w.Create("Head", {1, 2, 3});
    auto& camera = head.AddComponent<Camera>();
    camera.fieldOfView = 90; // half-height = depth
    camera.aspect = 2;       // half-width = 2 × depth

    struct Case {
        const char* name;
        Vector3 local; // relative to the camera, before its turn
        Vector3 expected;
    };
    const Case cases[] = {
        {"centre", {0, 0, 5}, {0.5f, 0.5f, 5}},          {"top edge", {0, 5, 5}, {0.5f, 1, 5}},
        {"bottom-left corner", {-10, -5, 5}, {0, 0, 5}}, {"right edge", {4, 0, 2}, {1, 0.5f, 2}},
        {"behind", {0, 0, -2}, {0.5f, 0.5f, -2}},
    };
    for (float yaw : {0.0f, 90.0f}) {
        head.GetTransform().SetRotation(math::Euler(0, yaw, 0));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at yaw " + std::to_string(yaw));
            Vector3 world = head.GetTransform().Position() + head.GetTransform().Rotation() * c.local;
            Vector3 viewport = camera.WorldToViewportPoint(world);
            EXPECT_NEAR(viewport.x, c.expected.x, 1e-4f);
            EXPECT_NEAR(viewport.y, c.expected.y, 1e-4f);
            EXPECT_NEAR(viewport.z, c.expected.z, 1e-4f);
        }
    }
    Vector3 inPlane =
        camera.WorldToViewportPoint(head.GetTransform().Position() + head.GetTransform().Right());
    EXPECT_TRUE(std::isfinite(inPlane.x) && std::isfinite(inPlane.y));
    EXPECT_NEAR(inPlane.z, 0.0f, 1e-5f);
    EXPECT_GT(std::abs(inPlane.x - 0.5f), 1.0f) << "far outside the view";
}
