/*
 * Loads one scene by name and then reloads it, both through a LoadScene component found in the
 * scene itself. Calls only request a load, and the following step carries it out, so each request
 * is followed by a step before its result is read.
 */
#include "toolkit/actions/LoadScene.h"

#include "TemplateFolder.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

TEST(LoadScene, LoadsByNameAndReloadsTheActiveScene) {
    TestWorld w;
    TemplateFolder folder(w);
    folder.WriteScene(
        "Hall", R"({ "objects": [ { "name": "Loader", "components": [ { "type": "LoadScene" } ] } ] })");
    // Both scenes hold an object called Loader, so the action can be found again after the switch.
    folder.WriteScene(
        "Cellar", R"({ "objects": [ { "name": "Loader", "components": [ { "type": "LoadScene" } ] } ] })");
    ASSERT_EQ(folder.Load("Hall"), "");
    std::vector<std::string> loads;
    // Added after Hall is loaded, so the list records just the loads the action asks for.
    w.world().Scenes().sceneLoaded.Add([&](Scene scene, LoadSceneMode) { loads.push_back(scene.Name()); });

    w.world().Find("Loader")->GetComponent<LoadScene>()->LoadSceneUsingName("Cellar");
    EXPECT_EQ(w.world().Scenes().ActiveScene().Name(), "Hall") << "the load happens at the end of the frame";
    w.Step();
    EXPECT_EQ(loads, std::vector<std::string>{"Cellar"});
    GameObject* first = w.world().Find("Loader");
    // A Ref turns false once its object is destroyed, which the raw pointer could not show.
    const Ref<GameObject> firstRef(first);
    first->GetComponent<LoadScene>()->ReloadCurrentScene();
    w.Step();
    EXPECT_EQ(loads, (std::vector<std::string>{"Cellar", "Cellar"}));
    EXPECT_NE(w.world().Find("Loader"), nullptr);
    EXPECT_FALSE(firstRef) << "the scene's objects were made anew";
}
