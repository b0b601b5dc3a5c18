#include "game/VRSceneSettingsApplier.h"

#include "engine/core/KeyValueStore.h"
#include "engine/ui/CaptionDisplay.h"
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
    Ref<CaptionDisplay> captions[2];

    static Rig Build(World& world, Objects& objects) {
        Rig rig;
        auto add = [&](const std::string& name, bool active) -> GameObject& {
            objects.push_back(world.CreateDetachedObject(name));
            objects.back()->SetActive(active);
            return *objects.back();
        };
        for (int i = 0; i < 2; ++i) {
            bool active = i == 0;
            std::string suffix = active ? "" : " (inactive)";
            rig.turn[i] = &add("Locomotion" + suffix, active).AddComponent<SnapTurnProvider>();
            rig.fade[i] = &add("Head" + suffix, active).AddComponent<XRHeadClipFade>();
            rig.hand[i] = &add("Hand" + suffix, active).AddComponent<NearFarInteractor>();
            rig.captions[i] = &add("Captions" + suffix, active).AddComponent<CaptionDisplay>();
            rig.captions[i]->SetEnabled(!active);
            rig.turn[i]->SetEnabled(active);
            rig.fade[i]->SetEnabled(active);
            rig.hand[i]->SetEnableFarCasting(active);
        }
        return rig;
    }
    bool Turning(int i) const { return turn[i]->Enabled(); }
    bool Fading(int i) const { return fade[i]->Enabled(); }
    bool FarCasting(int i) const { return hand[i]->EnableFarCasting(); }
    bool Captioning(int i) const { return captions[i]->Enabled(); }
};

/// One run of the application: a world of its own, so the settings are as at start, with its
/// store on its own prefs file and scenes built in code, each holding a Rig.
class Application {
public:
    Application(const fs::path& prefsFile, const std::string& prefsJson) {
        if (!prefsJson.empty())
            std::ofstream(prefsFile) << prefsJson;
        test = std::make_unique<testing::TestWorld>();
        test->world().Store().SetFilePath(prefsFile.string());
        SceneManager& scenes = test->world().Scenes();
        scenes.SetBuilder([this](World& world, const std::string& path, Objects& objects, std::string&) {
            rigs[path] = Rig::Build(world, objects);
            return true;
        });
    }
    /// Loads a scene as the engine does, start-up hook included for the first one.
    Rig& Load(const std::string& name) {
        SceneManager& scenes = test->world().Scenes();
        scenes.RegisterScene(name, name);
        std::string error;
        EXPECT_TRUE(scenes.LoadSceneNow(name, &error)) << error;
        return rigs[name];
    }
    SceneManager& Scenes() { return test->world().Scenes(); }
    VRGameSettings& Settings() { return VRGameSettings::Of(test->world()); }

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
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::unique_ptr<Application> Start(const std::string& prefsJson = {}) {
        return std::make_unique<Application>(folder / ("prefs-" + std::to_string(++runs) + ".json"),
                                             prefsJson);
    }

    fs::path folder;
    int runs = 0;
};

TEST_F(VRSceneSettingsApplierTest, FreshStartInMenuDisablesTurningEnablesFadesLeavesHands) {
    auto app = Start();
    Rig& menu = app->Load("MainMenu");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(menu.Turning(i));
        EXPECT_TRUE(menu.Fading(i));
        EXPECT_TRUE(menu.Captioning(i)) << "captions are on by default";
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

    app->Settings().SetSnapTurningEnabled(true);
    EXPECT_TRUE(menu.Turning(0));
    EXPECT_TRUE(menu.Turning(1));
    app->Settings().SetHeadClipFadeEnabled(false);
    EXPECT_FALSE(menu.Fading(0));
    EXPECT_FALSE(menu.Fading(1));
    app->Settings().SetSnapTurningEnabled(false);
    EXPECT_FALSE(menu.Turning(0));
    EXPECT_FALSE(menu.Turning(1));
    app->Settings().SetCaptionsEnabled(false);
    EXPECT_FALSE(menu.Captioning(0));
    EXPECT_FALSE(menu.Captioning(1));

    app->Settings().SetDistanceGrabEnabled(true);
    EXPECT_TRUE(menu.FarCasting(0));
    EXPECT_FALSE(menu.FarCasting(1));
    app->Settings().SetDistanceGrabEnabled(false);
    EXPECT_TRUE(menu.FarCasting(0));
}

TEST_F(VRSceneSettingsApplierTest, ObjectKeptAcrossLoadsIsNeverChanged) {
    auto app = Start();
    GameObject& kept = app->test->Create("PlayerRig");
    auto& turn = kept.AddComponent<SnapTurnProvider>();
    auto& fade = kept.AddComponent<XRHeadClipFade>();
    auto& hand = kept.AddComponent<NearFarInteractor>();
    fade.SetEnabled(false);
    app->test->world().KeepAcrossLoads(kept);

    app->Load("MainMenu");
    app->Settings().SetHeadClipFadeEnabled(false);
    app->Settings().SetHeadClipFadeEnabled(true);
    app->Settings().SetSnapTurningEnabled(true);
    app->Settings().SetSnapTurningEnabled(false);
    Rig& room = app->Load("EscapeRoom");

    EXPECT_FALSE(room.FarCasting(0));
    EXPECT_TRUE(turn.Enabled());
    EXPECT_FALSE(fade.Enabled());
    EXPECT_TRUE(hand.EnableFarCasting());
}

TEST_F(VRSceneSettingsApplierTest, StartKeepsOneSubscriptionOfEachHandlerAndRereadsTheStore) {
    auto app = Start();
    Rig& menu = app->Load("MainMenu");
    World& world = app->test->world();
    EXPECT_EQ(app->Scenes().sceneLoaded.Count(), 1u);
    EXPECT_EQ(app->Settings().SettingsChanged.Count(), 1u);

    // Starting again re-reads the store (here changed behind the settings' back) and applies it
    // to the active scene, without subscribing a second time.
    world.Store().SetInt(VRGameSettings::SnapTurningKey, 1);
    EXPECT_FALSE(app->Settings().SnapTurningEnabled());
    VRSceneSettingsApplier::Initialize(world);
    world.Service<VRSceneSettingsApplier>().Start();
    EXPECT_TRUE(app->Settings().SnapTurningEnabled());
    EXPECT_TRUE(menu.Turning(0));
    EXPECT_TRUE(menu.Turning(1));
    EXPECT_EQ(app->Scenes().sceneLoaded.Count(), 1u);
    EXPECT_EQ(app->Settings().SettingsChanged.Count(), 1u);

    // The next run re-reads its store at its first scene load though its settings were read
    // before, and gets subscriptions of its own; the first run keeps one of each.
    auto next = Start(R"({"vr_settings.snap_turning": 1})");
    EXPECT_TRUE(next->Settings().SnapTurningEnabled());
    next->test->world().Store().SetInt(VRGameSettings::SnapTurningKey, 0);
    Rig& nextMenu = next->Load("MainMenu");
    EXPECT_FALSE(nextMenu.Turning(0));
    EXPECT_EQ(next->Scenes().sceneLoaded.Count(), 1u);
    EXPECT_EQ(next->Settings().SettingsChanged.Count(), 1u);
    EXPECT_EQ(app->Scenes().sceneLoaded.Count(), 1u);
    EXPECT_EQ(app->Settings().SettingsChanged.Count(), 1u);
    EXPECT_TRUE(menu.Turning(0));
}

/// Each setting's components as a list, the active one first.
std::vector<bool> StateOf(const Rig& rig) {
    return {rig.Turning(0), rig.Turning(1),    rig.Fading(0),
            rig.Fading(1),  rig.FarCasting(0), rig.FarCasting(1)};
}

/// Flips the active component of each pair, which the applier has just set like the inactive
/// one: any later application, of either value, then changes one of the pair.
void Unsettle(Rig& rig) {
    rig.turn[0]->SetEnabled(!rig.Turning(0));
    rig.fade[0]->SetEnabled(!rig.Fading(0));
    rig.hand[0]->SetEnableFarCasting(!rig.FarCasting(0));
}

TEST_F(VRSceneSettingsApplierTest, SettingsChangeOfOneWorldNeverReachesAnotherWorldsScenes) {
    auto first = Start();
    auto second = Start();
    Rig& firstRoom = first->Load("EscapeRoom");
    Rig& secondRoom = second->Load("EscapeRoom");
    Unsettle(secondRoom);
    const std::vector<bool> secondBefore = StateOf(secondRoom);

    first->Settings().SetSnapTurningEnabled(true);
    first->Settings().SetHeadClipFadeEnabled(false);
    first->Settings().SetDistanceGrabEnabled(true);
    EXPECT_EQ(StateOf(firstRoom), (std::vector<bool>{true, true, false, false, true, true}));
    EXPECT_EQ(StateOf(secondRoom), secondBefore);

    // Nor does the first world's next scene load, nor its applier starting again.
    Rig& firstMenu = first->Load("MainMenu");
    VRSceneSettingsApplier::Initialize(first->test->world());
    EXPECT_TRUE(firstMenu.Turning(1));
    EXPECT_EQ(StateOf(secondRoom), secondBefore);
    EXPECT_FALSE(second->Settings().SnapTurningEnabled());
    EXPECT_TRUE(second->Settings().HeadClipFadeEnabled());
    EXPECT_FALSE(second->Settings().DistanceGrabEnabled());

    // The other way round: the second world's change reaches its own scene only.
    Unsettle(firstMenu);
    const std::vector<bool> firstBefore = StateOf(firstMenu);
    second->Settings().SetSnapTurningEnabled(true);
    second->Settings().SetHeadClipFadeEnabled(false);
    second->Settings().SetDistanceGrabEnabled(true);
    EXPECT_EQ(StateOf(secondRoom), (std::vector<bool>{true, true, false, false, true, true}));
    EXPECT_EQ(StateOf(firstMenu), firstBefore);

    // The first world gone, with its applier, the second still applies its own changes.
    first.reset();
    second->Settings().SetSnapTurningEnabled(false);
    EXPECT_FALSE(secondRoom.Turning(0));
    EXPECT_FALSE(secondRoom.Turning(1));
}

} // namespace
} // namespace bl
