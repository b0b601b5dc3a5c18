/*
 * Exercises the view, collider, renderer, animator and audio helpers of EncounterSupport in small
 * worlds built inside each test. The visibility tests share one fixture that holds the eye, the
 * target hierarchy and the query pointing back into it; their case tables build a new fixture per
 * row, so walls and own colliders from one row cannot affect the next. The remaining tests work on
 * a world directly and often call a helper several times on the same references. There the order
 * matters, because a later expectation depends on what the earlier call left behind.
 */
#include "game/EncounterSupport.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// A head at (0, 1.6, 0) looking along +z, with a camera (60 degrees, 16:9) unless told otherwise,
// and a target hierarchy the tests place freely.
struct ViewFixture {
    // Must stay the first member: head and monster are initialised from it, and members are
    // initialised in declaration order.
    TestWorld w;
    GameObject& head;
    GameObject& monster;
    // Query() passes the address of this vector, so colliders added to it are seen through the
    // query without copying the list.
    std::vector<Ref<Collider>> ownColliders;

    // Without a camera, CanSee has no viewport to test and decides by angle, distance and line of
    // sight alone.
    explicit ViewFixture(bool withCamera = true) : head(w.Create("Head", {0, 1.6f, 0})), monster(w.Create("Monster")) {
        if (withCamera)
            head.AddComponent<Camera>();
    }
    Camera* HeadCamera() { return head.GetComponent<Camera>(); }
    bool Sees(const Vector3& point, const EncounterSupport::VisibilityQuery& query) {
        return EncounterSupport::CanSee(&head.GetTransform(), HeadCamera(), point, query);
    }
    // The angle is measured from the forward axis to the point, so 18 allows 18 degrees to either
    // side, not 18 in total. The query holds pointers into this fixture and must not outlive it.
    EncounterSupport::VisibilityQuery Query(float angle = 18, float distance = 12, bool lineOfSight = true) {
        EncounterSupport::VisibilityQuery query;
        query.maxViewAngle = angle;
        query.maxDistance = distance;
        query.requireLineOfSight = lineOfSight;
        query.ownColliders = &ownColliders;
        query.ownRoot = &monster.GetTransform();
        return query;
    }
    // A 2 x 2 x 0.2 slab across the line of sight at depth z.
    BoxCollider& WallAt(float z, const char* name = "Wall") {
        // Centred at eye height, the slab spans x from -1 to 1 and y from 0.6 to 2.6, so a ray
        // straight ahead from the eye hits its middle. Returning the collider lets a case turn it
        // into a trigger, change its layer or reparent it.
        auto& box = w.Create(name, {0, 1.6f, z}).AddComponent<BoxCollider>();
        box.size = {2, 2, 0.2f};
        return box;
    }
};

// Has to match the position given to head in ViewFixture, since the test points are computed from
// it before a fixture exists.
const Vector3 EyePoint{0, 1.6f, 0};

} // namespace

TEST(EncounterSupport, VisibilityLimitsPassExactlyAtTheirValue) {
    // A point 30 degrees off the axis and 5 m away; the limits are set to the values the test
    // itself measures, so the comparison at the boundary is what is checked, not rounding.
    const Vector3 offAxis = EyePoint + 5.0f * Vector3(std::sin(30 * Deg2Rad), 0, std::cos(30 * Deg2Rad));
    const float angle = math::Angle(Vector3(0, 0, 1), offAxis - EyePoint);
    const float distance = glm::length(offAxis - EyePoint);
    struct Case {
        const char* name;
        float maxAngle;
        float maxDistance;
        bool seen;
    };
    // nextafter lowers a limit by a single float step, so the measured value exceeds it by the
    // least possible amount. Together with the first row this pins both comparisons as inclusive:
    // equal passes, one step over fails.
    const Case cases[] = {
        {"both limits exactly met", angle, distance, true},
        {"angle just under the limit", std::nextafter(angle, 0.0f), distance, false},
        {"distance just under the limit", angle, std::nextafter(distance, 0.0f), false},
        {"well inside both", 45, 12, true},
    };
    for (const Case& c : cases) {
        ViewFixture f(/*withCamera=*/false);
        EXPECT_EQ(f.Sees(offAxis, f.Query(c.maxAngle, c.maxDistance)), c.seen) << c.name;
    }
}

TEST(EncounterSupport, VisibilityFailsWithoutViewAtTheEyeAndOutsideTheViewport) {
    struct Case {
        const char* name;
        bool withCamera;
        Vector3 point;
        float maxAngle;
        bool seen;
    };
    // The eye position fails even at 180 degrees and without a camera, because a zero offset has
    // no direction to measure. The 180-degree rows take the angle limit out of play, so there the
    // camera decides: at 60 degrees and 16:9 its horizontal half angle is about 45.7 degrees,
    // which leaves out the point at 50.
    const Case cases[] = {
        {"straight ahead", true, EyePoint + Vector3(0, 0, 5), 18, true},
        {"at the view position itself", false, EyePoint, 180, false},
        {"beyond the distance limit", false, EyePoint + Vector3(0, 0, 12.5f), 18, false},
        // 50 degrees to the side is inside a 180-degree cone but outside a 60-degree view.
        {"outside the viewport with a camera", true, EyePoint + Vector3(std::sin(50 * Deg2Rad), 0, std::cos(50 * Deg2Rad)), 180,
         false},
        {"same point without a camera", false, EyePoint + Vector3(std::sin(50 * Deg2Rad), 0, std::cos(50 * Deg2Rad)), 180,
         true},
        {"behind a camera", true, EyePoint + Vector3(0, 0, -3), 180, false},
    };
    for (const Case& c : cases) {
        ViewFixture f(c.withCamera);
        // The distance keeps Query's default of 12, which is what the point at 12.5 exceeds.
        EXPECT_EQ(f.Sees(c.point, f.Query(c.maxAngle)), c.seen) << c.name;
    }
    ViewFixture f;
    // The view transform is required: a point well within the limits is still not seen when only
    // the camera is given.
    EXPECT_FALSE(EncounterSupport::CanSee(nullptr, f.HeadCamera(), EyePoint + Vector3(0, 0, 5), f.Query()));
}

TEST(EncounterSupport, ViewportEdgesCountAsInside) {
    ViewFixture f;
    Camera& camera = *f.HeadCamera();
    // Find a point whose projection lands on the right edge within rounding, then nudge it
    // inwards and outwards: the inner one is seen, the outer one is not.
    const float halfHorizontal = std::atan(std::tan(camera.fieldOfView * 0.5f * Deg2Rad) * camera.aspect);
    const Vector3 edge = EyePoint + Vector3(std::tan(halfHorizontal) * 4.0f, 0, 4.0f);
    EXPECT_NEAR(camera.WorldToViewportPoint(edge).x, 1.0f, 1e-4f);
    // The view is about 8.2 units wide at this depth, so 0.001 moves the projection by roughly
    // 0.00012 and 0.01 by roughly 0.0012. Both exceed the tolerance accepted above, and the
    // 180-degree limit leaves the viewport to decide.
    EXPECT_TRUE(f.Sees(edge - Vector3(0.001f, 0, 0), f.Query(180)));
    EXPECT_FALSE(f.Sees(edge + Vector3(0.01f, 0, 0), f.Query(180)));
}

TEST(EncounterSupport, LineOfSightIsBlockedOnlyBySolidForeignColliders) {
    const Vector3 target = EyePoint + Vector3(0, 0, 6);
    // arrange is a plain function pointer, so the lambdas cannot capture and reach the world only
    // through the fixture they are given.
    struct Case {
        const char* name;
        // Sets up whatever lies between the eye and the target.
        void (*arrange)(ViewFixture&);
        bool lineOfSight;
        bool seen;
    };
    const Case cases[] = {
        {"clear line", [](ViewFixture&) {}, true, true},
        {"another collider in between", [](ViewFixture& f) { f.WallAt(3); }, true, false},
        {"another collider, line of sight not required", [](ViewFixture& f) { f.WallAt(3); }, false, true},
        {"a trigger volume in between", [](ViewFixture& f) { f.WallAt(3).isTrigger = true; }, true, true},
        {"a collider on a layer outside the mask",
         [](ViewFixture& f) { f.WallAt(3).GetGameObject().SetLayer(5); }, true, true},
        {"one of the listed own colliders in between",
         [](ViewFixture& f) { f.ownColliders.push_back(&f.WallAt(3, "Listed Part")); }, true, true},
        {"a collider under the own root in between",
         [](ViewFixture& f) { f.WallAt(3).GetTransform().SetParent(&f.monster.GetTransform()); }, true, true},
        {"own collider behind a foreign one",
         [](ViewFixture& f) {
             // The foreign wall at 2 is nearer than the own one at 4. Ignoring own colliders must
             // not make the whole line count as clear.
             f.WallAt(2);
             f.WallAt(4).GetTransform().SetParent(&f.monster.GetTransform());
         },
         true, false},
    };
    for (const Case& c : cases) {
        ViewFixture f;
        c.arrange(f);
        auto query = f.Query(18, 12, c.lineOfSight);
        // Every layer bit is set except bit 5, so only the case that moves its wall to layer 5 is
        // affected by the mask.
        query.occlusionMask = ~(1u << 5);
        EXPECT_EQ(f.Sees(target, query), c.seen) << c.name;
    }
}

TEST(EncounterSupport, OwnColliderTestUsesIdentityAndTheRoot) {
    TestWorld w;
    GameObject& root = w.Create("Monster");
    auto& below = w.CreateChild(root, "Arm").AddComponent<BoxCollider>();
    auto& listed = w.Create("Listed").AddComponent<BoxCollider>();
    // Shares its name with the listed collider but is a different component, so a comparison by
    // name would wrongly accept it below.
    auto& sameName = w.Create("Listed").AddComponent<BoxCollider>();
    const std::vector<Ref<Collider>> own{&listed};
    EXPECT_FALSE(EncounterSupport::IsOwnCollider(nullptr, own, &root.GetTransform()));
    EXPECT_TRUE(EncounterSupport::IsOwnCollider(&listed, own, nullptr));
    EXPECT_FALSE(EncounterSupport::IsOwnCollider(&sameName, own, &root.GetTransform()));
    EXPECT_TRUE(EncounterSupport::IsOwnCollider(&below, own, &root.GetTransform()));
    // The arm is not in the list and counts as own only through its ancestor, so without a root it
    // is foreign.
    EXPECT_FALSE(EncounterSupport::IsOwnCollider(&below, own, nullptr));
}

TEST(EncounterSupport, PlayerViewFallsBackToTheMainCameraAndKeepsASetView) {
    TestWorld w;
    // Both references are read and written by ResolvePlayerView and carried from call to call, so
    // each step starts from the previous result.
    Ref<Transform> view;
    Ref<Camera> camera;
    EncounterSupport::ResolvePlayerView(w.world(), view, camera);
    EXPECT_FALSE(view);
    EXPECT_FALSE(camera);

    // A main camera that appears later is picked up by the next resolution.
    GameObject& main = w.Create("Main Camera");
    main.SetTag("MainCamera");
    auto& mainCamera = main.AddComponent<Camera>();
    EncounterSupport::ResolvePlayerView(w.world(), view, camera);
    EXPECT_EQ(view.Get(), &main.GetTransform());
    EXPECT_EQ(camera.Get(), &mainCamera);

    // A view set in the scene keeps priority; without a camera on it the camera becomes none.
    GameObject& eyes = w.Create("Eyes");
    view = &eyes.GetTransform();
    // camera still refers to the main camera here. It has to be cleared rather than kept, or view
    // and camera would belong to different objects.
    EncounterSupport::ResolvePlayerView(w.world(), view, camera);
    EXPECT_EQ(view.Get(), &eyes.GetTransform());
    EXPECT_FALSE(camera);
    auto& eyesCamera = eyes.AddComponent<Camera>();
    // The camera is looked up again on each call even though the view is already set, so one added
    // later is found.
    EncounterSupport::ResolvePlayerView(w.world(), view, camera);
    EXPECT_EQ(camera.Get(), &eyesCamera);
}

TEST(EncounterSupport, CombinedBoundsCoverEveryPresentRenderer) {
    TestWorld w;
    GameObject& a = Primitives::Create(w.world(), PrimitiveType::Cube, "A");
    GameObject& b = Primitives::Create(w.world(), PrimitiveType::Cube, "B");
    a.GetTransform().SetPosition({0, 0, 0});
    b.GetTransform().SetPosition({4, 2, 0});
    Ref<Renderer> ra = a.GetComponent<MeshRenderer>();
    Ref<Renderer> rb = b.GetComponent<MeshRenderer>();
    // A value no result here can equal, to show that a failed call leaves the output untouched.
    Vector3 center(-9.0f);
    EXPECT_FALSE(EncounterSupport::CombinedBoundsCenter({}, center));
    // A null first entry fails the call although a renderer follows it, whereas the null in the
    // middle of the list further down is skipped.
    EXPECT_FALSE(EncounterSupport::CombinedBoundsCenter({nullptr, rb}, center));
    EXPECT_EQ(center, Vector3(-9.0f));
    ASSERT_TRUE(EncounterSupport::CombinedBoundsCenter({ra, nullptr, rb}, center));
    // The cubes are the same size, so the centre of their joint box is the midpoint of (0, 0, 0)
    // and (4, 2, 0), which is (2, 1, 0).
    EXPECT_NEAR(center.x, 2.0f, 1e-5f);
    EXPECT_NEAR(center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(center.z, 0.0f, 1e-5f);
}

TEST(EncounterSupport, CollectsInactiveDescendantsToo) {
    TestWorld w;
    GameObject& root = w.Create("Monster");
    GameObject& hidden = w.CreateChild(root, "Hidden");
    hidden.AddComponent<MeshRenderer>();
    hidden.AddComponent<BoxCollider>();
    hidden.SetActive(false);
    root.AddComponent<BoxCollider>();
    std::vector<Ref<Renderer>> renderers;
    // The three stale entries must be replaced, not appended to: the result is 2, the root's own
    // collider and the hidden child's, rather than 5.
    std::vector<Ref<Collider>> colliders{nullptr, nullptr, nullptr};
    EncounterSupport::CollectRenderers(root, renderers);
    EncounterSupport::CollectColliders(root, colliders);
    EXPECT_EQ(renderers.size(), 1u);
    EXPECT_EQ(colliders.size(), 2u);
}

TEST(EncounterSupport, VisibilityNeverDeactivatesAGuardedOwnObject) {
    TestWorld w;
    GameObject& owner = w.Create("Owner");
    auto& ownerCollider = owner.AddComponent<BoxCollider>();
    GameObject& figure = w.CreateChild(owner, "Figure");
    auto& renderer = figure.AddComponent<MeshRenderer>();
    // The leading null checks that empty entries are skipped and the renderer after them is still
    // switched.
    const std::vector<Ref<Renderer>> renderers{nullptr, &renderer};
    const std::vector<Ref<Collider>> colliders{&ownerCollider};

    // The target is the object carrying the component passed first, and the guard is on. True
    // reports that the guard stepped in: the object stays active and is hidden by disabling its
    // renderers and colliders instead.
    EXPECT_TRUE(EncounterSupport::ApplyVisibility(ownerCollider, &owner, false, true, renderers, colliders));
    EXPECT_TRUE(owner.ActiveSelf());
    EXPECT_FALSE(renderer.Enabled());
    EXPECT_FALSE(ownerCollider.Enabled());

    // The figure is not the component's own object, so the guard does not apply and the result is
    // false. Showing also enables again what the previous call disabled.
    EXPECT_FALSE(EncounterSupport::ApplyVisibility(ownerCollider, &figure, true, true, renderers, colliders));
    EXPECT_TRUE(renderer.Enabled());
    EXPECT_TRUE(ownerCollider.Enabled());
    EXPECT_FALSE(EncounterSupport::ApplyVisibility(ownerCollider, &figure, false, true, renderers, colliders));
    EXPECT_FALSE(figure.ActiveSelf());

    // Unguarded, the own object is switched like any other.
    EXPECT_FALSE(EncounterSupport::ApplyVisibility(ownerCollider, &owner, false, false, {}, {}));
    EXPECT_FALSE(owner.ActiveSelf());
}

TEST(EncounterSupport, AnimatorParameterCheckNeedsExactNameAndKind) {
    TestWorld w;
    std::string error;
    auto controller = AnimatorController::Parse(
        w.world().Assets(),
        R"({ "parameters": [ { "name": "Crawl", "type": "trigger" }, { "name": "Speed", "type": "float" } ],
             "states": [ { "name": "Idle", "transitions": [ { "to": "Crawling", "conditions": [ { "parameter": "Crawl" } ] } ] },
                         { "name": "Crawling" } ] })",
        "animation/test-parameters.controller.json", error);
    // Stops the test here if parsing fails and prints the parser's message, since the steps below
    // need the controller.
    ASSERT_NE(controller, nullptr) << error;
    Animator& animator = w.Create("Rig").AddComponent<Animator>();
    animator.runtimeAnimatorController = controller;
    using Type = AnimatorControllerParameterType;
    struct Case {
        const Animator* animator;
        const char* name;
        Type type;
        bool found;
    };
    // Names are compared as they stand, with case and trailing spaces counting, and the kind must
    // match as well: "Crawl" is found as a trigger but not as a float.
    const Case cases[] = {
        {&animator, "Crawl", Type::Trigger, true}, {&animator, "Speed", Type::Float, true},
        {&animator, "Crawl", Type::Float, false},  {&animator, "crawl", Type::Trigger, false},
        {&animator, "Crawl ", Type::Trigger, false}, {&animator, "", Type::Trigger, false},
        {&animator, "   ", Type::Trigger, false},  {nullptr, "Crawl", Type::Trigger, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncounterSupport::HasAnimatorParameter(c.animator, c.name, c.type), c.found)
            << "'" << c.name << "' " << (c.animator ? "with" : "without") << " an animator";

    // Firing a name the animator lacks, or a blank one, touches nothing and logs nothing.
    EncounterSupport::FireTrigger(&animator, "Jump");
    EncounterSupport::FireTrigger(&animator, " ");
    EncounterSupport::FireTrigger(nullptr, "Crawl");
    EXPECT_EQ(w.log().Messages().size(), 0u);
    // The state is read after a step, so a trigger set by one of the calls above would have had
    // its chance to leave Idle.
    w.Step();
    EXPECT_TRUE(animator.IsInState("Idle"));
    EncounterSupport::FireTrigger(&animator, "Crawl");
    w.Step();
    EXPECT_TRUE(animator.IsInState("Crawling"));
}

TEST(EncounterSupport, ChildSourcesSitAtTheParentAndReverbFollowsItsSource) {
    TestWorld w;
    // Placed away from the origin and turned, so a source left at the world origin would fail the
    // position check.
    GameObject& owner = w.Create("Owner", {1, 2, 3});
    owner.GetTransform().SetRotation(math::AngleAxis(90, math::Up()));
    AudioSource& source = EncounterSupport::CreateChildAudioSource(owner.GetTransform(), "Owner_Sting");
    EXPECT_EQ(source.ObjectName(), "Owner_Sting");
    EXPECT_EQ(source.GetTransform().Parent(), &owner.GetTransform());
    EXPECT_EQ(source.GetTransform().Position(), owner.GetTransform().Position());
    EXPECT_FALSE(source.playOnAwake);

    // A filter on another object is replaced by one on the source's own object.
    Ref<AudioReverbFilter> filter = &w.Create("Elsewhere").AddComponent<AudioReverbFilter>();
    EncounterSupport::EnsureReverb(&source, filter, AudioReverbPreset::Cave);
    ASSERT_TRUE(filter);
    EXPECT_EQ(&filter->GetGameObject(), &source.GetGameObject());
    EXPECT_EQ(filter->reverbPreset, AudioReverbPreset::Cave);
    EXPECT_TRUE(filter->Enabled());
    // Kept to show that the Off preset disables the existing filter and keeps the reference,
    // rather than removing or replacing it.
    AudioReverbFilter* first = filter.Get();
    EncounterSupport::EnsureReverb(&source, filter, AudioReverbPreset::Off);
    EXPECT_EQ(filter.Get(), first);
    EXPECT_FALSE(filter->Enabled());
    Ref<AudioReverbFilter> none;
    EncounterSupport::EnsureReverb(nullptr, none, AudioReverbPreset::Cave);
    EXPECT_FALSE(none);
}

TEST(EncounterSupport, ActiveDescendantSearchSkipsInactiveBranchesEvenDuringActivation) {
    TestWorld w;
    GameObject& root = w.Create("Monster");
    root.SetActive(false);
    // Holds an Animator of its own and is created before Rig, so a search that ignored the
    // inactive flag could return the wrong one.
    GameObject& off = w.CreateChild(root, "Off");
    off.AddComponent<Animator>();
    off.SetActive(false);
    GameObject& rig = w.CreateChild(root, "Rig");
    Animator& wanted = w.CreateChild(rig, "Armature").AddComponent<Animator>();
    // The root is inactive, so nothing below is active in the hierarchy; active itself counts.
    EXPECT_EQ(EncounterSupport::FindInActiveDescendants<Animator>(root), &wanted);
    Animator& own = root.AddComponent<Animator>();
    // The root takes part in the search and wins over its descendants, even though it is itself
    // inactive.
    EXPECT_EQ(EncounterSupport::FindInActiveDescendants<Animator>(root), &own);
}
