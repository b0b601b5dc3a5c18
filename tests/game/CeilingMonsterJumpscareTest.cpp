/*
 * Steps a small world frame by frame through the ceiling monster's encounter: hidden until the UV
 * torch lights its mark, then a held look, a head spin, a crawl and the finish. CeilingFixture
 * owns that world and keeps references into it; a test calls AddScare first, because the component
 * is created there and the frame-counting helper reads it. The tests then switch the torch on,
 * pose torch and head by writing their transforms, and step the world so that the component reacts
 * to the new poses. The two gameplay scene tests do without the fixture and load EscapeRoom from
 * the folder named by BLACKLIGHT_ASSETS.
 */
#include "game/CeilingMonsterJumpscare.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioTestClips.h"
#include "engine/core/SceneFile.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRGrabInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "game/UVFlashlight.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace bl;
using bl::testing::TestWorld;
using State = CeilingMonsterJumpscare::JumpscareState;

namespace {

// The length of one Step at 72 Hz. Expected times below are whole multiples of it, and the
// tolerances of 1.5 frames exist because a state can change only on a frame boundary.
constexpr float Frame = 1.0f / 72.0f;

// Builds the smallest controller the crawl needs: the Crawl trigger leads from Cling to Crawling,
// and CrawlSpeed is a float that no transition depends on. A parse failure is reported with its
// text, but the null controller is still returned, so the test goes on and may fail again later.
std::shared_ptr<const AnimatorController> CrawlController(World& world) {
    std::string error;
    auto controller = AnimatorController::Parse(world.Assets(), R"({
        "parameters": [ { "name": "Crawl", "type": "trigger" }, { "name": "CrawlSpeed", "type": "float" } ],
        "states": [ { "name": "Cling", "transitions": [ { "to": "Crawling", "conditions": [ { "parameter": "Crawl" } ] } ] },
                    { "name": "Crawling" } ] })",
                                                "animation/test-crawl.controller.json", error);
    EXPECT_NE(controller, nullptr) << error;
    return controller;
}

// The player's head at (0, 1.6, 0) looking along +z with a camera; a UV torch held low beside it;
// a monster on the ceiling 4 m ahead (16.7 degrees above the view's centre) with a body (a cube
// with a collider), a head bone mapped on its animator and a hidden mark. The encounter is added
// on the monster's own object, as the scene does.
struct CeilingFixture {
    // The world has to stay the first member. Members are initialised in declaration order and the
    // references below are bound to objects created in it; likewise torch comes after torchObject
    // and beam, and animator after monster, because their initialisers use those.
    TestWorld w;
    GameObject& head;
    XRInteractionManager& manager;
    XRDirectInteractor& hand;
    GameObject& torchObject;
    XRGrabInteractable& torchGrab;
    Light& beam;
    UVFlashlight& torch;
    GameObject& monster;
    GameObject& body;
    GameObject& headBone;
    GameObject& mark;
    Animator& animator;
    // Null until AddScare has run. FramesUntilStateLeaves reads it without a check, so it must not
    // be called before that.
    CeilingMonsterJumpscare* scare = nullptr;
    // The stinger and the crack last 5 s so that a voice is still listed as a one-shot when a test
    // counts it many frames after it began.
    std::shared_ptr<const AudioClip> stinger = bl::testing::ToneClip(5.0f, 8000, 300.0f, 0.5f, "stinger");
    std::shared_ptr<const AudioClip> crack = bl::testing::ToneClip(5.0f, 8000, 900.0f, 0.5f, "crack");
    std::shared_ptr<const AudioClip> steps = bl::testing::ToneClip(0.5f, 8000, 120.0f, 0.5f, "steps");

    CeilingFixture()
        : head(w.Create("Main Camera", {0, 1.6f, 0})),
          manager(w.Create("XR Interaction Manager").AddComponent<XRInteractionManager>()),
          hand(w.Create("Hand", {0.3f, 1.2f, 0.3f}).AddComponent<XRDirectInteractor>()),
          torchObject(w.Create("UV Torch", {0.3f, 1.2f, 0.3f})), torchGrab(torchObject.AddComponent<XRGrabInteractable>()),
          beam(w.CreateChild(torchObject, "Beam").AddComponent<Light>()), torch(AddTorch(torchObject, beam)),
          monster(w.Create("Ceiling Monster", {0, 2.8f, 4})), body(AddBody(monster)),
          headBone(w.CreateChild(monster, "Head", {0, -0.1f, 0})), mark(w.CreateChild(monster, "Mark", {0, 0.2f, 0})),
          animator(monster.AddComponent<Animator>()) {
        head.SetTag("MainCamera");
        head.AddComponent<Camera>();
        beam.type = LightType::Spot;
        beam.spotAngle = 40;
        animator.runtimeAnimatorController = CrawlController(w.world());
        // AddScare leaves the component's own headBone unset, so the tests that watch this bone
        // turn depend on its being found through the animator's mapping.
        animator.head = &headBone.GetTransform();
        // Monsters hang upside down on the ceiling.
        monster.GetTransform().SetRotation(math::AngleAxis(180, math::Forward()));
        // Starts with the beam well off the mark. Seen from the torch at (0.3, 1.2, 0.3), the mark
        // at (0, 2.6, 4) lies about 58 degrees from this direction, while a 40 degree spot reaches
        // only 20 degrees to each side. The tests aim here again whenever the light has to leave
        // the mark.
        AimTorchAt(Vector3(5, 0, 5));
    }
    static UVFlashlight& AddTorch(GameObject& object, Light& beam) {
        auto& torch = object.AddComponent<UVFlashlight>();
        torch.flashlightBeam = &beam;
        return torch;
    }
    // Parents the cube without keeping its world pose, so it takes the monster's position and its
    // upside-down rotation, then flattens it to a body 0.6 m wide, 0.3 m high and 1 m long.
    static GameObject& AddBody(GameObject& monster) {
        GameObject& body = Primitives::Create(monster.GetWorld(), PrimitiveType::Cube, "Body");
        body.GetTransform().SetParent(&monster.GetTransform(), false);
        body.GetTransform().SetLocalScale({0.6f, 0.3f, 1.0f});
        return body;
    }
    // Adds the component while the monster is inactive, so that its start-up sees the fields
    // already filled in rather than their defaults. The caller's configure runs after the common
    // assignments and can therefore override them. The one Step at the end lets the component
    // start before the test looks at it; it is also one frame of encounter time, spent with the
    // torch off.
    template <class F> CeilingMonsterJumpscare& AddScare(F&& configure) {
        monster.SetActive(false);
        scare = &monster.AddComponent<CeilingMonsterJumpscare>();
        scare->uvRevealPoint = &mark.GetTransform();
        scare->uvRevealSound = stinger;
        scare->boneCrackSound = crack;
        scare->footstepSound = steps;
        configure(*scare);
        monster.SetActive(true);
        w.Step();
        return *scare;
    }
    CeilingMonsterJumpscare& AddScare() {
        return AddScare([](CeilingMonsterJumpscare&) {});
    }
    // Switches the torch on through its grab interactable, as the player's trigger does.
    void SwitchTorchOn() {
        // A full grab, trigger press, trigger release and let go. The torch stays on after it is
        // released, so the tests can aim it by its transform with no hand attached.
        manager.SelectEnter(hand, torchGrab);
        manager.ActivateEnter(hand, torchGrab);
        manager.ActivateExit(hand, torchGrab);
        manager.SelectExit(hand, torchGrab);
        // An ASSERT returns from this helper only, so a torch that fails to switch on marks the
        // test as failed but does not stop it.
        ASSERT_TRUE(torch.IsOn());
    }
    void AimTorchAt(const Vector3& point) {
        Transform& t = torchObject.GetTransform();
        t.SetRotation(math::LookRotation(point - t.Position()));
    }
    void LightTheMark() { AimTorchAt(mark.GetTransform().Position()); }
    // Turns the head about its own position, so the point ends up in the centre of the view.
    // Looking at the head bone means pitching up about 18 degrees, since the bone hangs at (0,
    // 2.9, 4).
    void LookAt(const Vector3& point) {
        Transform& t = head.GetTransform();
        t.SetRotation(math::LookRotation(point - t.Position()));
    }
    void LookAway() { head.GetTransform().SetRotation(math::AngleAxis(180, math::Up())); }
    float HeadSpinAngle() {
        // The head bone's rotation relative to where it began, about its local up.
        return math::Angle(math::Identity(), headBone.GetTransform().LocalRotation());
    }
    // Finds a source by the child name the component gives it, the monster's name plus a suffix.
    // Returns null when there is no such child, which OneShotsOf counts as zero voices.
    AudioSource* Source(const std::string& suffix) {
        Transform* child = monster.GetTransform().Find("Ceiling Monster_" + suffix);
        return child ? child->GetGameObject().GetComponent<AudioSource>() : nullptr;
    }
    std::size_t OneShotsOf(AudioSource* source, const AudioClip& clip) {
        std::size_t count = 0;
        if (source)
            for (const AudioVoice& voice : source->OneShots())
                count += voice.clip.get() == &clip ? 1u : 0u;
        return count;
    }
    // Steps frames until the state changes (at most `limit`); returns the number of frames.
    int FramesUntilStateLeaves(State from, int limit = 10 * 72) {
        for (int i = 1; i <= limit; ++i) {
            w.Step();
            if (scare->State() != from)
                return i;
        }
        return -1;
    }
};

} // namespace

// Pins down the comparison with uvRevealThreshold: a strength equal to the threshold reveals the
// monster, and the smallest possible shortfall does not. Visibility, the body's renderer and the
// stinger are checked together because a reveal has to switch all three.
TEST(CeilingMonsterJumpscare, MarkShowsTheMonsterOnlyWhileLitAtTheThreshold) {
    // The torch is aimed a little off the mark so that its strength there lies inside the cone
    // but short of 1; the threshold is then set exactly at, or just above, that strength.
    struct Case {
        const char* name;
        bool justAbove;
        bool shown;
    };
    const Case cases[] = {{"strength equal to the threshold", false, true}, {"strength just under it", true, false}};
    for (const Case& c : cases) {
        CeilingFixture f;
        CeilingMonsterJumpscare& scare = f.AddScare();
        f.SwitchTorchOn();
        f.AimTorchAt(f.mark.GetTransform().Position() + Vector3(0.35f, 0, 0));
        // Asks the torch for the strength instead of working it out, so the test does not depend
        // on the falloff curve. The aim is 0.35 m off at a distance of nearly 4 m, about 5
        // degrees, well inside the 20 degree half cone. The two bounds below make sure the value
        // is a partial one, since at 0 or 1 the comparison would prove little.
        const float strength = f.torch.GetBeamStrengthAtPoint(f.mark.GetTransform().Position(), &f.monster.GetTransform());
        ASSERT_GT(strength, 0.05f);
        ASSERT_LT(strength, 0.95f);
        // nextafter gives the very next float above the strength, so the two cases differ by the
        // least a float can express.
        scare.uvRevealThreshold = c.justAbove ? std::nextafter(strength, 1.0f) : strength;
        f.LookAway();
        f.w.Step();
        EXPECT_EQ(scare.IsMonsterVisible(), c.shown) << c.name;
        EXPECT_EQ(f.body.GetComponent<MeshRenderer>()->Enabled(), c.shown) << c.name;
        EXPECT_EQ(f.OneShotsOf(f.Source("UvRevealAudio"), *f.stinger), c.shown ? 1u : 0u) << c.name;
    }
}

// The reveal sound and the activated object belong to the first reveal, while visibility can
// follow the beam. With hideAgainWhenUvLeaves the monster goes dark when the light moves off and
// comes back when it returns; without it, one lit frame keeps the monster shown.
TEST(CeilingMonsterJumpscare, StingerAndRevealObjectFireOnceAndTheMonsterHidesWhenTheBeamLeaves) {
    for (bool hideAgain : {true, false}) {
        CeilingFixture f;
        GameObject& revealed = f.w.Create("Writing");
        CeilingMonsterJumpscare& scare = f.AddScare([&](CeilingMonsterJumpscare& s) {
            s.revealActivatedObject = &revealed;
            s.hideAgainWhenUvLeaves = hideAgain;
        });
        // The object was created before the component, so finding it inactive here shows that the
        // component switched it off at start-up, ready for the reveal to switch it on.
        EXPECT_FALSE(revealed.ActiveSelf());
        EXPECT_FALSE(scare.IsMonsterVisible());
        f.SwitchTorchOn();
        // With the head turned away the look cannot build up, so the state stays WaitingForLook
        // however often the mark is lit.
        f.LookAway();
        f.LightTheMark();
        f.w.Step();
        EXPECT_TRUE(scare.IsMonsterVisible());
        EXPECT_TRUE(revealed.ActiveSelf());
        f.AimTorchAt(Vector3(5, 0, 5));
        f.w.Step();
        EXPECT_EQ(scare.IsMonsterVisible(), !hideAgain) << "hideAgainWhenUvLeaves " << hideAgain;
        f.LightTheMark();
        f.w.Step(3);
        EXPECT_TRUE(scare.IsMonsterVisible());
        // The beam has reached the mark twice by now. A second stinger would show up in the count,
        // because the first one lasts 5 s and is still sounding.
        EXPECT_EQ(f.OneShotsOf(f.Source("UvRevealAudio"), *f.stinger), 1u);
        EXPECT_EQ(scare.State(), State::WaitingForLook);
    }
}

// The look timer goes back to zero on either kind of break, turning the head or losing the light,
// and does not carry earlier time over.
TEST(CeilingMonsterJumpscare, LookMustBeHeldWithoutABreak) {
    CeilingFixture f;
    CeilingMonsterJumpscare& scare = f.AddScare();
    f.SwitchTorchOn();
    f.LightTheMark();
    f.LookAt(f.headBone.GetTransform().Position());
    f.w.Step(5); // 5 frames = 0.069 s, short of 0.08
    EXPECT_EQ(scare.State(), State::WaitingForLook);
    // Five steps give five frames of look time although the mark was dark until just before them,
    // so the frame that reveals the monster already counts towards the hold.
    EXPECT_NEAR(scare.LookTimer(), 5 * Frame, 1e-5f);
    f.LookAway();
    f.w.Step();
    EXPECT_EQ(scare.LookTimer(), 0.0f);
    f.LookAt(f.headBone.GetTransform().Position());
    f.w.Step(5);
    f.AimTorchAt(Vector3(5, 0, 5)); // losing the beam hides the monster and resets the look
    f.w.Step();
    EXPECT_EQ(scare.LookTimer(), 0.0f);
    f.LightTheMark();
    // Six frames prove the reset. Had the 5 frames from before the break survived, the spin would
    // have begun on the first frame here.
    EXPECT_EQ(f.FramesUntilStateLeaves(State::WaitingForLook), 6); // 6 frames = 0.083 s
    EXPECT_EQ(scare.State(), State::SpinningHead);
}

// Follows one encounter from start to end with the component's default timings, checking at each
// change of state what has to start and what has to stop.
TEST(CeilingMonsterJumpscare, RunsFromTheLitLookThroughTheSpinAndCrawlToFinished) {
    CeilingFixture f;
    CeilingMonsterJumpscare& scare = f.AddScare();
    ASSERT_EQ(scare.PlayerCamera(), f.head.GetComponent<Camera>());
    // Gate: unlit, the monster stays hidden however long the player looks.
    f.LookAt(f.headBone.GetTransform().Position());
    // 30 frames are about 0.42 s, five times the look hold, so a look that counted while the
    // monster was hidden would have started the spin by now.
    f.w.Step(30);
    EXPECT_EQ(scare.State(), State::WaitingForLook);
    EXPECT_FALSE(scare.IsMonsterVisible());

    // Lit and looked at: the spin starts after the hold, with the bone crack.
    f.SwitchTorchOn();
    f.LightTheMark();
    EXPECT_EQ(f.FramesUntilStateLeaves(State::WaitingForLook), 6);
    ASSERT_EQ(scare.State(), State::SpinningHead);
    EXPECT_EQ(f.OneShotsOf(scare.audioSource.Get(), *f.crack), 1u);
    EXPECT_TRUE(scare.HeadSpinOverrideActive());

    // The spin follows the ease-in-out curve over 0.75 s; the torch no longer matters.
    f.AimTorchAt(Vector3(5, 0, 5));
    // Starts at 1 because the frame that left WaitingForLook has already advanced the spin by one
    // frame. The cap of 200 in the loop keeps a spin that does not end from hanging the test.
    int spinFrames = 1;
    float halfwayAngle = -1;
    while (scare.State() == State::SpinningHead && spinFrames < 200) {
        const float expected = 360.0f * math::EaseInOut(spinFrames * Frame / 0.75f);
        EXPECT_NEAR(scare.CurrentHeadSpinAngle(), expected, 0.05f) << "spin frame " << spinFrames;
        // 0.75 s is 54 frames, so frame 27 is the midpoint, where the ease curve stands at one
        // half and the bone itself must be turned by 180 degrees. If that frame is not reached,
        // halfwayAngle stays at -1 and the check after the loop fails.
        if (spinFrames == 27)
            halfwayAngle = f.HeadSpinAngle();
        EXPECT_TRUE(scare.IsMonsterVisible());
        f.w.Step();
        ++spinFrames;
    }
    EXPECT_NEAR(halfwayAngle, 180.0f, 1.0f);
    EXPECT_NEAR(spinFrames * Frame, 0.75f, 1.5f * Frame);
    ASSERT_EQ(scare.State(), State::CrawlingAway);
    EXPECT_FALSE(scare.HeadSpinOverrideActive());

    // The crawl: trigger fired, footsteps looping, path ends 2.5 m behind the head at the
    // monster's own height.
    ASSERT_EQ(scare.RuntimePath().size(), 1u);
    const Vector3 behind = scare.RuntimePath().back();
    EXPECT_NEAR(behind.x, 0.0f, 1e-4f);
    EXPECT_NEAR(behind.y, 2.8f, 1e-4f);
    // The distance is measured along the pitched view, not along the floor. Looking up at the bone
    // leaves the forward vector a z of about 0.95, so the point lies at z = -2.38 rather than
    // -2.5, and its height comes from the monster instead.
    const Vector3 view = f.head.GetTransform().Position() - f.head.GetTransform().Forward() * 2.5f;
    EXPECT_NEAR(behind.z, view.z, 1e-4f);
    AudioSource* footsteps = f.Source("FootstepAudio");
    ASSERT_NE(footsteps, nullptr);
    EXPECT_TRUE(footsteps->IsPlaying());
    EXPECT_TRUE(footsteps->loop);
    const Vector3 start = f.monster.GetTransform().Position();
    f.w.Step();
    EXPECT_TRUE(f.animator.IsInState("Crawling"));
    EXPECT_NEAR(glm::length(f.monster.GetTransform().Position() - start), 5.0f * Frame, 1e-4f);

    // It vanishes once it has left the view (past 0.35 s of crawling): hidden, silent, Finished.
    const int crawlFrames = 1 + f.FramesUntilStateLeaves(State::CrawlingAway);
    EXPECT_EQ(scare.State(), State::Finished);
    EXPECT_TRUE(scare.HasFinished());
    EXPECT_GE(crawlFrames * Frame, 0.35f);
    // The upper bound tells the rules apart. The path is about 6.38 m long, so at 5 m/s its end
    // would be reached only after about 1.25 s; finishing within 1 s means that leaving the view
    // ended the crawl.
    EXPECT_LT(crawlFrames * Frame, 1.0f);
    EXPECT_FALSE(scare.IsMonsterVisible());
    EXPECT_FALSE(f.body.GetComponent<MeshRenderer>()->Enabled());
    EXPECT_FALSE(footsteps->IsPlaying());

    // Finished is terminal: lighting and looking again change nothing.
    f.LightTheMark();
    f.w.Step(20);
    EXPECT_EQ(scare.State(), State::Finished);
    EXPECT_FALSE(scare.IsMonsterVisible());
}

// The out-of-sight rule is off in every case, which leaves the end of the path and the forced
// limit to compete. With the limit at 1 s and a speed of 0.5 m/s, the monster has covered only
// half a metre when time runs out. A limit of 0 means no limit, not an immediate end.
TEST(CeilingMonsterJumpscare, CrawlEndsByTheFirstDisappearRuleThatHolds) {
    struct Case {
        const char* name;
        bool outOfSightRule;
        float forcedAfter;
        float speed;
        bool behindPlayerPoint;
        // Crawl time at which it ends, seconds; below 0: when the path's end is reached.
        float endsAt;
    };
    const Case cases[] = {
        {"end of the path", false, 4, 5, true, -1},
        {"forced time limit", false, 1, 0.5f, true, 1.0f},
        {"empty path ends in the first crawl frame", false, 4, 5, false, Frame},
        {"no forced limit with 0", false, 0, 5, true, -1},
    };
    for (const Case& c : cases) {
        CeilingFixture f;
        CeilingMonsterJumpscare& scare = f.AddScare([&](CeilingMonsterJumpscare& s) {
            s.disappearWhenOutOfSight = c.outOfSightRule;
            s.forcedDisappearAfter = c.forcedAfter;
            s.crawlMoveSpeed = c.speed;
            s.appendDynamicBehindPlayerTarget = c.behindPlayerPoint;
            // Shorter than one frame of about 0.0139 s, so the spin is over almost at once and the
            // test gets to the crawl quickly.
            s.headSpinDuration = 0.01f;
        });
        f.SwitchTorchOn();
        f.LightTheMark();
        f.LookAt(f.headBone.GetTransform().Position());
        f.FramesUntilStateLeaves(State::WaitingForLook);
        f.FramesUntilStateLeaves(State::SpinningHead);
        // Also shows that the crawl proper begins in the frame after the change of state: with an
        // empty path it would otherwise be Finished already.
        ASSERT_EQ(scare.State(), State::CrawlingAway) << c.name;
        float endsAt = c.endsAt;
        if (endsAt < 0) {
            ASSERT_EQ(scare.RuntimePath().size(), 1u);
            // Straight there, counted as reached 0.12 m before the point.
            const float length = glm::length(scare.RuntimePath().back() - f.monster.GetTransform().Position());
            // For example, a path of 6.38 m at 5 m/s gives (6.38 - 0.12) / 5, about 1.25 s, well
            // before the forced limit of 4 s.
            endsAt = (length - 0.12f) / c.speed;
        }
        // Turning round now must change nothing. The monster out of view does not end the crawl
        // while that rule is off, and the target behind the player was fixed when the crawl began,
        // so the time worked out above still holds.
        f.LookAway();
        f.FramesUntilStateLeaves(State::CrawlingAway);
        EXPECT_EQ(scare.State(), State::Finished) << c.name;
        EXPECT_NEAR(scare.CrawlTimer(), endsAt, 1.5f * Frame) << c.name;
    }
}

// Disabling silences the footsteps, and enabling again puts back the state, timers, path, unlock
// and head pose. The monster's position is deliberately left out: it waits where the crawl had
// taken it.
TEST(CeilingMonsterJumpscare, EnablingAgainResetsMidCrawlWhereItStands) {
    CeilingFixture f;
    CeilingMonsterJumpscare& scare = f.AddScare([](CeilingMonsterJumpscare& s) { s.headSpinDuration = 0.01f; });
    const Quaternion headPose = f.headBone.GetTransform().LocalRotation();
    f.SwitchTorchOn();
    f.LightTheMark();
    f.LookAt(f.headBone.GetTransform().Position());
    f.FramesUntilStateLeaves(State::WaitingForLook);
    f.FramesUntilStateLeaves(State::SpinningHead);
    f.w.Step(5);
    ASSERT_EQ(scare.State(), State::CrawlingAway);
    AudioSource* footsteps = f.Source("FootstepAudio");
    ASSERT_TRUE(footsteps->IsPlaying());
    const Vector3 where = f.monster.GetTransform().Position();

    scare.SetEnabled(false);
    EXPECT_FALSE(footsteps->IsPlaying());
    // The light has to be off the mark before the component is enabled. The head still faces the
    // monster, so a lit mark would reveal it again in the next step and start a new look.
    f.AimTorchAt(Vector3(5, 0, 5));
    scare.SetEnabled(true);
    EXPECT_EQ(scare.State(), State::WaitingForLook);
    EXPECT_FALSE(scare.IsMonsterVisible());
    EXPECT_EQ(scare.LookTimer(), 0.0f);
    EXPECT_TRUE(scare.RuntimePath().empty());
    EXPECT_FALSE(scare.UvRevealUnlocked());
    EXPECT_EQ(f.monster.GetTransform().Position(), where);
    EXPECT_LT(math::Angle(f.headBone.GetTransform().LocalRotation(), headPose), 0.01f);
    f.w.Step();
    EXPECT_EQ(scare.State(), State::WaitingForLook);

    // ResetJumpscare does the same from an event hook.
    f.LightTheMark();
    f.FramesUntilStateLeaves(State::WaitingForLook);
    scare.ResetJumpscare();
    f.AimTorchAt(Vector3(5, 0, 5));
    // Ten frames are 0.139 s, more than the 0.08 s hold, so an unlock that outlived the reset
    // would have had time to start the spin again.
    f.w.Step(10);
    EXPECT_EQ(scare.State(), State::WaitingForLook);
}

// Sets up every mistake at once: the monster as its own visual root, one source shared by three
// channels, and root motion left on. Three rounds of lighting, darkening and enabling again then
// give each warning the chance to repeat.
TEST(CeilingMonsterJumpscare, MisconfigurationWarningsAreLoggedOncePerComponent) {
    CeilingFixture f;
    f.animator.applyRootMotion = true;
    AudioSource& shared = f.monster.AddComponent<AudioSource>();
    CeilingMonsterJumpscare& scare = f.AddScare([&](CeilingMonsterJumpscare& s) {
        s.visualRoot = &f.monster;
        s.audioSource = &shared;
        s.uvRevealAudioSource = &shared;
        s.footstepAudioSource = &shared;
    });
    f.SwitchTorchOn();
    for (int i = 0; i < 3; ++i) {
        f.LightTheMark();
        // The mark is lit for only 2 frames at a time, about 0.028 s, so the look hold is not
        // reached and the encounter stays in its first state throughout.
        f.w.Step(2);
        f.AimTorchAt(Vector3(5, 0, 5));
        f.w.Step(2);
        scare.SetEnabled(false);
        scare.SetEnabled(true);
    }
    // Hiding must not deactivate the visual root here, because it is the object the component
    // itself sits on.
    EXPECT_TRUE(f.monster.ActiveSelf());
    const std::string prefix = "CeilingMonsterJumpscare on 'Ceiling Monster'";
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning, prefix + " has Visual Root assigned to the same scene object"), 1);
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning,
                              prefix + " had Uv Reveal Audio Source assigned to the same source as the main monster "
                                       "audio. Creating a separate 2D reveal source so reverb only affects the UV "
                                       "stinger."),
              1);
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning,
                              prefix + " had Footstep Audio Source sharing another sound channel. Creating a separate "
                                       "footstep source so volume, looping, and reverb stay independent."),
              1);
    EXPECT_EQ(f.w.log().Count(LogLevel::Warning, prefix + " found Apply Root Motion enabled"), 1);
    EXPECT_NE(scare.uvRevealAudioSource.Get(), &shared);
    EXPECT_NE(scare.footstepAudioSource.Get(), &shared);
}

// A source assigned in the scene keeps its own settings, while one the component supplies gets the
// defaults for a 3D voice. The reveal source is 2D and the footstep source 3D in both cases,
// whatever was assigned for the bone crack.
TEST(CeilingMonsterJumpscare, PreparesItsThreeSourcesWithTheirReverbs) {
    struct Case {
        const char* name;
        bool boneCrackSourceInScene;
    };
    for (const Case& c : {Case{"bone crack source found on the object", false}, Case{"set in the scene", true}}) {
        CeilingFixture f;
        AudioSource* sceneSource = nullptr;
        if (c.boneCrackSourceInScene) {
            sceneSource = &f.w.CreateChild(f.monster, "Voice").AddComponent<AudioSource>();
            // Values that differ from the component's defaults of 1 and 12, so that overwriting
            // them would be noticed.
            sceneSource->spatialBlend = 0.5f;
            sceneSource->maxDistance = 40;
        }
        CeilingMonsterJumpscare& scare =
            f.AddScare([&](CeilingMonsterJumpscare& s) { s.audioSource = sceneSource; });
        AudioSource* crack = scare.audioSource.Get();
        ASSERT_NE(crack, nullptr) << c.name;
        if (c.boneCrackSourceInScene) {
            EXPECT_EQ(crack, sceneSource);
            EXPECT_EQ(crack->spatialBlend, 0.5f);
            EXPECT_EQ(crack->maxDistance, 40.0f);
        } else {
            EXPECT_EQ(&crack->GetGameObject(), &f.monster);
            EXPECT_EQ(crack->spatialBlend, 1.0f);
            EXPECT_EQ(crack->dopplerLevel, 0.0f);
            EXPECT_EQ(crack->minDistance, 0.2f);
            EXPECT_EQ(crack->maxDistance, 12.0f);
            EXPECT_FALSE(crack->playOnAwake);
        }
        AudioSource* reveal = f.Source("UvRevealAudio");
        AudioSource* steps = f.Source("FootstepAudio");
        ASSERT_NE(reveal, nullptr) << c.name;
        ASSERT_NE(steps, nullptr) << c.name;
        EXPECT_EQ(reveal, scare.uvRevealAudioSource.Get());
        EXPECT_EQ(reveal->spatialBlend, 0.0f);
        EXPECT_EQ(steps->spatialBlend, 1.0f);
        EXPECT_EQ(steps->maxDistance, 12.0f);
        EXPECT_EQ(reveal->GetTransform().LocalPosition(), Vector3(0.0f));
        // Each reverb sits on its own source's object; Off leaves a disabled filter.
        ASSERT_TRUE(scare.uvRevealReverbFilter);
        EXPECT_EQ(&scare.uvRevealReverbFilter->GetGameObject(), &reveal->GetGameObject());
        EXPECT_EQ(scare.uvRevealReverbFilter->reverbPreset, AudioReverbPreset::Cave);
        EXPECT_TRUE(scare.uvRevealReverbFilter->Enabled());
        ASSERT_TRUE(scare.boneCrackReverbFilter);
        EXPECT_EQ(&scare.boneCrackReverbFilter->GetGameObject(), &crack->GetGameObject());
        EXPECT_FALSE(scare.boneCrackReverbFilter->Enabled());
        ASSERT_TRUE(scare.footstepReverbFilter);
        EXPECT_FALSE(scare.footstepReverbFilter->Enabled());
    }
}

// Checks the wiring saved in the scene file rather than behaviour. The absence of warnings matters
// as much as the references, since the component reports a bad set-up through the log when it
// starts.
TEST(CeilingMonsterJumpscare, GameplaySceneHangsTheMonsterHiddenAndWired) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    // One step lets the loaded components start; the camera reference, the hidden renderers and
    // the extra audio sources are results of that start-up.
    test.Step();
    auto* scare = test.world().FindFirstOfType<CeilingMonsterJumpscare>();
    ASSERT_NE(scare, nullptr);
    EXPECT_EQ(test.log().Count(LogLevel::Warning, "CeilingMonsterJumpscare"), 0);
    EXPECT_EQ(scare->State(), State::WaitingForLook);
    EXPECT_FALSE(scare->IsMonsterVisible());
    ASSERT_NE(scare->PlayerCamera(), nullptr);
    EXPECT_EQ(scare->PlayerCamera()->ObjectName(), "Main Camera");
    ASSERT_TRUE(scare->headBone);
    EXPECT_EQ(scare->headBone->GetGameObject().Name(), "Head");
    ASSERT_EQ(scare->escapeWaypoints.size(), 1u);
    EXPECT_TRUE(scare->escapeWaypoints[0]);
    // Hidden until the torch finds its mark: every renderer and collider of the monster is off.
    ASSERT_FALSE(scare->renderersToHide.empty());
    for (const Ref<Renderer>& renderer : scare->renderersToHide)
        EXPECT_FALSE(renderer->Enabled());
    for (const Ref<Collider>& collider : scare->collidersToDisable)
        EXPECT_FALSE(collider->Enabled());
    EXPECT_NE(scare->GetTransform().Find("Ceiling Monster_UvRevealAudio"), nullptr);
    EXPECT_NE(scare->GetTransform().Find("Ceiling Monster_FootstepAudio"), nullptr);
}

// Looping puts the clip on the source and plays it, while single steps are fired as one-shots and
// leave the source itself not playing. Both have to fall silent when the monster vanishes.
TEST(CeilingMonsterJumpscare, FootstepsLoopOrRepeatAsSingleStepsDuringTheCrawl) {
    for (bool loop : {true, false}) {
        CeilingFixture f;
        // Longer than the fixture's clip so that earlier steps are still there to count. With 0.5
        // s clips, the steps at 0 and 0.35 s would have ended before the check at 0.9 s and only
        // one voice would remain.
        f.steps = bl::testing::ToneClip(5.0f, 8000, 120.0f, 0.5f, "steps");
        CeilingMonsterJumpscare& scare = f.AddScare([&](CeilingMonsterJumpscare& s) {
            s.footstepSound = f.steps;
            s.loopFootsteps = loop;
            s.footstepVolume = 0.6f;
            s.disappearWhenOutOfSight = false;
            s.crawlMoveSpeed = 0.5f;
            // Leaves room for the check at 0.9 s. The slow crawl covers only 0.45 m by then, so
            // neither the path's end nor the view can finish it first. Single steps fall at 0,
            // 0.35, 0.70 and 1.05 s, so some are still sounding when the limit cuts in at 1.2 s.
            s.forcedDisappearAfter = 1.2f;
            s.headSpinDuration = 0.01f;
        });
        f.SwitchTorchOn();
        f.LightTheMark();
        f.LookAt(f.headBone.GetTransform().Position());
        f.FramesUntilStateLeaves(State::WaitingForLook);
        f.FramesUntilStateLeaves(State::SpinningHead);
        AudioSource* footsteps = f.Source("FootstepAudio");
        ASSERT_NE(footsteps, nullptr);
        f.w.StepSeconds(0.9);
        ASSERT_EQ(scare.State(), State::CrawlingAway);
        EXPECT_FLOAT_EQ(footsteps->volume, 0.6f);
        if (loop) {
            EXPECT_TRUE(footsteps->IsPlaying());
            EXPECT_EQ(footsteps->clip, f.steps);
            EXPECT_EQ(f.OneShotsOf(footsteps, *f.steps), 0u);
        } else {
            // A step in the first crawl frame, then every 0.35 s: 3 within 0.9 s.
            EXPECT_FALSE(footsteps->IsPlaying());
            EXPECT_EQ(f.OneShotsOf(footsteps, *f.steps), 3u);
        }
        f.FramesUntilStateLeaves(State::CrawlingAway);
        EXPECT_EQ(scare.State(), State::Finished);
        EXPECT_FALSE(footsteps->IsPlaying());
        EXPECT_EQ(f.OneShotsOf(footsteps, *f.steps), 0u); // a step still sounding is cut off
    }
}

// The crawl speed reaches the animation by one of two routes: the named float when the animator
// has it, otherwise the animator's playback speed. The other route has to stay untouched, and a
// reset undoes whichever was used.
TEST(CeilingMonsterJumpscare, CrawlSpeedGoesToTheFloatParameterOrElseThePlaybackSpeed) {
    for (const char* floatName : {"CrawlSpeed", "", "Missing"}) {
        CeilingFixture f;
        // Not the usual 1, so that the reset can be seen to restore the value found earlier rather
        // than a fixed one. It is set before AddScare so that the component meets it at start-up.
        f.animator.speed = 0.8f;
        CeilingMonsterJumpscare& scare = f.AddScare([&](CeilingMonsterJumpscare& s) {
            s.crawlSpeedFloatName = floatName;
            s.crawlAnimationSpeed = 2.0f;
            s.headSpinDuration = 0.01f;
            s.disappearWhenOutOfSight = false;
        });
        const bool viaParameter = std::string(floatName) == "CrawlSpeed";
        f.SwitchTorchOn();
        f.LightTheMark();
        f.LookAt(f.headBone.GetTransform().Position());
        f.FramesUntilStateLeaves(State::WaitingForLook);
        f.FramesUntilStateLeaves(State::SpinningHead);
        // The trigger is set as the crawl begins; this step lets the animator take the transition
        // it asks for.
        f.w.Step();
        EXPECT_TRUE(f.animator.IsInState("Crawling")) << floatName;
        EXPECT_FLOAT_EQ(f.animator.speed, viaParameter ? 0.8f : 2.0f) << floatName;
        EXPECT_FLOAT_EQ(f.animator.GetFloat("CrawlSpeed"), viaParameter ? 2.0f : 0.0f) << floatName;
        scare.ResetJumpscare();
        EXPECT_FLOAT_EQ(f.animator.speed, 0.8f) << floatName;
        EXPECT_FLOAT_EQ(f.animator.GetFloat("CrawlSpeed"), 0.0f) << floatName;
        // Names the animator lacks are skipped without a word.
        EXPECT_EQ(f.w.log().Count(LogLevel::Warning), 0) << floatName;
    }
}

// Plays the encounter in the real scene with its saved settings, posing only the torch and the
// head, to show that the mark, the beam and the monster are placed so that it can be set off.
TEST(CeilingMonsterJumpscare, GameplaySceneTorchOnTheCeilingMarkSetsTheMonsterOff) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld test;
    InstallSceneFiles(test.world(), assets);
    std::string error;
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    test.Step();
    World& world = test.world();
    auto* scare = world.FindFirstOfType<CeilingMonsterJumpscare>();
    GameObject* torchObject = world.Find("UV Torch");
    GameObject* mark = world.Find("Ceiling Mark");
    GameObject* head = world.Find("Player/Camera Offset/Main Camera");
    GameObject* handObject = world.Find("Player/Camera Offset/Right Hand");
    auto* manager = world.FindFirstOfType<XRInteractionManager>();
    ASSERT_TRUE(scare && torchObject && mark && head && handObject && manager);
    auto* torch = torchObject->GetComponent<UVFlashlight>();
    auto* grab = torchObject->GetComponent<XRGrabInteractable>();
    auto* hand = handObject->GetComponent<XRBaseInteractor>();
    ASSERT_TRUE(torch && grab && hand);
    EXPECT_EQ(scare->uvFlashlight.Get(), torch);

    // The player holds the torch at chest height and switches it on; the head is posed by hand.
    if (auto* body = torchObject->GetComponent<Rigidbody>())
        body->SetKinematic(true);
    if (auto* driver = head->GetComponent<TrackedPoseDriver>())
        driver->SetEnabled(false);
    head->GetTransform().SetPosition({0, 1.6f, 0});
    manager->SelectEnter(*hand, *grab);
    manager->ActivateEnter(*hand, *grab);
    manager->ActivateExit(*hand, *grab);
    manager->SelectExit(*hand, *grab);
    ASSERT_TRUE(torch->IsOn());
    const Vector3 markAt = mark->GetTransform().Position();
    // Posed after the grab and release, because holding the torch may move it. The offset puts it
    // at (0.2, 1.2, 0.2), a little to the right of and below the eyes.
    Transform& torchPose = torchObject->GetTransform();
    torchPose.SetPosition(head->GetTransform().Position() + Vector3(0.2f, -0.4f, 0.2f));
    torchPose.SetRotation(math::LookRotation(markAt - torchPose.Position()));
    ASSERT_TRUE(scare->headBone);
    Transform& view = head->GetTransform();
    view.SetRotation(math::LookRotation(scare->headBone->Position() - view.Position()));

    // Each flag latches once its phase has been seen after a step, so the test requires the phases
    // to occur without fixing how long they last. The loop gives up after 720 frames, 10 s, and
    // the HasFinished check then fails.
    bool shownBeforeSpin = false, spun = false, crawled = false;
    for (int frame = 0; frame < 10 * 72 && !scare->HasFinished(); ++frame) {
        test.Step();
        shownBeforeSpin = shownBeforeSpin || (scare->State() == State::WaitingForLook && scare->IsMonsterVisible());
        spun = spun || scare->State() == State::SpinningHead;
        crawled = crawled || scare->State() == State::CrawlingAway;
    }
    EXPECT_TRUE(shownBeforeSpin);
    EXPECT_TRUE(spun);
    EXPECT_TRUE(crawled);
    EXPECT_TRUE(scare->HasFinished());
    EXPECT_FALSE(scare->IsMonsterVisible());
}
