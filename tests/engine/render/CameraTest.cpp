#include "engine/render/Camera.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Camera, MainIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
    TestWorld w;
    EXPECT_EQ(Camera::Main(w.world()), nullptr);

    GameObject& untagged = w.Create("Untagged");
    untagged.AddComponent<Camera>();
    GameObject& inactive = w.Create("Inactive");
    inactive.SetTag("MainCamera");
    inactive.AddComponent<Camera>();
    inactive.SetActive(false);
    GameObject& disabled = w.Create("Disabled");
    disabled.SetTag("MainCamera");
    disabled.AddComponent<Camera>().SetEnabled(false);
    EXPECT_EQ(Camera::Main(w.world()), nullptr);

    GameObject& head = w.Create("Head");
    head.SetTag("MainCamera");
    auto& camera = head.AddComponent<Camera>();
    GameObject& later = w.Create("Later");
    later.SetTag("MainCamera");
    auto& laterCamera = later.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(w.world()), &camera);

    head.SetActive(false);
    EXPECT_EQ(Camera::Main(w.world()), &laterCamera);
    TestWorld other;
    EXPECT_EQ(Camera::Main(other.world()), nullptr) << "another world's camera is not this one's";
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

namespace {

// A world point through a view and a projection, as normalised device coordinates.
Vector3 ToDevice(const Camera& camera, Eye eye, const Vector3& world) {
    const Vector4 clip = camera.ProjectionMatrix(eye) * camera.ViewMatrix(eye) * Vector4(world, 1.0f);
    return Vector3(clip) / clip.w;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(Camera, StereoEyesSitHalfTheSeparationEachSideAlongTheCamerasRight) {
    TestWorld w;
    GameObject& head = w.Create("Head", {0, 1.6f, 0});
    auto& camera = head.AddComponent<Camera>();
    EXPECT_EQ(camera.ViewCount(), 1);
    EXPECT_EQ(camera.ViewEye(0), Eye::Mono);
    ExpectNear(camera.EyePosition(Eye::Mono), {0, 1.6f, 0});

    camera.stereoEnabled = true;
    camera.stereoSeparation = 0.064f;
    ASSERT_EQ(camera.ViewCount(), 2);
    EXPECT_EQ(camera.ViewEye(0), Eye::Left);
    EXPECT_EQ(camera.ViewEye(1), Eye::Right);

    struct Case {
        float yaw;
        Vector3 left, right;
    };
    // Turned 90° about y the camera's right is −z, so the left eye moves to +z.
    const Case cases[] = {
        {0, {-0.032f, 1.6f, 0}, {0.032f, 1.6f, 0}},
        {90, {0, 1.6f, 0.032f}, {0, 1.6f, -0.032f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw));
        head.GetTransform().SetRotation(math::Euler(0, c.yaw, 0));
        ExpectNear(camera.EyePosition(Eye::Left), c.left);
        ExpectNear(camera.EyePosition(Eye::Right), c.right);
        for (Eye eye : {Eye::Left, Eye::Right}) {
            // The view matrix puts the eye at its own origin, looking along +z with the camera.
            const Vector3 position = camera.EyePosition(eye);
            ExpectNear(Vector3(camera.ViewMatrix(eye) * Vector4(position, 1)), {0, 0, 0});
            const Vector3 ahead = position + head.GetTransform().Forward() * 2.0f;
            ExpectNear(Vector3(camera.ViewMatrix(eye) * Vector4(ahead, 1)), {0, 0, 2});
        }
        // A point straight ahead of the centre is right of the left eye's axis, left of the right's.
        const Vector3 ahead = head.GetTransform().Position() + head.GetTransform().Forward() * 2.0f;
        EXPECT_NEAR((camera.ViewMatrix(Eye::Left) * Vector4(ahead, 1)).x, 0.032f, 1e-5f);
        EXPECT_NEAR((camera.ViewMatrix(Eye::Right) * Vector4(ahead, 1)).x, -0.032f, 1e-5f);
    }
}

TEST(Camera, ProjectionMapsNearPlaneToMinusOneAndFarPlaneToOne) {
    TestWorld w;
    GameObject& head = w.Create("Head", {0, 1.6f, 0});
    auto& camera = head.AddComponent<Camera>();
    camera.fieldOfView = 90; // the top edge at depth d is d above the axis
    camera.aspect = 2;
    camera.nearClipPlane = 0.1f;
    camera.farClipPlane = 100;
    camera.stereoEnabled = true;
    const Vector3 eye = camera.EyePosition(Eye::Left);

    struct Case {
        const char* name;
        Vector3 offset; // from the left eye, in world terms (the camera is not turned)
        Vector3 expected;
    };
    const Case cases[] = {
        {"near plane centre", {0, 0, 0.1f}, {0, 0, -1}},
        {"far plane centre", {0, 0, 100}, {0, 0, 1}},
        {"near plane top edge", {0, 0.1f, 0.1f}, {0, 1, -1}},
        {"near plane right edge", {0.2f, 0, 0.1f}, {1, 0, -1}},
        {"far plane bottom-left corner", {-200, -100, 100}, {-1, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(ToDevice(camera, Eye::Left, eye + c.offset), c.expected, 2e-4f);
    }
    // Between the planes depth grows with distance.
    EXPECT_LT(ToDevice(camera, Eye::Left, eye + Vector3(0, 0, 1)).z,
              ToDevice(camera, Eye::Left, eye + Vector3(0, 0, 2)).z);
}

TEST(Camera, RuntimeEyePosesAndAsymmetricFieldsOfViewReplaceTheDefaults) {
    TestWorld w;
    GameObject& head = w.Create("Head", {0, 1.6f, 0});
    auto& camera = head.AddComponent<Camera>();
    camera.stereoEnabled = true;
    camera.nearClipPlane = 0.5f;
    camera.farClipPlane = 50;

    // An eye turned 10° inwards and set 0.03 m left, as a runtime reports it relative to the head.
    const Quaternion inward = math::Euler(0, 10, 0);
    camera.SetEyePoseOffset(Eye::Left, {-0.03f, 0.01f, 0}, inward);
    ExpectNear(camera.EyePosition(Eye::Left), {-0.03f, 1.61f, 0});
    EXPECT_LT(math::Angle(camera.EyeRotation(Eye::Left), inward), 1e-2f);
    // The other eye keeps the offset the separation gives.
    ExpectNear(camera.EyePosition(Eye::Right), {0.032f, 1.6f, 0});

    // Edges 40° left, 50° right, 30° up, 45° down of the eye's forward.
    camera.SetEyeFieldOfView(Eye::Left, {-40, 50, 30, -45});
    const Vector3 eye = camera.EyePosition(Eye::Left);
    const Quaternion turn = camera.EyeRotation(Eye::Left);
    auto along = [&](float yaw, float pitchUp, float depth) {
        // A point at `depth` in the eye's space whose direction makes those edge angles.
        Vector3 local(std::tan(yaw * Deg2Rad) * depth, std::tan(pitchUp * Deg2Rad) * depth, depth);
        return eye + turn * local;
    };
    ExpectNear(ToDevice(camera, Eye::Left, along(-40, 0, 0.5f)), {-1, 0.2679f, -1}, 2e-3f);
    ExpectNear(ToDevice(camera, Eye::Left, along(50, 30, 50)), {1, 1, 1}, 2e-3f);
    EXPECT_NEAR(ToDevice(camera, Eye::Left, along(0, -45, 5)).y, -1, 1e-3f);
    EXPECT_NE(camera.ProjectionMatrix(Eye::Left), camera.ProjectionMatrix(Eye::Right));

    camera.ResetEyePoseOffsets();
    camera.ResetEyeFieldOfViews();
    ExpectNear(camera.EyePosition(Eye::Left), {-0.032f, 1.6f, 0});
    EXPECT_EQ(camera.ProjectionMatrix(Eye::Left), camera.ProjectionMatrix(Eye::Right));
    EXPECT_EQ(camera.ProjectionMatrix(Eye::Left),
              Camera::PerspectiveProjection(camera.fieldOfView, camera.aspect, 0.5f, 50));
}
