#include "game/WindowLightningJumpscare.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "engine/audio/AudioTestClips.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The behind-you scare as the key gate sees it: a test can end it.
class EndableSecondScare : public BehindYouMonsterJumpscare {
public:
    void Finish() { state = SequenceState::Finished; }
    void Restart() { state = SequenceState::LockedByFirstJumpscare; }
};

// What a player would notice in one frame.
struct FrameRecord {
    bool flashRootActive;
    bool lightEnabled;
    float intensity;
    bool monsterShown;
};

// A window with two flash lights under a flash root, a monster figure, a hidden key with a grab
// interactable, a hint, a hand to pick the key up with, and (unless told otherwise) the second
// scare still running.
struct WindowFixture {
    TestWorld w;
    XRInteractionManager& manager;
    XRDirectInteractor& hand;
    GameObject& key;
    XRGrabInteractable& keyGrab;
    GameObject& hint;
    GameObject& flashRoot;
    Light& flashA;
    Light& flashB;
    GameObject& monster;
    MeshRenderer& monsterRenderer;
    BoxCollider& monsterCollider;
    EndableSecondScare* secondScare = nullptr;
    WindowLightningJumpscare* window = nullptr;
    std::shared_ptr<const AudioClip> thunder = bl::testing::ToneClip(3.0f, 8000, 60.0f, 0.5f, "thunder");

    explicit WindowFixture(bool withSecondScare = true)
        : manager(w.Create("XR Interaction Manager").AddComponent<XRInteractionManager>()),
          hand(w.Create("Hand", {0, 1, 0}).AddComponent<XRDirectInteractor>()), key(w.Create("Key", {0, 1, 0.2f})),
          keyGrab(AddGrab(key)), hint(w.Create("Hint")), flashRoot(w.Create("Lightning")),
          flashA(w.CreateChild(flashRoot, "Flash A").AddComponent<Light>()),
          flashB(w.CreateChild(flashRoot, "Flash B").AddComponent<Light>()), monster(w.Create("Window Monster")),
          monsterRenderer(monster.AddComponent<MeshRenderer>()), monsterCollider(monster.AddComponent<BoxCollider>()) {
        flashA.intensity = 2.0f;
        flashB.intensity = 3.0f;
        if (withSecondScare)
            secondScare = &w.Create("Behind You").AddComponent<EndableSecondScare>();
    }
    static XRGrabInteractable& AddGrab(GameObject& object) {
        object.AddComponent<SphereCollider>().radius = 0.05f;
        return object.AddComponent<XRGrabInteractable>();
    }
    // Adds the encounter the way the scene sets it up (`configure` may change fields first) and
    // runs one frame, so that later pick-ups happen inside a running game.
    template <class F> WindowLightningJumpscare& AddWindow(F&& configure) {
        GameObject& object = w.Create("Window Lightning");
        object.SetActive(false);
        window = &object.AddComponent<WindowLightningJumpscare>();
        window->keyRoot = &key;
        window->postSecondJumpscareHint = &hint;
        window->lightningFlashRoot = &flashRoot;
        window->monsterVisualRoot = &monster;
        window->thunderSound = thunder;
        configure(*window);
        object.SetActive(true);
        w.Step();
        return *window;
    }
    WindowLightningJumpscare& AddWindow() {
        return AddWindow([](WindowLightningJumpscare&) {});
    }
    // Lets go of the key if it is held, then picks it up now.
    void PickUpKey() {
        if (keyGrab.IsSelected())
            manager.SelectExit(hand, keyGrab);
        manager.SelectEnter(hand, keyGrab);
    }
    AudioSource* Thunder() { return window->thunderAudioSource.Get(); }
    FrameRecord Record() {
        return {flashRoot.ActiveSelf(), flashA.Enabled(), flashA.intensity, monster.ActiveSelf()};
    }
};

// Frames (at 72 per second) during which `pick` holds, and the number of separate runs of them.
struct Runs {
    int count = 0;
    std::vector<int> starts;
    std::vector<int> lengths;
};
template <class P> Runs RunsOf(const std::vector<FrameRecord>& frames, P pick) {
    Runs runs;
    bool inside = false;
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
        const bool now = pick(frames[static_cast<std::size_t>(i)]);
        if (now && !inside) {
            ++runs.count;
            runs.starts.push_back(i);
            runs.lengths.push_back(0);
        }
        if (now)
            ++runs.lengths.back();
        inside = now;
    }
    return runs;
}

constexpr float Frame = 1.0f / 72.0f;

} // namespace

TEST(WindowLightningJumpscare, KeyAndHintAppearWhenTheSecondScareHasFinished) {
    WindowFixture f;
    f.AddWindow();
    f.w.Step(3);
    EXPECT_FALSE(f.key.ActiveSelf());
    EXPECT_FALSE(f.hint.ActiveSelf());
    EXPECT_FALSE(f.window->HasActivatedKey());

    f.secondScare->Finish();
    f.w.Step();
    EXPECT_TRUE(f.key.ActiveSelf());
    EXPECT_TRUE(f.hint.ActiveSelf());

    // The per-frame check never hides it again; enabling again with the gate closed does.
    f.secondScare->Restart();
    f.w.Step();
    EXPECT_TRUE(f.key.ActiveSelf());
    f.window->SetEnabled(false);
    f.window->SetEnabled(true);
    EXPECT_FALSE(f.key.ActiveSelf());
    EXPECT_FALSE(f.hint.ActiveSelf());
}

TEST(WindowLightningJumpscare, FindsASecondScareActivatedAfterItInTheSameLoad) {
    // As a loading scene does: one activation brings up the window first, then the second scare.
    WindowFixture f(false);
    GameObject& level = f.w.Create("Level");
    level.SetActive(false);
    GameObject& windowObject = f.w.CreateChild(level, "Window Lightning");
    auto& window = windowObject.AddComponent<WindowLightningJumpscare>();
    window.keyRoot = &f.key;
    auto& second = f.w.CreateChild(level, "Behind You").AddComponent<EndableSecondScare>();
    level.SetActive(true);
    EXPECT_EQ(window.secondJumpscare.Get(), &second);
    f.w.Step(2);
    EXPECT_FALSE(f.key.ActiveSelf());
    second.Finish();
    f.w.Step();
    EXPECT_TRUE(f.key.ActiveSelf());
}

TEST(WindowLightningJumpscare, KeyGateOpensAtOnceWithoutASecondScareOrWhenNotHidden) {
    struct Case {
        const char* name;
        bool withSecondScare;
        bool hideKeyUntilFinished;
    };
    const Case cases[] = {{"no second scare anywhere", false, true},
                          {"key not hidden", true, false}};
    for (const Case& c : cases) {
        WindowFixture f(c.withSecondScare);
        f.AddWindow([&](WindowLightningJumpscare& w) { w.hideKeyUntilSecondJumpscareFinishes = c.hideKeyUntilFinished; });
        EXPECT_TRUE(f.key.ActiveSelf()) << c.name;
        EXPECT_TRUE(f.hint.ActiveSelf()) << c.name;
        // The listener does not consult the gate: the first pick-up sets the lightning off.
        f.PickUpKey();
        EXPECT_TRUE(f.window->HasTriggeredSequence()) << c.name;
        EXPECT_TRUE(f.flashRoot.ActiveSelf()) << c.name;
    }
}

TEST(WindowLightningJumpscare, CreationSwitchesTheFlashLightsOffAndHidesTheMonster) {
    WindowFixture f;
    WindowLightningJumpscare& window = f.AddWindow();
    ASSERT_EQ(window.lightningLights.size(), 2u);
    EXPECT_FALSE(f.flashRoot.ActiveSelf());
    EXPECT_FALSE(f.flashA.Enabled());
    EXPECT_EQ(f.flashA.intensity, 0.0f);
    EXPECT_EQ(f.flashB.intensity, 0.0f);
    EXPECT_FALSE(f.monster.ActiveSelf());
    EXPECT_FALSE(f.monsterRenderer.Enabled());
    EXPECT_FALSE(f.monsterCollider.Enabled());
    ASSERT_NE(f.Thunder(), nullptr);
    EXPECT_EQ(f.Thunder()->ObjectName(), "ThunderAudio");
    EXPECT_EQ(f.Thunder()->GetTransform().Parent(), &window.GetTransform());
    EXPECT_FALSE(f.Thunder()->playOnAwake);
    EXPECT_EQ(f.Thunder()->spatialBlend, 0.0f);
    EXPECT_EQ(f.Thunder()->maxDistance, 20.0f);
}

TEST(WindowLightningJumpscare, FirstPickUpSetsOffThunderAndTwoFlashesAroundTheMonster) {
    WindowFixture f;
    f.AddWindow();
    f.secondScare->Finish();
    f.w.Step();
    ASSERT_TRUE(f.key.ActiveSelf());

    int firstPickUps = 0;
    f.keyGrab.firstSelectEntered.Add([&](const SelectEnterEventArgs&) { ++firstPickUps; });
    f.PickUpKey();
    ASSERT_EQ(firstPickUps, 1);
    // Thunder at once, as one one-shot of the thunder clip.
    ASSERT_NE(f.Thunder(), nullptr);
    ASSERT_EQ(f.Thunder()->OneShots().size(), 1u);
    std::vector<FrameRecord> frames{f.Record()};
    float peak = 0.0f;
    for (int i = 0; i < 3 * 72; ++i) {
        f.w.Step();
        frames.push_back(f.Record());
        peak = std::max(peak, f.flashA.intensity);
        EXPECT_EQ(f.flashB.intensity, f.flashA.intensity) << "frame " << i;
    }
    EXPECT_FLOAT_EQ(peak, 6.0f);

    const Runs flashes = RunsOf(frames, [](const FrameRecord& r) { return r.flashRootActive; });
    const Runs shown = RunsOf(frames, [](const FrameRecord& r) { return r.monsterShown; });
    ASSERT_EQ(flashes.count, 2);
    ASSERT_EQ(shown.count, 1);
    // One flash: 0.03 s rise, 0.08 s hold, 0.18 s fall, each rounded up to whole frames.
    for (int length : flashes.lengths)
        EXPECT_NEAR(length * Frame, 0.03f + 0.08f + 0.18f, 3.5f * Frame);
    // The monster appears in the dark as the first flash ends, the second flash starts about
    // 1.05 s later, and the monster goes with the end of the second flash.
    EXPECT_EQ(shown.starts[0], flashes.starts[0] + flashes.lengths[0]);
    EXPECT_NEAR((flashes.starts[1] - shown.starts[0]) * Frame, 1.0f + 0.05f, 2.0f * Frame);
    EXPECT_EQ(shown.starts[0] + shown.lengths[0], flashes.starts[1] + flashes.lengths[1]);
    EXPECT_NEAR(shown.lengths[0] * Frame, 1.34f, 5.0f * Frame);
    // Between the flashes the lights are off; after the second they are off at 0.
    for (int i = shown.starts[0]; i < flashes.starts[1]; ++i)
        EXPECT_FALSE(frames[static_cast<std::size_t>(i)].lightEnabled) << "frame " << i;
    EXPECT_FALSE(f.flashA.Enabled());
    EXPECT_EQ(f.flashA.intensity, 0.0f);
    EXPECT_FALSE(f.window->IsSequenceRunning());
    EXPECT_FALSE(f.monsterRenderer.Enabled());

    // Dropping the key and picking it up again starts nothing new.
    f.PickUpKey();
    EXPECT_EQ(firstPickUps, 2);
    f.w.Step(72);
    EXPECT_FALSE(f.flashRoot.ActiveSelf());
    EXPECT_FALSE(f.monster.ActiveSelf());
    EXPECT_EQ(f.Thunder()->OneShots().size(), 0u);
}

TEST(WindowLightningJumpscare, ZeroDurationsJumpStraightToTheEndValue) {
    struct Case {
        const char* name;
        float fadeIn, hold, fadeOut, peak;
        // Right after the pick-up frame's first step.
        bool lightEnabled;
        float intensity;
        bool monsterShown;
    };
    const Case cases[] = {
        {"zero rise reaches the peak at once, lit", 0, 1, 0.18f, 6, true, 6, false},
        {"zero peak disables the lights after the rise too", 0.03f, 1, 0.18f, 0, false, 0, false},
        {"all zero ends the first flash at once, dark", 0, 0, 0, 6, false, 0, true},
    };
    for (const Case& c : cases) {
        WindowFixture f(false);
        f.AddWindow([&](WindowLightningJumpscare& w) {
            w.flashFadeInDuration = c.fadeIn;
            w.flashHoldDuration = c.hold;
            w.flashFadeOutDuration = c.fadeOut;
            w.lightningPeakIntensity = c.peak;
        });
        f.PickUpKey();
        if (c.fadeIn > 0)
            f.w.Step(3);
        EXPECT_EQ(f.flashA.Enabled(), c.lightEnabled) << c.name;
        EXPECT_FLOAT_EQ(f.flashA.intensity, c.intensity) << c.name;
        EXPECT_EQ(f.monster.ActiveSelf(), c.monsterShown) << c.name;
    }
}

TEST(WindowLightningJumpscare, DisablingMidFlashFreezesItAndEnablingDoesNotRestart) {
    WindowFixture f(false);
    f.AddWindow();
    f.PickUpKey();
    f.w.Step(6); // inside the hold at the peak
    ASSERT_TRUE(f.flashRoot.ActiveSelf());
    ASSERT_FLOAT_EQ(f.flashA.intensity, 6.0f);
    f.window->SetEnabled(false);
    f.w.Step(72);
    EXPECT_TRUE(f.flashRoot.ActiveSelf());
    EXPECT_TRUE(f.flashA.Enabled());
    EXPECT_FLOAT_EQ(f.flashA.intensity, 6.0f);
    f.window->SetEnabled(true);
    f.PickUpKey();
    f.w.Step(72);
    EXPECT_TRUE(f.flashRoot.ActiveSelf());
    EXPECT_FLOAT_EQ(f.flashA.intensity, 6.0f);
    EXPECT_TRUE(f.window->HasTriggeredSequence());
    EXPECT_FALSE(f.window->IsSequenceRunning());
}

TEST(WindowLightningJumpscare, ResetRelightsListedLightsAndAllowsAnotherRun) {
    WindowFixture f(false);
    GameObject& lamp = f.w.Create("Ceiling Lamp");
    Light& lampLight = lamp.AddComponent<Light>();
    lampLight.intensity = 1.5f;
    f.AddWindow([&](WindowLightningJumpscare& w) {
        w.lightningLights = {&f.flashA, &lampLight};
    });
    // Listed lights outside the flash root are switched off at creation too.
    EXPECT_FALSE(lampLight.Enabled());
    EXPECT_EQ(lampLight.intensity, 0.0f);
    f.PickUpKey();
    f.w.Step(5);
    ASSERT_EQ(f.Thunder()->OneShots().size(), 1u);
    f.window->ResetSequence();
    EXPECT_EQ(f.Thunder()->OneShots().size(), 0u); // the thunder is cut off too
    EXPECT_FALSE(f.window->IsSequenceRunning());
    EXPECT_FALSE(f.window->HasTriggeredSequence());
    EXPECT_TRUE(lampLight.Enabled());
    EXPECT_FLOAT_EQ(lampLight.intensity, 1.5f);
    EXPECT_FLOAT_EQ(f.flashA.intensity, 2.0f);
    EXPECT_FALSE(f.flashRoot.ActiveSelf());
    EXPECT_FALSE(f.monster.ActiveSelf());
    // The flash light was never touched by the scene (flashB is not listed).
    EXPECT_FLOAT_EQ(f.flashB.intensity, 3.0f);

    f.PickUpKey();
    EXPECT_TRUE(f.window->HasTriggeredSequence());
    EXPECT_TRUE(f.flashRoot.ActiveSelf());
}

TEST(WindowLightningJumpscare, GameplaySceneKeepsTheWindowDarkUntilTheKey) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    auto* window = test.world().FindFirstOfType<WindowLightningJumpscare>();
    ASSERT_NE(window, nullptr);
    // The flash from the sky, the glow at the glass (both outside) and its bounce inside.
    ASSERT_EQ(window->lightningLights.size(), 3u);
    for (const Ref<Light>& light : window->lightningLights) {
        EXPECT_FALSE(light->Enabled());
        EXPECT_EQ(light->intensity, 0.0f);
    }
    EXPECT_FALSE(window->lightningFlashRoot->ActiveSelf());
    EXPECT_FALSE(window->monsterVisualRoot->ActiveSelf());
    ASSERT_TRUE(window->thunderAudioSource);
    EXPECT_EQ(window->thunderAudioSource->ObjectName(), "ThunderAudio");
    EXPECT_EQ(window->thunderAudioSource->spatialBlend, 0.0f);
    ASSERT_TRUE(window->keyRoot);
    EXPECT_EQ(window->keyRoot->Name(), "Door Key");
    // The key follows the gate: shown exactly when the second scare has finished (or is absent).
    auto* second = test.world().FindFirstOfType<BehindYouMonsterJumpscare>();
    EXPECT_EQ(window->keyRoot->ActiveSelf(), !second || second->HasFinished());
    ASSERT_TRUE(window->postSecondJumpscareHint);
    EXPECT_EQ(window->postSecondJumpscareHint->ActiveSelf(), window->keyRoot->ActiveSelf())
        << "the key's light comes and goes with it";
}
