/*
 * Checks the world bounds a MeshRenderer reports and the way its enum fields are set from text.
 * The bounds come from the mesh of the MeshFilter on the same object, carried through the object's
 * transform and its parents'. The field test goes through the type registry, using names instead
 * of the members themselves.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderAssets.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// Compares each axis with a small tolerance, since rotations bring rounding that an exact
// comparison would not accept.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}
} // namespace

TEST(MeshRenderer, WorldBoundsFollowMeshAndTransform) {
    struct Case {
        const char* name;
        Vector3 position;
        Vector3 euler;
        Vector3 scale;
        Vector3 center;
        Vector3 extents;
    };
    const float diagonal = std::sqrt(0.5f); // half of a unit square's diagonal
    // The cube reaches 0.5 from its centre. Scaled by (2, 4, 1) that gives (1, 2, 0.5). Turned 45
    // degrees about y, x and z each become 0.5 × cos 45 + 0.5 × sin 45, about 0.707, because the
    // box stays aligned to the world axes and has to grow around the turned cube.
    const Case cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}},
        {"moved and scaled", {1, 2, 3}, {0, 0, 0}, {2, 4, 1}, {1, 2, 3}, {1, 2, 0.5f}},
        {"turned 45 degrees about y",
         {0, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         {0, 0, 0},
         {diagonal, 0.5f, diagonal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        // Position and rotation go on the parent and only the scale on the cube, so the bounds are
        // right only if the whole chain of transforms is applied.
        GameObject& parent = w.Create("Parent", c.position);
        GameObject& cube = w.CreateChild(parent, "Cube");
        cube.AddComponent<MeshFilter>().mesh =
            &w.world().System<RenderAssets>().PrimitiveMesh(PrimitiveType::Cube);
        auto& renderer = cube.AddComponent<MeshRenderer>();
        // Changed after the renderer was added, so bounds worked out once at creation would be
        // wrong here.
        parent.GetTransform().SetLocalEulerAngles(c.euler);
        cube.GetTransform().SetLocalScale(c.scale);
        Bounds bounds = renderer.WorldBounds();
        ExpectNear(bounds.center, c.center);
        ExpectNear(bounds.extents, c.extents);
    }
}

// Without a filter there is no mesh to measure; the bounds shrink to the object's position with no
// extent, not to a box at the origin.
TEST(MeshRenderer, WithoutMeshBoundsArePointAtObject) {
    TestWorld w;
    auto& renderer = w.Create("Empty", {1, 2, 3}).AddComponent<MeshRenderer>();
    ExpectNear(renderer.WorldBounds().center, {1, 2, 3});
    ExpectNear(renderer.WorldBounds().extents, {0, 0, 0});
}

TEST(MeshRenderer, FieldsLoadByEnumeratorName) {
    TestWorld w;
    auto& renderer = w.Create("Box").AddComponent<MeshRenderer>();
    const TypeInfo* type = TypeRegistry::Get().Find("MeshRenderer");
    ASSERT_NE(type, nullptr);
    struct Case {
        const char* field;
        const char* value;
    };
    const Case cases[] = {{"shadowCastingMode", "ShadowsOnly"},
                          {"lightProbeUsage", "Off"},
                          {"reflectionProbeUsage", "Off"},
                          {"motionVectorGenerationMode", "ForceNoMotion"}};
    // Sets each field by its enumerator's name and reads the name back, printing the error text if
    // the name is refused.
    for (const Case& c : cases) {
        const FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr) << c.field;
        std::string error;
        EXPECT_TRUE(field->setValue(renderer, c.value, error)) << c.field << ": " << error;
        EXPECT_EQ(field->getValue(renderer), c.value) << c.field;
    }
    // The round trip above compares text with text; these lines confirm that the typed members
    // themselves were changed.
    EXPECT_EQ(renderer.shadowCastingMode, ShadowCastingMode::ShadowsOnly);
    EXPECT_EQ(renderer.lightProbeUsage, LightProbeUsage::Off);
    EXPECT_EQ(renderer.reflectionProbeUsage, ReflectionProbeUsage::Off);
    EXPECT_EQ(renderer.motionVectorGenerationMode, MotionVectorGenerationMode::ForceNoMotion);
}
