// The scenes the game ships load into a world of the game's plugins without an error, with the
// head camera under the player's rig.
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace bl {
namespace {

using testing::TestWorld;

// Both tests take the asset folder from BLACKLIGHT_ASSETS and stop at once when it is unset. The
// first gives each scene its own TestWorld, so one scene's objects and logged errors cannot count
// against the next. The second puts all templates into one world and counts errors once, after the
// last. A failed ASSERT ends the whole test, so later scenes or templates then go unchecked.
TEST(ShippedScenes, LoadWithAHeadCameraUnderThePlayerRig) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    for (const char* scene : {"MainMenu", "EscapeRoom", "Workshop"}) {
        SCOPED_TRACE(scene);
        TestWorld test;
        InstallSceneFiles(test.world(), assets);
        std::string error;
        ASSERT_TRUE(test.world().Scenes().LoadSceneNow(scene, &error)) << error;
        // Stepped before the error count, so that errors logged while the loaded scene runs count
        // as well as those from loading.
        test.Step();
        EXPECT_EQ(test.log().Count(LogLevel::Error), 0);
        EXPECT_EQ(test.world().Scenes().ActiveScene().Name(), scene);
        GameObject* camera = test.world().FindWithTag("MainCamera");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->Name(), "Main Camera");
        GameObject* player = test.world().Find("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(camera->GetTransform().IsChildOf(player->GetTransform()));
    }
}

TEST(ShippedScenes, EveryTemplateInstantiatesAndItsAnimatorsPoseTheirRigs) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    int templates = 0, animated = 0;
    // Each entry counts as a template whatever its extension, and its stem is the name to
    // instantiate: door.json would give door.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(assets) / "templates")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++templates;
        GameObject* root = Instantiate(test.world(), name);
        ASSERT_NE(root, nullptr) << (test.log().Messages().empty() ? "" : test.log().Messages().back().text);
        std::vector<Animator*> animators;
        root->GetComponentsInChildren(animators);
        // Adds one per template with an animator, not one per animator: three animators under one
        // root still add 1.
        animated += !animators.empty();
        for (Animator* animator : animators) {
            ASSERT_NE(animator->runtimeAnimatorController, nullptr);
            test.Step(3);
            EXPECT_FALSE(animator->CurrentStateName().empty());
        }
    }
    // Lower bounds let templates be added freely, yet fail on an empty folder, where the loop
    // would check nothing.
    EXPECT_GE(templates, 9);
    EXPECT_GE(animated, 7) << "the characters, the doors and the hand";
    EXPECT_EQ(test.log().Count(LogLevel::Error), 0);
}

} // namespace
} // namespace bl
