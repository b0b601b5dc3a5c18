/*
 * Drives a drawer with a scripted hand and compares the sounds it starts with the expected names,
 * in order. The rig builds and grips the drawer, then moves it frame by frame; each step copies
 * newly started voices into a list, and taking that list empties it for the next check. Pitches
 * and volumes of the last batch stay readable beside the names. The last two tests do without the
 * rig: one activates drawers with different sets of sources, the other loads the component's
 * fields from scene text.
 */
#include "game/DrawerSliderAudio.h"

#include "engine/audio/AudioTestClips.h"
#include "engine/physics/BoxCollider.h"
#include "toolkit/actions/TemplateFolder.h"
#include "toolkit/controls/ScriptedHand.h"

#include <gtest/gtest.h>

#include <set>

using namespace bl;
using bl::testing::ScriptedHand;
using bl::testing::TestWorld;
using bl::testing::ToneClip;

namespace {

/// A drawer on a 1 m track along world x (value = the hand's x while held), with a recording of
/// every sound its two sources start.
struct DrawerRig {
    struct Sound {
        std::string clip;
        float pitch;
        float volume;
    };

    DrawerRig(TestWorld& w, bool withOpenSound = true)
        : world(w), drawer(w.Create("Drawer")), hand(w, InputDevice::RightHand, {0, 0, 0}) {
        // The drawer stays inactive while it is assembled, so its components first become active
        // with the track ends and clips already in place.
        drawer.SetActive(false);
        drawer.AddComponent<BoxCollider>().size = Vector3(3.0f, 0.1f, 0.1f);
        auto& slider = drawer.AddComponent<XRSlider>();
        slider.start = &w.CreateChild(drawer, "Start", {0, 0, 0}).GetTransform();
        slider.end = &w.CreateChild(drawer, "End", {1, 0, 0}).GetTransform();
        audio = &drawer.AddComponent<DrawerSliderAudio>();
        // Left unset on request, so that a test can see what the open end plays without a clip of
        // its own.
        if (withOpenSound)
            audio->openSound = ToneClip(2.0f, 8000, 440, 0.5f, "open");
        // The last argument is the name that Step reads back through Path(), which the expected
        // lists are written in.
        audio->closeSound = ToneClip(2.0f, 8000, 330, 0.5f, "close");
        audio->movementLoopSound = ToneClip(2.0f, 8000, 220, 0.5f, "slide");
        drawer.SetActive(true);
        hand.Grip(true);
        // One frame with the grip closed, then a Take that throws its sounds away, so a test
        // starts with an empty list at value 0.
        Step();
        Take();
    }
    /// Puts the held drawer at a value and steps one frame.
    void At(float value) {
        hand.MoveTo({value, 0, 0});
        Step();
    }
    // Advances one frame and records voices not met before. A voice is still listed in later
    // frames while it plays, so its id decides whether it is new.
    void Step() {
        world.Step();
        // The one-shot source is read first: if both sources started a sound in the same frame,
        // the end sound would be listed before the slide.
        for (const AudioSource* source : {audio->oneShotSource.Get(), audio->movementLoopSource.Get()})
            for (const AudioVoice& voice : source->OneShots())
                if (seen.insert(voice.id).second)
                    started.push_back({voice.clip->Path(), voice.pitch, voice.volumeScale});
    }
    // Runs whole frames until the time has passed. The small tolerance keeps clock rounding from
    // adding one frame too many.
    void StepSeconds(double seconds) {
        const double end = world.world().GetClock().time + seconds - 1e-9;
        while (world.world().GetClock().time < end)
            Step();
    }
    // Returns the names since the last call and moves the full records to lastTaken. References
    // into lastTaken hold only until the next call.
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        for (const Sound& s : started)
            names.push_back(s.clip);
        lastTaken = std::exchange(started, {});
        return names;
    }
    /// Pulls smoothly from one value to another in `frames` frames.
    void Slide(float from, float to, int frames) {
        // Starts at i = 1, so `from` itself is not visited: Slide(0, 1, 30) goes to 1/30 first and
        // to 1 in its last frame.
        for (int i = 1; i <= frames; ++i)
            At(from + (to - from) * static_cast<float>(i) / static_cast<float>(frames));
    }

    TestWorld& world;
    GameObject& drawer;
    ScriptedHand hand;
    DrawerSliderAudio* audio = nullptr;
    // Not cleared by Take, so a voice that plays on past it is not reported a second time.
    std::set<std::uint64_t> seen;
    std::vector<Sound> started;
    std::vector<Sound> lastTaken;
};
using Names = std::vector<std::string>;

} // namespace

TEST(DrawerSliderAudio, PullingAClosedDrawerOpenSlidesOnceAndOpensOnce) {
    TestWorld w;
    DrawerRig rig(w);
    // Thirty moving frames without a pause count as one movement, hence a single slide sound.
    rig.Slide(0.0f, 1.0f, 30);
    EXPECT_EQ(rig.Take(), (Names{"slide", "open"}));
    const DrawerRig::Sound& slide = rig.lastTaken[0];
    EXPECT_GE(slide.pitch, 1.03f);
    EXPECT_LE(slide.pitch, 1.08f);
    EXPECT_FLOAT_EQ(slide.volume, 0.7f);
    EXPECT_GE(rig.lastTaken[1].pitch, 1.03f);
    EXPECT_LE(rig.lastTaken[1].pitch, 1.08f);
    EXPECT_FLOAT_EQ(rig.lastTaken[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(rig.audio->oneShotSource->pitch, 1.0f) << "the source's pitch is set back";

    // Longer than the stop delay, so the way back counts as a new movement with its own slide
    // sound.
    rig.StepSeconds(0.1);
    rig.Slide(1.0f, 0.0f, 30);
    EXPECT_EQ(rig.Take(), (Names{"slide", "close"}));
    // The direction picks the pitch range for the slide as well as for the end sound: both lie in
    // the closing range here.
    for (const DrawerRig::Sound& s : rig.lastTaken) {
        EXPECT_GE(s.pitch, 0.92f) << s.clip;
        EXPECT_LE(s.pitch, 0.98f) << s.clip;
    }
}

TEST(DrawerSliderAudio, EndSoundsReArmOnlyPastTheirResetThresholds) {
    TestWorld w;
    DrawerRig rig(w);
    rig.Slide(0.0f, 1.0f, 20);
    rig.Take();
    // The open sound has already played at 1.0. Dips to 0.93 do not arm it again, and with
    // movement in every frame no new slide starts either.
    for (float value : {0.93f, 1.0f, 0.95f, 0.99f, 0.93f, 1.0f})
        rig.At(value);
    EXPECT_EQ(rig.Take(), Names{}) << "jiggling near the open end";
    // 0.92 is low enough to arm the open sound again, and 0.985 then plays it without reaching the
    // full 1.0.
    rig.At(0.92f);
    rig.At(0.985f);
    EXPECT_EQ(rig.Take(), Names{"open"});

    // The way back plays the close sound at 0, which leaves that end waiting for its own reset.
    rig.Slide(0.985f, 0.0f, 20);
    rig.Take();
    for (float value : {0.07f, 0.0f, 0.05f})
        rig.At(value);
    EXPECT_EQ(rig.Take(), Names{});
    // The closed end mirrors the open one: 0.07 was not far enough to arm it, 0.08 is, and 0.02
    // already counts as closed.
    rig.At(0.08f);
    rig.At(0.02f);
    EXPECT_EQ(rig.Take(), Names{"close"});
}

// All values are sums of powers of two, so floats hold them exactly: 0.25 to 0.5 changes by just
// the delta and is silent, 0.25 to 0.75 exceeds it.
TEST(DrawerSliderAudio, MovementIsAChangeStrictlyAboveTheDelta) {
    const struct {
        float step;
        Names expected;
    } cases[] = {{0.25f, {}}, {0.5f, {"slide"}}};
    for (const auto& c : cases) {
        TestWorld w;
        DrawerRig rig(w);
        rig.audio->movementValueDelta = 0.25f;
        // Both end clips are removed, since a single one left would also serve the other end.
        rig.audio->openSound = nullptr;
        rig.audio->closeSound = nullptr;
        rig.At(0.25f);
        rig.Take();
        rig.At(0.25f + c.step);
        EXPECT_EQ(rig.Take(), c.expected) << "a step of " << c.step;
    }
}

// The two pauses lie on either side of the stop delay. The values run from 0.14 to 0.5, clear of
// both ends, so only slides can be heard.
TEST(DrawerSliderAudio, APauseOfTheStopDelayMakesTheNextPushANewStart) {
    const struct {
        double pause;
        Names expected;
    } cases[] = {{0.03, {"slide"}}, {0.06, {"slide", "slide"}}};
    for (const auto& c : cases) {
        TestWorld w;
        DrawerRig rig(w);
        rig.Slide(0.1f, 0.3f, 5);
        rig.StepSeconds(c.pause);
        rig.Slide(0.3f, 0.5f, 5);
        EXPECT_EQ(rig.Take(), c.expected) << "a pause of " << c.pause << " s";
    }
}

TEST(DrawerSliderAudio, AMissingEndClipIsStandInForByTheOtherWithItsOwnPitchRange) {
    TestWorld w;
    DrawerRig rig(w, false);
    rig.audio->movementLoopSound = nullptr;
    // Given high to low; the pitch must still fall between the two numbers.
    rig.audio->openPitchRange = {1.08f, 1.03f}; // either order
    rig.Slide(0.0f, 1.0f, 20);
    rig.Slide(1.0f, 0.0f, 20);
    // Both ends play the close clip, so only the pitch tells them apart: the opening range first,
    // then the closing one.
    ASSERT_EQ(rig.Take(), (Names{"close", "close"}));
    EXPECT_GE(rig.lastTaken[0].pitch, 1.03f);
    EXPECT_LE(rig.lastTaken[0].pitch, 1.08f);
    EXPECT_GE(rig.lastTaken[1].pitch, 0.92f);
    EXPECT_LE(rig.lastTaken[1].pitch, 0.98f);
}

TEST(DrawerSliderAudio, TheFirstFrameAfterEnablingIsASilentReference) {
    TestWorld w;
    DrawerRig rig(w);
    rig.Slide(0.0f, 1.0f, 20);
    // 0.9 is below the reset value of 0.92, so the open sound is armed. Otherwise the silence
    // below could come from the earlier latch.
    rig.At(0.9f);
    rig.Take();
    rig.audio->SetEnabled(false);
    rig.At(1.0f);
    rig.audio->SetEnabled(true);
    // The first frame only takes the value as reference; the second would bring out a sound that
    // was merely late.
    rig.Step();
    rig.Step();
    EXPECT_EQ(rig.Take(), Names{}) << "enabled at the open end: no open sound";
    EXPECT_TRUE(rig.audio->OpenLatched());
}

// The sources are resolved by activation alone, as no frame is stepped before the checks. The
// fields are therefore filled while the drawer is inactive.
TEST(DrawerSliderAudio, FindsOrAddsTwoDistinctPositionalSources) {
    const struct {
        const char* name;
        int sourcesOnObject;
        bool sameInScene;
        int expectedSources;
    } cases[] = {
        {"none", 0, false, 2},
        {"one", 1, false, 2},
        {"two", 2, false, 2},
        {"one set as both", 1, true, 2},
    };
    for (const auto& c : cases) {
        TestWorld w;
        GameObject& drawer = w.Create("Drawer");
        drawer.SetActive(false);
        drawer.AddComponent<XRSlider>();
        std::vector<AudioSource*> placed;
        for (int i = 0; i < c.sourcesOnObject; ++i)
            placed.push_back(&drawer.AddComponent<AudioSource>());
        auto& audio = drawer.AddComponent<DrawerSliderAudio>();
        // One source in both fields must be split, because the two roles need separate sources; a
        // second one is then added.
        if (c.sameInScene) {
            audio.oneShotSource = placed[0];
            audio.movementLoopSource = placed[0];
        }
        drawer.SetActive(true);
        std::vector<AudioSource*> sources;
        drawer.GetComponents(sources);
        EXPECT_EQ(static_cast<int>(sources.size()), c.expectedSources) << c.name;
        ASSERT_NE(audio.oneShotSource.Get(), nullptr) << c.name;
        ASSERT_NE(audio.movementLoopSource.Get(), nullptr) << c.name;
        EXPECT_NE(audio.oneShotSource.Get(), audio.movementLoopSource.Get()) << c.name;
        // A source already on the object is reused, and the first one takes the one-shot role.
        if (!placed.empty()) {
            EXPECT_EQ(audio.oneShotSource.Get(), placed[0]) << c.name;
        }
        // The settings are imposed on sources that were there before as well as on added ones.
        for (const AudioSource* s : sources) {
            EXPECT_FALSE(s->playOnAwake) << c.name;
            EXPECT_FALSE(s->loop) << c.name;
            EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f) << c.name;
            EXPECT_FLOAT_EQ(s->dopplerLevel, 0.0f) << c.name;
            EXPECT_FLOAT_EQ(s->minDistance, 0.1f) << c.name;
            EXPECT_FLOAT_EQ(s->maxDistance, 8.0f) << c.name;
            EXPECT_EQ(s->rolloffMode, AudioRolloffMode::Logarithmic) << c.name;
        }
        EXPECT_EQ(audio.slider.Get(), drawer.GetComponent<XRSlider>()) << c.name;
    }
}

TEST(DrawerSliderAudio, PitchRangesAndLimitsComeFromTheScene) {
    TestWorld w;
    bl::testing::TemplateFolder folder(w);
    // Wraps a piece of field text in a scene with one drawer, so each case spells out only the
    // fields it is about.
    const auto scene = [](const std::string& fields) {
        return R"({ "objects": [ { "name": "Drawer", "components": [ { "type": "DrawerSliderAudio", "fields": { )" +
               fields + " } } ] } ] }";
    };
    folder.WriteScene("Good", scene(R"("openPitchRange": [1.2, 1.1])"));
    ASSERT_EQ(folder.Load("Good"), "");
    GameObject* drawer = w.world().Find("Drawer");
    auto* audio = drawer->GetComponent<DrawerSliderAudio>();
    // The pair is kept in the order written; loading does not sort it.
    EXPECT_EQ(audio->openPitchRange, Vector2(1.2f, 1.1f));
    EXPECT_EQ(audio->closePitchRange, Vector2(0.92f, 0.98f));
    EXPECT_NE(drawer->GetComponent<XRSlider>(), nullptr) << "the slider it requires is added";
    EXPECT_EQ(audio->slider.Get(), drawer->GetComponent<XRSlider>());

    const struct {
        const char* fields;
        const char* error;
    } bad[] = {
        {R"("openPitchRange": [1.2])", "field 'openPitchRange': expected [x, y]"},
        {R"("openThreshold": 0.5)", "field 'openThreshold': value 0.5 is below the minimum 0.75"},
        {R"("movementValueDelta": 0)", "field 'movementValueDelta': value 0 is below the minimum 1e-05"},
    };
    // Only part of the error is compared, so the loader may put other text around the field
    // message.
    for (const auto& c : bad) {
        folder.WriteScene("Bad", scene(c.fields));
        const std::string error = folder.Load("Bad");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
