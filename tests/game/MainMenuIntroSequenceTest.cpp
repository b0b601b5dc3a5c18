/*
 * Runs the menu intro frame by frame and checks what it hides, shows, plays and moves, and when it
 * loads the scene. Creating the component parks the crawl at its start pose and finds or makes two
 * audio sources. Begin checks the scene name, switches the objects, starts the sounds and makes
 * the first pass of the crawl at once; later passes run one per stepped frame. After the pass that
 * reaches the duration comes the optional delay, then the load. Disabling drops a running intro.
 */
#include "game/MainMenuIntroSequence.h"

#include "game/MenuTestScenes.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bl;
using bl::testing::SceneLoadWatch;
using bl::testing::TestWorld;

namespace {

// At 1000 mono samples a second one sample lasts 1 ms, so 2.0 s gives 2000 zeros. The clip's
// length follows from the sample count, which the duration tests rely on.
std::shared_ptr<const AudioClip> Silence(float seconds) {
    return AudioClip::FromSamples("silence", 1000, 1,
                                  std::vector<float>(static_cast<std::size_t>(seconds * 1000)));
}

/// An intro on "Menu" with a crawl (root, element, start and end markers), two panels handed in
/// by Begin, one object to hide and one to show. One frame has run, so Begin is called between
/// frames as a button's click in an update would be, with a time step of 1/72 s.
struct IntroFixture {
    IntroFixture() : loads(w.world()) {
        menu = &w.Create("Menu");
        crawlRoot = &w.CreateChild(*menu, "Crawl Root");
        crawl = &w.CreateChild(*crawlRoot, "Crawl").AddComponent<RectTransform>();
        start = &w.CreateChild(*menu, "Start").AddComponent<RectTransform>();
        end = &w.CreateChild(*menu, "End").AddComponent<RectTransform>();
        // The two poses differ in height, depth, roll and scale, so each part of the blend can be
        // told apart; halfway is y 100, z 5, 45 degrees and scale 0.75.
        start->anchoredPosition3D = Vector3(0, -400, 0);
        end->anchoredPosition3D = Vector3(0, 600, 10);
        end->SetLocalRotation(math::Euler(0, 0, 90));
        end->SetLocalScale(Vector3(0.5f));
        mainPanel = &w.CreateChild(*menu, "Main Panel");
        settingsPanel = &w.CreateChild(*menu, "Settings Panel");
        hidden = &w.CreateChild(*menu, "Logo");
        shown = &w.CreateChild(*menu, "Skip Hint");
        shown->SetActive(false);
        crawl->anchoredPosition3D = Vector3(0, 50, 0); // wherever the scene left it
        intro = &bl::testing::AddConfigured<MainMenuIntroSequence>(*menu, [&](MainMenuIntroSequence& made) {
            made.crawlRoot = crawlRoot;
            made.crawlTransform = crawl;
            made.crawlStartPose = start;
            made.crawlEndPose = end;
            // The empty reference is a list slot with no object; Begin has to pass over it and
            // still hide the logo.
            made.objectsToHideOnBegin = {hidden, Ref<GameObject>()};
            made.objectsToShowOnBegin = {shown};
        });
        w.Step();
    }
    void Begin(const std::string& scene = "EscapeRoom") { intro->Begin(scene, {mainPanel, settingsPanel}); }
    /// Steps until the scene loads (at most `limit` frames); the frames stepped.
    int StepUntilLoaded(int limit = 2000) {
        // If no load comes, the limit is returned, so a comparison with the expected frames fails
        // instead of looping for ever; 2000 is well over the longest case of 864. The watch is not
        // reset, so a call after a load steps nothing.
        int frames = 0;
        while (loads.loads == 0 && frames < limit) {
            w.Step();
            ++frames;
        }
        return frames;
    }
    AudioSource* Child(const std::string& name) const {
        Transform* child = menu->GetTransform().Find(name);
        return child ? child->GetGameObject().GetComponent<AudioSource>() : nullptr;
    }

    TestWorld w;
    SceneLoadWatch loads;
    GameObject* menu = nullptr;
    GameObject* crawlRoot = nullptr;
    RectTransform* crawl = nullptr;
    RectTransform* start = nullptr;
    RectTransform* end = nullptr;
    GameObject* mainPanel = nullptr;
    GameObject* settingsPanel = nullptr;
    GameObject* hidden = nullptr;
    GameObject* shown = nullptr;
    MainMenuIntroSequence* intro = nullptr;
};

} // namespace

TEST(MainMenuIntroSequence, CreationHidesTheCrawlAtItsStartAndMakesTwoPlainSources) {
    IntroFixture f;
    EXPECT_FALSE(f.crawlRoot->ActiveSelf());
    EXPECT_EQ(f.crawl->anchoredPosition3D, Vector3(0, -400, 0));
    struct Case {
        const char* name;
        bool loop;
    };
    for (const Case& c : {Case{"NarratorAudioSource", false}, Case{"MusicAudioSource", true}}) {
        SCOPED_TRACE(c.name);
        AudioSource* source = f.Child(c.name);
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->playOnAwake);
        EXPECT_EQ(source->loop, c.loop);
        EXPECT_EQ(source->spatialBlend, 0.0f);
        EXPECT_EQ(source->GetTransform().LocalPosition(), Vector3(0));
    }
    EXPECT_EQ(f.intro->narratorAudioSource.Get(), f.Child("NarratorAudioSource"));
    EXPECT_EQ(f.intro->musicAudioSource.Get(), f.Child("MusicAudioSource"));
}

TEST(MainMenuIntroSequence, AChildOfTheNameWithoutASourceIsLeftAloneAndASecondIsMade) {
    TestWorld w;
    GameObject& menu = w.Create("Menu");
    GameObject& empty = w.CreateChild(menu, "NarratorAudioSource");
    GameObject& music = w.CreateChild(menu, "MusicAudioSource");
    AudioSource& existing = music.AddComponent<AudioSource>();
    // The children must exist before the component is added, because it looks for its sources as
    // it is created.
    auto& intro = menu.AddComponent<MainMenuIntroSequence>();
    EXPECT_EQ(intro.musicAudioSource.Get(), &existing) << "an existing child's source is taken";
    EXPECT_EQ(empty.GetComponent<AudioSource>(), nullptr);
    ASSERT_NE(intro.narratorAudioSource.Get(), nullptr);
    // Two children now share the name, so a search by name could return the empty one; the source
    // is reached through the field.
    EXPECT_NE(&intro.narratorAudioSource->GetGameObject(), &empty);
    EXPECT_EQ(intro.narratorAudioSource->GetGameObject().Name(), "NarratorAudioSource");
    EXPECT_EQ(menu.GetTransform().ChildCount(), 3u);
}

TEST(MainMenuIntroSequence, BeginHidesShowsAndPlaysTheMusicAndTheVoiceOver) {
    IntroFixture f;
    f.intro->narratorVoiceover = Silence(2.0f);
    f.intro->loopingMusic = Silence(1.0f);
    f.intro->narratorVolume = 0.9f;
    f.Begin();
    EXPECT_TRUE(f.intro->IsPlaying());
    EXPECT_FALSE(f.hidden->ActiveSelf());
    EXPECT_FALSE(f.mainPanel->ActiveSelf());
    EXPECT_FALSE(f.settingsPanel->ActiveSelf());
    EXPECT_TRUE(f.shown->ActiveSelf());
    EXPECT_TRUE(f.crawlRoot->ActiveSelf());
    AudioSource& narrator = *f.intro->narratorAudioSource;
    AudioSource& music = *f.intro->musicAudioSource;
    EXPECT_TRUE(narrator.IsPlaying());
    EXPECT_EQ(narrator.clip, f.intro->narratorVoiceover);
    EXPECT_FALSE(narrator.loop);
    EXPECT_FLOAT_EQ(narrator.volume, 0.9f);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(music.clip, f.intro->loopingMusic);
    EXPECT_TRUE(music.loop);
    EXPECT_FLOAT_EQ(music.volume, 0.7f);

    // The crawl has already moved by one time step in the frame of the press.
    EXPECT_GT(f.crawl->anchoredPosition3D.y, -400.0f);
    EXPECT_LT(f.crawl->anchoredPosition3D.y, -399.0f);

    f.Begin(); // ignored while playing, without a word
    EXPECT_TRUE(f.w.log().Messages().empty());
    // Only the load watch is read from here on: the menu is not kept across the load.
    f.StepUntilLoaded();
    EXPECT_EQ(f.loads.loads, 1);
    EXPECT_EQ(f.loads.lastName, "EscapeRoom");
}

TEST(MainMenuIntroSequence, TheDurationFollowsTheNarratorClipUnlessToldOtherwise) {
    struct Case {
        const char* what;
        float clip; // 0: none
        bool useClip;
        float crawlDuration;
        int frames; // after the press's frame until the load, at 72 frames a second
    };
    // The first pass runs in the press's frame; the loop passes until the elapsed time reaches
    // the duration (ceil(duration × 72) passes) and loads in the frame after the last. Durations
    // sit off frame boundaries so that rounding cannot hide a frame too many or too few.
    const Case cases[] = {
        {"the clip's 9.49 s", 9.49f, true, 12.0f, 684},
        {"the clip not used: the crawl duration", 9.49f, false, 11.99f, 864},
        {"no clip: the crawl duration", 0.0f, true, 1.99f, 144},
        {"a clip of 0.01 s is not usable", 0.01f, true, 1.99f, 144},
        {"a duration of 0 is raised to 0.01 s", 0.0f, true, 0.0f, 1},
    };
    // The pass made in Begin and the extra frame before the load cancel out, so the frames stepped
    // equal the passes: 9.49 × 72 = 683.28 gives 684, and 0.01 × 72 = 0.72 gives 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IntroFixture f;
        if (c.clip > 0.0f)
            f.intro->narratorVoiceover = Silence(c.clip);
        f.intro->useNarratorClipLength = c.useClip;
        f.intro->crawlDuration = c.crawlDuration;
        // Kept across the load, so that the crawl can be read after it.
        f.w.world().KeepAcrossLoads(*f.menu);
        f.Begin();
        EXPECT_EQ(f.StepUntilLoaded(), c.frames);
        // The last pass overshoots the duration, 684/72 = 9.5 s against 9.49 s, so the exact match
        // needs the progress held at 1.
        EXPECT_EQ(f.crawl->anchoredPosition3D, f.end->anchoredPosition3D) << "ends exactly at the end pose";
        EXPECT_NEAR(math::Angle(f.crawl->LocalRotation(), f.end->LocalRotation()), 0.0f, 1e-3f);
        EXPECT_EQ(f.crawl->LocalScale(), f.end->LocalScale());
    }
}

TEST(MainMenuIntroSequence, TheCrawlEasesBetweenThePosesAndStopsAtTheEnd) {
    IntroFixture f;
    f.intro->crawlDuration = 1.0f;
    f.Begin();
    f.w.Step(35); // elapsed 36/72 = 0.5 s: the ease-in-out curve is at 0.5 there
    EXPECT_NEAR(f.crawl->anchoredPosition3D.y, 100.0f, 1e-2f);
    EXPECT_NEAR(f.crawl->anchoredPosition3D.z, 5.0f, 1e-3f);
    EXPECT_NEAR(f.crawl->LocalScale().x, 0.75f, 1e-4f);
    EXPECT_NEAR(math::Angle(f.crawl->LocalRotation(), math::Euler(0, 0, 45)), 0.0f, 1e-2f);
    f.w.Step(9); // 0.625 s: 3t² − 2t³ = 0.6836
    EXPECT_NEAR(f.crawl->anchoredPosition3D.y, -400.0f + 1000.0f * 0.68359f, 0.05f);

    // A curve that overshoots stops at the end pose.
    IntroFixture g;
    g.intro->crawlDuration = 1.0f;
    // Rising to 3, the line is already at 1.5 halfway; held at 1, the crawl rests at the end pose
    // with half the time still to run.
    g.intro->crawlCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 3.0f);
    g.Begin();
    g.w.Step(35);
    EXPECT_EQ(g.crawl->anchoredPosition3D, g.end->anchoredPosition3D);
    EXPECT_EQ(g.crawl->LocalScale(), g.end->LocalScale());
}

TEST(MainMenuIntroSequence, TheExtraDelayWaitsAfterTheCrawl) {
    // A delay of 0 must not cost a frame of its own, and 0.5 s puts the load off by 0.5 × 72 = 36
    // frames.
    for (float delay : {0.0f, 0.5f}) {
        SCOPED_TRACE(delay);
        IntroFixture f;
        f.intro->crawlDuration = 0.99f;
        f.intro->extraDelayBeforeLoad = delay;
        f.Begin();
        // 71 frames after the press reach 0.99 s; the load comes one frame later, or after the delay.
        EXPECT_EQ(f.StepUntilLoaded(), delay > 0.0f ? 72 + 36 : 72);
    }
}

TEST(MainMenuIntroSequence, ABadSceneNameLogsAndChangesNothing) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "MainMenuIntroSequence on 'Menu' has no scene name to load."},
        {" \t ", "MainMenuIntroSequence on 'Menu' has no scene name to load."},
        {"Attic", "MainMenuIntroSequence on 'Menu' could not load scene 'Attic'. Add it to Build Settings."},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE("'" + name + "'");
        IntroFixture f;
        // The name is checked before anything is switched, so a refused Begin leaves the main
        // panel up and the crawl hidden.
        f.Begin(name);
        ASSERT_EQ(f.w.log().Messages().size(), 1u);
        EXPECT_EQ(f.w.log().Messages()[0].level, LogLevel::Error);
        EXPECT_EQ(f.w.log().Messages()[0].text, message);
        EXPECT_EQ(f.w.log().Messages()[0].context, f.intro);
        EXPECT_FALSE(f.intro->IsPlaying());
        EXPECT_TRUE(f.mainPanel->ActiveSelf());
        EXPECT_FALSE(f.crawlRoot->ActiveSelf());
        // Three more frames rule out a load that was merely put off.
        f.w.Step(3);
        EXPECT_EQ(f.loads.loads, 0);
    }
}

TEST(MainMenuIntroSequence, DisablingStopsTheIntroAndItsSoundsAndABeginAfterStartsAfresh) {
    IntroFixture f;
    f.intro->crawlDuration = 1.0f;
    f.intro->narratorVoiceover = Silence(3.0f);
    // The crawl lasts 1 s, not the clip's 3 s, so 72 passes end it; the voice-over is still
    // sounding when the intro is disabled after 31 passes, about 0.43 s.
    f.intro->useNarratorClipLength = false;
    f.intro->loopingMusic = Silence(1.0f);
    f.Begin();
    f.w.Step(30);
    const Vector3 reached = f.crawl->anchoredPosition3D;
    f.intro->SetEnabled(false);
    EXPECT_FALSE(f.intro->IsPlaying());
    EXPECT_FALSE(f.intro->narratorAudioSource->IsPlaying());
    EXPECT_FALSE(f.intro->musicAudioSource->IsPlaying());
    // 41 more passes would have finished the crawl, so 100 frames would show a load if the intro
    // were still running.
    f.w.Step(100);
    EXPECT_EQ(f.loads.loads, 0) << "the stopped intro never loads";
    EXPECT_EQ(f.crawl->anchoredPosition3D, reached) << "the crawl keeps its place";
    EXPECT_TRUE(f.crawlRoot->ActiveSelf());

    f.intro->SetEnabled(true);
    // A fresh start forgets the 31 passes already made: the first pass puts the crawl at about
    // -399.43, up from the start pose and not from where it stopped near -3.5, and the load again
    // takes the full 72 frames.
    f.Begin();
    EXPECT_TRUE(f.intro->IsPlaying());
    EXPECT_LT(f.crawl->anchoredPosition3D.y, -399.0f) << "back near the start pose";
    EXPECT_EQ(f.StepUntilLoaded(), 72);
}
