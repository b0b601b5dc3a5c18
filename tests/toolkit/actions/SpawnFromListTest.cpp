/*
 * Checks SpawnFromList, which makes copies of named templates at a spawn point. Spawner writes
 * three small template files, installs them in the test's world and gives the action their names;
 * the tests then call the action and look at the outcome, either by tag through Copies or as
 * children of the spawn point. Copies steps the world, so it moves time on as well as reading. The
 * last test does without Spawner and fills the name list from scene files.
 */
#include "toolkit/actions/SpawnFromList.h"

#include "TemplateFolder.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TemplateFolder;
using bl::testing::TestWorld;

namespace {
struct Spawner {
    explicit Spawner(TestWorld& w) : world(w), folder(w) {
        for (const char* name : {"Cube", "Sphere", "Cone"})
            folder.WriteObject(name, "Spawned");
        folder.Install();
        point = &w.Create("Point", {0, 1, 0});
        list = &w.Create("Spawner").AddComponent<SpawnFromList>();
        list->originalObjects = {"Cube", "Sphere", "Cone"};
        list->spawnPoint = &point->GetTransform();
    }
    /// Names of the live spawned copies, after the end of the frame's destruction.
    std::vector<std::string> Copies() {
        // Without this step a copy destroyed by a replacing spawn could still be found and
        // counted.
        world.Step();
        std::vector<GameObject*> found;
        world.world().FindAllWithTag("Spawned", found);
        std::vector<std::string> names;
        for (GameObject* object : found)
            names.push_back(object->Name());
        return names;
    }
    TestWorld& world;
    // Held as a member because its destructor deletes the files; they stay on disk as long as the
    // Spawner lives.
    TemplateFolder folder;
    GameObject* point = nullptr;
    SpawnFromList* list = nullptr;
};
using Names = std::vector<std::string>;
} // namespace

TEST(SpawnFromList, ReplacingSpawnsLeaveOneCopyAndPlainSpawnsKeepEach) {
    TestWorld w;
    Spawner s(w);
    s.list->SpawnAndReplace();
    s.list->SpawnAndReplace();
    EXPECT_EQ(s.Copies(), Names{"Cube"});
    s.list->Spawn();
    s.list->Spawn();
    EXPECT_EQ(s.Copies(), (Names{"Cube", "Cube", "Cube"})) << "plain spawns are never replaced";
    // 9 is clamped to 2, the last index. The Cone takes the place of the Cube from the replacing
    // spawns, while the two plain Cubes stay.
    s.list->SpawnAndReplaceAtDropdownIndex(9);
    EXPECT_EQ(s.list->Index(), 2);
    EXPECT_EQ(s.Copies(), (Names{"Cube", "Cube", "Cone"}));

    // The step completes the destruction, so the next replacing spawn finds its previous copy
    // already gone. The index is still 2, which makes the new copy a Cone again.
    w.world().Destroy(s.list->CurrentObject());
    w.Step();
    s.list->SpawnAndReplace();
    EXPECT_EQ(s.Copies(), (Names{"Cube", "Cube", "Cone"})) << "a copy already gone is tolerated";
}

TEST(SpawnFromList, IndexOperationsSelectAsDocumented) {
    // SpawnAtIndex keeps the index as given and spawns nothing when it is outside the list. The
    // dropdown form clamps first, so 7 becomes 2 and -3 becomes 0, and a copy is made.
    const struct {
        const char* name;
        void (*call)(SpawnFromList&);
        int index;
        Names copies;
    } cases[] = {
        {"SpawnAtIndex in range", [](SpawnFromList& l) { l.SpawnAtIndex(1); }, 1, {"Sphere"}},
        {"SpawnAtIndex beyond", [](SpawnFromList& l) { l.SpawnAtIndex(5); }, 5, {}},
        {"SpawnAtIndex below", [](SpawnFromList& l) { l.SpawnAtIndex(-1); }, -1, {}},
        {"SpawnAtDropdownIndex beyond", [](SpawnFromList& l) { l.SpawnAtDropdownIndex(7); }, 2, {"Cone"}},
        {"SpawnAtDropdownIndex below", [](SpawnFromList& l) { l.SpawnAtDropdownIndex(-3); }, 0, {"Cube"}},
    };
    for (const auto& c : cases) {
        TestWorld w;
        Spawner s(w);
        c.call(*s.list);
        EXPECT_EQ(s.list->Index(), c.index) << c.name;
        EXPECT_EQ(s.Copies(), c.copies) << c.name;
    }
}

TEST(SpawnFromList, RandomSpawnsCoverTheListAndAttachedCopiesKeepTheirPose) {
    TestWorld w;
    Spawner s(w);
    // The scale exposes a wrong way of attaching: if the copy's world position (0, 1, 0) were
    // taken as a local one, its y would be 1 + 2 * 1 = 3.
    s.point->GetTransform().SetLocalScale(Vector3(2.0f));
    s.list->attachToSpawnPoint = true;
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 30; ++i) {
        s.list->SpawnRandom();
        // The range checks are asserts because the index is used on the three-element array just
        // below.
        ASSERT_GE(s.list->Index(), 0);
        ASSERT_LE(s.list->Index(), 2);
        seen[s.list->Index()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    ASSERT_EQ(s.point->GetTransform().ChildCount(), 30u);
    const Transform& copy = *s.point->GetTransform().Child(0);
    EXPECT_EQ(copy.Position(), Vector3(0, 1, 0)) << "the world position is kept";

    s.list->originalObjects.clear();
    s.list->SpawnRandom();
    s.list->Spawn();
    s.list->SpawnAndReplaceAtDropdownIndex(0);
    EXPECT_EQ(s.point->GetTransform().ChildCount(), 30u) << "an empty list makes nothing";
}

TEST(SpawnFromList, TemplateNamesComeFromASceneList) {
    TestWorld w;
    TemplateFolder folder(w);
    folder.WriteObject("Cube");
    folder.WriteObject("Cone");
    folder.WriteScene("Shelf", R"({ "objects": [ { "name": "Spawner", "components": [
        { "type": "SpawnFromList", "fields": { "originalObjects": ["Cube", "Cone"], "attachToSpawnPoint": true } } ] } ] })");
    folder.WriteScene("BadShelf", R"({ "objects": [ { "name": "Spawner", "components": [
        { "type": "SpawnFromList", "fields": { "originalObjects": ["Cube", 3] } } ] } ] })");
    ASSERT_EQ(folder.Load("Shelf"), "");
    auto* list = w.world().Find("Spawner")->GetComponent<SpawnFromList>();
    EXPECT_EQ(list->originalObjects, (Names{"Cube", "Cone"}));
    const std::string error = folder.Load("BadShelf");
    // Items are counted from one in the message, so the 3 that follows "Cube" is item 2.
    EXPECT_NE(error.find("object 'Spawner', component 'SpawnFromList', field 'originalObjects': item 2:"),
              std::string::npos)
        << error;
}
