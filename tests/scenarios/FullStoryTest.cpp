#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRSocketInteractor.h"
#include "game/DoorUnlockStorySequence.h"
#include "game/MainMenuIntroSequence.h"
#include "game/SocketDoorLock.h"
#include "game/WindowLightningJumpscare.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;
using nlohmann::json;

namespace {

constexpr double Frame = 1.0 / 72.0;
// The lock's and the ending's timings as a player meets them (seconds).
constexpr double KeyTurn = 0.35;
constexpr double VoicelineDelay = 3.0;
constexpr double DragAtMost = 3.0 / 1.75;
constexpr double DelayAfterDrag = 2.0;
constexpr double EndingFade = 1.0;
constexpr double EndingScreen = 5.0;

#define EXPECT_WITHIN_A_FRAME(actual, figure) EXPECT_NEAR(actual, figure, Frame + 1e-9)

/// What the test watches after every frame.
struct Watch {
    int frame = 0;
    std::string scene;
    std::string snapTurningLabel;
    bool snapTurnEnabled = false;
    bool anyFarCasting = false;
    // The room's door key: held, by which hand, where; and the lock's keyhole.
    bool keyHeldByLeftHand = false;
    bool keyActive = false;
    Vector3 keyPosition{0.0f};
    Vector3 keyhole{0.0f};
    float socketRadius = 0.0f;
    float keyTurned = 0.0f;
    bool windowSequenceRunning = false;
};

Watch Observe(World& world) {
    Watch watch;
    watch.frame = static_cast<int>(world.GetClock().frameCount);
    watch.scene = world.Scenes().ActiveScene().Name();
    if (const GameObject* state = world.Find("Menu/Canvas/Settings Panel/Snap Turning Toggle/State"))
        watch.snapTurningLabel = state->GetComponent<Text>()->text;
    if (const auto* turn = world.FindFirstOfType<SnapTurnProvider>(true))
        watch.snapTurnEnabled = turn->Enabled();
    std::vector<NearFarInteractor*> hands;
    world.FindAllOfType(hands, true);
    for (const NearFarInteractor* hand : hands)
        watch.anyFarCasting = watch.anyFarCasting || hand->EnableFarCasting();
    if (const auto* window = world.FindFirstOfType<WindowLightningJumpscare>(true))
        watch.windowSequenceRunning = window->IsSequenceRunning();
    const auto* lock = world.FindFirstOfType<SocketDoorLock>(true);
    if (!lock)
        return watch;
    if (const XRGrabInteractable* key = lock->requiredKey.Get()) {
        watch.keyActive = key->GetGameObject().ActiveInHierarchy();
        watch.keyPosition = key->GetTransform().Position();
        for (const Ref<XRBaseInteractor>& holder : key->InteractorsSelecting())
            if (const XRBaseInteractor* hand = holder.Get())
                watch.keyHeldByLeftHand = watch.keyHeldByLeftHand || hand->GetGameObject().Name() == "Left Hand";
    }
    if (const XRSocketInteractor* socket = lock->socketInteractor.Get()) {
        watch.keyhole = socket->GetAttachTransform().Position();
        watch.socketRadius = socket->socketRadius;
    }
    if (const Transform* pivot = lock->keyTurnPivot.Get())
        watch.keyTurned = math::Angle(Vector3(0, 1, 0), pivot->LocalRotation() * Vector3(0, 1, 0));
    return watch;
}

using Match = std::function<bool(const json&)>;

Match State(const std::string& component, const std::string& field, const json& value) {
    return [=](const json& e) {
        return e["event"] == "state" && e["component"] == component && e["field"] == field && e["value"] == value;
    };
}
Match Sound(const std::string& clip) {
    return [=](const json& e) { return e["event"] == "audio" && e["action"] == "oneShot" && e["clip"] == clip; };
}
Match Loaded(const std::string& scene) {
    return [=](const json& e) { return e["event"] == "scene_loaded" && e["scene"] == scene; };
}
Match Activation(const std::string& event, const std::string& object) {
    return [=](const json& e) { return e["event"] == event && e["object"] == object; };
}

/// The first trace event at or after frame `from` that `match` accepts, or null.
const json* FirstEvent(const ScenarioRun& run, const Match& match, int from = 0) {
    for (const json& event : run.events)
        if (event["frame"].get<int>() >= from && match(event))
            return &event;
    return nullptr;
}
int First(const ScenarioRun& run, const Match& match, int from = 0) {
    const json* event = FirstEvent(run, match, from);
    return event ? event->at("frame").get<int>() : -1;
}

/// The encounters' and the torch's state changes after a scene's first frame, as (frame counted
/// from the scene's load, component, field, value) lines, to compare two runs of the scares.
std::vector<std::string> ScareChanges(const ScenarioRun& run, int loadFrame, int untilFrame) {
    std::vector<std::string> changes;
    for (const json& e : run.events) {
        const int frame = e["frame"];
        if (e["event"] != "state" || frame <= loadFrame + 1 || frame > untilFrame)
            continue;
        const std::string component = e["component"];
        if (component == "CeilingMonsterJumpscare" || component == "BehindYouMonsterJumpscare" ||
            component == "WindowLightningJumpscare" || component == "UVFlashlight")
            changes.push_back(std::to_string(frame - loadFrame) + " " + component + " " +
                              e["field"].get<std::string>() + " " + e["value"].dump());
    }
    return changes;
}

/// A "[  12.53 s] text" line of the story's beats.
struct Beat {
    double time = 0.0;
    std::string text;
};

std::vector<Beat> ReadBeats(const std::string& output) {
    std::vector<Beat> beats;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        Beat beat;
        char text[512] = {};
        if (std::sscanf(line.c_str(), "[%lf s] %511[^\n]", &beat.time, text) == 2) {
            beat.text = text;
            beats.push_back(beat);
        }
    }
    return beats;
}

} // namespace

TEST(FullStory, PlaysFromTheMenuThroughTheRoomBackToTheMenuAndQuits) {
    ScenarioRun run;
    run.options.replay = ScenarioRun::SourceFile("assets/replays/full-story.jsonl");
    run.options.seconds = 70.0;
    run.options.beats = true;
    std::vector<Watch> watches;
    float narration = 0.0f, breathing = 0.0f;
    ::testing::internal::CaptureStdout();
    const int exitCode = run.Run([&](World& world) {
        watches.push_back(Observe(world));
        if (const auto* intro = world.FindFirstOfType<MainMenuIntroSequence>(true); intro && intro->narratorVoiceover)
            narration = intro->narratorVoiceover->Length();
        if (const auto* ending = world.FindFirstOfType<DoorUnlockStorySequence>(true); ending && ending->breathingVoiceline)
            breathing = ending->breathingVoiceline->Length();
    });
    const std::vector<Beat> beats = ReadBeats(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
    EXPECT_TRUE(run.Logs("warning").empty()) << run.Logs("warning").front();
    auto at = [&](int frame) -> const Watch& { return watches.at(static_cast<std::size_t>(frame - 1)); };
    auto time = [&](int frame) { return FirstEvent(run, [&](const json& e) { return e["frame"] == frame; }, frame)->at("time").get<double>(); };

    // The menu: Settings, the snap-turning toggle, Back, Play, each once, as the right hand's
    // ray and trigger click them; the label turns "Enabled" with the toggle, and the settings
    // file holds it.
    std::vector<std::pair<std::string, int>> clicks;
    for (const json& e : run.events)
        if (e["event"] == "hook")
            clicks.emplace_back(e["operation"], e["frame"]);
    const std::vector<std::string> expectedClicks = {"ShowSettings", "ToggleSnapTurning", "ShowMainButtons", "Play",
                                                     "Quit"};
    ASSERT_EQ(clicks.size(), expectedClicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i)
        EXPECT_EQ(clicks[i].first, expectedClicks[i]) << "click " << i;
    const int toggle = clicks[1].second, play = clicks[3].second, quit = clicks[4].second;
    EXPECT_EQ(at(toggle - 1).snapTurningLabel, "Disabled");
    EXPECT_EQ(at(toggle).snapTurningLabel, "Enabled");
    EXPECT_TRUE(at(toggle).snapTurnEnabled);
    {
        std::ifstream prefsFile(run.options.prefs);
        const json prefs = json::parse(prefsFile);
        EXPECT_EQ(prefs["vr_settings.snap_turning"], 1);
        EXPECT_EQ(prefs["vr_settings.distance_grab"], 0);
    }

    // The intro runs the narration's length, and the room loads with the settings applied.
    ASSERT_GT(narration, 10.0f);
    EXPECT_EQ(First(run, State("MainMenuIntroSequence", "IsPlaying", true)), play);
    const int roomLoad = First(run, Loaded("EscapeRoom"));
    EXPECT_EQ(roomLoad, play + static_cast<int>(std::ceil(narration / Frame)));
    EXPECT_EQ(at(roomLoad - 1).scene, "MainMenu");
    EXPECT_EQ(at(roomLoad).scene, "EscapeRoom");
    EXPECT_TRUE(at(roomLoad).snapTurnEnabled) << "snap turning, as the menu set it";
    EXPECT_FALSE(at(roomLoad).anyFarCasting) << "distance grab, left off";

    // The scares play as when the room is the first scene: every change of the encounters and
    // the torch on the same frame counted from the room's load.
    const int ceilingDone = First(run, State("CeilingMonsterJumpscare", "HasFinished", true));
    const int behindDone = First(run, State("BehindYouMonsterJumpscare", "HasFinished", true));
    const int lightning = First(run, State("WindowLightningJumpscare", "hasTriggeredSequence", true));
    const std::string flash = "Window Lightning/Lightning Flash";
    const int secondFlash = First(run, Activation("object_activated", flash), First(run, Activation("object_activated", flash)) + 1);
    const int lightningDone = First(run, Activation("object_deactivated", flash), secondFlash + 1);
    ASSERT_GT(ceilingDone, roomLoad);
    ASSERT_GT(behindDone, ceilingDone);
    ASSERT_GT(lightning, behindDone);
    ASSERT_GT(lightningDone, lightning);
    EXPECT_TRUE(at(lightningDone - 1).windowSequenceRunning);
    EXPECT_FALSE(at(lightningDone).windowSequenceRunning) << "the lightning's sequence is over";
    {
        ScenarioRun scares;
        scares.options.scene = "EscapeRoom";
        scares.options.replay = ScenarioRun::SourceFile("assets/replays/scares.jsonl");
        scares.options.seconds = 20.0;
        ASSERT_EQ(scares.Run(), 0);
        const int scaresEnd = static_cast<int>(std::lround(20.0 / Frame));
        EXPECT_EQ(ScareChanges(run, roomLoad, roomLoad + scaresEnd), ScareChanges(scares, 0, scaresEnd));
        EXPECT_GT(ScareChanges(scares, 0, scaresEnd).size(), 10u) << "the scares replay's own chain";
    }

    // The lock: the key, carried in the left hand up to the keyhole, is let go in the socket's
    // volume, which takes it; the lock captures it at once (the loose key hidden, the model in
    // the keyhole) with the insert sound.
    const int captured = First(run, State("SocketDoorLock", "hasCapturedKey", true));
    ASSERT_GT(captured, lightningDone);
    const Watch& carried = at(captured - 1);
    EXPECT_TRUE(carried.keyHeldByLeftHand) << "the grabbed key, up to the frame the socket takes it";
    EXPECT_LT(glm::length(carried.keyPosition - carried.keyhole), carried.socketRadius);
    int pickedUp = captured - 1;
    while (pickedUp > roomLoad && at(pickedUp - 1).keyHeldByLeftHand)
        --pickedUp;
    EXPECT_EQ(pickedUp, First(run, State("WindowLightningJumpscare", "hasTriggeredSequence", true)))
        << "held from the pick-up that set off the lightning to the keyhole";
    EXPECT_GT(glm::length(at(pickedUp).keyPosition - at(pickedUp).keyhole), 0.5f) << "carried across the room";
    EXPECT_FALSE(at(captured).keyActive);
    EXPECT_EQ(First(run, Sound("audio/lock-insert.wav")), captured);
    EXPECT_EQ(First(run, Activation("object_activated", "Room/Door/Hinge/Lock/Key Pivot/Inserted Key")), captured);

    // One grip on the turn handle: the key turns 90 degrees in 0.35 s with the twist sound, and
    // at its end the lock is open, the door gets "Open" and creaks.
    const int turning = First(run, State("SocketDoorLock", "isTurning", true));
    const int unlocked = First(run, State("SocketDoorLock", "IsUnlocked", true));
    ASSERT_GT(turning, captured);
    EXPECT_EQ(First(run, Sound("audio/lock-turn.wav")), turning);
    EXPECT_WITHIN_A_FRAME((unlocked - turning) * Frame, KeyTurn);
    EXPECT_NEAR(at(unlocked).keyTurned, 90.0f, 0.01f);
    EXPECT_NEAR(at(turning - 1).keyTurned, 0.0f, 0.01f);
    EXPECT_EQ(First(run, [](const json& e) {
                  return e["event"] == "animator" && e["object"] == "Room/Door" && e["kind"] == "trigger" &&
                         e["name"] == "Open";
              }),
              unlocked);
    EXPECT_EQ(First(run, Sound("audio/door-creak.ogg")), unlocked);
    EXPECT_EQ(run.States("SocketDoorLock", "isTurning").size(), 3u) << "false, true, false: one turn";

    // The ending: suspense the next frame, breathing 3 s later, the scream and the drag after
    // the breathing's length, the fade 2 s after the drag, the logo and its sound 1 s later,
    // and 5 s after that the menu loads again.
    ASSERT_GT(breathing, 1.0f);
    std::vector<int> ending;
    for (const char* state :
         {"WaitingForVoiceline", "PlayingVoiceline", "DraggingAway", "ShowingEnding", "Finished"})
        ending.push_back(First(run, State("DoorUnlockStorySequence", "state", state)));
    EXPECT_EQ(ending[0], unlocked + 1);
    EXPECT_EQ(First(run, Sound("audio/suspense.ogg")), ending[0]);
    EXPECT_WITHIN_A_FRAME((ending[1] - ending[0]) * Frame, VoicelineDelay);
    EXPECT_EQ(First(run, Sound("audio/breathing.ogg")), ending[1]);
    EXPECT_WITHIN_A_FRAME((ending[2] - ending[1]) * Frame, breathing);
    EXPECT_EQ(First(run, Sound("audio/scream.ogg")), ending[2]);
    EXPECT_GE((ending[3] - ending[2]) * Frame, DelayAfterDrag);
    EXPECT_LE((ending[3] - ending[2]) * Frame, DragAtMost + DelayAfterDrag + Frame);
    const int logo = First(run, Sound("audio/ending-sting.ogg"));
    EXPECT_WITHIN_A_FRAME((logo - ending[3]) * Frame, EndingFade);
    EXPECT_EQ(First(run, Activation("object_activated", "Ending Logo")), logo);
    EXPECT_WITHIN_A_FRAME((ending[4] - logo) * Frame, EndingScreen);

    // Back in the menu, which keeps the settings; Quit ends the program after its frame.
    const int menuAgain = First(run, Loaded("MainMenu"), roomLoad + 1);
    EXPECT_EQ(menuAgain, ending[4]);
    EXPECT_EQ(at(menuAgain).scene, "MainMenu");
    EXPECT_TRUE(at(menuAgain + 1).snapTurnEnabled) << "snap turning, still as the menu set it";
    EXPECT_GT(quit, menuAgain);
    EXPECT_EQ(watches.size(), static_cast<std::size_t>(quit)) << "no frame after the one that asked";
    const auto infos = run.Logs("info");
    EXPECT_NE(std::find(infos.begin(), infos.end(),
                        "Quit requested: the program ends after frame " + std::to_string(quit)),
              infos.end());

    // The beats on standard output tell the same story, each at its frame's game time, and end
    // with the run's game time.
    const std::vector<std::pair<std::string, int>> expectedBeats = {
        {"\"MainMenu\" loads", 0},
        {"Settings: snap turning on", toggle},
        {"Play:", play},
        {"\"EscapeRoom\" loads", roomLoad},
        {"The ceiling monster", ceilingDone},
        {"The behind-you monster", behindDone},
        {"Lightning:", lightningDone},
        {"The key turns", unlocked},
        {"The ending: a suspense", ending[0]},
        {"The ending: someone breathes", ending[1]},
        {"The ending: a scream", ending[2]},
        {"The ending: the view fades", ending[3]},
        {"\"MainMenu\" loads again", menuAgain},
        {"Quit:", quit},
    };
    ASSERT_EQ(beats.size(), expectedBeats.size() + 1);
    for (std::size_t i = 0; i < expectedBeats.size(); ++i) {
        SCOPED_TRACE(beats[i].text);
        EXPECT_TRUE(beats[i].text.starts_with(expectedBeats[i].first)) << "beat " << i;
        const double expected = expectedBeats[i].second == 0 ? 0.0 : time(expectedBeats[i].second);
        EXPECT_NEAR(beats[i].time, expected, 0.005);
    }
    EXPECT_NEAR(beats.back().time, time(quit), 0.005);
    double game = 0.0, wall = 0.0;
    ASSERT_EQ(std::sscanf(beats.back().text.c_str(), "%lf s of game time in %lf s of wall time", &game, &wall), 2)
        << beats.back().text;
    EXPECT_NEAR(game, time(quit), 0.005);
    EXPECT_GT(wall, 0.0);
    EXPECT_NE(beats.back().text.find("the most expensive frame: "), std::string::npos);
}
