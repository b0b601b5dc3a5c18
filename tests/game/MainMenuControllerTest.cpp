/*
 * Drives a menu controller through its public calls and checks which panel is active, what the
 * labels read, what reaches the settings store and its file, and which scene load, intro or quit
 * request follows. The fixture builds the world, panels and labels first and leaves the controller
 * to a separate call, because enabling it already reads the stored settings and switches the
 * panels. Scene loads are only requested by a call; they happen when the world is stepped, so
 * tests check for a pending load first and count the load after stepping. Tests with two fixtures
 * have two worlds and check that nothing crosses between them.
 */
#include "game/MainMenuController.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/MainMenuIntroSequence.h"
#include "game/MenuTestScenes.h"
#include "game/VRGameSettings.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::SceneLoadWatch;
using bl::testing::ScopedSettingsFile;
using bl::testing::TestWorld;

namespace {

/// A menu: the two panels, four labels with Text components, and the controller on "Menu"
/// (added last, so that it is enabled with everything in place).
struct MenuFixture {
    explicit MenuFixture(const std::string& prefs = {}) : settings(w.world(), prefs), loads(w.world()) {
        menu = &w.Create("Menu");
        mainPanel = &w.CreateChild(*menu, "Main Panel");
        settingsPanel = &w.CreateChild(*menu, "Settings Panel");
        for (int i = 0; i < 4; ++i)
            labels[i] = &w.CreateChild(*settingsPanel, "Label " + std::to_string(i)).AddComponent<Text>();
        // The panels start the opposite way round from what enabling shows, so a test that finds
        // the main panel active has seen the controller switch it.
        settingsPanel->SetActive(true);
        mainPanel->SetActive(false);
    }
    // The fields are filled in before the creation hooks run, so the first enable already finds
    // its panels and labels. The label slots follow the order snap turning, distance grab, head
    // clip fade, captions, which is also the order of the string from Labels().
    MainMenuController& AddController() {
        controller = &bl::testing::AddConfigured<MainMenuController>(*menu, [&](MainMenuController& made) {
            made.mainButtonsPanel = mainPanel;
            made.settingsPanel = settingsPanel;
            made.snapTurningLabel = labels[0];
            made.distanceGrabLabel = labels[1];
            made.headClipFadeLabel = labels[2];
            made.captionsLabel = labels[3];
        });
        return *controller;
    }
    std::string Labels() const {
        return labels[0]->text + "/" + labels[1]->text + "/" + labels[2]->text + "/" + labels[3]->text;
    }

    // Must stay the first member: settings and loads are constructed from its world, and members
    // are constructed in declaration order.
    TestWorld w;
    ScopedSettingsFile settings;
    SceneLoadWatch loads;
    GameObject* menu = nullptr;
    GameObject* mainPanel = nullptr;
    GameObject* settingsPanel = nullptr;
    Text* labels[4] = {nullptr, nullptr, nullptr, nullptr};
    MainMenuController* controller = nullptr;
};

} // namespace

TEST(MainMenuController, EnablingShowsTheMainPanelWithTheStoredSettings) {
    // Only two of the four keys are stored, so the second and fourth labels show the defaults:
    // distance grab off, captions on. Head clip fade is on by default, so its "Disabled" can only
    // come from the stored 0.
    MenuFixture f(R"({ "vr_settings.snap_turning": 1, "vr_settings.head_clip_fade": 0 })");
    f.AddController();
    EXPECT_EQ(f.Labels(), "Enabled/Disabled/Disabled/Enabled");
    EXPECT_TRUE(f.mainPanel->ActiveSelf());
    EXPECT_FALSE(f.settingsPanel->ActiveSelf());

    f.controller->ShowSettings();
    EXPECT_FALSE(f.mainPanel->ActiveSelf());
    EXPECT_TRUE(f.settingsPanel->ActiveSelf());
    // The settings panel is left open on purpose, so that only the new enable can bring the main
    // panel back.
    f.controller->SetEnabled(false);
    f.controller->SetEnabled(true);
    EXPECT_TRUE(f.mainPanel->ActiveSelf()) << "each time the menu comes up it shows the main panel";
    EXPECT_FALSE(f.settingsPanel->ActiveSelf());
}

TEST(MainMenuController, TogglesWriteTheStoreAndTheLabelsFollowItsNotification) {
    MenuFixture f;
    f.AddController();
    EXPECT_EQ(f.Labels(), "Disabled/Disabled/Enabled/Enabled") << "a fresh installation";
    struct Case {
        void (MainMenuController::*toggle)();
        const char* labels;
        const char* key;
        int stored;
    };
    // The rows build on each other and must run in this order on one controller. Head clip fade
    // goes off and on again, then snap turning, distance grab and captions each flip once, and
    // each label string carries the changes of the rows before it.
    const Case cases[] = {
        {&MainMenuController::ToggleHeadClipFade, "Disabled/Disabled/Disabled/Enabled",
         VRGameSettings::HeadClipFadeKey, 0},
        {&MainMenuController::ToggleHeadClipFade, "Disabled/Disabled/Enabled/Enabled",
         VRGameSettings::HeadClipFadeKey, 1},
        {&MainMenuController::ToggleSnapTurning, "Enabled/Disabled/Enabled/Enabled",
         VRGameSettings::SnapTurningKey, 1},
        {&MainMenuController::ToggleDistanceGrab, "Enabled/Enabled/Enabled/Enabled",
         VRGameSettings::DistanceGrabKey, 1},
        {&MainMenuController::ToggleCaptions, "Enabled/Enabled/Enabled/Disabled", VRGameSettings::CaptionsKey,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels);
        const std::string before = f.settings.Text();
        (f.controller->*c.toggle)();
        EXPECT_EQ(f.Labels(), c.labels);
        // The fallback of -1 matches no row, so a key that was never written cannot pass for a
        // stored 0.
        EXPECT_EQ(f.w.world().Store().GetInt(c.key, -1), c.stored);
        EXPECT_NE(f.settings.Text(), before) << "written to the file at once";
    }

    // Disabled, it no longer listens: the store changes, the labels stay.
    f.controller->SetEnabled(false);
    // A direct call still toggles while the controller is disabled. Snap turning was on after the
    // loop, so the store goes to off while the first label keeps saying "Enabled" until the next
    // enable refreshes it.
    f.controller->ToggleSnapTurning();
    EXPECT_FALSE(VRGameSettings::Of(f.w.world()).SnapTurningEnabled());
    EXPECT_EQ(f.Labels(), "Enabled/Enabled/Enabled/Disabled");
    f.controller->SetEnabled(true);
    EXPECT_EQ(f.Labels(), "Disabled/Enabled/Enabled/Disabled");
    EXPECT_EQ(VRGameSettings::Of(f.w.world()).SettingsChanged.Count(), 1u)
        << "one subscription after re-enabling";
}

TEST(MainMenuController, LabelsFollowOnlyTheirOwnWorldsSettings) {
    MenuFixture first;
    MenuFixture second;
    first.AddController();
    second.AddController();
    // Stale labels in both: a refresh from either world's settings would overwrite them.
    auto makeStale = [](MenuFixture& f) {
        for (Text* label : f.labels)
            label->text = "stale";
    };
    makeStale(first);
    makeStale(second);

    first.controller->ToggleSnapTurning();
    first.controller->ToggleHeadClipFade();
    // Distance grab and captions were not toggled, yet their labels lost "stale" too: a
    // notification refreshes all four labels, not just the changed one.
    EXPECT_EQ(first.Labels(), "Enabled/Disabled/Disabled/Enabled");
    EXPECT_EQ(second.Labels(), "stale/stale/stale/stale");
    EXPECT_FALSE(VRGameSettings::Of(second.w.world()).SnapTurningEnabled());
    // Off is also the default for snap turning, so the getter alone would not prove that nothing
    // was written; the missing key does.
    EXPECT_FALSE(second.w.world().Store().HasKey(VRGameSettings::SnapTurningKey));

    makeStale(first);
    second.controller->ToggleDistanceGrab();
    EXPECT_EQ(second.Labels(), "Disabled/Enabled/Enabled/Enabled");
    EXPECT_EQ(first.Labels(), "stale/stale/stale/stale");
    EXPECT_FALSE(VRGameSettings::Of(first.w.world()).DistanceGrabEnabled());
}

TEST(MainMenuController, SetTextFindsATextOnTheLabelsObject) {
    TestWorld w;
    GameObject& withText = w.Create("With Text");
    Image& image = withText.AddComponent<Image>();
    Text& text = withText.AddComponent<Text>();
    GameObject& bare = w.Create("Bare");
    Image& bareImage = bare.AddComponent<Image>();
    struct Case {
        const char* what;
        Component* target;
        const char* expected;
    };
    // All rows share one Text, and expected is what it reads after the row. The last two rows find
    // no Text to write, so "three" from the row before must survive them.
    const Case cases[] = {
        {"the text itself", &text, "one"},
        {"the object's transform", &withText.GetTransform(), "two"},
        {"another component of the object", &image, "three"},
        {"an object without a text", &bareImage, "three"},
        {"none", nullptr, "three"},
    };
    // Each row writes a value of its own, so a wrong write in the last two rows would show as
    // "four" or "five".
    const char* values[] = {"one", "two", "three", "four", "five"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        MainMenuController::SetText(cases[i].target, values[i]);
        EXPECT_EQ(text.text, cases[i].expected);
    }
    EXPECT_TRUE(MainMenuController::TrySetTextValue(&text, "direct"));
    // Unlike SetText, this call does not search the object: the image sits beside a Text and is
    // still refused.
    EXPECT_FALSE(MainMenuController::TrySetTextValue(&image, "no text here"));
    EXPECT_FALSE(MainMenuController::TrySetTextValue(&withText.GetTransform(), "nor here"));
    EXPECT_EQ(text.text, "direct");
    EXPECT_TRUE(w.log().Messages().empty());
    EXPECT_EQ(MainMenuController::FormatToggleState(true), "Enabled");
    EXPECT_EQ(MainMenuController::FormatToggleState(false), "Disabled");
}

TEST(MainMenuController, PlayRefusesABlankOrUnknownSceneName) {
    // An empty name and one of spaces count as not configured and give the same message. The last
    // row differs from the registered "EscapeRoom" only in case, so names are matched
    // case-sensitively.
    const std::pair<std::string, std::string> cases[] = {
        {"", "MainMenuController on 'Menu' has no gameplay scene name configured."},
        {"   ", "MainMenuController on 'Menu' has no gameplay scene name configured."},
        {"Nowhere", "MainMenuController on 'Menu' could not load scene 'Nowhere'. Add it to Build Settings."},
        {"escaperoom",
         "MainMenuController on 'Menu' could not load scene 'escaperoom'. Add it to Build Settings."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE("'" + name + "'");
        MenuFixture f;
        f.AddController().gameplaySceneName = name;
        f.controller->ShowSettings();
        // Cleared just before Play, so the single message counted below belongs to Play.
        f.w.log().Clear();
        f.controller->Play();
        ASSERT_EQ(f.w.log().Messages().size(), 1u);
        EXPECT_EQ(f.w.log().Messages()[0].level, LogLevel::Error);
        EXPECT_EQ(f.w.log().Messages()[0].text, message);
        EXPECT_EQ(f.w.log().Messages()[0].context, f.controller);
        EXPECT_FALSE(f.w.world().Scenes().HasPendingLoad());
        EXPECT_TRUE(f.settingsPanel->ActiveSelf()) << "the panels stay";
        // An accepted load would happen during this step, so the counter is read only after it.
        f.w.Step();
        EXPECT_EQ(f.loads.loads, 0);
    }
}

TEST(MainMenuController, PlayWithoutAnIntroLoadsTheGameplaySceneAtTheEndOfTheFrame) {
    MenuFixture f;
    f.AddController();
    f.controller->Play();
    f.controller->Play(); // a second press before the load asks again, harmlessly
    EXPECT_TRUE(f.w.world().Scenes().HasPendingLoad());
    EXPECT_EQ(f.loads.loads, 0);
    // Two requests were made before this step, and they end in a single load.
    f.w.Step();
    EXPECT_EQ(f.loads.loads, 1);
    EXPECT_EQ(f.loads.lastName, "EscapeRoom");
}

TEST(MainMenuController, PlayWithAnIntroHandsItTheSceneAndBothPanels) {
    MenuFixture f;
    auto& intro = f.w.Create("Intro").AddComponent<MainMenuIntroSequence>();
    // At 1/72 s a pass, 71 passes make about 0.986 s and 72 make 1 s. The duration lies between
    // the two, so a small rounding error in the summed time cannot shift the expected frame.
    intro.crawlDuration = 0.99f;
    f.AddController().introSequence = &intro;
    f.controller->ShowSettings();
    f.w.Step(); // Play runs inside a frame in the game: the intro's first pass takes its time step
    f.controller->Play();
    EXPECT_TRUE(intro.IsPlaying());
    EXPECT_FALSE(f.mainPanel->ActiveSelf());
    EXPECT_FALSE(f.settingsPanel->ActiveSelf());
    EXPECT_FALSE(f.w.world().Scenes().HasPendingLoad()) << "the intro loads at its end";

    f.w.StepSeconds(0.5);
    // The second Play comes about half a second into the intro. Had it restarted the crawl, the
    // load would miss the 0.6 s stepped below and the frame number expected at the end.
    f.controller->ShowMainButtons();
    f.controller->Play(); // ignored by the playing intro
    EXPECT_TRUE(f.w.log().Messages().empty());
    f.w.StepSeconds(0.6);
    EXPECT_EQ(f.loads.loads, 1);
    EXPECT_EQ(f.loads.lastFrame, 73u) << "72 passes of 1/72 s from frame 1, and the load the frame after";
}

TEST(MainMenuController, QuitAsksItsOwnWorldToQuit) {
    MenuFixture f;
    MenuFixture other;
    f.AddController();
    other.AddController();
    EXPECT_FALSE(f.w.world().QuitRequested());
    f.controller->Quit();
    // Quit only raises a request on the world, which is why the test can go on and look at the
    // other world's flag.
    EXPECT_TRUE(f.w.world().QuitRequested());
    EXPECT_FALSE(other.w.world().QuitRequested());
}
