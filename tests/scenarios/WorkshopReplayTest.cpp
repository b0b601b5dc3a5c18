/*
 * Plays a recorded session through the Workshop scene once, then checks that each station in a
 * table fired its listed hooks and had its effect. PlayWorkshop runs the replay on first use and
 * keeps the event trace plus one sample per frame of every probe; the first two tests read that
 * shared result. Trace events answer for hooks, sounds and logged states, probe series for values
 * such as positions and light levels. Many checks look at the last frame before the reset button
 * reloads the scene, so the reload frame must be known. The third test compares the table with the
 * scene file instead.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;
using nlohmann::json;

namespace {

// NaN marks a missing object. Max and Min skip it, while the comparisons used below fail on it, so
// a check of one particular frame cannot pass when its object is gone.
constexpr float None = std::numeric_limits<float>::quiet_NaN();

/// One number the test reads from the world after every frame (NaN while its object is missing).
struct Probe {
    // Serves as the key in Workshop::series, so it must be unique: two probes sharing a name would
    // push into one vector, and its index would no longer follow the frame number.
    const char* name;
    // Looks its object up anew on each call, because objects are spawned, removed and reloaded
    // during the run and a kept pointer would not outlive that.
    std::function<float(World&)> read;
};

// Folds two failures into null, no object at the path and an object without a T, so a probe needs
// just one check before it returns NaN.
template <class T> T* Find(World& world, const char* path) {
    GameObject* object = world.Find(path);
    return object ? object->GetComponent<T>() : nullptr;
}

float LocalY(World& world, const char* path) {
    const GameObject* object = world.Find(path);
    return object ? object->GetTransform().LocalPosition().y : None;
}

/// Degrees between a transform's local rotation and a turn of `degrees` about its up axis.
float OffTurn(World& world, const char* path, float degrees) {
    const GameObject* object = world.Find(path);
    if (!object)
        return None;
    // The probes pass clock angles here: the hour hand at 10:09:30 should stand at (10 + 9.5 / 60)
    // * 30 = 304.75 degrees, the second hand at 30 * 6 = 180.
    const Quaternion wanted = math::AngleAxis(degrees, math::Up());
    // A quaternion and its negative are the same rotation, so the sign is dropped. Rounding can
    // push the dot product slightly above 1, where acos would give NaN, hence the cap.
    const float dot = std::min(1.0f, std::abs(glm::dot(object->GetTransform().LocalRotation(), wanted)));
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling. A dot of 0.5 gives acos 60 degrees, so the rotations are 120 degrees apart.
    return 2.0f * std::acos(dot) * 57.29578f;
}

/// The scene starts at 10:09:30 (--clock-time); the hands at frame 1 show that time.
const std::vector<Probe> Probes = {
    {"fan lamp intensity",
     [](World& w) {
         const Light* light = Find<Light>(w, "Station 1 - Fan Lever/Lamp");
         return light ? light->intensity : None;
     }},
    {"turntable yaw",
     [](World& w) {
         const GameObject* o = w.Find("Station 2 - Speed Knob/Turntable");
         return o ? o->GetTransform().LocalEulerAngles().y : None;
     }},
    {"pointer off dial",
     [](World& w) {
         const GameObject* pointer = w.Find("Station 2 - Speed Knob/Pointer");
         const GameObject* dial = w.Find("Station 2 - Speed Knob/Knob/Dial");
         if (!pointer || !dial)
             return None;
         const Vector3 a = pointer->GetTransform().Forward(), b = dial->GetTransform().Forward();
         // Leaving out y compares headings in the horizontal plane only. For small angles the
         // length of the difference is close to the angle in radians, so the limit of 0.02 used
         // below is about 1.1 degrees when both vectors lie flat.
         return glm::length(Vector3(a.x, 0, a.z) - Vector3(b.x, 0, b.z));
     }},
    {"balls",
     [](World& w) {
         std::vector<GameObject*> balls;
         w.FindAllWithTag("Ball", balls);
         // No balls is a real reading of 0 here, not NaN, which lets the station check that the
         // clear button left none.
         return static_cast<float>(balls.size());
     }},
    {"ball scale",
     [](World& w) {
         // Reads whichever tagged ball the world returns, and only its x scale. Frames without a
         // ball give NaN and do not count towards Max.
         const GameObject* ball = w.FindWithTag("Ball");
         return ball ? ball->GetTransform().LocalScale().x : None;
     }},
    {"dart z",
     [](World& w) {
         // The dart exists only once it has been fired. It must still be there on the last frame
         // before the reload, or the station's check compares against NaN and fails.
         const GameObject* dart = w.FindWithTag("Dart");
         return dart ? dart->GetTransform().Position().z : None;
     }},
    {"cart x",
     [](World& w) {
         const GameObject* cart = w.Find("Station 5 - Cart Joystick/Cart");
         return cart ? cart->GetTransform().LocalPosition().x : None;
     }},
    {"cart z",
     [](World& w) {
         const GameObject* cart = w.Find("Station 5 - Cart Joystick/Cart");
         return cart ? cart->GetTransform().LocalPosition().z : None;
     }},
    {"platform y", [](World& w) { return LocalY(w, "Station 6 - Platform Slider/Lift/Platform"); }},
    {"hue lamp green",
     [](World& w) {
         const Light* light = Find<Light>(w, "Station 7 - Colour Slider/Lamp");
         return light ? light->color.g : None;
     }},
    {"crate kinematic",
     [](World& w) {
         const Rigidbody* body = Find<Rigidbody>(w, "Station 12 - Physics Box/Crate");
         // A bool becomes 1 or 0 to fit a float series: Max then tells whether it was ever true,
         // and BeforeReload whether it was still true at the end.
         return body ? static_cast<float>(body->IsKinematic()) : None;
     }},
    {"hum volume",
     [](World& w) {
         const AudioSource* source = Find<AudioSource>(w, "Station 14 - Sound Bench/Machine");
         return source ? source->volume : None;
     }},
    {"sphere shown",
     [](World& w) {
         const Renderer* renderer = Find<Renderer>(w, "Station 16 - Appearance/Sphere");
         return renderer ? static_cast<float>(renderer->Enabled()) : None;
     }},
    {"message length",
     [](World& w) {
         const Text* text = Find<Text>(w, "Station 17 - Message Board/Board/Message");
         return text ? static_cast<float>(text->text.size()) : None;
     }},
    {"warning lamp intensity",
     [](World& w) {
         const Light* light = Find<Light>(w, "Station 8 - Rope Pull/Warning Lamp");
         return light ? light->intensity : None;
     }},
    {"fade alpha",
     [](World& w) {
         const CanvasGroup* fade = Find<CanvasGroup>(w, "Player/Camera Offset/Main Camera/Fade Canvas");
         return fade ? fade->alpha : None;
     }},
    {"player z",
     [](World& w) {
         const GameObject* player = w.Find("Player");
         return player ? player->GetTransform().Position().z : None;
     }},
    {"hour hand off 10:09:30",
     [](World& w) { return OffTurn(w, "Station 22 - Wall Clock/Clock/Hour Hand", (10.0f + 9.5f / 60.0f) * 30.0f); }},
    {"second hand off 30 s", [](World& w) { return OffTurn(w, "Station 22 - Wall Clock/Clock/Second Hand", 180.0f); }},
    {"portrait faces player",
     [](World& w) {
         const GameObject* portrait = w.Find("Station 22 - Wall Clock/Portrait");
         const GameObject* head = w.Find("Player/Camera Offset/Main Camera");
         if (!portrait || !head)
             return None;
         const Vector3 toHead = head->GetTransform().Position() - portrait->GetTransform().Position();
         const Vector3 forward = portrait->GetTransform().Forward();
         // Both directions are flattened to the floor plane and normalised, so the dot product is
         // the cosine of the angle between the headings. The absolute value accepts either face of
         // the board: 1 is square on, 0 is edge on.
         return std::abs(glm::dot(glm::normalize(Vector3(toHead.x, 0, toHead.z)),
                                  glm::normalize(Vector3(forward.x, 0, forward.z))));
     }},
};

/// What one run of the replay left: the trace and the probes' series.
struct Workshop {
    // Kept in trace order, which the station checks rely on when they read entries 1 and 2 of a
    // state list as successive changes.
    std::vector<json> events;
    // One sample per frame under each probe's name: index 0 holds frame 1, so frame n is at index
    // n - 1.
    std::map<std::string, std::vector<float>> series;
    // Frame of the first reload hook, or 0 if there was none. BeforeReload takes 2 off, one for
    // the previous frame and one for the zero-based index, so it needs at least 2: a reload at
    // frame 5400 reads index 5398, the sample of frame 5399.
    int reloadFrame = 0;

    // Starting from minus infinity means that a probe which never gave a number returns that, and
    // a greater-than check on it fails. Min does the same from the other side.
    float Max(const std::string& probe) const { return Fold(probe, -std::numeric_limits<float>::infinity(), true); }
    float Min(const std::string& probe) const { return Fold(probe, std::numeric_limits<float>::infinity(), false); }
    /// The value at the last frame before the room was loaded afresh.
    float BeforeReload(const std::string& probe) const { return series.at(probe)[static_cast<std::size_t>(reloadFrame - 2)]; }
    float AtFirstFrame(const std::string& probe) const { return series.at(probe).front(); }

    // Covers the whole trace, frames after the reload included, unlike BeforeReload.
    std::vector<json> States(const std::string& object, const std::string& field) const {
        return Matching([&](const json& e) { return e["event"] == "state" && e["object"] == object && e["field"] == field; });
    }
    bool HasState(const std::string& object, const std::string& field, const json& value) const {
        const auto all = States(object, field);
        // Compares json values, not text: numbers match by value whatever their stored number
        // type, but a bool never equals a number.
        return std::any_of(all.begin(), all.end(), [&](const json& e) { return e["value"] == value; });
    }
    // All three strings must match exactly. The action keeps a started source (\"play\") apart
    // from a one-shot sound (\"oneShot\").
    bool Heard(const std::string& object, const std::string& action, const std::string& clip) const {
        return !Matching([&](const json& e) {
                    return e["event"] == "audio" && e["object"] == object && e["action"] == action && e["clip"] == clip;
                }).empty();
    }
    // Filters should test the event kind first: operator[] on a const json needs the key to exist,
    // and && stops before it reads a field that other kinds of event may lack. The result holds
    // copies in trace order.
    std::vector<json> Matching(const std::function<bool(const json&)>& keep) const {
        std::vector<json> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found), keep);
        return found;
    }

private:
    float Fold(const std::string& probe, float start, bool greatest) const {
        float result = start;
        // at() throws for an unknown probe name, so a misspelt name in a check fails loudly
        // instead of reading an empty series.
        for (float v : series.at(probe))
            if (!std::isnan(v))
                result = greatest ? std::max(result, v) : std::min(result, v);
        return result;
    }
};

/// The replay is long; it runs once for all the checks below.
const Workshop& PlayWorkshop() {
    // A local static is initialised on the first call only, so whichever test asks first pays for
    // the run, and a failed exit code is reported under that test.
    static const Workshop result = [] {
        ScenarioRun run;
        run.options.scene = "Workshop";
        run.options.replay = ScenarioRun::SourceFile("assets/replays/workshop.jsonl");
        // Has to last past the reset press near the end. At 72 frames a second, 78 s is 5616
        // frames, and Station 23 expects the reload after frame 5000.
        run.options.seconds = 78.0;
        run.options.clockTime = "10:09:30";
        Workshop w;
        // Every probe is sampled in the same callback, which keeps all the series equally long and
        // aligned by index.
        const int exitCode = run.Run([&](World& world) {
            for (const Probe& probe : Probes)
                w.series[probe.name].push_back(probe.read(world));
        });
        // An ASSERT would not compile here, since it returns void from a lambda that must return a
        // Workshop. The trace is therefore collected even after a bad exit code.
        EXPECT_EQ(exitCode, 0);
        // Copied out because the run is destroyed when this lambda ends.
        w.events = run.events;
        // The frame of the reset button's reload (the trace's first events may carry the frame of a
        // run before this one in the same process, so the first load's frame is no guide).
        for (const json& e : w.events)
            if (e["event"] == "hook" && e["operation"] == "ReloadCurrentScene" && w.reloadFrame == 0)
                w.reloadFrame = e["frame"];
        return w;
    }();
    return result;
}

// One wire from an object's hook to the operation it calls. All three strings are compared exactly
// with the trace's hook events.
struct Binding {
    const char* object;
    const char* hook;
    const char* operation;
};

struct StationCase {
    // Must equal the name of the station's root object in the scene file, since the last test
    // compares the two.
    const char* station;
    // May be empty for a station without hooks; then only the effect is checked.
    std::vector<Binding> bindings;
    /// Checks that the station's actions took effect; failures name what was missing.
    std::function<void(const Workshop&)> effect;
};

const char* const Knob = "Station 2 - Speed Knob/Knob";

// A station added to the scene needs an entry here, or the last test fails. A failed ASSERT inside
// an effect leaves only that lambda, so the remaining stations are still checked.
const std::vector<StationCase> Stations = {
    {"Station 1 - Fan Lever",
     {{"Station 1 - Fan Lever/Lever", "OnLeverActivate", "Begin"},
      {"Station 1 - Fan Lever/Lever", "OnLeverActivate", "SetIntensity"},
      {"Station 1 - Fan Lever/Lever", "OnLeverDeactivate", "End"}},
     [](const Workshop& w) {
         const auto rotating = w.States("Station 1 - Fan Lever/Fan", "isRotating");
         // Guards the indexing below. The first recorded value is left unchecked; the next two
         // must be the fan switching on and then off.
         ASSERT_GE(rotating.size(), 3u);
         EXPECT_EQ(rotating[1]["value"], true);
         EXPECT_EQ(rotating[2]["value"], false);
         // The lowest value of the run and the value left at the end differ, so the lamp must have
         // changed in between.
         EXPECT_FLOAT_EQ(w.Min("fan lamp intensity"), 0.3f);
         EXPECT_FLOAT_EQ(w.BeforeReload("fan lamp intensity"), 1.5f);
     }},
    {"Station 2 - Speed Knob",
     {{Knob, "OnValueChange", "SetSpeed"}, {Knob, "OnValueChange", "FollowRotation"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 2 - Speed Knob/Turntable", "isRotating", true));
         const auto values = w.States(Knob, "Value");
         ASSERT_FALSE(values.empty());
         // The knob may have been turned back later, so the largest recorded value is the one
         // compared: 120 / 180 is about 0.667, and the tolerance of 0.01 allows 1.8 degrees of
         // twist.
         const auto most = std::max_element(values.begin(), values.end(), [](const json& a, const json& b) {
             return a["value"].get<double>() < b["value"].get<double>();
         });
         EXPECT_NEAR((*most)["value"].get<double>(), 120.0 / 180.0, 0.01) << "twisted 120 of its 180 degrees";
         // The spread between the extremes shows that the table really turned, not just that its
         // flag was set.
         EXPECT_GT(w.Max("turntable yaw") - w.Min("turntable yaw"), 30.0f);
         EXPECT_LT(w.BeforeReload("pointer off dial"), 0.02f) << "the pointer points where the dial does";
     }},
    {"Station 3 - Spawn Button",
     {{"Station 3 - Spawn Button/Spawn", "OnPress", "Spawn"},
      {"Station 3 - Spawn Button/Pad", "OnEnter", "ApplyTargetScale"},
      {"Station 3 - Spawn Button/Clear", "OnPress", "RemoveObjects"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Workshop Ball", "play", "audio/spawn-pop.wav"));
         EXPECT_EQ(w.Max("balls"), 2.0f) << "two balls at once before the clear";
         EXPECT_FLOAT_EQ(w.Max("ball scale"), 2.0f) << "grown on the pad";
         EXPECT_EQ(w.BeforeReload("balls"), 0.0f) << "cleared";
     }},
    {"Station 4 - Dart Cannon",
     {{"Station 4 - Dart Cannon/Fire", "OnPress", "Fire"},
      {"Workshop Dart", "OnBegin", "Play"},
      {"Workshop Dart", "OnEnter", "AlignWithSurface"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Workshop Dart", "oneShot", "audio/teleport-whoosh.wav"));
         // The target's near face is at z 2.275; the dart stays stuck there.
         EXPECT_NEAR(w.BeforeReload("dart z"), 2.275f, 0.1f);
     }},
    {"Station 5 - Cart Joystick",
     {{"Station 5 - Cart Joystick/Joystick", "OnXValueChange", "SetRightVelocity"},
      {"Station 5 - Cart Joystick/Joystick", "OnYValueChange", "SetForwardVelocity"},
      {"Station 5 - Cart Joystick/Joystick", "OnYValueChange", "SetRate"}},
     [](const Workshop& w) {
         // Measured against the cart's own start and by its furthest point, so the cart may roll
         // back afterwards without failing the check.
         EXPECT_GT(w.Max("cart z") - w.AtFirstFrame("cart z"), 0.05f) << "driven forwards";
         EXPECT_GT(w.Max("cart x") - w.AtFirstFrame("cart x"), 0.02f) << "driven right";
         const auto rates = w.States("Station 5 - Cart Joystick/Cart/Exhaust", "emissionRate");
         // More than two recorded values show that the rate kept changing with the stick.
         EXPECT_GT(rates.size(), 2u);
     }},
    {"Station 6 - Platform Slider",
     {{"Station 6 - Platform Slider/Slider", "OnValueChange", "SetLocalYPosition"},
      {"Station 6 - Platform Slider/Reset", "OnPress", "ResetToStartingPosition"}},
     [](const Workshop& w) {
         // The peak proves that the slider lifted the platform; the comparison with frame 1 then
         // proves that the reset brought it back.
         EXPECT_GT(w.Max("platform y"), 0.9f) << "raised by the full slide";
         EXPECT_NEAR(w.BeforeReload("platform y"), w.AtFirstFrame("platform y"), 1e-4f) << "reset";
         EXPECT_TRUE(w.Heard("Station 6 - Platform Slider/Slider", "oneShot", "audio/drawer-open.wav"));
     }},
    {"Station 7 - Colour Slider",
     {{"Station 7 - Colour Slider/Slider", "OnValueChange", "SetHue"},
      {"Station 7 - Colour Slider/Hue", "OnColorChange", "SetColor"},
      {"Station 7 - Colour Slider/Reset", "OnPress", "ResetColor"}},
     [](const Workshop& w) {
         // White has green at 1, so a drop below 0.9 shows that the slider's colour reached the
         // lamp.
         EXPECT_LT(w.Min("hue lamp green"), 0.9f) << "the lamp took a hue";
         EXPECT_FLOAT_EQ(w.BeforeReload("hue lamp green"), 1.0f) << "its own white again";
     }},
    {"Station 8 - Rope Pull",
     {{"Station 8 - Rope Pull/Rope Handle", "selectEntered", "BeginCheck"},
      {"Station 8 - Rope Pull/Rope Handle", "OnBegin", "Play"},
      {"Station 8 - Rope Pull/Rope Handle", "selectExited", "EndCheck"},
      {"Station 8 - Rope Pull/Rope Handle/Proximity", "OnValueChange", "SetIntensity"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Station 8 - Rope Pull/Bell", "oneShot", "audio/chime-3.wav"));
         EXPECT_EQ(w.AtFirstFrame("warning lamp intensity"), 0.0f) << "the handle hangs far from the plate";
         EXPECT_GT(w.Max("warning lamp intensity"), 0.3f) << "pulled down near the plate";
         // The lamp has to return to exactly 0, so it must follow the handle back up after the
         // pull.
         EXPECT_EQ(w.BeforeReload("warning lamp intensity"), 0.0f);
     }},
    {"Station 9 - Tilt Bottle",
     {{"Station 9 - Tilt Bottle/Bottle", "OnBegin", "PlayWithExclusivity"},
      {"Station 9 - Tilt Bottle/Bottle", "OnEnd", "StopWithExclusivity"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 9 - Tilt Bottle/Bottle/Spout", "isPlaying", true));
         EXPECT_TRUE(w.Heard("Station 9 - Tilt Bottle/Bottle/Spout", "play", "audio/rain-loop.ogg"));
         EXPECT_TRUE(w.Heard("Station 9 - Tilt Bottle/Bottle/Spout", "stop", "audio/rain-loop.ogg"));
     }},
    {"Station 10 - Flicker Lamp",
     {{"Station 10 - Flicker Lamp/Lamp", "OnIntervalElapsed", "Flip"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 10 - Flicker Lamp/Lamp", "isOn", false));
         // Even at the slowest pace of 3 s, 73 s allow about 24 flips, so more than 20 leaves a
         // small margin.
         EXPECT_GT(w.States("Station 10 - Flicker Lamp/Lamp", "isOn").size(), 20u) << "every 1 to 3 s for 73 s";
     }},
    {"Station 11 - Shelf",
     {{"Station 11 - Shelf/Cube Button", "OnPress", "SpawnAndReplaceAtDropdownIndex"},
      {"Station 11 - Shelf/Globe Button", "OnPress", "SpawnAndReplaceAtDropdownIndex"}},
     [](const Workshop& w) {
         // The recorded value is a full path, so this also checks that the new object sits under
         // the spawn point.
         EXPECT_TRUE(w.HasState("Station 11 - Shelf/Shelf", "currentObject", "Station 11 - Shelf/Spawn Point/Workshop Cube"));
         EXPECT_TRUE(w.HasState("Station 11 - Shelf/Shelf", "currentObject", "Station 11 - Shelf/Spawn Point/Workshop Globe"));
     }},
    {"Station 12 - Physics Box",
     {{"Station 12 - Physics Box/Freeze", "OnPress", "DisablePhysics"},
      {"Station 12 - Physics Box/Release", "OnPress", "EnablePhysics"}},
     [](const Workshop& w) {
         // Frozen at some point in the run, and moving freely again by the end.
         EXPECT_EQ(w.Max("crate kinematic"), 1.0f);
         EXPECT_EQ(w.BeforeReload("crate kinematic"), 0.0f);
     }},
    {"Station 13 - Controller Lamp",
     {{"Station 13 - Controller Lamp/Lamp", "OnPress", "Flip"},
      {"Player/Camera Offset/Left Hand/Ray", "OnYValueChange", "ActivateRay"},
      {"Player/Camera Offset/Left Hand/Ray", "OnXValueChange", "DeactivateRay"}},
     [](const Workshop& w) {
         const auto lamp = w.States("Station 13 - Controller Lamp/Lamp", "isOn");
         // As with the fan, the size check protects the indexing, and the first recorded value is
         // not compared.
         ASSERT_GE(lamp.size(), 3u);
         EXPECT_EQ(lamp[1]["value"], true);
         EXPECT_EQ(lamp[2]["value"], false);
         EXPECT_TRUE(w.HasState("Player/Camera Offset/Left Hand/Ray", "isSwitched", true));
     }},
    {"Station 14 - Sound Bench",
     {{"Station 14 - Sound Bench/Hum", "OnPress", "TogglePlay"},
      {"Station 14 - Sound Bench/Quieter", "OnPress", "DecreaseVolume"},
      {"Station 14 - Sound Bench/Bell Button", "OnPress", "Play"},
      {"Station 14 - Sound Bench/Next Chime", "OnPress", "NextClip"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Station 14 - Sound Bench/Machine", "play", "audio/machine-hum-loop.ogg"));
         // Read at the end, so the lowered volume must also have lasted.
         EXPECT_NEAR(w.BeforeReload("hum volume"), 0.7f, 1e-4f);
         EXPECT_TRUE(w.Heard("Station 14 - Sound Bench/Bell", "oneShot", "audio/chime-1.wav"));
         // Two different clips must be heard from the same source, so the button has to step
         // through the list more than once or start from one of them.
         EXPECT_TRUE(w.Heard("Station 14 - Sound Bench/Chimes", "play", "audio/chime-2.wav"));
         EXPECT_TRUE(w.Heard("Station 14 - Sound Bench/Chimes", "play", "audio/chime-3.wav"));
     }},
    {"Station 15 - Video Screen",
     {{"Station 15 - Video Screen/Next Video", "OnPress", "NextClip"},
      {"Station 15 - Video Screen/Pause", "OnPress", "TogglePlayPause"},
      {"Station 15 - Video Screen/Stop", "OnPress", "Stop"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 15 - Video Screen/Screen", "index", 1));
         const auto playing = w.States("Station 15 - Video Screen/Screen", "isPlaying");
         ASSERT_FALSE(playing.empty());
         EXPECT_TRUE(w.HasState("Station 15 - Video Screen/Screen", "isPlaying", true));
         // The last recorded value counts here, while the line above accepts a true at any time.
         EXPECT_EQ(playing.back()["value"], false) << "stopped";
     }},
    {"Station 16 - Appearance",
     {{"Station 16 - Appearance/Material", "OnPress", "ToggleMaterial"},
      {"Station 16 - Appearance/Hide", "OnPress", "Toggle"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 16 - Appearance/Cube", "usingOther", true));
         EXPECT_EQ(w.BeforeReload("sphere shown"), 0.0f);
     }},
    {"Station 17 - Message Board",
     {{"Station 17 - Message Board/Board Switch", "OnPress", "Toggle"},
      {"Station 17 - Message Board/Next", "OnPress", "NextMessage"},
      {"Station 17 - Message Board/Back", "OnPress", "PreviousMessage"},
      {"Station 17 - Message Board/Board", "OnComplete", "Play"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Station 17 - Message Board/Chime", "oneShot", "audio/chime-2.wav"));
         EXPECT_GT(w.Max("message length"), 0.0f) << "a message is shown";
     }},
    {"Station 18 - Trail Pen",
     {{"Station 18 - Trail Pen/Pen", "activated", "StartTrail"}, {"Station 18 - Trail Pen/Pen", "deactivated", "EndTrail"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.HasState("Station 18 - Trail Pen/Pen/Trail", "emitting", true));
         // The pen's state names the trail object by its path, which ties the pen to the trail
         // that was emitting.
         EXPECT_TRUE(w.HasState("Station 18 - Trail Pen/Pen", "currentTrail", "Station 18 - Trail Pen/Pen/Trail"));
     }},
    {"Station 19 - Door",
     {{"Station 19 - Door/Open", "OnPress", "SetTrigger"}, {"Station 19 - Door/Open", "OnPress", "VibrateWeak"}},
     [](const Workshop& w) {
         const auto open = w.Matching([](const json& e) {
             return e["event"] == "animator" && e["object"] == "Station 19 - Door/Door" && e["kind"] == "state" &&
                    e["name"] == "Open";
         });
         // Exactly one entry into the state: a door that opened again would fail as well as one
         // that never opened.
         EXPECT_EQ(open.size(), 1u);
     }},
    {"Station 20 - Mug",
     {{"Station 20 - Mug/Select", "OnPress", "ManuallySelect"},
      {"Station 20 - Mug/Drop", "OnPress", "ManuallyDeselect"},
      {"Station 20 - Mug/Layers", "OnPress", "ToggleTargetLayer"}},
     [](const Workshop& w) {
         EXPECT_TRUE(w.Heard("Station 20 - Mug/Mug", "oneShot", "audio/grab.wav"));
         EXPECT_TRUE(w.Heard("Station 20 - Mug/Mug", "oneShot", "audio/release.wav"));
     }},
    {"Station 21 - Teleport",
     {{"Station 21 - Teleport/Go Home", "OnPress", "Teleport"},
      {"Station 21 - Teleport/Go Home", "OnPress", "Play"},
      {"Station 21 - Teleport/Blink", "OnPress", "QuickFadeIn"},
      {"Station 21 - Teleport/Blink", "OnRelease", "QuickFadeOut"}},
     [](const Workshop& w) {
         // Full darkness only has to be reached once, while the check after it needs the view
         // clear at the end.
         EXPECT_GE(w.Max("fade alpha"), 1.0f) << "dark while Blink is held";
         EXPECT_LE(w.BeforeReload("fade alpha"), 0.0f) << "clear again";
         EXPECT_TRUE(w.Heard("Station 21 - Teleport/Whoosh", "oneShot", "audio/teleport-whoosh.wav"));
         // Pins the start position, so that the -0.4 below can only come from moving the player.
         EXPECT_EQ(w.AtFirstFrame("player z"), 0.0f);
         EXPECT_NEAR(w.BeforeReload("player z"), -0.4f, 1e-3f) << "on the home pad";
     }},
    {"Station 22 - Wall Clock",
     {},
     [](const Workshop& w) {
         // Frame 1 is compared because the probes hold fixed angles; later in the run the hands
         // have moved on.
         EXPECT_LT(w.AtFirstFrame("hour hand off 10:09:30"), 0.5f);
         EXPECT_LT(w.AtFirstFrame("second hand off 30 s"), 1.0f);
         const auto fps = w.States("Station 22 - Wall Clock/Frame Rate", "framesPerSecond");
         ASSERT_FALSE(fps.empty());
         // The last reading is used, with 1 frame per second of tolerance around the 72 expected.
         EXPECT_NEAR(fps.back()["value"].get<double>(), 72.0, 1.0);
         // Built facing along the row, it turns square to the player (its back or front: a plain board).
         EXPECT_GT(w.BeforeReload("portrait faces player"), 0.99f);
     }},
    {"Station 23 - Reset Room",
     {{"Station 23 - Reset Room/Chime", "OnLoad", "Play"}, {"Station 23 - Reset Room/Reset", "OnPress", "ReloadCurrentScene"}},
     [](const Workshop& w) {
         // Counts over the whole trace, because the second chime comes after the reload.
         const auto chimes = w.Matching([](const json& e) {
             return e["event"] == "audio" && e["object"] == "Station 23 - Reset Room/Chime" && e["action"] == "oneShot";
         });
         EXPECT_EQ(chimes.size(), 2u) << "at the first load and the reload";
         // 5000 frames at 72 a second are about 69 s, so a reset pressed early in the session
         // fails here.
         EXPECT_GT(w.reloadFrame, 5000);
     }},
};

} // namespace

TEST(WorkshopReplay, RunsCleanAndReloadsOnceAtTheEnd) {
    const Workshop& w = PlayWorkshop();
    const auto problems = w.Matching([](const json& e) { return e["event"] == "log" && e["level"] != "info"; });
    // gtest evaluates the streamed message only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front().dump();
    const auto loads = w.Matching([](const json& e) { return e["event"] == "scene_loaded"; });
    // One load at the start and one from the reset button.
    EXPECT_EQ(loads.size(), 2u);
}

TEST(WorkshopReplay, EveryStationsHookFiresAndItsActionTakesEffect) {
    const Workshop& w = PlayWorkshop();
    // Without a reload, BeforeReload would index outside the series, so the test stops before it
    // runs the station checks.
    ASSERT_GT(w.reloadFrame, 1);
    for (const StationCase& station : Stations) {
        SCOPED_TRACE(station.station);
        for (const Binding& binding : station.bindings) {
            // Hooks that fire only after the reload do not count. The reload frame itself is
            // included, because the reset button's own hook fires on it.
            const auto fired = w.Matching([&](const json& e) {
                return e["event"] == "hook" && e["object"] == binding.object && e["hook"] == binding.hook &&
                       e["operation"] == binding.operation && e["frame"] <= w.reloadFrame;
            });
            EXPECT_FALSE(fired.empty()) << binding.object << " " << binding.hook << " -> " << binding.operation;
        }
        // Runs even when a hook was missing, so one run of the test reports both kinds of failure
        // for each station.
        station.effect(w);
    }
}

TEST(WorkshopReplay, EveryStationHasNotesAndIsOnTheList) {
    std::ifstream file(ScenarioRun::SourceFile("assets/scenes/Workshop.json"));
    // Throws when the file cannot be read or parsed, which fails the test.
    const json scene = json::parse(file);
    std::vector<std::string> listed;
    for (const StationCase& station : Stations)
        listed.push_back(station.station);
    int found = 0;
    for (const json& root : scene["objects"]) {
        const std::string name = root.value("name", "");
        // Searching from position 0 only makes this a prefix test. Root objects without a name or
        // with another prefix are passed over.
        if (name.rfind("Station ", 0) != 0)
            continue;
        ++found;
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << "a station the test does not work";
        const auto& components = root["components"];
        EXPECT_TRUE(std::any_of(components.begin(), components.end(), [](const json& c) {
            // The length limit rejects empty or token notes.
            return c["type"] == "Notes" && c["fields"]["notes"].get<std::string>().size() > 20;
        }));
    }
    // The loop shows that each station in the scene is listed; equal counts then also catch a
    // listed station that the scene no longer has.
    EXPECT_EQ(found, static_cast<int>(Stations.size()));
}
