/*
 * Tests how a World's SceneManager registers, loads, replaces and announces scenes, including
 * loads that fail or are asked for while a frame is running. The fixture installs a builder that
 * makes objects in memory. Probes on those objects, the scene-loaded listener and the start-up
 * hook all write to one HookLog, so a test can compare the exact order of events. Tests usually
 * load a scene, clear the log, step the world by a frame and then read the log. `log` holds these
 * recorded calls, while `t.log()` holds the messages the engine reports.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"
#include "tests/engine/core/HookProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bl {
namespace {

using testing::HookLog;
using testing::Probe;
using Calls = std::vector<std::string>;

// StartupHook is passed as a plain function and can capture nothing, so it reaches the current
// test's log through this pointer. The fixture sets it on construction and resets it on
// destruction, so the hook may run only while a fixture is alive.
HookLog* g_hookLog = nullptr;
/// Records the start-up of a world, by the name of its active scene.
void StartupHook(World& world) {
    // Two entries are written so that a test can count runs without knowing the scene, and can
    // also check that the new scene was already active. Tests expect a count of 1 for "startup"
    // with both present, so counting goes by whole entries.
    g_hookLog->Add("startup");
    g_hookLog->Add("startup in " + world.Scenes().ActiveScene().Name());
}

/// A world whose scenes "Menu" and "Room" are built in code: each holds a root named after the
/// scene with a probe, plus a child; "Broken" fails to build.
class SceneManagerTest : public ::testing::Test {
protected:
    SceneManagerTest() {
        g_hookLog = &log;
        SceneManager& scenes = t.world().Scenes();
        // The paths need no file on disk, because the builder below uses only the file stem.
        for (const char* name : {"Menu", "Room", "Broken"})
            scenes.RegisterScene(name, std::string("scenes/") + name + ".json");
        // Fills `objects` with a root and its child and returns true, or sets `error` and returns
        // false. It captures the fixture to reach `log`, which every probe it adds writes to.
        scenes.SetBuilder([this](World& world, const std::string& path,
                                 std::vector<std::unique_ptr<GameObject>>& objects, std::string& error) {
            // The path "scenes/Menu.json" gives "Menu", which then names the root, its probe and,
            // with "Child" added, the child.
            std::string name = std::filesystem::path(path).stem().string();
            auto root = world.CreateDetachedObject(name);
            root->AddComponent<Probe>(log, name);
            auto child = world.CreateDetachedObject(name + "Child");
            child->AddComponent<Probe>(log, name + "Child");
            child->GetTransform().SetParent(&root->GetTransform(), false);
            // Children may come before their roots.
            objects.push_back(std::move(child));
            objects.push_back(std::move(root));
            // The failure comes after both objects have been handed over, so the manager has to
            // discard a filled list and not just an empty one.
            if (name == "Broken") {
                error = "Scene 'Broken' is malformed";
                return false;
            }
            return true;
        });
        scenes.sceneLoaded.Add([this](Scene scene, LoadSceneMode mode) {
            log.Add("loaded " + scene.Name() + (mode == LoadSceneMode::Single ? " single" : " additive"));
        });
    }
    ~SceneManagerTest() override { g_hookLog = nullptr; }

    // Declared before `t` so that it is destroyed after it: the world's probes and the listener
    // refer to this log, and must not outlive it.
    HookLog log;
    testing::TestWorld t;
};

TEST_F(SceneManagerTest, CodeMadeScenesAndTheActiveScene) {
    SceneManager& scenes = t.world().Scenes();
    Scene test = scenes.ActiveScene();
    EXPECT_EQ(test.Name(), "Test");
    EXPECT_TRUE(test.IsValid());
    EXPECT_TRUE(test.IsLoaded());
    EXPECT_TRUE(test.Path().empty());
    Scene extra = scenes.CreateScene("Extra");
    EXPECT_EQ(scenes.ActiveScene(), test); // the first scene stays active
    scenes.SetActiveScene(extra);
    EXPECT_EQ(scenes.ActiveScene(), extra);
    EXPECT_EQ(t.Create("InExtra").GetScene(), extra);
    EXPECT_FALSE(Scene{}.IsValid());
    // A handle is just an id and a world, so one can be made for an id that no scene has. It must
    // answer as not loaded and with an empty name.
    EXPECT_FALSE((Scene{999, &t.world()}.IsLoaded()));
    EXPECT_EQ((Scene{999, &t.world()}.Name()), "");
    EXPECT_FALSE((Scene{test.id, nullptr}.IsValid())) << "a handle without its world names no scene";

    // A name read through a handle stays valid while more scenes are made.
    const std::string& name = test.Name();
    // This many additions give the manager's storage cause to grow, which would expose a name that
    // moves when scenes are added.
    for (int i = 0; i < 64; ++i)
        scenes.CreateScene("Filler" + std::to_string(i));
    EXPECT_EQ(name, "Test");
}

TEST_F(SceneManagerTest, LoadingRunsCreationThenTheNotificationThenStartupThenStarts) {
    t.world().Scenes().AddStartupHook(&StartupHook);
    t.world().Scenes().AddStartupHook(&StartupHook); // registration code may run twice
    std::string error;
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Menu", &error)) << error;
    // The root comes before its child although the builder listed the child first. Each object is
    // created and enabled before the next one, the listener hears of the load after that, and the
    // hook, though added twice, runs once and last.
    EXPECT_EQ(log.calls, (Calls{"Menu.Create", "Menu.Enable", "MenuChild.Create", "MenuChild.Enable",
                                "loaded Menu single", "startup", "startup in Menu"}));
    log.Clear();
    t.Step();
    // Each phase runs over all objects before the next phase begins. Start belongs to the first
    // frame after the load, which is why it was absent from the log above.
    EXPECT_EQ(log.calls, (Calls{"Menu.Start", "MenuChild.Start", "Menu.Fixed", "MenuChild.Fixed", "Menu.Update",
                                "MenuChild.Update", "Menu.Late", "MenuChild.Late"}));

    Scene menu = t.world().Scenes().ActiveScene();
    EXPECT_EQ(menu.Name(), "Menu");
    EXPECT_EQ(menu.Path(), "scenes/Menu.json");
    std::vector<GameObject*> roots;
    menu.GetRootObjects(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->Name(), "Menu");
    EXPECT_EQ(t.world().Find("Menu/MenuChild")->GetScene(), menu);

    // The start-up hooks run once per world.
    log.Clear();
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Room"));
    EXPECT_EQ(log.Count("startup"), 0);
    EXPECT_EQ(log.Count("loaded Room single"), 1);
}

TEST_F(SceneManagerTest, StartupHooksBelongToTheWorldTheyWereAddedTo) {
    // A second world in the process, with the same scenes: its first load runs only its own hooks.
    testing::TestWorld other;
    // The same scene name is used in both worlds, with a different root object, so that any state
    // shared between them would show up in the lookups below.
    other.world().Scenes().RegisterScene("Menu", "scenes/Menu.json");
    other.world().Scenes().SetBuilder([](World& world, const std::string&,
                                         std::vector<std::unique_ptr<GameObject>>& objects, std::string&) {
        objects.push_back(world.CreateDetachedObject("OtherMenu"));
        return true;
    });
    t.world().Scenes().AddStartupHook(&StartupHook);
    ASSERT_TRUE(other.world().Scenes().LoadSceneNow("Menu"));
    EXPECT_EQ(log.Count("startup"), 0) << "the hook ran for a world it was not added to";
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Menu"));
    EXPECT_EQ(log.Count("startup"), 1);
    EXPECT_EQ(log.Count("startup in Menu"), 1);
    // Each world's objects and active scene are its own.
    EXPECT_EQ(other.world().Find("Menu"), nullptr);
    EXPECT_NE(other.world().Find("OtherMenu"), nullptr);
    EXPECT_EQ(t.world().Find("OtherMenu"), nullptr);
    EXPECT_NE(other.world().Scenes().ActiveScene(), t.world().Scenes().ActiveScene());
}

TEST_F(SceneManagerTest, LoadingReplacesTheSceneButKeepsObjectsKeptAcrossLoads) {
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Menu"));
    Scene menu = t.world().Scenes().ActiveScene();
    GameObject& kept = t.Create("Kept");
    t.CreateChild(kept, "KeptChild").AddComponent<Probe>(log, "KeptChild");
    t.world().KeepAcrossLoads(*t.world().Find("Kept/KeptChild")); // any object keeps its whole root
    Ref<GameObject> menuRoot(t.world().Find("Menu"));
    t.Step();
    log.Clear();

    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Room"));
    // A Ref tests false once its object is destroyed, so it can be checked safely after the load,
    // where a plain pointer could not.
    EXPECT_FALSE(menuRoot);
    EXPECT_FALSE(menu.IsLoaded());
    // The old scene is disabled as a whole, then destroyed as a whole, before any new object is
    // created. KeptChild has a probe too, so its absence here shows that a kept object is neither
    // disabled nor enabled again by the load.
    EXPECT_EQ(log.calls,
              (Calls{"Menu.Disable", "MenuChild.Disable", "Menu.Destroy", "MenuChild.Destroy", "Room.Create",
                     "Room.Enable", "RoomChild.Create", "RoomChild.Enable", "loaded Room single"}));
    EXPECT_NE(t.world().Find("Kept/KeptChild"), nullptr);
    // Being kept moves the object out of the scene it was made in and into the persistent scene,
    // so replacing the active scene does not reach it.
    EXPECT_EQ(kept.GetScene(), t.world().Scenes().PersistentScene());
    EXPECT_EQ(t.world().Scenes().ActiveScene().Name(), "Room");
    EXPECT_EQ(t.world().ObjectCount(), 4u); // the kept pair and the room pair
}

TEST_F(SceneManagerTest, AFailingBuilderLeavesTheCurrentScene) {
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Menu"));
    Scene menu = t.world().Scenes().ActiveScene();
    log.Clear();
    std::string error;
    EXPECT_FALSE(t.world().Scenes().LoadSceneNow("Broken", &error));
    EXPECT_EQ(error, "Scene 'Broken' is malformed");
    // None of the half-built objects ever ran a hook, and the menu is untouched.
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(t.world().Scenes().ActiveScene(), menu);
    EXPECT_TRUE(menu.IsLoaded());
    EXPECT_NE(t.world().Find("Menu/MenuChild"), nullptr);
    EXPECT_EQ(t.world().Find("Broken"), nullptr);
}

TEST_F(SceneManagerTest, LoadByNameHappensAtTheEndOfTheFrame) {
    ASSERT_TRUE(t.world().Scenes().LoadSceneNow("Menu"));
    t.Step();
    Probe* requester = t.world().Find("Menu")->GetComponent<Probe>();
    ASSERT_NE(requester, nullptr);
    // LoadScene only records the request and returns true for a scene that can be loaded. The next
    // Step carries it out.
    ASSERT_TRUE(t.world().Scenes().LoadScene("Room"));
    EXPECT_TRUE(t.world().Scenes().HasPendingLoad());
    EXPECT_EQ(t.world().Scenes().ActiveScene().Name(), "Menu");
    log.Clear();
    t.Step();
    // The whole frame runs in the old scene; the new one starts on the next frame.
    EXPECT_EQ(log.IndexOf("MenuChild.Late") + 1, log.IndexOf("Menu.Disable"));
    EXPECT_EQ(log.calls.back(), "loaded Room single");
    EXPECT_EQ(log.Count("Room.Start"), 0);
    EXPECT_FALSE(t.world().Scenes().HasPendingLoad());
    log.Clear();
    t.Step();
    EXPECT_EQ(log.calls.front(), "Room.Start");
}

TEST_F(SceneManagerTest, UnknownOrFailingLoadsAreRefusedWithAnError) {
    SceneManager& scenes = t.world().Scenes();
    EXPECT_FALSE(scenes.CanLoad("Cellar"));
    EXPECT_FALSE(scenes.LoadScene("Cellar"));
    EXPECT_FALSE(scenes.HasPendingLoad());
    // LoadScene has no error argument here, so its refusal goes to the engine log, while
    // LoadSceneNow below fills the caller's string.
    EXPECT_EQ(t.log().Count(LogLevel::Error, "Scene 'Cellar' cannot be loaded"), 1);
    std::string error;
    EXPECT_FALSE(scenes.LoadSceneNow("menu", &error)); // names are exact
    EXPECT_NE(error.find("'menu'"), std::string::npos);

    // A requested load that fails at the end of the frame is reported, and the scene stays.
    ASSERT_TRUE(scenes.LoadScene("Broken"));
    t.Step();
    EXPECT_EQ(t.log().Count(LogLevel::Error, "Scene 'Broken' is malformed"), 1);
    EXPECT_EQ(scenes.ActiveScene().Name(), "Test");
}

TEST_F(SceneManagerTest, LoadingTheSameSceneTwiceReplacesTheFirstCopy) {
    SceneManager& scenes = t.world().Scenes();
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    t.Step();
    Ref<GameObject> first = t.world().Find("Menu");
    ASSERT_TRUE(first);
    ASSERT_TRUE(scenes.LoadScene("Menu"));
    t.Step();
    EXPECT_FALSE(first) << "the first copy is gone";
    ASSERT_NE(t.world().Find("Menu"), nullptr);
    EXPECT_EQ(log.Count("Menu.Destroy"), 1);
    EXPECT_EQ(log.Count("loaded Menu single"), 2);
    t.Step();
    // One start comes from each copy: the first in the step after its load, the second in the step
    // just made. A count of 3 would mean a copy had been started again.
    EXPECT_EQ(log.Count("Menu.Start"), 2) << "the second copy starts once";
}

/// Where a load is asked for from inside the frame, and how.
enum class LoadFrom { Update, Sequence, SceneLoadedListener, DestroyHook };

class LoadSceneNowInsideTheFrame : public SceneManagerTest, public ::testing::WithParamInterface<LoadFrom> {};

// Asks for a load from a coroutine. The name is taken by value so that the coroutine keeps its own
// copy across the suspension, and waiting for the next frame first means the call is made while
// the world is stepping, not from the test body.
struct LoadingSequence : Component {
    Sequence Load(std::string name) {
        co_await NextFrame{};
        GetWorld().Scenes().LoadSceneNow(name);
        // Still running after the call: the scene is replaced at the end of the frame.
        GetGameObject().Name();
    }
};

TEST_P(LoadSceneNowInsideTheFrame, IsDeferredToTheEndOfTheFrameWithOneWarning) {
    SceneManager& scenes = t.world().Scenes();
    // Called outside a frame, this load takes effect at once and gives no warning, so the single
    // warning counted at the end belongs to the call under test.
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    GameObject& caller = t.Create("Caller");
    Ref<GameObject> menu;
    bool asked = false;
    auto ask = [&](Component& from) {
        // An update hook runs every frame, so without this guard a second request could add a
        // second warning and a second load.
        if (asked)
            return;
        asked = true;
        // True means the load was accepted, even though it is put off; HasPendingLoad below
        // confirms that it is waiting.
        EXPECT_TRUE(scenes.LoadSceneNow("Room"));
        // The caller (unless it is the one being destroyed) and its scene stay until the frame ends.
        if (GetParam() != LoadFrom::DestroyHook) {
            EXPECT_FALSE(from.IsDestroyed());
            EXPECT_NE(t.world().Find("Menu"), nullptr);
        }
        EXPECT_TRUE(scenes.HasPendingLoad());
    };
    switch (GetParam()) {
    case LoadFrom::Update:
        caller.AddComponent<Probe>(log, "Caller", testing::ProbeActions{.onUpdate = [&](Probe& p) { ask(p); }});
        break;
    case LoadFrom::Sequence: {
        auto& loader = caller.AddComponent<LoadingSequence>();
        loader.StartSequence(loader.Load("Room"));
        asked = true;
        break;
    }
    case LoadFrom::SceneLoadedListener:
        // The listener is added after Menu was first loaded, so Menu has to be loaded again to
        // trigger it. That load is queued, which makes the notification arrive during a Step.
        scenes.sceneLoaded.Add([&](Scene scene, LoadSceneMode) {
            if (scene.Name() == "Menu" && !asked) {
                asked = true;
                EXPECT_TRUE(scenes.LoadSceneNow("Room"));
            }
        });
        ASSERT_TRUE(scenes.LoadScene("Menu"));
        break;
    case LoadFrom::DestroyHook: {
        menu = t.world().Find("Menu");
        // Destroying the menu from an update makes its destroy hook run within the frame. `menu`
        // tests false afterwards, so later updates do not destroy it again.
        caller.AddComponent<Probe>(log, "Caller", testing::ProbeActions{.onUpdate = [&](Probe&) {
                                       if (menu)
                                           t.world().Destroy(menu.Get());
                                   }});
        menu->GetComponent<Probe>()->Actions().onDestroy = [&](Probe& p) { ask(p); };
        break;
    }
    }
    // The number of frames needed differs between the cases, so the loop stops as soon as Room
    // appears. The limit of four keeps a load that never happens from hanging the test.
    for (int frame = 0; frame < 4 && !t.world().Find("Room"); ++frame)
        t.Step();
    EXPECT_NE(t.world().Find("Room"), nullptr);
    EXPECT_EQ(t.world().Find("Menu"), nullptr);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "LoadSceneNow was called inside a frame"), 1);
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "Call LoadScene instead"), 1);
    EXPECT_EQ(log.Count("loaded Room single"), 1);
}

// A new LoadFrom value needs both an entry here and a case in the switch above to be tested.
INSTANTIATE_TEST_SUITE_P(From, LoadSceneNowInsideTheFrame,
                         ::testing::Values(LoadFrom::Update, LoadFrom::Sequence, LoadFrom::SceneLoadedListener,
                                           LoadFrom::DestroyHook));

// Uses a bare TestWorld instead of the fixture, because the checks need a world with no builder
// and with no scenes but those found in the folder.
TEST(SceneManager, RegistersTheSceneFilesOfAFolder) {
    testing::TestWorld t;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "blacklight-scenes-test";
    std::filesystem::create_directories(folder);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the folder is read.
    std::ofstream(folder / "Attic.json") << "{}";
    std::ofstream(folder / "notes.txt") << "";
    t.world().Scenes().RegisterSceneFolder(folder.string());
    EXPECT_TRUE(t.world().Scenes().CanLoad("Attic"));
    EXPECT_FALSE(t.world().Scenes().CanLoad("notes"));
    // An unknown name says which file was looked for and which scenes there are.
    std::string unknown;
    EXPECT_FALSE(t.world().Scenes().LoadSceneNow("Cellar", &unknown));
    EXPECT_NE(unknown.find("it is not built into the application (no file '" +
                           (folder / "Cellar.json").string() + "'; the scenes are Attic)"),
              std::string::npos)
        << unknown;
    std::filesystem::remove_all(folder);

    t.world().Scenes().RegisterSceneFolder((folder / "missing").string());
    EXPECT_EQ(t.log().Count(LogLevel::Error, "could not be read"), 1);
    // Without a builder a registered scene still cannot be loaded, and says why.
    std::string error;
    // Attic stays registered although its file has been removed, and the expected error names the
    // absent builder, not the absent file.
    EXPECT_FALSE(t.world().Scenes().LoadSceneNow("Attic", &error));
    EXPECT_NE(error.find("no scene builder"), std::string::npos);
}

} // namespace
} // namespace bl
