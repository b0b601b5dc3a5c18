/*
 * Checks a grabbable UV torch in two ways: by asking for its beam strength at chosen points, and
 * by watching the surfaces it drives. A grab event toggles the torch, a world step runs its
 * update, the update hands a target to the registered UVReactive surfaces, and these ease towards
 * it later in the same frame. Several tests compare that route with GetBeamStrengthAtPoint, which
 * answers at once without a step. Order matters: an early Step lets start-up finish, Activate
 * changes the state, and targets move only with the Step after it. The last test repeats the path
 * in the EscapeRoom scene.
 */
#include "game/UVFlashlight.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "game/UVReactive.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// A torch at the origin whose beam (a child light at the lens) points along +z. With a spot
// angle of 90 the cone's radius equals the depth, so a point (r, 0, d) sits at r / d of the
// radius.
struct Torch {
    // Fields initialise in declaration order, and the references below are obtained through w and
    // then through one another. w must stay first: moving it down would build the objects from a
    // world that does not exist yet. It is also destroyed last.
    TestWorld w;
    GameObject& object;
    GameObject& lens;
    Light& beam;
    XRGrabInteractable& grab;
    // Null until AddTorch runs. SwitchOn, Strength and Clicks use it unchecked, so a Torch(false)
    // needs AddTorch before any of them.
    UVFlashlight* torch = nullptr;
    // 1000 samples at 1000 per second last 72 frames of the test world, so a click played a few
    // frames earlier is still among the source's voices when Clicks counts them.
    std::shared_ptr<const AudioClip> click =
        AudioClip::FromSamples("click", 1000, 1, std::vector<float>(1000, 0.1f)); // 1 s

    // Pass false to put something in place before the torch exists, such as an AudioSource for it
    // to adopt or a surface that must be created first.
    explicit Torch(bool withTorch = true)
        : object(w.Create("UV Torch")), lens(w.CreateChild(object, "Lens")), beam(lens.AddComponent<Light>()),
          grab(object.AddComponent<XRGrabInteractable>()) {
        beam.type = LightType::Spot;
        beam.spotAngle = 90;
        if (withTorch)
            AddTorch();
    }
    // AddComponent comes before the fields are filled in, so the torch has neither this beam nor
    // this clip while it is being added. Work that needs them has to happen later, which is why
    // tests step the world before looking at the beam's state.
    UVFlashlight& AddTorch() {
        torch = &object.AddComponent<UVFlashlight>();
        torch->flashlightBeam = &beam;
        torch->clickSound = click;
        return *torch;
    }
    // The event toggles rather than sets: raising it twice brings the torch back to where it was.
    // SwitchOn therefore looks at IsOn first.
    void Activate() { grab.activated.Invoke(ActivateEventArgs{}); }
    void SwitchOn() {
        if (!torch->IsOn())
            Activate();
    }
    float Strength(const Vector3& point, const Transform* root = nullptr) {
        return torch->GetBeamStrengthAtPoint(point, root);
    }
    // The position is in world space even under a parent: for a target at z = 3, a box asked for
    // at z = 2.5 sits at 2.5 and not at 5.5. The parent matters only for whose collider it is.
    BoxCollider& Box(const std::string& name, const Vector3& position, const Vector3& size,
                     GameObject* parent = nullptr) {
        GameObject& box = parent ? w.CreateChild(*parent, name) : w.Create(name);
        box.GetTransform().SetPosition(position);
        auto& collider = box.AddComponent<BoxCollider>();
        collider.size = size;
        return collider;
    }
    // A 1 × 1 UV-reactive quad centred on `position`.
    UVReactive& Surface(const std::string& name, const Vector3& position) {
        // Mesh and material go on before UVReactive, which gathers its renderers and their bounds
        // as it is added. In the reverse order it would have no runtime materials and would not
        // ease.
        GameObject& mark = w.Create(name, position);
        mark.AddComponent<MeshFilter>().mesh =
            &w.world().System<RenderAssets>().PrimitiveMesh(PrimitiveType::Quad);
        mark.AddComponent<MeshRenderer>().SetSharedMaterial(
            Material::Create(w.world(), Shader::Find(shaders::Lit), name));
        return mark.AddComponent<UVReactive>();
    }
    // Counts voices still listed by the source, not clicks ever played, and matches them by clip
    // so that another sound would not count.
    int Clicks() const {
        int count = 0;
        for (const AudioVoice& voice : torch->GetAudioSource()->OneShots())
            count += voice.clip == click ? 1 : 0;
        return count;
    }
};

} // namespace

TEST(UVFlashlight, BeamStrengthAcrossTheConeAlongTheBeamAndPastObstacles) {
    struct Case {
        const char* name;
        Vector3 point;
        // The strength is (3t² - 2t³) raised to centerFocus, where t is 1 minus the share of the
        // cone's radius. The values fit a focus of 1.5: a quarter out, t = 0.75 gives 0.84375 and
        // then 0.775; half out, 0.5 becomes 0.354; three quarters out, 0.15625 becomes 0.062.
        float expected;
        // 0: nothing else; 1: a wall 1 m before the point; 2: a wall whose face is 0.05 m before the
        // point; 3: the target's own collider 0.5 m before the point; 4: a collider of another
        // object 0.5 m before the point.
        int obstacle = 0;
        bool passRoot = false;
    };
    // The limits differ in kind: a point exactly at the range of 6 still gets full strength, while
    // one exactly on the cone's edge gets 0. At the lens's depth the cone has no radius, and the
    // answer is 0 there too.
    const Case cases[] = {
        {"on the axis", {0, 0, 2}, 1.0f},
        {"a quarter of the radius out", {0.5f, 0, 2}, 0.775f},
        {"half the radius out", {0, -1, 2}, 0.354f},
        {"three quarters of the radius out", {1.5f, 0, 2}, 0.062f},
        {"on the cone's edge", {2, 0, 2}, 0.0f},
        {"outside the cone", {2.5f, 0, 2}, 0.0f},
        {"exactly at range on the axis", {0, 0, 6}, 1.0f},
        {"just past range", {0, 0, 6.01f}, 0.0f},
        {"at the lens's depth", {0.5f, 0, 0}, 0.0f},
        {"behind the lens", {0, 0, -2}, 0.0f},
        {"a wall 1 m before the point", {0, 0, 3}, 0.0f, 1},
        {"the point's own surface within 0.1 m", {0, 0, 3}, 1.0f, 2},
        {"own collider without a target root", {0, 0, 3}, 0.0f, 3, false},
        {"own collider with the target root", {0, 0, 3}, 1.0f, 3, true},
        {"another object's collider despite a target root", {0, 0, 3}, 0.0f, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps one case's wall from shadowing the next.
        Torch t;
        t.SwitchOn();
        GameObject& target = t.w.Create("Target", c.point);
        // Stands at the same spot as the target, so cases 3 and 4 differ only in whose child the
        // box is.
        GameObject& bystander = t.w.Create("Bystander", c.point);
        switch (c.obstacle) {
        case 1:
            // For the point at z = 3 the wall spans z = 1.9 to 2.0, far outside the 0.1 m allowed
            // before the point.
            t.Box("Wall", c.point - Vector3(0, 0, 1.05f), {4, 4, 0.1f});
            break;
        case 2:
            // The box spans z = 2.95 to 3.15 and so contains the point, like paint slightly inside
            // its wall. The hit comes 0.05 m early, which the 0.1 m allowance forgives.
            t.Box("Wall", c.point + Vector3(0, 0, 0.05f), {4, 4, 0.2f}); // face at z - 0.05
            break;
        case 3:
            // The box spans z = 2.4 to 2.6, so the line meets it 0.6 m early. The allowance cannot
            // excuse that; only passing the target's root can.
            t.Box("Body", c.point - Vector3(0, 0, 0.5f), {0.2f, 0.2f, 0.2f}, &target);
            break;
        case 4:
            t.Box("Crate", c.point - Vector3(0, 0, 0.5f), {0.2f, 0.2f, 0.2f}, &bystander);
            break;
        }
        EXPECT_NEAR(t.Strength(c.point, c.passRoot ? &target.GetTransform() : nullptr), c.expected, 1e-3f);
    }
}

TEST(UVFlashlight, HalfAngleComesFromASpotLightOrElseFromConeAngle) {
    struct Case {
        const char* name;
        LightType type;
        float spotAngle;
        float coneAngle;
        // A spot angle is the full opening, so 50 gives 25, whereas coneAngle is taken as the
        // half-angle already and is not halved.
        float halfAngle; // expected
    };
    const Case cases[] = {
        {"spot light of spot angle 50", LightType::Spot, 50, 35, 25},
        {"point light: coneAngle as the half-angle", LightType::Point, 50, 35, 35},
        {"directional light", LightType::Directional, 50, 20, 20},
        {"spot light without a positive spot angle", LightType::Spot, 0, 30, 30},
        {"no cone at all", LightType::Point, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Torch t;
        t.beam.type = c.type;
        t.beam.spotAngle = c.spotAngle;
        t.torch->coneAngle = c.coneAngle;
        t.SwitchOn();
        const float depth = 2.0f;
        // For a half-angle of 25 the radius at depth 2 is 2 × 0.466 = 0.933. A point at half of it
        // must give 0.354 whatever the angle, so a wrong angle shows up as a wrong strength.
        const float radius = depth * std::tan(c.halfAngle * Deg2Rad);
        EXPECT_NEAR(t.Strength({0, radius * 0.5f, depth}), c.halfAngle > 0 ? 0.354f : 0.0f, 1e-3f);
        // The added 0.001 matters when the cone angle is 0: the radius is then 0, and 1.01 times
        // it would still be on the axis.
        EXPECT_EQ(t.Strength({0, radius * 1.01f + 0.001f, depth}), 0.0f) << "just outside the cone";
    }
}

TEST(UVFlashlight, CenterFocusShapesTheFallOffAndRangeFollowsTheField) {
    Torch t;
    t.SwitchOn();
    // The fields are changed while the torch is on and no step follows, so the query has to read
    // them afresh at each call.
    t.torch->centerFocus = 1.0f;
    EXPECT_NEAR(t.Strength({1, 0, 2}), 0.5f, 1e-4f) << "the plain smooth step at half the radius";
    t.torch->centerFocus = 3.0f;
    // A quarter of the radius out, the smooth step gives 0.84375, and its cube is about 0.601: a
    // higher focus narrows the bright middle.
    EXPECT_NEAR(t.Strength({0.5f, 0, 2}), std::pow(0.84375f, 3.0f), 1e-4f);
    t.torch->range = 2.5f;
    EXPECT_NEAR(t.Strength({0, 0, 2.5f}), 1.0f, 1e-5f);
    EXPECT_EQ(t.Strength({0, 0, 2.6f}), 0.0f);
    // The beam follows the lens: turned to the right, the axis is +x.
    t.lens.GetTransform().SetRotation(math::Euler(0, 90, 0));
    EXPECT_NEAR(t.Strength({2, 0, 0}), 1.0f, 1e-5f);
    // This point was on the axis before the turn; now it lies at depth 0 from the lens.
    EXPECT_EQ(t.Strength({0, 0, 2}), 0.0f);
}

TEST(UVFlashlight, MeasuresNothingWhileOffOrWithoutABeam) {
    Torch t;
    EXPECT_FALSE(t.torch->IsOn());
    EXPECT_EQ(t.Strength({0, 0, 2}), 0.0f) << "off";
    t.SwitchOn();
    t.torch->flashlightBeam = nullptr;
    EXPECT_EQ(t.Strength({0, 0, 2}), 0.0f) << "no beam";
    t.torch->flashlightBeam = &t.beam;
    // The torch's field is not cleared here. It has to read as empty once the light is gone, or
    // the query would follow a pointer to a destroyed component.
    t.w.world().DestroyImmediate(&t.lens);
    EXPECT_EQ(t.Strength({0, 0, 2}), 0.0f) << "beam destroyed";
}

TEST(UVFlashlight, ActivateSwitchesTheTorchAndTheBeamWithAClickEachWay) {
    Torch t;
    // Shows that the light starts out as ordinary light, so the check after the step proves that
    // the torch made it ultraviolet.
    ASSERT_FALSE(t.beam.ultraviolet);
    t.w.Step();
    EXPECT_FALSE(t.beam.Enabled()) << "the torch starts dark";
    EXPECT_TRUE(t.beam.ultraviolet) << "its beam is UV light, so that the reveal shader shows what it lights";
    EXPECT_EQ(t.torch->GrabInteractable(), &t.grab);

    t.Activate();
    EXPECT_TRUE(t.torch->IsOn());
    EXPECT_TRUE(t.beam.Enabled());
    ASSERT_EQ(t.torch->GetAudioSource()->OneShots().size(), 1u);
    EXPECT_EQ(t.torch->GetAudioSource()->OneShots()[0].clip, t.click);
    EXPECT_EQ(t.torch->GetAudioSource()->OneShots()[0].volumeScale, 1.0f);
    EXPECT_FALSE(t.torch->GetAudioSource()->IsPlaying()) << "a one-shot, not the source's clip";

    t.Activate();
    EXPECT_FALSE(t.torch->IsOn());
    EXPECT_FALSE(t.beam.Enabled());
    // No step passes between the two activations, so the first click is still sounding and both
    // are counted.
    EXPECT_EQ(t.Clicks(), 2) << "switching off clicks too";

    t.torch->clickSound = nullptr;
    t.Activate();
    EXPECT_TRUE(t.torch->IsOn());
    EXPECT_EQ(t.Clicks(), 2) << "no clip: silent";

    // The clip is put back so that the click can still be heard to work when there is no light to
    // switch.
    t.torch->flashlightBeam = nullptr;
    t.torch->clickSound = t.click;
    t.Activate();
    EXPECT_FALSE(t.torch->IsOn()) << "without a beam the torch still toggles";
    EXPECT_EQ(t.Clicks(), 3) << "and clicks";
    EXPECT_TRUE(t.w.log().Messages().empty());
}

TEST(UVFlashlight, MakesAQuiet3DAudioSourceOrUsesTheOneThere) {
    {
        Torch t;
        // The source is there without a step, so it is found or made while the torch is being
        // added. Code that uses the torch straight away can rely on it.
        AudioSource* source = t.torch->GetAudioSource();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(&source->GetGameObject(), &t.object);
        EXPECT_FALSE(source->playOnAwake);
        EXPECT_EQ(source->spatialBlend, 1.0f);
        EXPECT_EQ(source->minDistance, 0.1f);
        EXPECT_EQ(source->maxDistance, 10.0f);
        EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Logarithmic);
    }
    {
        Torch t(false);
        // The values differ from those the torch gives a source of its own (1 and 10), so any
        // overwriting would show. It must be added before the torch, which looks for a source only
        // when it is set up.
        AudioSource& own = t.object.AddComponent<AudioSource>();
        own.spatialBlend = 0.25f;
        own.maxDistance = 40;
        UVFlashlight& torch = t.AddTorch();
        EXPECT_EQ(torch.GetAudioSource(), &own);
        EXPECT_EQ(own.spatialBlend, 0.25f) << "used unchanged";
        EXPECT_EQ(own.maxDistance, 40.0f);
        EXPECT_TRUE(own.playOnAwake);
        std::vector<AudioSource*> sources;
        t.object.GetComponents(sources);
        EXPECT_EQ(sources.size(), 1u);
    }
}

TEST(UVFlashlight, DrivesEveryRegisteredSurfaceEachFrameWhileOn) {
    Torch t;
    UVReactive& lit = t.Surface("Lit", {0, 0, 2});
    UVReactive& edge = t.Surface("Edge", {1, 0, 2});
    UVReactive& dark = t.Surface("Dark", {0, 0, -2});
    t.w.Step();

    // An outside caller sets this target while the torch is off. An update that cleared targets in
    // that state would wipe it within the three frames.
    dark.SetRevealAmount(0.4f);
    t.w.Step(3);
    EXPECT_FLOAT_EQ(dark.TargetReveal(), 0.4f) << "while off the update leaves targets alone";

    t.Activate();
    EXPECT_EQ(lit.TargetReveal(), 0.0f) << "switching on lights only from the next frame";
    t.w.Step();
    EXPECT_NEAR(lit.TargetReveal(), 1.0f, 1e-5f);
    EXPECT_NEAR(edge.TargetReveal(), 0.354f, 1e-3f);
    EXPECT_EQ(dark.TargetReveal(), 0.0f) << "outside the beam: target 0 every frame";
    // The torch set the targets during the updates; the surfaces moved after them in the same frame.
    EXPECT_NEAR(lit.CurrentReveal(), 3.0f / 72.0f, 1e-5f);
    // 30 frames would allow 30 × 3 / 72 = 1.25, so both levels have reached their targets and must
    // stop there.
    t.w.Step(30);
    EXPECT_EQ(lit.CurrentReveal(), 1.0f);
    EXPECT_NEAR(edge.CurrentReveal(), 0.354f, 1e-3f);

    // A surface moved into the beam after set-up is measured at its cached point.
    dark.GetGameObject().GetTransform().SetPosition({0, 0, 2});
    t.w.Step();
    EXPECT_EQ(dark.TargetReveal(), 0.0f);

    t.Activate();
    // Checked without a step: the targets drop within the event itself, since the torch's update
    // no longer touches them once it is off.
    EXPECT_EQ(lit.TargetReveal(), 0.0f) << "switching off clears every surface at once";
    EXPECT_EQ(edge.TargetReveal(), 0.0f);
    t.w.Step(1);
    EXPECT_NEAR(lit.CurrentReveal(), 1.0f - 2.0f / 72.0f, 1e-5f) << "and they fade at their hide speed";
}

TEST(UVFlashlight, EachFrameShadowsSurfacesAsThePointQueryDoes) {
    // The frame casts all its lines together; each surface must get what the query for its own
    // point gives, shadows included.
    Torch t;
    UVReactive& open = t.Surface("Open", {0.3f, 0, 2});
    UVReactive& walled = t.Surface("Walled", {-0.3f, 0, 3});
    // The line to Walled passes x = -0.15 at z = 1.5, inside the wall's -0.5 to -0.1. The line to
    // Open runs on the positive side and misses it.
    t.Box("Wall", {-0.3f, 0, 1.5f}, {0.4f, 0.4f, 0.1f});
    UVReactive& ownBody = t.Surface("Own Body", {0, 0.4f, 3});
    // At z = 2.5 the line is at y = 0.33, inside the body's 0.3 to 0.5, so this surface is lit
    // only because the collider belongs to it.
    t.Box("Body", {0, 0.4f, 2.5f}, {0.2f, 0.2f, 0.2f}, &ownBody.GetGameObject());
    UVReactive& onItsPanel = t.Surface("On Its Panel", {0, -0.4f, 3});
    // The panel's face is at z = 2.95, about 0.05 m before the point along the line, and so within
    // the allowance.
    t.Box("Panel", {0, -0.4f, 3.05f}, {0.5f, 0.5f, 0.2f});
    // Nearer to the lens than the 0.1 m allowance, so taking that off the distance leaves no line
    // to cast. Such a surface must count as unobstructed.
    UVReactive& nearLens = t.Surface("Near The Lens", {0, 0, 0.05f});
    t.w.Step();
    t.Activate();
    t.w.Step();
    for (UVReactive* surface : {&open, &walled, &ownBody, &onItsPanel, &nearLens}) {
        SCOPED_TRACE(surface->ObjectName());
        EXPECT_NEAR(surface->TargetReveal(), t.Strength(surface->RevealPoint(), &surface->GetTransform()), 1e-6f);
    }
    // Agreement alone would also hold if both routes gave 0, so the expected outcomes are pinned
    // as well.
    EXPECT_GT(open.TargetReveal(), 0.5f);
    EXPECT_EQ(walled.TargetReveal(), 0.0f);
    EXPECT_GT(ownBody.TargetReveal(), 0.5f);
    EXPECT_GT(onItsPanel.TargetReveal(), 0.5f);
    EXPECT_GT(nearLens.TargetReveal(), 0.5f);
}

TEST(UVFlashlight, EachFrameGivesEverySurfaceExactlyThePointQuerysStrength) {
    // The frame measures its surfaces four at a time; each must get, to the bit, what the query
    // for its point alone gives: across the cone, on its edge, outside it, behind the lens,
    // beyond the range, at the lens, in a last block of fewer than four, at two focuses.
    for (const float focus : {1.5f, 2.3f}) {
        SCOPED_TRACE(focus);
        Torch t;
        t.torch->centerFocus = focus;
        t.torch->range = 5.0f;
        std::vector<UVReactive*> surfaces;
        // Thirteen points make three blocks of four and one left over. {0.71, 0.7, 1} is 0.997 of
        // the radius out, just inside the edge.
        const Vector3 points[] = {{0, 0, 2},        {1, 0, 2},         {1.0001f, 0, 2},  {0.3f, -0.7f, 1.3f},
                                  {0, 0, -2},       {0, 0, 5},         {0, 0, 5.01f},    {0, 0, 0.05f},
                                  {0, 0, 0},        {-0.2f, 0.1f, 4}, {0.71f, 0.7f, 1}, {0.01f, 0.02f, 0.3f},
                                  {2.5f, 1.5f, 3}};
        for (std::size_t i = 0; i < std::size(points); ++i)
            surfaces.push_back(&t.Surface("Mark " + std::to_string(i), points[i]));
        t.w.Step();
        t.Activate();
        t.w.Step();
        for (UVReactive* surface : surfaces) {
            SCOPED_TRACE(surface->ObjectName());
            // Compared exactly, not within a tolerance. The query's result is clamped here because
            // a surface clamps the target it is given to 0 to 1.
            EXPECT_EQ(surface->TargetReveal(),
                      math::Clamp01(t.Strength(surface->RevealPoint(), &surface->GetTransform())));
        }
        EXPECT_GT(surfaces[0]->TargetReveal(), 0.99f);
        EXPECT_EQ(surfaces[4]->TargetReveal(), 0.0f);
        EXPECT_GT(surfaces[9]->TargetReveal(), 0.5f);
    }
}

TEST(UVFlashlight, SurfacesFollowTheTorchTheSameFrameWhicheverWasMadeFirst) {
    for (bool surfaceFirst : {true, false}) {
        SCOPED_TRACE(surfaceFirst ? "surface made first" : "torch made first");
        Torch t(false);
        UVReactive* surface = surfaceFirst ? &t.Surface("Mark", {0, 0, 2}) : nullptr;
        t.AddTorch();
        if (!surfaceFirst)
            surface = &t.Surface("Mark", {0, 0, 2});
        t.w.Step();
        t.Activate();
        for (int frame = 1; frame <= 5; ++frame) {
            t.w.Step();
            // Frame 1 must already show 3/72. If the order of creation decided who runs first, one
            // of the two cases would lag by a frame.
            EXPECT_NEAR(surface->CurrentReveal(), frame * 3.0f / 72.0f, 1e-5f);
        }
    }
}

TEST(UVFlashlight, DisablingClearsSurfacesButKeepsTheTorchOnAndItsLightLit) {
    Torch t;
    UVReactive& mark = t.Surface("Mark", {0, 0, 2});
    t.w.Step();
    t.Activate();
    t.w.Step(3);
    ASSERT_NEAR(mark.TargetReveal(), 1.0f, 1e-5f);

    t.torch->SetEnabled(false);
    EXPECT_EQ(mark.TargetReveal(), 0.0f);
    EXPECT_TRUE(t.torch->IsOn());
    EXPECT_TRUE(t.beam.Enabled());
    // Raised while disabled, this must not toggle the torch, or it would be off when enabled
    // again.
    t.Activate();
    EXPECT_TRUE(t.torch->IsOn()) << "a disabled torch does not listen";
    t.w.Step(2);
    EXPECT_EQ(mark.TargetReveal(), 0.0f) << "nor measure";

    t.torch->SetEnabled(true);
    t.w.Step();
    EXPECT_NEAR(mark.TargetReveal(), 1.0f, 1e-5f) << "resumes lighting from its next frame";
    // Six frames have passed since the click, well within its one second, so a second one would be
    // counted beside it.
    EXPECT_EQ(t.Clicks(), 1) << "without another click";
    EXPECT_EQ(t.grab.activated.Count(), 1u) << "subscribed once";
    // Being subscribed twice would toggle twice and leave the torch on.
    t.Activate();
    EXPECT_FALSE(t.torch->IsOn());
}

TEST(UVFlashlight, EscapeRoomTorchRevealsTheWritingItPointsAt) {
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    TestWorld w;
    InstallSceneFiles(w.world(), assets);
    std::string error;
    ASSERT_TRUE(w.world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
    w.Step();

    GameObject* torchObject = w.world().Find("UV Torch");
    ASSERT_NE(torchObject, nullptr);
    UVFlashlight* torch = torchObject->GetComponent<UVFlashlight>();
    ASSERT_NE(torch, nullptr);
    // An empty reference here would mean that the scene file's link to the light was not resolved
    // on loading.
    ASSERT_NE(torch->flashlightBeam.Get(), nullptr);
    EXPECT_EQ(torch->flashlightBeam->type, LightType::Spot);
    EXPECT_FALSE(torch->flashlightBeam->Enabled()) << "dark until switched on";
    ASSERT_NE(torch->clickSound, nullptr);
    ASSERT_NE(torch->GrabInteractable(), nullptr);
    ASSERT_EQ(torch->GetAudioSource(), torchObject->GetComponent<AudioSource>());

    std::vector<UVReactive*> surfaces;
    for (const char* path : {"UV Writing/East Wall Writing", "UV Writing/South Wall Writing",
                             "UV Writing/Desk Arrow", "Ceiling Mark", "Note Mark"}) {
        SCOPED_TRACE(path);
        GameObject* object = w.world().Find(path);
        ASSERT_NE(object, nullptr);
        UVReactive* surface = object->GetComponent<UVReactive>();
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(surface->MaterialsInitialized());
        // begin and end come from two separate calls, which works because All hands out the same
        // list each time. A count of 1 rejects duplicates as well as absence.
        EXPECT_EQ(std::count_if(UVReactive::All(w.world()).begin(), UVReactive::All(w.world()).end(),
                                [&](const Ref<UVReactive>& r) { return r.Get() == surface; }),
                  1);
        surfaces.push_back(surface);
    }

    // Hold the torch still in the middle of the room, pointing at the east wall's writing.
    torchObject->GetComponent<Rigidbody>()->isKinematic = true;
    torchObject->GetTransform().SetPosition({0.5f, 1.4f, 0.3f});
    // Aimed from the torch's origin: the lens sits on its axis, so the beam's axis meets the point.
    torchObject->GetTransform().SetRotation(
        math::LookRotation(surfaces[0]->RevealPoint() - torchObject->GetTransform().Position()));
    torch->GrabInteractable()->activated.Invoke(ActivateEventArgs{});
    EXPECT_TRUE(torch->flashlightBeam->Enabled());
    EXPECT_EQ(torch->GetAudioSource()->OneShots().size(), 1u);
    w.StepSeconds(0.5);
    // Half a second at 3 per second allows 1.5, enough for a full reveal. The other surfaces must
    // be at exactly 0, so not even a dim edge of the beam may reach them.
    EXPECT_EQ(surfaces[0]->CurrentReveal(), 1.0f);
    for (std::size_t i = 1; i < surfaces.size(); ++i)
        EXPECT_EQ(surfaces[i]->CurrentReveal(), 0.0f) << surfaces[i]->ObjectName();

    // Up at the ceiling mark the encounter asks for the strength directly.
    GameObject* ceilingMark = w.world().Find("Ceiling Mark");
    torchObject->GetTransform().SetRotation(
        math::LookRotation(ceilingMark->GetTransform().Position() - torchObject->GetTransform().Position()));
    // Asked before any step, so the query must use the rotation just set. With no root passed, no
    // collider is excused as the mark's own.
    EXPECT_GT(torch->GetBeamStrengthAtPoint(ceilingMark->GetTransform().Position(), nullptr), 0.99f);
    // The fade at 2 per second takes 0.5 s and the new reveal a third of a second, so 0.6 s
    // completes both. Index 3 is the ceiling mark, by the order of the paths above.
    w.StepSeconds(0.6);
    EXPECT_EQ(surfaces[0]->CurrentReveal(), 0.0f);
    EXPECT_EQ(surfaces[3]->CurrentReveal(), 1.0f);
    EXPECT_EQ(w.log().Count(LogLevel::Error), 0);
    EXPECT_EQ(w.log().Count(LogLevel::Warning), 0);
}
