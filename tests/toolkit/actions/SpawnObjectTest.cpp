/*
 * Checks that SpawnObject makes a new copy of the named template on each call, with the position
 * and rotation of the spawn point, and that an unknown template name logs an error.
 */
#include "toolkit/actions/SpawnObject.h"

#include "TemplateFolder.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

TEST(SpawnObject, EachSpawnCopiesTheTemplateAtTheSpawnPosition) {
    TestWorld w;
    TemplateFolder folder(w);
    folder.WriteObject("Ball", "Ball");
    folder.Install();
    GameObject& point = w.Create("Point", {0, 1, 2});
    // Turned, so that a copy taking only the position would fail.
    point.GetTransform().SetRotation(math::Euler(0, 30, 0));
    auto& spawner = w.Create("Spawner").AddComponent<SpawnObject>();
    spawner.originalObject = "Ball";
    spawner.spawnPosition = &point.GetTransform();

    spawner.Spawn();
    spawner.Spawn();
    std::vector<GameObject*> balls;
    w.world().FindAllWithTag("Ball", balls);
    ASSERT_EQ(balls.size(), 2u);
    for (GameObject* ball : balls) {
        EXPECT_EQ(ball->GetTransform().Position(), Vector3(0, 1, 2));
        // Compares the angle between the rotations, which allows for rounding in the quaternions.
        EXPECT_LT(math::Angle(ball->GetTransform().Rotation(), math::Euler(0, 30, 0)), 1e-3f);
    }

    spawner.originalObject = "Ghost";
    // Clears earlier entries so that the count of 1 belongs to the spawn below.
    w.log().Clear();
    spawner.Spawn();
    EXPECT_EQ(w.log().Count(LogLevel::Error, "Template 'Ghost' cannot be instantiated"), 1);
}
