#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/render/Mesh.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A 2 m strip along x on two bones: the half below x = 1 follows the first bone (at the
/// origin), the rest the second (at x = 1), like an arm on its elbow.
struct Arm {
    explicit Arm(TestWorld& w)
        : root(w.Create("Arm")), shoulder(w.CreateChild(root, "Shoulder")),
          elbow(w.CreateChild(shoulder, "Elbow")) {
        elbow.GetTransform().SetLocalPosition({1, 0, 0});
        mesh = Mesh::Create(w.world(), "Strip");
        std::vector<Vector3> vertices;
        std::vector<std::array<std::uint16_t, 4>> indices;
        std::vector<Vector4> weights;
        for (int i = 0; i <= 8; ++i)
            for (float y : {-0.05f, 0.05f}) {
                const float x = 0.25f * static_cast<float>(i);
                vertices.emplace_back(x, y, 0.0f);
                indices.push_back({static_cast<std::uint16_t>(x < 1.0f ? 0 : 1), 0, 0, 0});
                weights.emplace_back(1, 0, 0, 0);
            }
        mesh->SetVertices(vertices);
        EXPECT_TRUE(mesh->SetSkin(indices, weights,
                                  {glm::inverse(shoulder.GetTransform().LocalToWorldMatrix()),
                                   glm::inverse(elbow.GetTransform().LocalToWorldMatrix())}));
        renderer = &root.AddComponent<SkinnedMeshRenderer>();
        renderer->sharedMesh = mesh;
        renderer->bones = {&shoulder.GetTransform(), &elbow.GetTransform()};
    }

    /// The box around the mesh as the skinning bends it.
    Bounds Skinned() const {
        std::array<Matrix4, 2> skin{};
        renderer->SkinMatrices(skin);
        Vector3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
        for (std::size_t v = 0; v < mesh->Vertices().size(); ++v) {
            const Vector3 at = Vector3(skin[mesh->BoneIndices()[v][0]] * Vector4(mesh->Vertices()[v], 1.0f));
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
        return Bounds::FromMinMax(lo, hi);
    }

    GameObject& root;
    GameObject& shoulder;
    GameObject& elbow;
    Mesh* mesh = nullptr;
    SkinnedMeshRenderer* renderer = nullptr;
};

TEST(SkinnedMeshRenderer, WorldBoundsHoldTheBentMeshAndLittleMore) {
    struct Case {
        const char* name;
        Vector3 elbow;    // the elbow's turn, degrees
        Vector3 shoulder; // the shoulder's turn
    };
    const Case cases[] = {
        {"at rest", {0, 0, 0}, {0, 0, 0}},
        {"elbow bent up", {0, 0, 90}, {0, 0, 0}},
        {"elbow folded back", {0, 0, 170}, {0, 0, 0}},
        {"shoulder turned, elbow bent", {0, 0, 45}, {0, 60, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Arm arm(w);
        arm.elbow.GetTransform().SetLocalEulerAngles(c.elbow);
        arm.shoulder.GetTransform().SetLocalEulerAngles(c.shoulder);
        const Bounds exact = arm.Skinned();
        const Bounds bounds = arm.renderer->WorldBounds();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_LE(bounds.Min()[axis], exact.Min()[axis] + 1e-4f) << "axis " << axis;
            EXPECT_GE(bounds.Max()[axis], exact.Max()[axis] - 1e-4f) << "axis " << axis;
            // Each bone carries the box of its own half, so the box grows by no more than the
            // strip's thickness around the bent arm.
            EXPECT_LT(bounds.Size()[axis], exact.Size()[axis] + 0.15f) << "axis " << axis;
        }
    }
}

TEST(SkinnedMeshRenderer, EachBoneOfTheMeshHasTheBoxOfTheVerticesItMoves) {
    TestWorld w;
    Arm arm(w);
    ASSERT_EQ(arm.mesh->BoneBounds().size(), 2u);
    EXPECT_FLOAT_EQ(arm.mesh->BoneBounds()[0].Min().x, 0.0f);
    EXPECT_FLOAT_EQ(arm.mesh->BoneBounds()[0].Max().x, 0.75f);
    EXPECT_FLOAT_EQ(arm.mesh->BoneBounds()[1].Min().x, 1.0f);
    EXPECT_FLOAT_EQ(arm.mesh->BoneBounds()[1].Max().x, 2.0f);
    // A bone no vertex follows carries nothing; without skin data there are no boxes.
    std::vector<std::array<std::uint16_t, 4>> allOnFirst(arm.mesh->Vertices().size(), {0, 0, 0, 0});
    std::vector<Vector4> weights(arm.mesh->Vertices().size(), Vector4(1, 0, 0, 0));
    ASSERT_TRUE(arm.mesh->SetSkin(allOnFirst, weights, arm.mesh->BindPoses()));
    EXPECT_LT(arm.mesh->BoneBounds()[1].extents.x, 0.0f);
    EXPECT_FLOAT_EQ(arm.mesh->BoneBounds()[0].Max().x, 2.0f);
    arm.mesh->SetVertices({{0, 0, 0}});
    EXPECT_TRUE(arm.mesh->BoneBounds().empty());
}

} // namespace
