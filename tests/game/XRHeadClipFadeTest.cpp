/*
 * Checks that the view darkens as the head nears or enters a collider, using a small player rig
 * and box walls in a test world. Tests build a HeadRig, add the fade, place colliders around the
 * head at the origin and step frames, then read the alpha and the overlay quad's renderer,
 * material and transform. Collider distance gives a target alpha, the current alpha moves towards
 * it at a limited speed, and the overlay shows the result. Tests of the distance rule let the
 * alpha settle first, while tests of speed and enabling count single frames. Tests that remove
 * shaders hold a ShaderLibraryScope while they do so.
 */
#include "game/XRHeadClipFade.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// Matched against the log by its whole text, so the quoted object name has to stay the same as the
// one HeadRig gives its root.
const char* const NoShaderError =
    "XRHeadClipFade on 'Rig' could not find a usable transparent shader for the fade overlay.";

// A player rig at the origin: the fade on the rig's root, the head (tagged main camera, with a
// camera unless told otherwise) as its child, looking along +z.
struct HeadRig {
    // Members are initialised in declaration order, so the world has to stay ahead of the
    // references that are created from it.
    TestWorld w;
    GameObject& rig;
    GameObject& head;
    // Null until AddFade runs; Settle, Overlay and OverlayColor all dereference it without a
    // check.
    XRHeadClipFade* fade = nullptr;

    explicit HeadRig(bool withCamera = true) : rig(w.Create("Rig")), head(w.CreateChild(rig, "Head")) {
        head.SetTag("MainCamera");
        if (withCamera)
            head.AddComponent<Camera>();
    }
    // With a camera on the head, the fade finds the head through the main camera. Without one the
    // tag alone is not enough, so the head is assigned by hand. That happens after AddComponent
    // has returned, so such a rig needs a frame before its overlay can be relied on.
    XRHeadClipFade& AddFade() {
        fade = &rig.AddComponent<XRHeadClipFade>();
        if (!head.GetComponent<Camera>())
            fade->headTransform = &head.GetTransform();
        return *fade;
    }
    // A wall whose face nearest the head lies `distance` metres from the head's centre along +x.
    BoxCollider& WallAt(float distance, const char* name = "Wall") {
        // The box is 1 m thick, so its centre sits half a metre behind the near face: for 0.16 the
        // centre is at 0.66 and the box spans 0.16 to 1.16. It reaches 2 m up, down and to both
        // sides, which keeps the nearest point straight along x.
        GameObject& wall = w.Create(name, {distance + 0.5f, 0, 0});
        auto& box = wall.AddComponent<BoxCollider>();
        box.size = {1, 4, 4};
        return box;
    }
    BoxCollider& WallAroundHead(const char* name = "Wall") {
        // A 2 m cube centred on the origin, so the head's centre is inside it with a metre to
        // spare on every side.
        auto& box = w.Create(name).AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        return box;
    }
    // Steps long enough for the alpha to settle on its target from anywhere.
    float Settle() {
        // Half a second is ample at the default speeds: a full fade in takes 0.1 s and a full fade
        // out 1/7 s.
        w.StepSeconds(0.5);
        return fade->CurrentAlpha();
    }
    // Usable only once the overlay has been built, which needs a head; before that the renderer
    // pointer must not be dereferenced.
    MeshRenderer& Overlay() { return *fade->OverlayRenderer(); }
    Color OverlayColor() { return fade->OverlayMaterial()->GetColor(); }
};

void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace

TEST(XRHeadClipFade, BuildsOneOverlayInFrontOfTheHead) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    GameObject* overlay = fade.OverlayObject();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Name(), "XRHeadClipFadeOverlay");
    EXPECT_EQ(overlay->GetTransform().Parent(), &r.head.GetTransform());
    EXPECT_EQ(fade.HeadCamera(), r.head.GetComponent<Camera>());

    MeshRenderer& renderer = r.Overlay();
    EXPECT_FALSE(renderer.Enabled()) << "nothing shows at alpha 0";
    EXPECT_EQ(renderer.shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(renderer.receiveShadows);
    EXPECT_EQ(renderer.lightProbeUsage, LightProbeUsage::Off);
    EXPECT_EQ(renderer.reflectionProbeUsage, ReflectionProbeUsage::Off);
    EXPECT_EQ(renderer.motionVectorGenerationMode, MotionVectorGenerationMode::ForceNoMotion);
    EXPECT_FALSE(renderer.allowOcclusionWhenDynamic);

    Material* material = fade.OverlayMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Name(), "XRHeadClipFadeMaterial");
    EXPECT_EQ(material->GetShader(), Shader::Find(shaders::Sprite));
    EXPECT_EQ(renderer.SharedMaterial(), material);
    EXPECT_EQ(material->GetColor(), Color(0, 0, 0, 0));

    // The overlay is the head's only child, so a rebuild on a later frame would show up as a child
    // count of 2 or as a different material pointer.
    r.w.Step(3);
    EXPECT_EQ(overlay->GetComponent<Collider>(), nullptr) << "the quad's collider is removed";
    EXPECT_EQ(r.head.GetTransform().ChildCount(), 1u) << "built once";
    EXPECT_EQ(fade.OverlayMaterial(), material);
    EXPECT_EQ(r.w.log().Messages().size(), 0u);
}

// The expected values follow from a default head radius of 0.12: the gap is the face distance
// minus 0.12, and the target is maxAlpha * (1 - gap / fadeStartDistance), kept between 0 and
// maxAlpha. A face at 0.16 leaves a gap of 0.04, half of the 0.08 band, hence 0.5; at 0.19 the gap
// is 0.07, hence 0.125. With a zero or negative band there is no ramp: 0.119 is contact and gives
// full alpha, 0.125 is clear and gives none.
TEST(XRHeadClipFade, TargetAlphaFollowsTheNearestGap) {
    struct Case {
        const char* name;
        float faceDistance; // < 0: the head's centre is inside the wall
        float fadeStartDistance;
        float maxAlpha;
        float expected;
    };
    const Case cases[] = {
        {"head centre inside a wall", -1, 0.08f, 1, 1},
        {"touching the head sphere", 0.12f, 0.08f, 1, 1},
        {"inside the head sphere", 0.05f, 0.08f, 1, 1},
        {"half way through the fade band", 0.16f, 0.08f, 1, 0.5f},
        {"near the start of the fade", 0.19f, 0.08f, 1, 0.125f},
        {"beyond the fade band", 0.25f, 0.08f, 1, 0},
        {"max alpha caps the inside", -1, 0.08f, 0.5f, 0.5f},
        {"max alpha scales the band", 0.16f, 0.08f, 0.5f, 0.25f},
        {"no fade band: contact", 0.119f, 0, 1, 1},
        {"no fade band: just clear", 0.125f, 0, 1, 0},
        {"negative fade band counts as none", 0.119f, -0.5f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadRig r;
        XRHeadClipFade& fade = r.AddFade();
        fade.fadeStartDistance = c.fadeStartDistance;
        fade.maxAlpha = c.maxAlpha;
        // A negative distance is only a marker for the surrounding wall and is never used as a
        // position.
        if (c.faceDistance < 0)
            r.WallAroundHead();
        else
            r.WallAt(c.faceDistance);
        EXPECT_NEAR(r.Settle(), c.expected, 1e-3f);
    }
}

TEST(XRHeadClipFade, NearestColliderDecidesAndCollidersDoNotAddUp) {
    HeadRig r;
    r.AddFade();
    r.WallAt(0.16f, "Right");
    // Mirrors WallAt on the other side: the face towards the head is at x = -0.16, so both walls
    // ask for 0.5. Adding them up would give 1.
    GameObject& left = r.w.Create("Left", {-0.16f - 0.5f, 0, 0});
    left.AddComponent<BoxCollider>().size = {1, 4, 4};
    EXPECT_NEAR(r.Settle(), 0.5f, 1e-3f);
    // The left gap shrinks to 0.14 - 0.12 = 0.02, a quarter of the band, so the target becomes
    // 0.75 while the right wall still asks for 0.5.
    left.GetTransform().SetPosition({-0.14f - 0.5f, 0, 0});
    EXPECT_NEAR(r.Settle(), 0.75f, 1e-3f);
}

// Counts frames at 72 per second, so the number of steps between the checks matters. Fading in
// adds 10/72 per frame and needs 8 frames; fading out takes away 7/72 per frame and needs 11.
TEST(XRHeadClipFade, FadesInAtTenAndOutAtSevenPerSecond) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    r.w.Step();
    BoxCollider& wall = r.WallAroundHead();

    r.w.Step();
    EXPECT_NEAR(fade.CurrentAlpha(), 10.0f / 72.0f, 1e-4f);
    EXPECT_TRUE(r.Overlay().Enabled());
    EXPECT_NEAR(r.OverlayColor().a, fade.CurrentAlpha(), 1e-6f);
    // Seven frames in total give 70/72, about 0.97, just short of full; the eighth would overshoot
    // and is held at 1.
    r.w.Step(6);
    EXPECT_LT(fade.CurrentAlpha(), 1.0f);
    r.w.Step();
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f) << "full black after 0.1 s";

    // The head leaves the wall: the sphere follows the head's world position.
    wall.GetTransform().SetPosition({5, 0, 0});
    r.w.Step();
    EXPECT_NEAR(fade.CurrentAlpha(), 1.0f - 7.0f / 72.0f, 1e-4f);
    // Ten frames of fading out leave 1 - 70/72, about 0.03, so the overlay is still showing; the
    // eleventh frame reaches 0 and hides it.
    r.w.Step(9);
    EXPECT_GT(fade.CurrentAlpha(), 0.0f);
    EXPECT_TRUE(r.Overlay().Enabled());
    r.w.Step();
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 0.0f) << "clear after 1/7 s";
    EXPECT_FALSE(r.Overlay().Enabled());
    EXPECT_FLOAT_EQ(r.OverlayColor().a, 0.0f);
}

TEST(XRHeadClipFade, OverlayShowsOnlyAboveOneThousandth) {
    // The threshold is exclusive: an alpha of exactly 0.001 stays hidden and 0.0011 shows. Inside
    // a wall the target equals maxAlpha, which lets the test settle on these exact values.
    for (auto [maxAlpha, visible] : {std::pair{0.001f, false}, std::pair{0.0011f, true}}) {
        SCOPED_TRACE(maxAlpha);
        HeadRig r;
        XRHeadClipFade& fade = r.AddFade();
        fade.maxAlpha = maxAlpha;
        r.WallAroundHead();
        EXPECT_FLOAT_EQ(r.Settle(), maxAlpha);
        EXPECT_EQ(r.Overlay().Enabled(), visible);
        EXPECT_FLOAT_EQ(r.OverlayColor().a, maxAlpha) << "the colour follows the alpha either way";
    }
}

TEST(XRHeadClipFade, CollidersUnderTheIgnoreRootNeverCount) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    // The player's own body around the head, under the rig that holds the fade.
    GameObject& body = r.w.CreateChild(r.rig, "Body");
    // The sphere encloses the head's centre, so it would drive the alpha to 1 if it counted.
    body.AddComponent<SphereCollider>().radius = 0.5f;
    EXPECT_FLOAT_EQ(r.Settle(), 0.0f);
    EXPECT_EQ(fade.ignoreRoot.Get(), &r.rig.GetTransform()) << "defaults to the fade's own transform";

    // Another ignore root: the body now counts, colliders under the new root do not.
    GameObject& props = r.w.Create("Props");
    fade.ignoreRoot = &props.GetTransform();
    EXPECT_FLOAT_EQ(r.Settle(), 1.0f);
    // Moving the body under the new root changes nothing but its parent, so the drop to 0 comes
    // from the hierarchy check alone.
    body.GetTransform().SetParent(&props.GetTransform());
    EXPECT_FLOAT_EQ(r.Settle(), 0.0f);
}

TEST(XRHeadClipFade, TriggerVolumesCountOnlyWhenAskedFor) {
    struct Case {
        QueryTriggerInteraction interaction;
        bool globalHitsTriggers;
        float expected;
    };
    // Ignore and Collide override the world's setting, so each is paired with the global value
    // that would give the opposite result. Only UseGlobal follows the setting, and it is tried
    // both ways.
    const Case cases[] = {
        {QueryTriggerInteraction::Ignore, true, 0},
        {QueryTriggerInteraction::Collide, false, 1},
        {QueryTriggerInteraction::UseGlobal, true, 1},
        {QueryTriggerInteraction::UseGlobal, false, 0},
    };
    for (const Case& c : cases) {
        // Gives each case its own number in the trace: the enum value in the tens and the global
        // flag in the units.
        SCOPED_TRACE(static_cast<int>(c.interaction) * 10 + c.globalHitsTriggers);
        HeadRig r;
        r.w.world().System<PhysicsSystem>().SetQueriesHitTriggers(c.globalHitsTriggers);
        XRHeadClipFade& fade = r.AddFade();
        fade.triggerInteraction = c.interaction;
        r.WallAroundHead("Trigger").SetTrigger(true);
        EXPECT_FLOAT_EQ(r.Settle(), c.expected);
    }
    HeadRig defaults;
    EXPECT_EQ(defaults.AddFade().triggerInteraction, QueryTriggerInteraction::Ignore);
}

TEST(XRHeadClipFade, BlockingLayersFilterTheQuery) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    BoxCollider& wall = r.WallAroundHead();
    wall.GetGameObject().SetLayer(5);
    // A mask with every layer except 5, so the wall on layer 5 is filtered out although the head
    // is inside it. The mask is read again each frame, so the change below takes effect without
    // rebuilding anything.
    fade.blockingLayers = ~(1u << 5);
    EXPECT_FLOAT_EQ(r.Settle(), 0.0f);
    fade.blockingLayers = 1u << 5;
    EXPECT_FLOAT_EQ(r.Settle(), 1.0f);
}

// The fade's query has room for 32 colliders, and ignored ones are dropped only after they have
// taken a place. A crowd of ignored colliders can therefore push a real wall out of the result.
TEST(XRHeadClipFade, OnlyTheFirstThirtyTwoOverlapsAreSeen) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    // At 1000 per second one frame may change the alpha by about 13.9, more than the whole range,
    // so a single step always reaches the target.
    fade.fadeInSpeed = fade.fadeOutSpeed = 1000; // the alpha shows each frame's target
    BoxCollider& wall = r.WallAroundHead();
    r.w.Step();
    ASSERT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f);

    // Stones of the player's own rig around the head: ignored, but each takes a slot of the
    // query's buffer. Whether the wall is seen depends only on its place in the query's report,
    // which is the physics world's business; check each frame against that place.
    std::array<Collider*, 128> reported{};
    // Counts the frames on which the wall fell outside the buffer, so that the check after the
    // loop can tell whether that case occurred at all.
    int framesHidden = 0;
    for (int stones = 1; stones <= 100; ++stones) {
        float angle = 0.5f * static_cast<float>(stones);
        // Each stone sits 0.05 from the head's centre with a radius of 0.3, so it always overlaps
        // the query. The changing angle spreads the stones around a circle.
        r.w.CreateChild(r.rig, "Stone", Vector3(std::cos(angle), std::sin(angle), 0.0f) * 0.05f)
            .AddComponent<SphereCollider>()
            .radius = 0.3f;
        r.w.Step();
        // Has to repeat the fade's own query for the order to be comparable: the radius is 0.12
        // for the head plus 0.08 for the fade band. The 128 slots hold the largest result, 100
        // stones and the wall, so nothing is cut off here.
        const int count = Physics::OverlapSphere(r.w.world(), Vector3(0), 0.2f, reported, AllLayers,
                                                 QueryTriggerInteraction::Ignore);
        // Proves that the wall is among the reported colliders, so the search below finds it and
        // its place is meaningful.
        ASSERT_EQ(count, stones + 1);
        const auto place = std::find(reported.begin(), reported.begin() + count, &wall) - reported.begin();
        // The place counts from 0, so index 31 is the last one the fade can see and index 32 is
        // the first one lost.
        const bool seen = place < XRHeadClipFade::MaxOverlaps;
        ASSERT_FLOAT_EQ(fade.CurrentAlpha(), seen ? 1.0f : 0.0f)
            << stones << " stones, wall reported " << place + 1;
        framesHidden += seen ? 0 : 1;
    }
    // Without a hidden frame the loop would only have tested the case where the wall is seen, and
    // the limit would be unproven.
    EXPECT_GT(framesHidden, 0) << "the wall was never reported after the first 32";
}

TEST(XRHeadClipFade, DisablingClearsAtOnceAndEnablingRestoresTheAlpha) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    r.WallAroundHead();
    ASSERT_FLOAT_EQ(r.Settle(), 1.0f);

    // Disabling blanks what is displayed, the renderer and the material's alpha, but leaves the
    // fade's own alpha at 1. The checks follow without a step because the view has to clear at
    // once.
    fade.SetEnabled(false);
    EXPECT_FALSE(r.Overlay().Enabled());
    EXPECT_FLOAT_EQ(r.OverlayColor().a, 0.0f);
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f) << "the alpha is kept";
    r.w.Step(5);
    EXPECT_FALSE(r.Overlay().Enabled()) << "a disabled fade does nothing per frame";
    EXPECT_EQ(fade.OverlayObject()->GetTransform().Parent(), &r.head.GetTransform());
    EXPECT_EQ(r.Overlay().SharedMaterial(), fade.OverlayMaterial());

    // No frame runs before the checks, so the overlay comes back from the kept alpha and not from
    // a new fade in.
    fade.SetEnabled(true);
    EXPECT_TRUE(r.Overlay().Enabled()) << "the old alpha shows at once";
    EXPECT_FLOAT_EQ(r.OverlayColor().a, 1.0f);
}

TEST(XRHeadClipFade, OverlayCoversTheCamerasView) {
    struct Case {
        const char* name;
        bool camera;
        float aspect;
        bool stereo;
        float separation;
        float overlayDistance;
        Vector3 position;
        Vector3 scale;
    };
    // The sizes follow one rule. Height is 2 * distance * tan(fov / 2), width is height * aspect
    // plus an extra 0.064, and both are then multiplied by 1.15. For the first case the height is
    // 0.12 and the width 0.192 + 0.064 = 0.256, giving 0.138 and 0.2944. The camera cases use a 60
    // degree view. In stereo the extra is the larger of 0.064 and the eye separation, so 0.1
    // widens the quad and 0.064 does not.
    const Case cases[] = {
        {"no camera: 90 degree view, aspect 1.6",
         false,
         0,
         false,
         0,
         0.06f,
         {0, 0, 0.06f},
         {0.2944f, 0.138f, 1}},
        {"default camera", true, 16.0f / 9.0f, false, 0, 0.06f, {0, 0, 0.06f}, {0.215243f, 0.079674f, 1}},
        {"stereo with a narrow separation keeps the compensation",
         true,
         16.0f / 9.0f,
         true,
         0.064f,
         0.06f,
         {0, 0, 0.06f},
         {0.215243f, 0.079674f, 1}},
        {"stereo with a wide separation widens",
         true,
         16.0f / 9.0f,
         true,
         0.1f,
         0.06f,
         {0, 0, 0.06f},
         {0.256643f, 0.079674f, 1}},
        {"mono ignores the separation",
         true,
         16.0f / 9.0f,
         false,
         0.1f,
         0.06f,
         {0, 0, 0.06f},
         {0.215243f, 0.079674f, 1}},
        {"aspect 0 falls back to 1.6", true, 0, false, 0, 0.06f, {0, 0, 0.06f}, {0.201079f, 0.079674f, 1}},
        {"distance below 0.02 is raised", false, 0, false, 0, 0.01f, {0, 0, 0.02f}, {0.1472f, 0.046f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadRig r(c.camera);
        if (c.camera) {
            Camera& camera = *r.head.GetComponent<Camera>();
            camera.aspect = c.aspect;
            camera.stereoEnabled = c.stereo;
            camera.stereoSeparation = c.separation;
        }
        XRHeadClipFade& fade = r.AddFade();
        fade.overlayDistance = c.overlayDistance;
        // Turning the head shows that the quad is placed in the head's local space: its local
        // position and rotation must come out the same as for an unturned head.
        r.head.GetTransform().SetRotation(math::Euler(10, 30, 0));
        r.w.Step();
        Transform& overlay = fade.OverlayObject()->GetTransform();
        ExpectVectorNear(overlay.LocalPosition(), c.position);
        ExpectVectorNear(overlay.LocalScale(), c.scale);
        EXPECT_NEAR(math::Angle(overlay.LocalRotation(), math::Identity()), 0.0f, 1e-3f);
    }
}

TEST(XRHeadClipFade, WithoutHeadOrMainCameraItWaitsForOne) {
    TestWorld w;
    GameObject& rig = w.Create("Rig");
    XRHeadClipFade& fade = rig.AddComponent<XRHeadClipFade>();
    // Having no head is a normal waiting state: no overlay is built and nothing is logged, however
    // many frames pass.
    w.Step(3);
    EXPECT_EQ(fade.OverlayObject(), nullptr);
    EXPECT_EQ(w.log().Messages().size(), 0u);

    // A head outside the ignore root: the overlay built around it must not fade the view itself.
    GameObject& head = w.Create("Head");
    head.SetTag("MainCamera");
    head.AddComponent<Camera>();
    // One frame has to find the new head and build the overlay. The quad sits well within the
    // head's radius, so if its collider counted the alpha would already have risen above 0 here.
    w.Step();
    EXPECT_EQ(fade.headTransform.Get(), &head.GetTransform());
    ASSERT_NE(fade.OverlayObject(), nullptr);
    EXPECT_EQ(fade.OverlayObject()->GetTransform().Parent(), &head.GetTransform());
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 0.0f);

    // Shows that the 0 above was not due to a fade that had stopped working: a real wall still
    // darkens the view completely.
    w.Create("Wall").AddComponent<BoxCollider>().size = {2, 2, 2};
    w.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(fade.CurrentAlpha(), 1.0f);
}

TEST(XRHeadClipFade, ShaderIsTheFirstOfTheTransparentOnes) {
    struct Case {
        std::vector<std::string_view> removed;
        std::string_view expected;
    };
    // Each case removes one more shader from the front of the preference order, which is Sprite,
    // UnlitTransparent, PipelineUnlit, then UnlitColor.
    const Case cases[] = {
        {{shaders::Sprite}, shaders::UnlitTransparent},
        {{shaders::Sprite, shaders::UnlitTransparent}, shaders::PipelineUnlit},
        {{shaders::Sprite, shaders::UnlitTransparent, shaders::PipelineUnlit}, shaders::UnlitColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        // Declared before the rig, so it is destroyed after it and covers the whole life of the
        // fade. The removals below must not reach other cases or tests, which count on the full
        // set of shaders.
        ShaderLibraryScope restore;
        for (std::string_view name : c.removed)
            Shader::Unregister(name);
        HeadRig r;
        XRHeadClipFade& fade = r.AddFade();
        ASSERT_NE(fade.OverlayMaterial(), nullptr);
        EXPECT_EQ(fade.OverlayMaterial()->GetShader(), Shader::Find(c.expected));
    }
}

// With the first two choices gone the fade takes the pipeline's unlit shader, whose material has
// no _Color property. The alpha then cannot be written to the material, and switching the renderer
// on and off is all that remains.
TEST(XRHeadClipFade, PipelineShaderWithoutColourStillTogglesTheOverlay) {
    ShaderLibraryScope restore;
    Shader::Unregister(shaders::Sprite);
    Shader::Unregister(shaders::UnlitTransparent);
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    ASSERT_FALSE(fade.OverlayMaterial()->HasProperty("_Color"));
    r.WallAroundHead();
    r.Settle();
    EXPECT_TRUE(r.Overlay().Enabled());
    EXPECT_EQ(fade.OverlayMaterial()->GetColor(), Color(0.0f)) << "no colour is written";
}

TEST(XRHeadClipFade, NoUsableShaderLogsEveryFrameAndStillFades) {
    ShaderLibraryScope restore;
    for (std::string_view name :
         {shaders::Sprite, shaders::UnlitTransparent, shaders::PipelineUnlit, shaders::UnlitColor})
        Shader::Unregister(name);
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    // Taken before any frame runs, because each later frame without a shader adds one more error.
    const int atCreation = r.w.log().Count(LogLevel::Error, NoShaderError);
    EXPECT_EQ(atCreation, 2) << "creation and enabling each try";
    ASSERT_FALSE(r.w.log().Messages().empty());
    EXPECT_EQ(r.w.log().Messages().back().context.Get(), &fade);
    r.w.Step(3);
    EXPECT_EQ(r.w.log().Count(LogLevel::Error, NoShaderError), atCreation + 3);
    EXPECT_EQ(fade.OverlayMaterial(), nullptr);

    r.WallAroundHead();
    r.Settle();
    EXPECT_TRUE(r.Overlay().Enabled()) << "the quad keeps its own material and still shows";
    EXPECT_EQ(r.Overlay().SharedMaterial(), r.w.world().System<RenderAssets>().DefaultMaterial());

    // Puts the shaders back while the fade is running. The search is repeated each frame while
    // there is no material, so one step is enough to swap the default material for the fade's own.
    Shader::ResetLibrary();
    r.w.Step();
    ASSERT_NE(fade.OverlayMaterial(), nullptr) << "a shader that appears later is taken";
    EXPECT_EQ(r.Overlay().SharedMaterial(), fade.OverlayMaterial());
}

TEST(XRHeadClipFade, OverlayColourUsesTheFadeColourWithTheFadeAlpha) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    // The alpha of 0.5 given here is not used: the overlay takes only red, green and blue from
    // this colour, and its alpha comes from the fade, which has settled at 1.
    fade.fadeColor = {0.2f, 0.4f, 0.6f, 0.5f};
    r.WallAroundHead();
    r.Settle();
    EXPECT_EQ(r.OverlayColor(), Color(0.2f, 0.4f, 0.6f, 1.0f));
}

TEST(XRHeadClipFade, ValidateRaisesValuesToTheirMinimums) {
    HeadRig r;
    XRHeadClipFade& fade = r.AddFade();
    fade.headRadius = 0;
    fade.fadeInSpeed = -1;
    fade.fadeOutSpeed = 0;
    fade.overlayDistance = 0.001f;
    fade.overlayPadding = -0.5f;
    fade.stereoWidthCompensation = -0.1f;
    fade.fadeStartDistance = -1; // not raised: it counts as 0 where it is used
    fade.fadeColor = {1, 0, 0, 1};
    // Besides raising the values, this writes the colour to the overlay straight away. No frame
    // has run, so the alpha is still 0 and the red set above arrives as (1, 0, 0, 0).
    fade.OnValidate();
    EXPECT_FLOAT_EQ(fade.headRadius, 0.01f);
    EXPECT_FLOAT_EQ(fade.fadeInSpeed, 0.01f);
    EXPECT_FLOAT_EQ(fade.fadeOutSpeed, 0.01f);
    EXPECT_FLOAT_EQ(fade.overlayDistance, 0.02f);
    EXPECT_FLOAT_EQ(fade.overlayPadding, 0.0f);
    EXPECT_FLOAT_EQ(fade.stereoWidthCompensation, 0.0f);
    EXPECT_FLOAT_EQ(fade.fadeStartDistance, -1.0f);
    EXPECT_EQ(r.OverlayColor(), Color(1, 0, 0, 0));
}
