#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"
#include "game/MainMenuIntroSequence.h"
#include "game/XRHeadClipFade.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;

namespace {

/// What the test watches after every frame.
struct Frame {
    std::string scene;
    std::string snapTurningLabel;
    bool settingsShown = false;
    bool snapTurnEnabled = false;
    /// In "EscapeRoom": every near-far interactor's far casting, and every head-clip fade enabled.
    bool anyFarCasting = false;
    bool fadesEnabled = false;
    int nearFarCount = 0;
};

/// The frames of the trace's "hook" events, by operation, in order.
std::vector<std::pair<std::string, int>> HookCalls(const ScenarioRun& run) {
    std::vector<std::pair<std::string, int>> calls;
    for (const auto& event : run.events)
        if (event["event"] == "hook")
            calls.emplace_back(event["operation"], event["frame"]);
    return calls;
}

int FirstFrame(const ScenarioRun& run, const std::string& kind, const std::string& key,
               const std::string& value) {
    for (const auto& event : run.events)
        if (event["event"] == kind && event[key] == value)
            return event["frame"];
    return -1;
}

bool HasEvent(const ScenarioRun& run, const std::string& kind, const std::string& object, int frame) {
    for (const auto& event : run.events)
        if (event["event"] == kind && event["object"] == object && event["frame"] == frame)
            return true;
    return false;
}

} // namespace

TEST(MenuReplay, SettingsThenPlayRunsTheIntroAndLoadsTheRoomWithTheSettingsApplied) {
    ScenarioRun run;
    run.options.replay = ScenarioRun::SourceFile("assets/replays/menu.jsonl");
    run.options.seconds = 18.0;
    std::vector<Frame> frames;
    float narration = 0.0f;
    const int exitCode = run.Run([&](World& world) {
        Frame frame;
        frame.scene = world.Scenes().ActiveScene().Name();
        if (const GameObject* state = world.Find("Menu/Canvas/Settings Panel/Snap Turning Toggle/State"))
            frame.snapTurningLabel = state->GetComponent<Text>()->text;
        const GameObject* panel = world.Find("Menu/Canvas/Settings Panel");
        frame.settingsShown = panel && panel->ActiveInHierarchy();
        if (const auto* turn = world.FindFirstOfType<SnapTurnProvider>(true))
            frame.snapTurnEnabled = turn->Enabled();
        if (const auto* intro = world.FindFirstOfType<MainMenuIntroSequence>(true);
            intro && intro->narratorVoiceover)
            narration = intro->narratorVoiceover->Length();
        std::vector<NearFarInteractor*> hands;
        world.FindAllOfType(hands, true);
        frame.nearFarCount = static_cast<int>(hands.size());
        for (const NearFarInteractor* hand : hands)
            frame.anyFarCasting = frame.anyFarCasting || hand->EnableFarCasting();
        std::vector<XRHeadClipFade*> fades;
        world.FindAllOfType(fades, true);
        frame.fadesEnabled = !fades.empty();
        for (const XRHeadClipFade* fade : fades)
            frame.fadesEnabled = frame.fadesEnabled && fade->Enabled();
        frames.push_back(frame);
    });
    ASSERT_EQ(exitCode, 0);
    ASSERT_EQ(frames.size(), 1296u);
    EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
    EXPECT_TRUE(run.Logs("warning").empty()) << run.Logs("warning").front();

    // The right hand's ray and trigger work four buttons, in order, each once.
    const auto calls = HookCalls(run);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].first, "ShowSettings");
    EXPECT_EQ(calls[1].first, "ToggleSnapTurning");
    EXPECT_EQ(calls[2].first, "ShowMainButtons");
    EXPECT_EQ(calls[3].first, "Play");
    const int settingsFrame = calls[0].second, toggleFrame = calls[1].second, backFrame = calls[2].second,
              playFrame = calls[3].second;
    auto at = [&](int frame) -> const Frame& { return frames[static_cast<std::size_t>(frame - 1)]; };

    // The settings panel shows from the click until Back; the label turns "Enabled" with the toggle
    // and snap turning takes effect in the menu at once.
    EXPECT_FALSE(at(settingsFrame - 1).settingsShown);
    EXPECT_TRUE(at(settingsFrame).settingsShown);
    EXPECT_TRUE(at(backFrame - 1).settingsShown);
    EXPECT_FALSE(at(backFrame).settingsShown);
    EXPECT_EQ(at(toggleFrame - 1).snapTurningLabel, "Disabled");
    EXPECT_FALSE(at(toggleFrame - 1).snapTurnEnabled);
    EXPECT_EQ(at(toggleFrame).snapTurningLabel, "Enabled");
    EXPECT_TRUE(at(toggleFrame).snapTurnEnabled);
    std::ifstream prefsFile(run.options.prefs);
    const auto prefs = nlohmann::json::parse(prefsFile);
    EXPECT_EQ(prefs["vr_settings.snap_turning"], 1);
    EXPECT_EQ(prefs["vr_settings.distance_grab"], 0);
    EXPECT_EQ(prefs["vr_settings.head_clip_fade"], 1);

    // The pressed buttons show it: the Play button goes hovered, pressed, hovered on its way.
    std::vector<std::string> playStates;
    for (const auto& event : run.States("Button", "State"))
        if (event["object"] == "Menu/Canvas/Main Panel/Play Button")
            playStates.push_back(event["value"]);
    // Normal, hovered, pressed; the click at the release hides the panel in that same frame, and a
    // hidden button writes no more states.
    const std::vector<std::string> expectedStates = {"Normal", "Hovered", "Pressed"};
    EXPECT_EQ(playStates, expectedStates);

    // The intro: crawl shown, music and voice-over started in the frame of the press.
    EXPECT_EQ(FirstFrame(run, "object_activated", "object", "Menu/Canvas/Crawl Root"), playFrame);
    EXPECT_TRUE(HasEvent(run, "object_deactivated", "Menu/Canvas/Main Panel", playFrame));
    EXPECT_EQ(FirstFrame(run, "audio", "clip", "audio/menu-music.ogg"), playFrame);
    EXPECT_EQ(FirstFrame(run, "audio", "clip", "audio/intro-narration.ogg"), playFrame);
    const auto playing = run.States("MainMenuIntroSequence", "IsPlaying");
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[1]["value"], true);
    EXPECT_EQ(playing[1]["frame"], playFrame);

    // The room loads when the narration has run its length.
    ASSERT_GT(narration, 10.0f);
    const int loadFrame = FirstFrame(run, "scene_loaded", "scene", "EscapeRoom");
    EXPECT_EQ(loadFrame, playFrame + static_cast<int>(std::ceil(narration * 72.0f)));
    EXPECT_EQ(at(loadFrame - 1).scene, "MainMenu");
    const Frame& room = at(loadFrame);
    EXPECT_EQ(room.scene, "EscapeRoom");
    EXPECT_TRUE(room.snapTurnEnabled) << "snap turning, as set in the menu";
    EXPECT_TRUE(room.fadesEnabled) << "the head-clip fade, left on";
    EXPECT_GT(room.nearFarCount, 0);
    EXPECT_FALSE(room.anyFarCasting) << "distance grab, left off";
}

TEST(MenuReplay, AClickWhosePressAndReleaseFallInOneFrameStillOpensTheSettings) {
    // The menu replay with its first trigger release moved from 0.95 s to the press's own frame
    // (the press at 0.8 s applies at frame 58, at 0.8056 s): at the same time as the press, and
    // just after it.
    for (const char* release : {"0.8", "0.801", "0.805"}) {
        SCOPED_TRACE(release);
        ScenarioRun run;
        std::ifstream original(ScenarioRun::SourceFile("assets/replays/menu.jsonl"));
        const std::string replay = (run.folder / "menu-short-click.jsonl").string();
        std::ofstream edited(replay);
        bool moved = false;
        for (std::string line; std::getline(original, line);) {
            if (!moved && line.starts_with("{\"t\": 0.95,") &&
                line.find("\"trigger\"") != std::string::npos) {
                line.replace(6, 4, release);
                moved = true;
            }
            edited << line << "\n";
        }
        edited.close();
        ASSERT_TRUE(moved);
        run.options.replay = replay;
        run.options.seconds = 18.0;
        ASSERT_EQ(run.Run(), 0);
        const auto calls = HookCalls(run);
        std::vector<std::string> operations;
        for (const auto& [operation, frame] : calls)
            operations.push_back(operation);
        const std::vector<std::string> expected = {"ShowSettings", "ToggleSnapTurning", "ShowMainButtons",
                                                   "Play"};
        EXPECT_EQ(operations, expected);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].second, 59) << "the click comes at the release, the frame after the press";
    }
}

TEST(MenuReplay, QuitEndsTheProgramAfterTheFrameOfTheClick) {
    ScenarioRun run;
    const std::string replay = (run.folder / "quit.jsonl").string();
    // The right hand points at the Quit button (0.28 m below the menu's centre) and clicks it.
    std::ofstream(replay)
        << R"({"t": 0.5, "hand": "right", "position": [0.2, 1.2, 0.5], "rotation": [-0.76, -7.59, 0]}
{"t": 0.8, "hand": "right", "control": "trigger", "value": 1}
{"t": 0.95, "hand": "right", "control": "trigger", "value": 0}
)";
    run.options.replay = replay;
    run.options.seconds = 10.0;
    int frames = 0;
    ASSERT_EQ(run.Run([&](World&) { ++frames; }), 0);
    const auto calls = HookCalls(run);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, "Quit");
    EXPECT_EQ(frames, calls[0].second) << "no frame runs after the one that asked";
    const auto infos = run.Logs("info");
    const std::string expected = "Quit requested: the program ends after frame " + std::to_string(frames);
    EXPECT_NE(std::find(infos.begin(), infos.end(), expected), infos.end());
    EXPECT_TRUE(run.Logs("error").empty());
}
