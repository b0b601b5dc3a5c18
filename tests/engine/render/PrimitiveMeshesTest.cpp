#include "engine/render/PrimitiveMeshes.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(PrimitiveMeshes, QuadFacesItsLocalMinusZSide) {
    const auto mesh = PrimitiveMeshes::Build(PrimitiveType::Quad);
    EXPECT_EQ(mesh->Name(), "Quad");
    for (const Vector3& normal : mesh->Normals())
        EXPECT_EQ(normal, Vector3(0, 0, -1));
    // Wound clockwise seen from −z: each triangle's edge cross product points to −z.
    const auto& v = mesh->Vertices();
    const auto& i = mesh->Indices();
    ASSERT_FALSE(i.empty());
    for (std::size_t t = 0; t < i.size(); t += 3) {
        Vector3 n = glm::cross(v[i[t + 1]] - v[i[t]], v[i[t + 2]] - v[i[t]]);
        EXPECT_LT(n.z, 0.0f);
    }
}
