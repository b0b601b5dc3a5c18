/*
 * Checks how saved comfort settings reach the components of a scene. Turning and clip fade follow
 * their settings when a scene loads and again as soon as a setting changes, while far casting is
 * set only by loading the scene named EscapeRoom. A test starts an Application, which prepares the
 * store, the settings and a world in that order, then loads scenes and compares the Rig that the
 * scene builder filled. The store path, the settings and their subscriber list are shared by the
 * whole process, so they outlive each Application and are reset between tests.
 */
#include "game/VRSceneSettingsApplier.h"

#include "engine/core/KeyValueStore.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"
#include "game/VRGameSettings.h"
#include "game/XRHeadClipFade.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;
using Objects = std::vector<std::unique_ptr<GameObject>>;

/// The comfort components of one scene as its setup leaves them: in each pair the first sits on
/// an active object and is enabled, the second on an inactive object and disabled. The first
/// interactor has far casting on, the second off.
struct Rig {
    Ref<SnapTurnProvider> turn[2];
    Ref<XRHeadClipFade> fade[2];
    Ref<NearFarInteractor> hand[2];

    static Rig Build(Objects& objects) {
        Rig rig;
        // The caller's vector owns the objects. The returned reference survives growth of the
        // vector, because only the pointers move and not the objects.
        auto add = [&](const std::string& name, bool active) -> GameObject& {
            objects.push_back(World::CreateDetachedObject(name));
            objects.back()->SetActive(active);
            return *objects.back();
        };
        for (int i = 0; i < 2; ++i) {
            bool active = i == 0;
            std::string suffix = active ? "" : " (inactive)";
            rig.turn[i] = &add("Locomotion" + suffix, active).AddComponent<SnapTurnProvider>();
            rig.fade[i] = &add("Head" + suffix, active).AddComponent<XRHeadClipFade>();
            rig.hand[i] = &add("Hand" + suffix, active).AddComponent<NearFarInteractor>();
            // The component's own switch is set apart from its object's activity, so a test can
            // see whether a component on an inactive object was reached too.
            rig.turn[i]->SetEnabled(active);
            rig.fade[i]->SetEnabled(active);
            rig.hand[i]->SetEnableFarCasting(active);
        }
        return rig;
    }
    bool Turning(int i) const { return turn[i]->Enabled(); }
    bool Fading(int i) const { return fade[i]->Enabled(); }
    bool FarCasting(int i) const { return hand[i]->EnableFarCasting(); }
};

/// One run of the application: its own prefs file, the settings as at process start and a world
/// whose scenes are built in code, each holding a Rig.
class Application {
public:
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // store is pointed at it. The settings are reset only after that, and the world comes last.
    // With empty text no file is written.
    Application(const fs::path& prefsFile, const std::string& prefsJson) {
        if (!prefsJson.empty())
            std::ofstream(prefsFile) << prefsJson;
        KeyValueStore::SetFilePath(prefsFile.string());
        VRGameSettings::ResetToProcessStartForTesting();
        test = std::make_unique<testing::TestWorld>();
        SceneManager& scenes = test->world().Scenes();
        scenes.SetBuilder([this](World&, const std::string& path, Objects& objects, std::string&) {
            rigs[path] = Rig::Build(objects);
            return true;
        });
    }
    /// Loads a scene as the engine does, start-up hook included for the first one.
    Rig& Load(const std::string& name) {
        SceneManager& scenes = test->world().Scenes();
        // The name doubles as the path, which is the key the builder files the Rig under. With a
        // different path the lookup below would add an empty Rig.
        scenes.RegisterScene(name, name);
        std::string error;
        EXPECT_TRUE(scenes.LoadSceneNow(name, &error)) << error;
        return rigs[name];
    }
    SceneManager& Scenes() { return test->world().Scenes(); }

    // Declared before rigs, so it is destroyed after them and the world outlives the Refs that
    // point into it.
    std::unique_ptr<testing::TestWorld> test;
    std::map<std::string, Rig> rigs;
};

class VRSceneSettingsApplierTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-applier-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        VRGameSettings::ResetToProcessStartForTesting();
        KeyValueStore::SetFilePath("");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // The counter gives each run a new file, prefs-1.json, then prefs-2.json, so no run reads
    // values saved by an earlier one in the same test.
    std::unique_ptr<Application> Start(const std::string& prefsJson = {}) {
        return std::make_unique<Application>(folder / ("prefs-" + std::to_string(++runs) + ".json"),
                                             prefsJson);
    }

    fs::path folder;
    int runs = 0;
};

// Both halves of a pair must end up alike: turn[0] starts on and goes off, fade[1] starts off and
// goes on. The hands keep the on and off they were built with.
TEST_F(VRSceneSettingsApplierTest, FreshStartInMenuDisablesTurningEnablesFadesLeavesHands) {
    auto app = Start();
    Rig& menu = app->Load("MainMenu");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(menu.Turning(i));
        EXPECT_TRUE(menu.Fading(i));
    }
    EXPECT_TRUE(menu.FarCasting(0));
    EXPECT_FALSE(menu.FarCasting(1));
}

TEST_F(VRSceneSettingsApplierTest, FarCastingFollowsDistanceGrabInEscapeRoomOnly) {
    struct Case {
        const char* scene;
        int distanceGrab;
        bool expected[2];
    };
    // The lower-case name does not match, so those hands stay as built, on and off, whatever the
    // setting. In EscapeRoom both take the setting's value.
    const Case cases[] = {
        {"EscapeRoom", 0, {false, false}}, {"EscapeRoom", 1, {true, true}}, {"escaperoom", 0, {true, false}},
        {"escaperoom", 1, {true, false}},  {"MainMenu", 1, {true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " distance grab " + std::to_string(c.distanceGrab));
        auto app = Start(R"({"vr_settings.snap_turning": 1, "vr_settings.head_clip_fade": 0,
                             "vr_settings.distance_grab": )" +
                         std::to_string(c.distanceGrab) + "}");
        // The start-up hook runs with this first load, so the scene under test is a later one and
        // relies on the scene-loaded subscription.
        app->Load("Intro");
        Rig& room = app->Load(c.scene);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(room.FarCasting(i), c.expected[i]) << i;
            EXPECT_TRUE(room.Turning(i)) << i;
            EXPECT_FALSE(room.Fading(i)) << i;
        }
    }
}

TEST_F(VRSceneSettingsApplierTest, MenuToggleAppliesTurningAndFadeAtOnceButNotDistanceGrab) {
    auto app = Start();
    Rig& menu = app->Load("MainMenu");

    VRGameSettings::SetSnapTurningEnabled(true);
    EXPECT_TRUE(menu.Turning(0));
    EXPECT_TRUE(menu.Turning(1));
    VRGameSettings::SetHeadClipFadeEnabled(false);
    EXPECT_FALSE(menu.Fading(0));
    EXPECT_FALSE(menu.Fading(1));
    VRGameSettings::SetSnapTurningEnabled(false);
    EXPECT_FALSE(menu.Turning(0));
    EXPECT_FALSE(menu.Turning(1));

    // Applying this at once would switch the second hand on, and the change back would switch the
    // first one off. Neither may happen in a scene that is already loaded.
    VRGameSettings::SetDistanceGrabEnabled(true);
    EXPECT_TRUE(menu.FarCasting(0));
    EXPECT_FALSE(menu.FarCasting(1));
    VRGameSettings::SetDistanceGrabEnabled(false);
    EXPECT_TRUE(menu.FarCasting(0));
}

TEST_F(VRSceneSettingsApplierTest, ObjectKeptAcrossLoadsIsNeverChanged) {
    auto app = Start();
    GameObject& kept = app->test->Create("PlayerRig");
    auto& turn = kept.AddComponent<SnapTurnProvider>();
    auto& fade = kept.AddComponent<XRHeadClipFade>();
    auto& hand = kept.AddComponent<NearFarInteractor>();
    // The kept fade starts off and the kept turning on, so the later changes to fade on and
    // turning off would show if they reached this object.
    fade.SetEnabled(false);
    app->test->world().KeepAcrossLoads(kept);

    app->Load("MainMenu");
    VRGameSettings::SetHeadClipFadeEnabled(false);
    VRGameSettings::SetHeadClipFadeEnabled(true);
    VRGameSettings::SetSnapTurningEnabled(true);
    VRGameSettings::SetSnapTurningEnabled(false);
    Rig& room = app->Load("EscapeRoom");

    // Shows that the load did apply the settings to the new scene, while the kept hand below still
    // has far casting on.
    EXPECT_FALSE(room.FarCasting(0));
    EXPECT_TRUE(turn.Enabled());
    EXPECT_FALSE(fade.Enabled());
    EXPECT_TRUE(hand.EnableFarCasting());
}

TEST_F(VRSceneSettingsApplierTest, InitializeKeepsOneSubscriptionOfEachHandler) {
    {
        auto app = Start();
        app->Load("MainMenu");
        // A repeated call must leave both counts at one; a second subscription would run the
        // handler twice for each event.
        VRSceneSettingsApplier::Initialize();
        EXPECT_EQ(app->Scenes().sceneLoaded.Count(), 1u);
        EXPECT_EQ(VRGameSettings::SettingsChanged.Count(), 1u);
    }

    // A change with no world left has no scene to apply to.
    VRGameSettings::SetSnapTurningEnabled(true);
    EXPECT_TRUE(VRGameSettings::SnapTurningEnabled());

    // The next run re-reads the store at start-up (here changed behind the settings' back) and
    // gets its own scene-loaded subscription; the settings list, which outlives worlds, still
    // holds one.
    KeyValueStore::SetInt(VRGameSettings::SnapTurningKey, 0);
    testing::TestWorld next;
    Rig menu;
    next.world().Scenes().SetBuilder([&](World&, const std::string&, Objects& objects, std::string&) {
        menu = Rig::Build(objects);
        return true;
    });
    next.world().Scenes().RegisterScene("MainMenu", "MainMenu");
    ASSERT_TRUE(next.world().Scenes().LoadSceneNow("MainMenu"));
    // Turning was last set to true through the settings, so false here can only come from the 0
    // written straight to the store.
    EXPECT_FALSE(menu.Turning(0));
    EXPECT_EQ(next.world().Scenes().sceneLoaded.Count(), 1u);
    EXPECT_EQ(VRGameSettings::SettingsChanged.Count(), 1u);
}

} // namespace
} // namespace bl
