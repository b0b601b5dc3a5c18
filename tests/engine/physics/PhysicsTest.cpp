/*
 * Checks the scene queries (line casts, raycasts, sphere overlaps and fans of rays) against
 * results worked out by hand, and the gravity and trigger settings that belong to a world. Tests
 * place shapes with small helpers and then query; except in one test no step comes before the
 * query, so they rely on queries picking up added and changed objects by themselves. The fan is
 * compared ray by ray with single raycasts, which the earlier tests have pinned down.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// An absolute tolerance, used alike for points, unit normals and distances.
constexpr float Tolerance = 1e-4f;

// Compares each axis separately, so a failure names the axis that is off and the other two are
// still checked.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = Tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The size is written to the plain field straight after the component is added, which is early
// enough for the first query to see it. The returned collider lets the caller turn, scale or
// reconfigure the box further.
BoxCollider& AddBox(TestWorld& t, const std::string& name, const Vector3& position,
                    const Vector3& size = Vector3(1)) {
    auto& box = t.Create(name, position).AddComponent<BoxCollider>();
    box.size = size;
    return box;
}

/// A 2 × 2 square in its object's x–y plane.
MeshCollider& AddQuad(GameObject& object) {
    auto& mesh = object.AddComponent<MeshCollider>();
    // Two triangles that share the diagonal from (-1, -1) to (1, 1).
    mesh.SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    return mesh;
}

} // namespace

TEST(Physics, LinecastHitsNearestSurfaceWithPointNormalAndDistance) {
    // Both the sine and the cosine of 45 degrees, for the turned box below.
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        std::function<void(TestWorld&)> build;
        Vector3 start, end;
        bool hits;
        Vector3 point, normal;
        float distance;
    };
    // Distances run from the start point. For the capsule along z, the cap's sphere has radius 0.5
    // and its centre at z = 0.5; a ray at x = 0.3 meets it sqrt(0.25 - 0.09) = 0.4 further out, at
    // z = 0.9, so the distance is 4.1 and the normal (0.3, 0, 0.4) / 0.5 = (0.6, 0, 0.8). Cases
    // without a hit leave point, normal and distance empty, as they are not compared.
    const Case cases[] = {
        {"box face",
         [](TestWorld& t) {
             AddBox(t, "Target", {0, 0, 0});
         },
         {0, 0, -3},
         {0, 0, 3},
         true,
         {0, 0, -0.5f},
         {0, 0, -1},
         2.5f},
        {"scaled box",
         [](TestWorld& t) {
             // The scale doubles the half width to 1, so the ray from x = -5 travels 4.
             AddBox(t, "Target", {0, 0, 0}).GetTransform().SetLocalScale({2, 1, 1});
         },
         {-5, 0, 0},
         {5, 0, 0},
         true,
         {-1, 0, 0},
         {-1, 0, 0},
         4.0f},
        {"box turned 45 degrees",
         [](TestWorld& t) {
             // The face met satisfies s * (z - x) = 0.5; at z = 0.2 that gives x = 0.2 - 0.5 / s,
             // about -0.507, and a distance of about 4.493.
             AddBox(t, "Target", {0, 0, 0}).GetTransform().SetLocalEulerAngles({0, 45, 0});
         },
         {-5, 0, 0.2f},
         {5, 0, 0.2f},
         true,
         {-(0.5f - 0.2f * s) / s, 0, 0.2f},
         {-s, 0, s},
         5.0f - (0.5f - 0.2f * s) / s},
        {"sphere under non-uniform scale takes the largest",
         [](TestWorld& t) {
             // The radius 0.5 is multiplied by the largest scale, 3, in all directions, so the
             // surface is at x = -1.5 although x itself is not scaled.
             t.Create("Target").AddComponent<SphereCollider>().GetTransform().SetLocalScale({1, 3, 1});
         },
         {-5, 0, 0},
         {5, 0, 0},
         true,
         {-1.5f, 0, 0},
         {-1, 0, 0},
         3.5f},
        {"capsule side",
         [](TestWorld& t) { t.Create("Target").AddComponent<CapsuleCollider>(); },
         {-5, 0.3f, 0},
         {5, 0.3f, 0},
         true,
         {-0.5f, 0.3f, 0},
         {-1, 0, 0},
         4.5f},
        {"capsule cap",
         [](TestWorld& t) { t.Create("Target").AddComponent<CapsuleCollider>(); },
         {0, 5, 0},
         {0, -5, 0},
         true,
         {0, 1, 0},
         {0, 1, 0},
         4.0f},
        {"capsule along z, off axis into the cap",
         [](TestWorld& t) { t.Create("Target").AddComponent<CapsuleCollider>().direction = 2; },
         {0.3f, 0, 5},
         {0.3f, 0, -5},
         true,
         {0.3f, 0, 0.5f + 0.4f},
         {0.6f, 0, 0.8f},
         5.0f - 0.9f},
        {"mesh front",
         [](TestWorld& t) {
             // The ray at (0.5, 0.5) passes through the diagonal shared by the two triangles, so a
             // triangle test that leaves a gap along edges would miss it.
             AddQuad(t.Create("Target", {0, 0, 2}));
         },
         {0.5f, 0.5f, -3},
         {0.5f, 0.5f, 5},
         true,
         {0.5f, 0.5f, 2},
         {0, 0, -1},
         5.0f},
        {"mesh back faces the ray too",
         [](TestWorld& t) {
             // The same quad met from the other side: it is hit as well, and the normal is turned
             // towards the start of the ray.
             AddQuad(t.Create("Target", {0, 0, 2}));
         },
         {0, 0, 6},
         {0, 0, 0},
         true,
         {0, 0, 2},
         {0, 0, 1},
         4.0f},
        {"passes beside",
         [](TestWorld& t) {
             // The box's top is at y = 0.5, so the line at 0.6 clears it by 0.1.
             AddBox(t, "Target", {0, 0, 0});
         },
         {0, 0.6f, -3},
         {0, 0.6f, 3},
         false,
         {},
         {},
         0},
        {"ends short",
         [](TestWorld& t) {
             // The line stops at z = -0.6, 0.1 before the face at -0.5.
             AddBox(t, "Target", {0, 0, 0});
         },
         {0, 0, -3},
         {0, 0, -0.6f},
         false,
         {},
         {},
         0},
        {"starts inside",
         [](TestWorld& t) {
             // A line that starts inside a box does not hit it, not even where it leaves through
             // the far face.
             AddBox(t, "Target", {0, 0, 0});
         },
         {0, 0, 0},
         {0, 0, 3},
         false,
         {},
         {},
         0},
        {"nearest of two, far one made first",
         [](TestWorld& t) {
             // Created first, so a query that returned the first collider found instead of the
             // nearest would name this one.
             AddBox(t, "Far", {0, 0, 2});
             AddBox(t, "Target", {0, 0, 0});
         },
         {0, 0, -3},
         {0, 0, 3},
         true,
         {0, 0, -0.5f},
         {0, 0, -1},
         2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld t;
        c.build(t);
        RaycastHit hit;
        // A failed assertion leaves the whole test, so the cases after it do not run.
        ASSERT_EQ(Physics::Linecast(t.world(), c.start, c.end, hit), c.hits);
        if (!c.hits)
            continue;
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->ObjectName(), "Target");
        ExpectNear(hit.point, c.point);
        ExpectNear(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, c.distance, Tolerance);
    }
}

TEST(Physics, LinecastIgnoresTriggersAndRaycastFollowsTriggerSetting) {
    struct Case {
        bool global;
        QueryTriggerInteraction mode;
        const char* expected;
    };
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, "Trigger"},
        {false, QueryTriggerInteraction::UseGlobal, "Wall"},
        {true, QueryTriggerInteraction::Ignore, "Wall"},
        {false, QueryTriggerInteraction::Collide, "Trigger"},
    };
    for (const Case& c : cases) {
        TestWorld t;
        AddBox(t, "Trigger", {0, 0, 0}).SetTrigger(true);
        AddBox(t, "Wall", {0, 0, 3});
        EXPECT_TRUE(Physics::QueriesHitTriggers(t.world())); // the default
        Physics::SetQueriesHitTriggers(t.world(), c.global);
        RaycastHit hit;
        // A line cast passes through the trigger whatever the world's setting says.
        ASSERT_TRUE(Physics::Linecast(t.world(), {0, 0, -5}, {0, 0, 5}, hit));
        EXPECT_EQ(hit.collider->ObjectName(), "Wall");
        // The direction has length 2 on purpose: the distances expected below are in metres, so
        // the query has to normalise it. An explicit mode overrides the world's setting, and
        // UseGlobal follows it.
        ASSERT_TRUE(Physics::Raycast(t.world(), {0, 0, -5}, {0, 0, 2}, hit, 20.0f, AllLayers, c.mode));
        EXPECT_EQ(hit.collider->ObjectName(), c.expected);
        // The std::string makes this a comparison of text; two plain char pointers would be
        // compared by address.
        EXPECT_NEAR(hit.distance, c.expected == std::string("Wall") ? 7.5f : 4.5f, Tolerance);
    }
}

TEST(Physics, RaycastRespectsMaxDistanceAndZeroDirection) {
    TestWorld t;
    AddBox(t, "Wall", {0, 0, 3});
    RaycastHit hit;
    // The wall's near face is at z = 2.5, between the two lengths tried. An infinite length is
    // accepted too, and a zero direction finds nothing.
    EXPECT_FALSE(Physics::Raycast(t.world(), {0, 0, 0}, {0, 0, 1}, hit, 2.4f));
    EXPECT_TRUE(Physics::Raycast(t.world(), {0, 0, 0}, {0, 0, 1}, hit, 2.6f));
    EXPECT_TRUE(
        Physics::Raycast(t.world(), {0, 0, 0}, {0, 0, 1}, hit, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(Physics::Raycast(t.world(), {0, 0, 0}, {0, 0, 0}, hit, 10.0f));
}

TEST(Physics, LayerMaskSelectsColliders) {
    TestWorld t;
    // Layer 3 corresponds to bit 3 of a mask; Far keeps the default layer, which the mask 1u << 0
    // selects.
    AddBox(t, "Near", {0, 0, 0}).GetGameObject().SetLayer(3);
    AddBox(t, "Far", {0, 0, 3});
    struct Case {
        LayerMask mask;
        const char* expected; // nullptr: nothing
    };
    const Case cases[] = {
        {AllLayers, "Near"}, {1u << 3, "Near"}, {1u << 0, "Far"}, {1u << 5, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Linecast(t.world(), {0, 0, -5}, {0, 0, 5}, hit, c.mask);
        ASSERT_EQ(found, c.expected != nullptr) << c.mask;
        if (found) {
            EXPECT_EQ(hit.collider->ObjectName(), c.expected);
        }
        // The sphere spans z from -0.5 to 3.5 and so reaches both boxes, leaving the mask alone to
        // decide.
        std::vector<Collider*> overlapping = Physics::OverlapSphere(t.world(), {0, 0, 1.5f}, 2.0f, c.mask);
        // Two for the full mask, one where the line cast also finds a box, none otherwise.
        EXPECT_EQ(overlapping.size(), c.mask == AllLayers ? 2u : c.expected ? 1u : 0u) << c.mask;
    }
}

TEST(Physics, OverlapSphereIsExactNotBoundsDeep) {
    TestWorld t;
    AddBox(t, "Box", {0, 0, 0});
    t.Create("Capsule", {5, 0, 0}).AddComponent<CapsuleCollider>();
    AddQuad(t.Create("Quad", {-5, 0, 0}));
    // The box corner (0.5, 0.5) lies 0.566 from (0.9, 0.9); the boxes around both overlap anyway.
    struct Case {
        Vector3 center;
        float radius;
        const char* expected;
    };
    // Radii come in pairs just below and just above the true distance. The quad has no thickness:
    // from 0.3 in front of it a radius of 0.25 misses, from 0.2 it reaches.
    const Case cases[] = {
        {{0.9f, 0.9f, 0}, 0.55f, nullptr},
        {{0.9f, 0.9f, 0}, 0.58f, "Box"},
        {{0, 0, 0}, 0.0f, "Box"}, // a point inside
        // The capsule's top sphere (centre (5, 0.5), radius 0.5) lies 0.066 from (5.4, 0.9).
        {{5.4f, 0.9f, 0}, 0.05f, nullptr},
        {{5.4f, 0.9f, 0}, 0.08f, "Capsule"},
        {{-5, 0, 0.3f}, 0.25f, nullptr},
        {{-5, 0.9f, 0.2f}, 0.25f, "Quad"}, // a mesh is only its surface
    };
    for (const Case& c : cases) {
        // Has room for more than the single expected collider, so a wrong extra one raises the
        // count instead of being cut off.
        std::array<Collider*, 4> buffer{};
        int n = Physics::OverlapSphere(t.world(), c.center, c.radius, buffer, AllLayers,
                                       QueryTriggerInteraction::UseGlobal);
        ASSERT_EQ(n, c.expected ? 1 : 0) << c.center.x << "," << c.center.y << " r " << c.radius;
        if (c.expected) {
            EXPECT_EQ(buffer[0]->ObjectName(), c.expected);
        }
    }
}

TEST(Physics, OverlapSphereBufferLimitsTheCount) {
    TestWorld t;
    // The boxes are shifted by 1 cm each, up to 0.39, so all 40 overlap the one metre sphere.
    for (int i = 0; i < 40; ++i)
        AddBox(t, "Box" + std::to_string(i), {0.01f * i, 0, 0});
    std::array<Collider*, 32> buffer{};
    EXPECT_EQ(Physics::OverlapSphere(t.world(), {0, 0, 0}, 1.0f, buffer, AllLayers,
                                     QueryTriggerInteraction::UseGlobal),
              32);
    // A full count alone would not show a collider written twice or a slot left null; the set
    // reveals both.
    std::set<Collider*> distinct(buffer.begin(), buffer.end());
    EXPECT_EQ(distinct.size(), 32u);
    EXPECT_FALSE(distinct.count(nullptr));
    std::array<Collider*, 5> small{};
    EXPECT_EQ(Physics::OverlapSphere(t.world(), {0, 0, 0}, 1.0f, small, AllLayers,
                                     QueryTriggerInteraction::UseGlobal),
              5);
    // An empty buffer is allowed and gives a count of 0.
    EXPECT_EQ(Physics::OverlapSphere(t.world(), {0, 0, 0}, 1.0f, std::span<Collider*>(), AllLayers,
                                     QueryTriggerInteraction::UseGlobal),
              0);
    // The form that returns a vector has no limit and finds all 40.
    EXPECT_EQ(Physics::OverlapSphere(t.world(), {0, 0, 0}, 1.0f).size(), 40u);
}

TEST(Physics, OverlapSphereTriggerInteraction) {
    struct Case {
        bool global;
        QueryTriggerInteraction mode;
        std::size_t expected;
    };
    const Case cases[] = {{true, QueryTriggerInteraction::UseGlobal, 2},
                          {false, QueryTriggerInteraction::UseGlobal, 1},
                          {true, QueryTriggerInteraction::Ignore, 1},
                          {false, QueryTriggerInteraction::Collide, 2}};
    for (const Case& c : cases) {
        TestWorld t;
        AddBox(t, "Solid", {0, 0, 0});
        AddBox(t, "Trigger", {0, 0, 1}).SetTrigger(true);
        Physics::SetQueriesHitTriggers(t.world(), c.global);
        // The two boxes meet at z = 0.5, the centre of the sphere, so both are touched and the
        // count depends only on how triggers are treated.
        EXPECT_EQ(Physics::OverlapSphere(t.world(), {0, 0, 0.5f}, 0.2f, AllLayers, c.mode).size(),
                  c.expected);
    }
}

TEST(Physics, QueriesSeeObjectsMovedEnabledOrDestroyedSinceTheLastStep) {
    TestWorld t;
    BoxCollider& box = AddBox(t, "Box", {0, 0, 0});
    // Registers the box at the origin first, so the queries below have an outdated position to get
    // wrong.
    t.Step();
    RaycastHit hit;
    const Vector3 start(10, 0, -5), end(10, 0, 5);
    EXPECT_FALSE(Physics::Linecast(t.world(), start, end, hit));
    // No step follows, so the query itself must bring the moved box up to date. Its near face is
    // then at z = -0.5, 4.5 from the start.
    box.GetTransform().SetPosition({10, 0, 0});
    ASSERT_TRUE(Physics::Linecast(t.world(), start, end, hit));
    EXPECT_NEAR(hit.distance, 4.5f, Tolerance);
    // The setter counts at once: the near face moves out to z = -1.5 and the distance shrinks to
    // 3.5.
    box.SetSize(Vector3(3));
    ASSERT_TRUE(Physics::Linecast(t.world(), start, end, hit));
    EXPECT_NEAR(hit.distance, 3.5f, Tolerance);
    box.SetEnabled(false);
    EXPECT_FALSE(Physics::Linecast(t.world(), start, end, hit));
    box.SetEnabled(true);
    EXPECT_TRUE(Physics::Linecast(t.world(), start, end, hit));
    // Line casts ignore triggers, so the box disappears from them without a step.
    box.SetTrigger(true);
    EXPECT_FALSE(Physics::Linecast(t.world(), start, end, hit));
    box.isTrigger = false; // a plain field write counts from the next step on
    t.Step();
    EXPECT_TRUE(Physics::Linecast(t.world(), start, end, hit));
    // Queries must stop finding the object right after Destroy, with no step in between.
    t.world().Destroy(&box.GetGameObject());
    EXPECT_FALSE(Physics::Linecast(t.world(), start, end, hit));
    EXPECT_TRUE(Physics::OverlapSphere(t.world(), {10, 0, 0}, 1.0f).empty());
}

// A plain World with nothing added answers queries with no hits and still has the default gravity.
TEST(Physics, QueriesOnABareWorldFindNothing) {
    World world;
    RaycastHit hit;
    EXPECT_FALSE(Physics::Linecast(world, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(Physics::OverlapSphere(world, {0, 0, 0}, 1.0f).empty());
    EXPECT_EQ(Physics::Gravity(world), Vector3(0, -9.81f, 0));
}

// World a gets a wall, no gravity and triggers switched off; world b must show none of it, which
// would fail if settings or colliders were shared.
TEST(Physics, QueriesAndSettingsBelongToOneWorld) {
    TestWorld a;
    TestWorld b;
    AddBox(a, "Wall", {0, 0, 3});
    Physics::SetGravity(a.world(), {0, 0, 0});
    Physics::SetQueriesHitTriggers(a.world(), false);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Linecast(a.world(), {0, 0, 0}, {0, 0, 5}, hit));
    EXPECT_FALSE(Physics::Linecast(b.world(), {0, 0, 0}, {0, 0, 5}, hit)) << "another world's wall";
    EXPECT_EQ(Physics::Gravity(b.world()), Vector3(0, -9.81f, 0));
    EXPECT_TRUE(Physics::QueriesHitTriggers(b.world()));
}

TEST(Physics, RaycastFanAnswersAsOneRaycastPerRay) {
    // A sparse scene (the fan tests its few candidates) and one of 40 boxes around the rays (it
    // walks the tree per ray); each ray's answer must be the one Raycast gives.
    for (int crowd : {0, 40}) {
        SCOPED_TRACE(crowd);
        TestWorld t;
        AddBox(t, "Wall", {0, 0, 6}, {8, 8, 0.2f});
        AddBox(t, "Crate", {1, 0, 3}, {0.5f, 0.5f, 0.5f});
        AddBox(t, "Ghost", {-1, 0, 3}, {0.5f, 0.5f, 0.5f}).SetTrigger(true);
        AddBox(t, "Hidden", {0, 1, 3}, {0.5f, 0.5f, 0.5f}).GetGameObject().SetLayer(3);
        AddQuad(t.Create("Quad", {0, -1.5f, 4}));
        // Posts stand at x from -2.0 to 1.9, at y = 2.5 and z = 2. Only the last ray points at
        // them, through the centre of the first post.
        for (int i = 0; i < crowd; ++i)
            AddBox(t, "Post", {-2.0f + 0.1f * static_cast<float>(i), 2.5f, 2.0f}, {0.05f, 0.05f, 0.05f});
        const Vector3 origin{0, 0, 0};
        const std::vector<Vector3> directions = {
            math::Normalize(Vector3(1, 0, 3)),  math::Normalize(Vector3(-1, 0, 3)), math::Normalize(Vector3(0, 1, 3)),
            math::Normalize(Vector3(0, -1, 4)), Vector3(0, 0, 1),                    math::Normalize(Vector3(1, 0, 3)),
            Vector3(0, 0, 1),                    math::Normalize(Vector3(-2, 2.5f, 2))};
        // Ray 5 repeats the crate's direction but ends at 2 m, before the crate's face at z =
        // 2.75; ray 6 has no length at all.
        const std::vector<float> lengths = {10, 10, 10, 10, 10, 2, 0, 10};
        // Filled with an old hit beforehand, so a ray that meets nothing must have its collider
        // reset to null by the fan. The box behind that hit is far out of reach of the rays.
        std::vector<RaycastHit> hits(directions.size(), RaycastHit{&AddBox(t, "Stale", {50, 50, 50}), {}, {}, 9});
        // Every layer but 3, which hides the box named Hidden.
        const LayerMask mask = ~(1u << 3);
        Physics::RaycastFan(t.world(), origin, directions, lengths, hits, mask, QueryTriggerInteraction::Ignore);
        for (std::size_t i = 0; i < directions.size(); ++i) {
            SCOPED_TRACE(i);
            RaycastHit one;
            // A ray of zero length counts as a miss here without asking Raycast.
            const bool found = lengths[i] > 0.0f && Physics::Raycast(t.world(), origin, directions[i], one, lengths[i],
                                                                     mask, QueryTriggerInteraction::Ignore);
            // Whether a ray hit is told by the collider alone, since the fan fills its results in
            // place.
            ASSERT_EQ(hits[i].collider != nullptr, found);
            if (!found)
                continue;
            EXPECT_EQ(hits[i].collider, one.collider);
            EXPECT_NEAR(hits[i].distance, one.distance, Tolerance);
            ExpectNear(hits[i].point, one.point);
            ExpectNear(hits[i].normal, one.normal);
        }
        // What each ray meets: the crate, the wall behind the trigger and the masked box, the quad,
        // the wall, nothing within 2 m, nothing for a zero length.
        const char* expected[] = {"Crate", "Wall", "Wall", "Quad", "Wall", nullptr, nullptr};
        // Guards against the fan and Raycast being wrong in the same way. The list stops before
        // the last ray, whose answer depends on the crowd.
        for (std::size_t i = 0; i < std::size(expected); ++i)
            EXPECT_EQ(hits[i].collider ? hits[i].collider->ObjectName() : std::string("nothing"),
                      expected[i] ? expected[i] : "nothing")
                << i;
        // Without the posts this ray meets nothing: at 10 m it has only come to about z = 5.3,
        // short of the wall's face at 5.9.
        EXPECT_EQ(hits[7].collider ? hits[7].collider->ObjectName() : std::string("nothing"),
                  crowd ? "Post" : "nothing");
    }
}
