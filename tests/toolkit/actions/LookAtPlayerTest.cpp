/*
 * Turns a sign relative to a camera rig and checks that chosen axes follow the player while the
 * others keep their angles from creation. The rotation is worked out anew at each step, so the
 * test changes a field or a position, steps and reads the angles.
 */
#include "toolkit/actions/LookAtPlayer.h"

#include "engine/render/Camera.h"
#include "engine/xr/XROrigin.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// A minimal rig with its camera at a head height of 1.6 m.
struct Player {
    explicit Player(TestWorld& w) {
        GameObject& rig = w.Create("XR Origin");
        GameObject& head = w.CreateChild(rig, "Main Camera", {0, 1.6f, 0});
        camera = &head.AddComponent<Camera>();
        rig.AddComponent<XROrigin>().camera = camera;
    }
    Camera* camera = nullptr;
};
} // namespace

TEST(LookAtPlayer, FollowsOnlyTheChosenAxes) {
    TestWorld w;
    Player player(w);
    // Level with the camera, so the direction between them has no pitch.
    GameObject& sign = w.Create("Sign", {3, 1.6f, 0});
    // Tilted on x and z, so a change to an axis that was not chosen would be noticed.
    sign.GetTransform().SetRotation(math::Euler(10, 0, 5));
    auto& look = sign.AddComponent<LookAtPlayer>();
    ASSERT_NE(look.CameraObject(), nullptr);

    w.Step();
    EXPECT_TRUE(math::Angle(sign.GetTransform().Rotation(), math::Euler(10, 0, 5)) < 1e-2f)
        << "no axis chosen: the rotation from creation, every frame";

    look.lookY = true;
    w.Step();
    const Vector3 e = sign.GetTransform().EulerAngles();
    EXPECT_NEAR(e.y, 90.0f, 0.1f) << "facing away from the player, along +x";
    EXPECT_NEAR(e.x, 10.0f, 0.1f);
    EXPECT_NEAR(e.z, 5.0f, 0.1f);

    // Away from the player is now -z, a yaw of 180 degrees.
    sign.GetTransform().SetPosition({0, 1.6f, -3});
    w.Step();
    EXPECT_NEAR(sign.GetTransform().EulerAngles().y, 180.0f, 0.1f);
}
