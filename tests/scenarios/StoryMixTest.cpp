// The story as a player hears it: the whole story played headless with its mix captured at the
// player's head, measured in windows at the beats' times (from the trace); and the room's
// carried things sounding every time they are picked up and put down.
#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "scenarios/ScenarioRun.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;
using nlohmann::json;

namespace {

/// A 16-bit stereo WAV file as the capture writes it: its samples, both channels interleaved.
struct Capture {
    int rate = 0;
    std::vector<std::int16_t> samples;

    static Capture Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Capture capture;
        auto u32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes.data() + at, 4);
            return v;
        };
        for (std::size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
            const std::string id(bytes.data() + at, 4);
            if (id == "fmt ")
                capture.rate = static_cast<int>(u32(at + 12));
            if (id == "data") {
                const std::size_t size = std::min<std::size_t>(u32(at + 4), bytes.size() - at - 8);
                capture.samples.resize(size / 2);
                std::memcpy(capture.samples.data(), bytes.data() + at + 8, capture.samples.size() * 2);
            }
        }
        return capture;
    }
    std::size_t Frames() const { return samples.size() / 2; }
    std::size_t FrameAt(double seconds) const {
        return std::min(Frames(), static_cast<std::size_t>(std::max(0.0, seconds) * rate));
    }
    /// RMS of both channels over `seconds` from `start`, dB of full scale.
    double Rms(double start, double seconds) const {
        const std::size_t first = FrameAt(start), last = FrameAt(start + seconds);
        double sum = 0;
        for (std::size_t i = 2 * first; i < 2 * last; ++i)
            sum += double(samples[i]) * samples[i];
        const double mean = last > first ? sum / (2.0 * double(last - first)) / (32768.0 * 32768.0) : 0.0;
        return mean > 0 ? 10 * std::log10(mean) : -200.0;
    }
    /// The level of one frequency in the channels' sum (Goertzel), dB of a sine's RMS.
    double Tone(double start, double seconds, double hertz) const {
        const std::size_t first = FrameAt(start), last = FrameAt(start + seconds);
        const double coefficient = 2 * std::cos(2 * M_PI * hertz / rate);
        double s1 = 0, s2 = 0;
        for (std::size_t i = first; i < last; ++i) {
            const double x = (samples[2 * i] + samples[2 * i + 1]) / 65536.0;
            const double s = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2);
        const double amplitude = 2 * std::sqrt(power) / double(std::max<std::size_t>(1, last - first));
        return amplitude > 0 ? 20 * std::log10(amplitude / std::sqrt(2.0)) : -200.0;
    }
    /// The longest run of frames that are zero on both channels between two times, seconds.
    double LongestSilence(double from, double to) const {
        std::size_t longest = 0, run = 0;
        for (std::size_t i = FrameAt(from); i < FrameAt(to); ++i) {
            run = samples[2 * i] == 0 && samples[2 * i + 1] == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return double(longest) / rate;
    }
};

const json* Find(const ScenarioRun& run, const std::function<bool(const json&)>& match) {
    for (const json& event : run.events)
        if (match(event))
            return &event;
    return nullptr;
}
double StartOf(const ScenarioRun& run, const std::string& clip) {
    const json* event = Find(run, [&](const json& e) {
        return e["event"] == "audio" && (e["action"] == "play" || e["action"] == "oneShot") && e["clip"] == clip;
    });
    return event ? event->at("time").get<double>() : -1.0;
}
double EndOf(const ScenarioRun& run, const std::string& clip) {
    const json* event =
        Find(run, [&](const json& e) { return e["event"] == "audio" && e["action"] == "end" && e["clip"] == clip; });
    return event ? event->at("time").get<double>() : -1.0;
}
double LoadOf(const ScenarioRun& run, const std::string& scene, double after = -1.0) {
    const json* event = Find(run, [&](const json& e) {
        return e["event"] == "scene_loaded" && e["scene"] == scene && e["time"].get<double>() > after;
    });
    return event ? event->at("time").get<double>() : -1.0;
}

} // namespace

TEST(StoryMix, EveryScareAndVoiceIsHeardOverAFilledRoomAndEveryLineIsCaptioned) {
    ScenarioRun run;
    run.options.replay = ScenarioRun::SourceFile("assets/replays/full-story.jsonl");
    run.options.seconds = 70.0;
    run.options.audioCapture = (run.folder / "story.wav").string();
    ASSERT_EQ(run.Run(), 0);
    const Capture mix = Capture::Read(run.options.audioCapture);
    ASSERT_EQ(mix.rate, 48000);
    const double room = LoadOf(run, "EscapeRoom"), menuAgain = LoadOf(run, "MainMenu", room);
    ASSERT_GT(room, 0);
    ASSERT_GT(menuAgain, room);

    // Each scare's stinger from its first half second, and the ending's voice.
    for (const char* stinger : {"audio/uv-reveal-stinger.ogg", "audio/behind-you-stinger.ogg", "audio/thunder.ogg"}) {
        SCOPED_TRACE(stinger);
        const double at = StartOf(run, stinger);
        ASSERT_GT(at, room);
        EXPECT_GE(mix.Rms(at, 0.5), -20.0);
    }
    const double stingEnd = EndOf(run, "audio/suspense.ogg"), breathingEnd = EndOf(run, "audio/breathing.ogg");
    ASSERT_GT(breathingEnd, stingEnd) << "the breathing goes on alone after the suspense sting";
    EXPECT_GE(mix.Rms(stingEnd, breathingEnd - stingEnd), -26.0) << "the breathing";
    EXPECT_GE(mix.Rms(StartOf(run, "audio/scream.ogg"), 1.0), -26.0) << "the scream";

    // The narration over the music: the music alone is heard in the narration's silent tail.
    const double intro = StartOf(run, "audio/intro-narration.ogg");
    const double music = mix.Rms(room - 0.35, 0.3);
    const double both = mix.Rms(intro + 0.5, room - intro - 1.5);
    EXPECT_GE(10 * std::log10(std::pow(10.0, both / 10) - std::pow(10.0, music / 10)) - music, 10.0)
        << "the narration, dB above the music";

    // Ambience wherever the room is loaded: every second of it, the quietest and the quietest
    // quarter (the rest carry the scares on top), and no digital silence.
    std::vector<double> seconds;
    for (double t = room + 1; t + 1 < menuAgain; t += 1)
        seconds.push_back(mix.Rms(t, 1.0));
    std::sort(seconds.begin(), seconds.end());
    ASSERT_GT(seconds.size(), 20u);
    EXPECT_GE(seconds.front(), -46.0) << "the quietest second of the room";
    EXPECT_GE(seconds[seconds.size() / 4], -46.0);
    EXPECT_LE(seconds[seconds.size() / 4], -34.0) << "ambience, not a wall of sound";
    EXPECT_LE(mix.LongestSilence(room, menuAgain), 0.5);

    // The menu music fades out over the load: close to its level a quarter of a second after,
    // above the room's ambience at half a second, gone a second after.
    EXPECT_GE(mix.Rms(room + 0.2, 0.1) - music, -8.0);
    EXPECT_GE(mix.Rms(room + 0.4, 0.1) - seconds.front(), 3.0);
    EXPECT_LE(mix.Rms(room + 1.0, 0.5) - music, -10.0);

    // No whine in the suspense sting: no steady 1760 Hz tone stands out of it.
    const double sting = StartOf(run, "audio/suspense.ogg");
    EXPECT_LE(mix.Tone(sting + 2.5, 2.5, 1760.0) - mix.Rms(sting + 2.5, 2.5), -30.0);

    // The key sounds as it is picked up and as it is put into the lock.
    auto oneShots = [&](const std::string& object, const std::string& clip) {
        return std::count_if(run.events.begin(), run.events.end(), [&](const json& e) {
            return e["event"] == "audio" && e["action"] == "oneShot" && e["object"] == object && e["clip"] == clip;
        });
    };
    EXPECT_EQ(oneShots("Room/Door Key", "audio/grab.wav"), 1);
    EXPECT_EQ(oneShots("Room/Door Key", "audio/release.wav"), 1);

    // Every spoken line and the sounds that carry the story are captioned, in order, each once,
    // at the moment its clip reaches it.
    std::vector<std::string> captions;
    for (const json& e : run.events)
        if (e["event"] == "caption") {
            captions.push_back(e["text"]);
            const double clipStart = StartOf(run, e["clip"]);
            EXPECT_NEAR(e["time"].get<double>() - clipStart, e["start"].get<double>(), 1.5 / 72.0) << e.dump();
        }
    const std::vector<std::string> expected = {
        "The house was sealed after the last family vanished.",
        "Tonight you wake inside it, locked in, with only a torch that shows what the dark hides.",
        "Find the key.",
        "Do not look back.",
        "(whispering) Behind you.",
        "[Thunder cracks and rolls outside]",
        "[Ragged breathing in the dark]",
        "(whispering) Is someone there?",
        "[A scream, cut off]",
    };
    EXPECT_EQ(captions, expected);
}

TEST(StoryMix, TheRoomsCarriedThingsSoundAtEveryPickUpAndPutDown) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr);
    bl::testing::TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    test.world().GetTrace().OpenMemory();
    auto* hand = test.world().Find("Player/Camera Offset/Left Hand")->GetComponent<NearFarInteractor>();
    ASSERT_NE(hand, nullptr);
    XRInteractionManager* manager = test.world().FindFirstOfType<XRInteractionManager>();
    ASSERT_NE(manager, nullptr);
    for (const char* thing : {"UV Torch", "Room/Matchbox", "Room/Door Key"}) {
        SCOPED_TRACE(thing);
        // The key waits inactive for the second scare: found through its active parent.
        const std::string path = thing;
        const std::size_t slash = path.find('/');
        GameObject* object = slash == std::string::npos ? test.world().Find(path) : nullptr;
        if (GameObject* root = slash != std::string::npos ? test.world().Find(path.substr(0, slash)) : nullptr)
            if (Transform* child = root->GetTransform().Find(path.substr(slash + 1)))
                object = &child->GetGameObject();
        ASSERT_NE(object, nullptr);
        object->SetActive(true);
        test.Step();
        auto* grab = object->GetComponent<XRGrabInteractable>();
        for (int time = 0; time < 3; ++time) {
            manager->SelectEnter(*hand, *grab);
            test.StepSeconds(0.3);
            manager->SelectExit(*hand, *grab);
            test.StepSeconds(0.3);
        }
        int grabs = 0, drops = 0;
        for (const json& e : test.world().GetTrace().Events())
            if (e["event"] == "audio" && e["action"] == "oneShot" && e["object"] == thing) {
                grabs += e["clip"] == "audio/grab.wav";
                drops += e["clip"] == "audio/release.wav";
            }
        EXPECT_EQ(grabs, 3);
        EXPECT_EQ(drops, 3) << "heard at every put-down, not only the first";
    }
    test.world().GetTrace().Close();
}
