#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/UVFlashlight.h"
#include "game/WindowLightningJumpscare.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;
using nlohmann::json;

namespace {

// The figures the chain is timed by, as a player meets them (seconds, degrees).
constexpr double Frame = 1.0 / 72.0;
constexpr double CeilingLookHold = 0.08;
constexpr double HeadSpin = 0.75;
constexpr double MinimumCrawlBeforeVanishing = 0.35;
constexpr double NoteSlide = 0.75;
constexpr double TurnAroundHold = 0.08;
constexpr double MonsterLookHold = 0.06;
constexpr double PreJumpDelay = 0.45;
constexpr double JumpMovementDelay = 0.15;
constexpr double FlashRise = 0.03, FlashHold = 0.08, FlashFall = 0.18;
constexpr double WindowMonsterShown = 1.0, DelayBeforeSecondFlash = 0.05;
constexpr float LookAngle = 18.0f;
constexpr float TurnAroundAngle = 120.0f;
constexpr float UvThreshold = 0.2f;
constexpr float LightningPeak = 6.0f;
constexpr double RunSeconds = 20.0;

const std::string CeilingFigure = "Ceiling Monster/Figure";
const std::string BehindMonster = "Behind You Encounter/Monster_MovementRoot/Monster";

/// What the player sees and does in a frame, taken after it.
struct Watch {
    int frame = 0;
    bool torchHeld = false;
    float ceilingMarkStrength = 0.0f;
    float noteMarkStrength = 0.0f;
    /// Degrees between the view and the direction to each thing.
    float toCeilingMonster = 180.0f;
    float toNote = 0.0f;
    float toBehindMonster = 180.0f;
    Vector3 note{0.0f};
    Vector3 noteRevealed{0.0f};
    bool keyHeld = false;
    bool windowMonsterShown = false;
    /// Brightest lit lightning light (0 when none is lit).
    float lightning = 0.0f;
};

float AngleTo(const Transform& view, const Vector3& point) {
    return math::Angle(view.Forward(), point - view.Position());
}

Watch Observe(World& world) {
    Watch watch;
    watch.frame = static_cast<int>(world.GetClock().frameCount);
    const GameObject* camera = world.Find("Player/Camera Offset/Main Camera");
    const auto* torch = world.FindFirstOfType<UVFlashlight>();
    const auto* ceiling = world.FindFirstOfType<CeilingMonsterJumpscare>();
    const auto* behind = world.FindFirstOfType<BehindYouMonsterJumpscare>();
    const auto* window = world.FindFirstOfType<WindowLightningJumpscare>();
    if (!camera || !torch || !ceiling || !behind || !window)
        return watch;
    const Transform& view = camera->GetTransform();
    watch.torchHeld = torch->GrabInteractable() && torch->GrabInteractable()->IsGrabbed();
    if (const Transform* mark = ceiling->uvRevealPoint.Get())
        watch.ceilingMarkStrength = torch->GetBeamStrengthAtPoint(mark->Position(), &ceiling->GetTransform());
    if (const Transform* mark = behind->uvRevealPoint.Get())
        watch.noteMarkStrength = torch->GetBeamStrengthAtPoint(mark->Position(), nullptr);
    if (const Transform* head = ceiling->headBone.Get())
        watch.toCeilingMonster = AngleTo(view, head->Position());
    if (const Transform* revealed = behind->noteRevealedPose.Get()) {
        watch.toNote = AngleTo(view, revealed->Position());
        watch.noteRevealed = revealed->Position();
    }
    if (const Transform* note = behind->noteRoot.Get())
        watch.note = note->Position();
    if (const Transform* focus = behind->monsterFocusPoint.Get())
        watch.toBehindMonster = AngleTo(view, focus->Position());
    watch.keyHeld = window->triggerKey && window->triggerKey->IsGrabbed();
    watch.windowMonsterShown = window->monsterVisualRoot && window->monsterVisualRoot->ActiveInHierarchy();
    for (const auto& reference : window->lightningLights)
        if (const Light* light = reference.Get(); light && light->Enabled() && light->GetGameObject().ActiveInHierarchy())
            watch.lightning = std::max(watch.lightning, light->intensity);
    return watch;
}

/// Plays the scares replay in the gameplay scene, watching every frame.
struct ScaresRun {
    ScenarioRun run;
    std::vector<Watch> watches;
    int exitCode = -1;

    explicit ScaresRun(const std::string& captureFile = {}) {
        run.options.scene = "EscapeRoom";
        run.options.replay = ScenarioRun::SourceFile("assets/replays/scares.jsonl");
        run.options.seconds = RunSeconds;
        if (!captureFile.empty())
            run.options.audioCapture = (run.folder / captureFile).string();
        exitCode = run.Run([&](World& world) { watches.push_back(Observe(world)); });
    }

    /// The frame of the first trace event at or after `from` that `match` accepts, or -1.
    int First(const std::function<bool(const json&)>& match, int from = 0) const {
        for (const json& event : run.events)
            if (event["frame"].get<int>() >= from && match(event))
                return event["frame"];
        return -1;
    }
    /// How many trace events `match` accepts.
    long Count(const std::function<bool(const json&)>& match) const {
        return std::count_if(run.events.begin(), run.events.end(), match);
    }
    /// The first watched frame at or after `from` for which `seen` holds, or -1.
    int FirstWatched(const std::function<bool(const Watch&)>& seen, int from = 0) const {
        for (const Watch& watch : watches)
            if (watch.frame >= from && seen(watch))
                return watch.frame;
        return -1;
    }
    const Watch& At(int frame) const { return watches.at(static_cast<std::size_t>(frame - 1)); }
};

std::function<bool(const json&)> State(const std::string& component, const std::string& field, const json& value) {
    return [=](const json& e) {
        return e["event"] == "state" && e["component"] == component && e["field"] == field && e["value"] == value;
    };
}
std::function<bool(const json&)> Sound(const std::string& action, const std::string& clip) {
    return [=](const json& e) { return e["event"] == "audio" && e["action"] == action && e["clip"] == clip; };
}
std::function<bool(const json&)> AnimatorEvent(const std::string& object, const std::string& kind,
                                          const std::string& name) {
    return [=](const json& e) {
        return e["event"] == "animator" && e["object"] == object && e["kind"] == kind && e["name"] == name;
    };
}
std::function<bool(const json&)> Activation(const std::string& event, const std::string& object) {
    return [=](const json& e) { return e["event"] == event && e["object"] == object; };
}

double Seconds(int fromFrame, int toFrame) {
    return (toFrame - fromFrame) * Frame;
}

/// A wait of t seconds ends on the first frame at or after it.
double WholeFrames(double seconds) {
    return std::ceil(seconds / Frame - 1e-6) * Frame;
}

#define EXPECT_WITHIN_A_FRAME(actual, figure) EXPECT_NEAR(actual, figure, Frame + 1e-9)

} // namespace

TEST(ScaresReplay, PlaysTheWholeChainInOrderWithEveryStepOnTime) {
    ScaresRun scares;
    ASSERT_EQ(scares.exitCode, 0);
    ASSERT_EQ(scares.watches.size(), static_cast<std::size_t>(std::lround(RunSeconds / Frame)));
    const auto& run = scares.run;
    EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
    EXPECT_TRUE(run.Logs("warning").empty()) << run.Logs("warning").front();

    // The torch: taken from the desk, switched on with a click while held, and kept in hand.
    const int taken = scares.FirstWatched([](const Watch& w) { return w.torchHeld; });
    const int switchedOn = scares.First(State("UVFlashlight", "IsOn", true));
    ASSERT_GT(taken, 0);
    ASSERT_GT(switchedOn, taken);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/torch-click.wav")), switchedOn);
    EXPECT_EQ(scares.Count(State("UVFlashlight", "IsOn", false)), 1) << "only its first value: never off again";
    EXPECT_TRUE(std::all_of(scares.watches.begin() + taken - 1, scares.watches.end(),
                            [](const Watch& w) { return w.torchHeld; }));

    // Ceiling monster: it shows the frame the beam reaches its mark, with the UV stinger; the
    // player already looks at it, so 0.08 s later its head spins with a bone crack; 0.75 s later
    // it crawls off with footsteps and the "Crawl" trigger, and vanishes once out of sight.
    const int markLit = scares.FirstWatched([](const Watch& w) { return w.ceilingMarkStrength >= UvThreshold; });
    ASSERT_GT(markLit, switchedOn);
    EXPECT_EQ(scares.First(State("CeilingMonsterJumpscare", "isMonsterVisible", true)), markLit);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/uv-reveal-stinger.ogg")), markLit);
    const int ceilingLook = scares.FirstWatched(
        [](const Watch& w) { return w.ceilingMarkStrength >= UvThreshold && w.toCeilingMonster <= LookAngle; },
        markLit);
    ASSERT_EQ(ceilingLook, markLit) << "the look begins with the reveal";
    const int spin = scares.First(State("CeilingMonsterJumpscare", "state", "SpinningHead"));
    ASSERT_GT(spin, ceilingLook);
    for (int frame = ceilingLook; frame <= spin; ++frame) {
        ASSERT_LE(scares.At(frame).toCeilingMonster, LookAngle) << "the look is held, frame " << frame;
        ASSERT_GE(scares.At(frame).ceilingMarkStrength, UvThreshold) << "the mark stays lit, frame " << frame;
    }
    EXPECT_WITHIN_A_FRAME(Seconds(ceilingLook, spin), CeilingLookHold);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/bone-crack.wav")), spin);
    const int crawl = scares.First(State("CeilingMonsterJumpscare", "state", "CrawlingAway"));
    EXPECT_WITHIN_A_FRAME(Seconds(spin, crawl), HeadSpin);
    EXPECT_EQ(scares.First(AnimatorEvent(CeilingFigure, "trigger", "Crawl")), crawl);
    EXPECT_EQ(scares.First(AnimatorEvent(CeilingFigure, "state", "Crawl")), crawl);
    EXPECT_EQ(scares.First(Sound("play", "audio/footsteps-loop.ogg")), crawl);
    const int ceilingDone = scares.First(State("CeilingMonsterJumpscare", "state", "Finished"));
    ASSERT_GT(ceilingDone, crawl);
    EXPECT_GE(Seconds(crawl, ceilingDone) + 1e-9, MinimumCrawlBeforeVanishing);
    EXPECT_EQ(scares.First(State("CeilingMonsterJumpscare", "HasFinished", true)), ceilingDone);
    EXPECT_EQ(scares.First(State("CeilingMonsterJumpscare", "isMonsterVisible", false), crawl), ceilingDone);
    EXPECT_EQ(scares.First(Sound("stop", "audio/footsteps-loop.ogg")), ceilingDone);

    // Behind-you monster: the beam crossed the note's mark early on, which did nothing; the
    // ceiling monster's end unlocks it, and the mark lit then slides the note out in 0.75 s with
    // its sound, ending at its revealed pose.
    const int noteLitEarly = scares.FirstWatched([](const Watch& w) { return w.noteMarkStrength >= UvThreshold; });
    ASSERT_GT(noteLitEarly, switchedOn);
    ASSERT_LT(noteLitEarly, markLit) << "the replay lights the note's mark before the first scare";
    const int unlocked = scares.First(State("BehindYouMonsterJumpscare", "state", "WaitingForUvReveal"));
    ASSERT_GE(unlocked, ceilingDone);
    EXPECT_LE(unlocked, ceilingDone + 1);
    const int noteLit = scares.FirstWatched([](const Watch& w) { return w.noteMarkStrength >= UvThreshold; },
                                            unlocked + 1);
    ASSERT_GT(noteLit, unlocked);
    EXPECT_EQ(scares.First(State("BehindYouMonsterJumpscare", "state", "SlidingNote")), noteLit);
    EXPECT_EQ(scares.First(Activation("object_activated", "Behind You Encounter/Note")), noteLit);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/note-slide.wav")), noteLit);
    const int noteOut = scares.First(State("BehindYouMonsterJumpscare", "state", "WaitingForTurnAround"));
    EXPECT_WITHIN_A_FRAME(Seconds(noteLit, noteOut), NoteSlide);
    EXPECT_LT(glm::length(scares.At(noteOut).note - scares.At(noteOut).noteRevealed), 1e-4f);

    // Turned 120 degrees or more away from the note for 0.08 s: the monster stands behind the
    // player and the note is gone.
    const int turned = scares.FirstWatched([](const Watch& w) { return w.toNote >= TurnAroundAngle; }, noteOut);
    const int appeared = scares.First(State("BehindYouMonsterJumpscare", "state", "WaitingForMonsterLook"));
    ASSERT_GT(turned, noteOut);
    ASSERT_GT(appeared, turned);
    for (int frame = turned; frame <= appeared; ++frame)
        ASSERT_GE(scares.At(frame).toNote, TurnAroundAngle) << "the turn is held, frame " << frame;
    EXPECT_WITHIN_A_FRAME(Seconds(turned, appeared), TurnAroundHold);
    EXPECT_EQ(scares.First(Activation("object_activated", BehindMonster)), appeared);
    EXPECT_EQ(scares.First(State("BehindYouMonsterJumpscare", "isMonsterVisible", true)), appeared);
    EXPECT_EQ(scares.First(Activation("object_deactivated", "Behind You Encounter/Note"), noteLit), appeared);

    // Looked at for 0.06 s: the stinger and "Jumpscare", "Jump" 0.45 s later, the lunge 0.15 s
    // after that; it vanishes where the lunge ends.
    const int faced = scares.FirstWatched([](const Watch& w) { return w.toBehindMonster <= LookAngle; }, appeared);
    const int attack = scares.First(State("BehindYouMonsterJumpscare", "state", "PlayingPreJumpAnimation"));
    ASSERT_GE(faced, appeared);
    ASSERT_GT(attack, faced);
    EXPECT_WITHIN_A_FRAME(Seconds(faced, attack), MonsterLookHold);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/behind-you-stinger.ogg")), attack);
    EXPECT_EQ(scares.First(AnimatorEvent(BehindMonster, "trigger", "Jumpscare")), attack);
    EXPECT_EQ(scares.First(AnimatorEvent(BehindMonster, "state", "Jumpscare")), attack);
    const int jump = scares.First(AnimatorEvent(BehindMonster, "trigger", "Jump"));
    EXPECT_WITHIN_A_FRAME(Seconds(attack, jump), PreJumpDelay);
    EXPECT_EQ(scares.First(AnimatorEvent(BehindMonster, "state", "Jump")), jump);
    const int lunge = scares.First(State("BehindYouMonsterJumpscare", "state", "Lunging"));
    EXPECT_WITHIN_A_FRAME(Seconds(jump, lunge), JumpMovementDelay);
    const int behindDone = scares.First(State("BehindYouMonsterJumpscare", "state", "Finished"));
    ASSERT_GT(behindDone, lunge);
    EXPECT_EQ(scares.First(State("BehindYouMonsterJumpscare", "HasFinished", true)), behindDone);
    EXPECT_EQ(scares.First(Activation("object_deactivated", BehindMonster), appeared), behindDone);

    // The key shows once the second scare is over; its first pick-up sets off the thunder and a
    // flash; the window monster stands in the dark for 1 s, the second flash lights it and it is
    // gone when that flash has faded.
    const int keyShown = scares.First(Activation("object_activated", "Room/Door Key"));
    ASSERT_GE(keyShown, behindDone);
    EXPECT_LE(keyShown, behindDone + 1);
    EXPECT_EQ(scares.First(State("WindowLightningJumpscare", "hasActivatedKey", true)), keyShown);
    const int pickedUp = scares.FirstWatched([](const Watch& w) { return w.keyHeld; });
    ASSERT_GT(pickedUp, keyShown);
    EXPECT_EQ(scares.First(Sound("oneShot", "audio/thunder.ogg")), pickedUp);
    EXPECT_EQ(scares.First(State("WindowLightningJumpscare", "hasTriggeredSequence", true)), pickedUp);
    const std::string flashRoot = "Window Lightning/Lightning Flash";
    const std::string windowMonster = "Window Lightning/Window Monster";
    const int firstFlash = scares.First(Activation("object_activated", flashRoot));
    const int firstDark = scares.First(Activation("object_deactivated", flashRoot), firstFlash + 1);
    const int secondFlash = scares.First(Activation("object_activated", flashRoot), firstFlash + 1);
    const int secondDark = scares.First(Activation("object_deactivated", flashRoot), secondFlash + 1);
    EXPECT_EQ(firstFlash, pickedUp);
    ASSERT_GT(secondDark, secondFlash);
    EXPECT_EQ(scares.Count(Activation("object_activated", flashRoot)), 2) << "two flashes, once";
    const double flash = WholeFrames(FlashRise) + WholeFrames(FlashHold) + WholeFrames(FlashFall);
    EXPECT_WITHIN_A_FRAME(Seconds(firstFlash, firstDark), flash);
    EXPECT_WITHIN_A_FRAME(Seconds(secondFlash, secondDark), flash);
    EXPECT_EQ(scares.First(Activation("object_activated", windowMonster)), firstDark);
    EXPECT_WITHIN_A_FRAME(Seconds(firstDark, secondFlash), WindowMonsterShown + DelayBeforeSecondFlash);
    EXPECT_EQ(scares.First(Activation("object_deactivated", windowMonster), firstDark), secondDark);
    for (const Watch& w : scares.watches) {
        SCOPED_TRACE(w.frame);
        ASSERT_EQ(w.windowMonsterShown, w.frame >= firstDark && w.frame < secondDark);
        if (w.frame > firstDark && w.frame < secondFlash) {
            ASSERT_EQ(w.lightning, 0.0f) << "the monster stands in the dark between the flashes";
        }
    }
    float firstPeak = 0.0f, secondPeak = 0.0f;
    for (int frame = firstFlash; frame < firstDark; ++frame)
        firstPeak = std::max(firstPeak, scares.At(frame).lightning);
    for (int frame = secondFlash; frame < secondDark; ++frame)
        secondPeak = std::max(secondPeak, scares.At(frame).lightning);
    EXPECT_FLOAT_EQ(firstPeak, LightningPeak);
    EXPECT_FLOAT_EQ(secondPeak, LightningPeak);

    // The steps came one after another, and every sound played through within the run.
    const std::vector<int> chain = {taken,  switchedOn, markLit, spin,   crawl,    ceilingDone, noteLit,
                                    noteOut, turned,    appeared, attack, jump,    lunge,       behindDone,
                                    keyShown, pickedUp,  secondDark};
    EXPECT_TRUE(std::is_sorted(chain.begin(), chain.end()));
    EXPECT_EQ(std::adjacent_find(chain.begin(), chain.end()), chain.end());
    for (const char* clip : {"audio/torch-click.wav", "audio/uv-reveal-stinger.ogg", "audio/bone-crack.wav",
                             "audio/note-slide.wav", "audio/behind-you-stinger.ogg", "audio/thunder.ogg"}) {
        SCOPED_TRACE(clip);
        const int started = scares.First(Sound("oneShot", clip));
        ASSERT_GT(started, 0);
        EXPECT_GT(scares.First(Sound("end", clip), started), started);
        EXPECT_EQ(scares.Count(Sound("oneShot", clip)), 1) << "each sound plays once";
    }
}

namespace {

/// A 16-bit stereo PCM WAV file's samples, interleaved, as -1..1.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    static Wav Read(const std::string& path) {
        Wav wav;
        std::ifstream file(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const auto u32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        const auto u16 = [&](std::size_t at) {
            std::uint16_t v = 0;
            std::memcpy(&v, bytes.data() + at, 2);
            return v;
        };
        if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
            return wav;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::uint32_t size = u32(at + 4);
            if (at + 8 + size > bytes.size())
                break;
            if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && u16(at + 8) == 1 && u16(at + 22) == 16) {
                wav.channels = u16(at + 10);
                wav.rate = static_cast<int>(u32(at + 12));
            } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
                for (std::size_t i = 0; i + 1 < size; i += 2) {
                    std::int16_t v = 0;
                    std::memcpy(&v, bytes.data() + at + 8 + i, 2);
                    wav.samples.push_back(static_cast<float>(v) / 32768.0f);
                }
            }
            at += 8 + size + (size & 1u);
        }
        return wav;
    }

    /// Root mean square over both channels between two times of the file, seconds.
    double Rms(double from, double to) const {
        const auto first = static_cast<std::size_t>(std::max(0.0, from) * rate) * channels;
        const auto last = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, to) * rate) * channels);
        double sum = 0.0;
        for (std::size_t i = first; i < last; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
        return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0.0;
    }
    /// The loudest 10 ms (by RMS) between two times: a short sound stands out of a steady
    /// background by it even where its average over a longer window does not.
    double Loudest(double from, double to) const {
        double loudest = 0.0;
        for (double t = from; t + 0.01 <= to + 1e-9; t += 0.005)
            loudest = std::max(loudest, Rms(t, t + 0.01));
        return loudest;
    }
};

} // namespace

TEST(ScaresReplay, CaptureHoldsEachScaresSoundsAtTheirTimes) {
    ScaresRun scares("scares.wav");
    ASSERT_EQ(scares.exitCode, 0);
    const Wav wav = Wav::Read((scares.run.folder / "scares.wav").string());
    ASSERT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.samples.size(), static_cast<std::size_t>(RunSeconds * 48000 * 2));

    // A frame's mix covers the time step that ends at the frame's trace time, so a sound started
    // in a frame begins one step before that time. Each is heard (above -56 dBFS over its first
    // 0.1 s) and its loudest 10 ms in its first 0.25 s stand at least 6 dB above those of the 0.25 s
    // before it: the
    // room's ambience plays under everything, so the sounds stand out of it rather than out of
    // silence. The footsteps and the bone crack are left out, as they start under the UV
    // stinger's stab and its cave tail.
    constexpr double audible = 0.0016;
    for (const char* clip : {"audio/torch-click.wav", "audio/uv-reveal-stinger.ogg", "audio/note-slide.wav",
                             "audio/behind-you-stinger.ogg", "audio/thunder.ogg"}) {
        SCOPED_TRACE(clip);
        const int frame = scares.First(Sound("oneShot", clip));
        ASSERT_GT(frame, 0);
        const double start = (frame - 1) * Frame;
        const double before = wav.Loudest(start - 0.27, start - 0.02);
        const double heard = wav.Loudest(start, start + 0.25);
        EXPECT_GT(wav.Rms(start, start + 0.1), audible) << "heard " << heard;
        EXPECT_GT(heard, 2.0 * before) << "heard " << heard << " after " << before;
    }
    // The bone crack cannot be told apart in the mix (it lands on the stinger's stab), so the
    // trace at least shows it played, with the stinger, not before it.
    const int crack = scares.First(Sound("oneShot", "audio/bone-crack.wav"));
    ASSERT_GT(crack, 0);
    EXPECT_GE(crack, scares.First(Sound("oneShot", "audio/uv-reveal-stinger.ogg")));
    // The room is never silent: its ambience plays from the first frame, and every 0.1 s of the
    // capture holds sound.
    const int firstSound = scares.First([](const json& e) { return e["event"] == "audio"; });
    EXPECT_LE(firstSound, 1);
    for (double t = 0.0; t + 0.1 <= RunSeconds; t += 0.1)
        ASSERT_GT(wav.Rms(t, t + 0.1), 0.0) << t;
}
