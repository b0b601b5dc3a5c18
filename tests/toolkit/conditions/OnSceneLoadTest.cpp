/*
 * Raises the scene manager's load hook by hand, without loading anything, and counts how often the
 * component passes it on: once for each load mode, then not at all after its object is destroyed.
 */
#include "toolkit/conditions/OnSceneLoad.h"

#include "engine/core/SceneManager.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(OnSceneLoad, EveryLoadRaisesOnLoadUntilDestroyed) {
    TestWorld w;
    GameObject& object = w.Create("Watcher");
    w.world().KeepAcrossLoads(object);
    auto& watcher = object.AddComponent<OnSceneLoad>();
    int loads = 0;
    watcher.OnLoad.Add([&] { ++loads; });
    SceneManager& scenes = w.world().Scenes();
    scenes.sceneLoaded.Invoke(scenes.ActiveScene(), LoadSceneMode::Single);
    scenes.sceneLoaded.Invoke(scenes.ActiveScene(), LoadSceneMode::Additive);
    EXPECT_EQ(loads, 2);

    w.world().Destroy(&object);
    // The step lets the destruction take effect before the hook is raised again.
    w.Step();
    scenes.sceneLoaded.Invoke(scenes.ActiveScene(), LoadSceneMode::Single);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(scenes.sceneLoaded.Count(), 0u) << "the subscription is removed, not only skipped";
}
