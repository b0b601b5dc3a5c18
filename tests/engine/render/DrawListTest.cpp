#include "engine/render/DrawList.h"

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <vector>

using namespace bl;

namespace {

/// A camera at the origin looking down +z (the engine's forward), 90 degrees wide, 0.1 to 100 m.
Matrix4 ViewProjection() {
    const Matrix4 toWorld = glm::translate(Matrix4(1.0f), Vector3(0.0f));
    return Camera::PerspectiveProjection(90.0f, 1.0f, 0.1f, 100.0f) * glm::inverse(toWorld);
}

/// A unit cube's local bounds.
const Bounds UnitBox{Vector3(0.0f), Vector3(0.5f)};

/// Places a renderer (ids from 1) as a unit cube at `position` with the given handles.
std::uint32_t Put(DrawList& list, std::uint32_t id, const Vector3& position, std::uint32_t mesh,
                  std::uint32_t material) {
    const std::uint32_t slot = list.Place(ObjectId{id, 1});
    list.SetObject(slot, true, mesh, material, glm::translate(Matrix4(1.0f), position), UnitBox);
    return slot;
}

} // namespace

TEST(DrawList, CullsWhatLiesOutsideTheView) {
    struct Case {
        const char* where;
        Vector3 position;
        bool visible;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 5}, true},
        {"behind the camera", {0, 0, -5}, false},
        {"far to the left", {-20, 0, 5}, false},
        {"straddling the left edge", {-5.4f, 0, 5}, true},
        {"beyond the far plane", {0, 0, 150}, false},
        {"above", {0, 30, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        DrawList list;
        Put(list, 1, c.position, 1, 1);
        list.Build(ViewProjection(), Vector3(0.0f));
        EXPECT_EQ(list.Stats().visible, c.visible ? 1 : 0);
        EXPECT_EQ(list.Stats().culled, c.visible ? 0 : 1);
        EXPECT_EQ(list.Instances().size(), c.visible ? 1u : 0u);
    }

    // A large object whose centre is behind the camera but which reaches into the view is kept,
    // and one that is not drawn (no mesh) is neither drawn nor counted.
    DrawList list;
    const std::uint32_t wall = list.Place(ObjectId{1, 1});
    list.SetObject(wall, true, 1, 1, glm::scale(glm::translate(Matrix4(1.0f), {0, 0, -2}), {10, 10, 10}), UnitBox);
    const std::uint32_t bare = list.Place(ObjectId{2, 1});
    list.SetObject(bare, false, 0, 0, Matrix4(1.0f), UnitBox);
    list.Build(ViewProjection(), Vector3(0.0f));
    EXPECT_EQ(list.Stats().visible, 1);
    EXPECT_EQ(list.Stats().culled, 0);
}

TEST(DrawList, SortsOpaqueByProgramMaterialAndDistanceAndTransparentFarthestFirst) {
    DrawList list;
    list.SetMaterial(1, SurfaceProgram::Unlit, false);
    list.SetMaterial(2, SurfaceProgram::Lit, false);
    list.SetMaterial(3, SurfaceProgram::Lit, false);
    list.SetMaterial(4, SurfaceProgram::UvReveal, true);
    const std::uint32_t unlitNear = Put(list, 1, {0, 0, 2}, 1, 1);
    const std::uint32_t litFar = Put(list, 2, {0, 0, 9}, 1, 2);
    const std::uint32_t litNear = Put(list, 3, {0, 0, 3}, 2, 2);
    const std::uint32_t otherMaterial = Put(list, 4, {0, 0, 1}, 1, 3);
    const std::uint32_t glassNear = Put(list, 5, {0, 0, 4}, 1, 4);
    const std::uint32_t glassFar = Put(list, 6, {1, 0, 8}, 1, 4);
    list.Build(ViewProjection(), Vector3(0.0f));

    // Lit before unlit; within the lit program material 2 before 3; within material 2 by mesh
    // (mesh 1 before mesh 2); the transparent ones last, farthest first.
    const std::vector<std::uint32_t> expected{litFar, litNear, otherMaterial, unlitNear, glassFar, glassNear};
    EXPECT_EQ(std::vector<std::uint32_t>(list.Instances().begin(), list.Instances().end()), expected);
    ASSERT_EQ(list.Batches().size(), 5u);
    EXPECT_FALSE(list.Batches()[3].transparent);
    EXPECT_TRUE(list.Batches()[4].transparent);
    EXPECT_EQ(list.Batches()[4].instanceCount, 2u) << "two of one mesh and material, in order, in one draw";
    EXPECT_EQ(list.Stats().programChanges, 2);
    EXPECT_EQ(list.Stats().blendChanges, 1);

    // Same program, material and mesh: nearest first.
    DrawList same;
    const std::uint32_t far = Put(same, 1, {0, 0, 9}, 1, 2);
    const std::uint32_t near = Put(same, 2, {0, 0, 2}, 1, 2);
    same.Build(ViewProjection(), Vector3(0.0f));
    EXPECT_EQ(std::vector<std::uint32_t>(same.Instances().begin(), same.Instances().end()),
              (std::vector<std::uint32_t>{near, far}));
}

TEST(DrawList, RepeatedMeshesAreOneInstancedDrawAndSlotsComeBack) {
    DrawList list;
    for (std::uint32_t i = 0; i < 50; ++i)
        Put(list, i + 1, {float(i % 5) - 2.0f, float(i / 5) * 0.2f, 6.0f + float(i % 7)}, i < 40 ? 1 : 2, 1);
    list.Build(ViewProjection(), Vector3(0.0f));
    ASSERT_EQ(list.Batches().size(), 2u);
    EXPECT_EQ(list.Batches()[0].instanceCount, 40u);
    EXPECT_EQ(list.Batches()[1].instanceCount, 10u);
    EXPECT_EQ(list.Batches()[1].firstInstance, 40u);

    // A material that turns transparent moves its objects to the blended queue without touching
    // them; a removed renderer's slot is handed to the next one.
    list.SetMaterial(1, SurfaceProgram::Lit, true);
    list.Build(ViewProjection(), Vector3(0.0f));
    for (const DrawBatch& batch : list.Batches())
        EXPECT_TRUE(batch.transparent);
    std::uint32_t freed = 0;
    ASSERT_TRUE(list.Remove(ObjectId{7, 1}, &freed));
    EXPECT_FALSE(list.Remove(ObjectId{7, 1})) << "removed once";
    EXPECT_EQ(list.Place(ObjectId{99, 1}), freed);
    EXPECT_EQ(list.SlotCount(), 50u);
}

TEST(DrawList, SurfaceOfMapsTheBuiltInShaders) {
    struct Case {
        std::string_view shader;
        SurfaceProgram program;
        bool transparent;
    };
    const Case cases[] = {
        {shaders::Lit, SurfaceProgram::Lit, false},
        {shaders::UnlitColor, SurfaceProgram::Unlit, false},
        {shaders::UnlitTransparent, SurfaceProgram::Unlit, true},
        {shaders::UVReveal, SurfaceProgram::UvReveal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shader);
        Material material(Shader::Find(c.shader));
        const Surface surface = SurfaceOf(material);
        EXPECT_EQ(surface.program, c.program);
        EXPECT_EQ(surface.transparent, c.transparent);
    }
    Material glass(Shader::Find(shaders::Lit));
    glass.SetColor(Color(1, 1, 1, 0.5f));
    EXPECT_TRUE(SurfaceOf(glass).transparent) << "a lit colour that is not opaque blends";
}
