/*
 * Fires copies of object templates from a muzzle and checks where they appear and how fast they
 * fly. The templates are written to a folder and installed before the launcher names them. One has
 * a rigid body and takes the launch force at the next step, the other has none and just stays at
 * the muzzle.
 */
#include "toolkit/actions/LaunchProjectile.h"

#include "TemplateFolder.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

TEST(LaunchProjectile, FiresACopyFromTheStartPointAlongItsForward) {
    TestWorld w;
    TemplateFolder folder(w);
    // Gravity is off, so the launch force alone decides the velocity measured below.
    folder.WriteObject("Dart", "Untagged",
                       R"({ "type": "SphereCollider", "fields": { "radius": 0.05 } },
                          { "type": "Rigidbody", "fields": { "mass": 0.5, "useGravity": false } })");
    folder.WriteObject("Marker");
    folder.Install();
    GameObject& muzzle = w.Create("Muzzle", {1, 1, 0});
    muzzle.GetTransform().SetRotation(math::Euler(0, 90, 0)); // forward is world +x
    auto& launcher = w.Create("Launcher").AddComponent<LaunchProjectile>();
    launcher.projectileTemplate = "Dart";
    launcher.startPoint = &muzzle.GetTransform();
    launcher.launchSpeed = 36.0f;

    launcher.Fire();
    GameObject* dart = launcher.LastProjectile();
    ASSERT_NE(dart, nullptr);
    EXPECT_EQ(dart->GetTransform().Position(), Vector3(1, 1, 0));
    w.Step();
    // A force of 36 N on 0.5 kg over one 1/72 s step: a velocity of 1 m/s, as a force and not
    // an impulse (which would give 72 m/s).
    const Vector3 velocity = dart->GetComponent<Rigidbody>()->LinearVelocity();
    EXPECT_NEAR(velocity.x, 1.0f, 1e-3f);
    // Without the muzzle's 90 degree turn the push would show up here, on z, instead of on x.
    EXPECT_NEAR(velocity.z, 0.0f, 1e-4f);
    // A force applied again at each step would bring the velocity to 4 m/s after these three.
    w.Step(3);
    EXPECT_NEAR(dart->GetComponent<Rigidbody>()->LinearVelocity().x, 1.0f, 1e-3f) << "pushed once only";

    // The template name is read when firing, so the same launcher can change projectiles between
    // shots.
    launcher.projectileTemplate = "Marker";
    launcher.Fire();
    ASSERT_NE(launcher.LastProjectile(), nullptr);
    w.Step(5);
    EXPECT_EQ(launcher.LastProjectile()->GetTransform().Position(), Vector3(1, 1, 0))
        << "a copy without a rigid body stays where it was made";
}
