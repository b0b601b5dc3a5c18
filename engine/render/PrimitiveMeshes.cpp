/*
 * Generates the vertices, normals, texture coordinates and triangle indices of the basic shapes in
 * code. Build picks the shape; Face, RoundShape or a grid loop fills one Builder, and Finish turns
 * its arrays into a mesh. Indices refer to vertices by the order in which they were added, so a
 * change to that order needs a matching change to the index arithmetic. The triangles wind
 * clockwise seen from the side the surface faces.
 */
#include "engine/render/PrimitiveMeshes.h"

#include <cmath>
#include <vector>

namespace bl {
namespace {

// The first three arrays run in parallel: entry i of each describes vertex i, so they must grow
// together, as Vertex makes them do.
struct Builder {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<std::uint32_t> indices;

    std::uint32_t Vertex(const Vector3& position, const Vector3& normal, const Vector2& texture) {
        vertices.push_back(position);
        normals.push_back(normal);
        uv.push_back(texture);
        return static_cast<std::uint32_t>(vertices.size() - 1);
    }
    // Corners in clockwise order seen from the side the face looks to.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        // Splits the quad along a–c, and both triangles keep the corners' winding: corners 0, 1,
        // 2, 3 give 0, 1, 2 and 0, 2, 3.
        indices.insert(indices.end(), {a, b, c, a, c, d});
    }
    // Moves the arrays out, so a Builder makes one mesh and is spent afterwards.
    std::unique_ptr<Mesh> Finish(const char* name) {
        auto mesh = std::make_unique<Mesh>(name);
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetUv(std::move(uv));
        mesh->SetIndices(std::move(indices));
        return mesh;
    }
};

// A flat face centred at `center`, spanned by `right` and `up` (full lengths), seen from `normal`.
void Face(Builder& b, const Vector3& center, const Vector3& right, const Vector3& up, const Vector3& normal) {
    // Lower left, upper left, upper right, lower right is clockwise only if `right` × `up` points
    // against `normal`. For the quad, x × y = z and the normal is −z.
    auto v0 = b.Vertex(center - right * 0.5f - up * 0.5f, normal, {0, 0});
    auto v1 = b.Vertex(center - right * 0.5f + up * 0.5f, normal, {0, 1});
    auto v2 = b.Vertex(center + right * 0.5f + up * 0.5f, normal, {1, 1});
    auto v3 = b.Vertex(center + right * 0.5f - up * 0.5f, normal, {1, 0});
    b.Quad(v0, v1, v2, v3);
}

// Rings of a sphere of `radius` whose upper half is raised by `stretch` and lower half lowered by
// it (a capsule when stretch > 0).
void RoundShape(Builder& b, float radius, float stretch, int segments, int rings) {
    for (int ring = 0; ring <= rings; ++ring) {
        float polar = Pi * static_cast<float>(ring) / static_cast<float>(rings); // 0 at the top
        float y = std::cos(polar), ringRadius = std::sin(polar);
        // With the capsule's radius and stretch of 0.5, the top pole (y = 1) lies at 0.5 + 0.5 = 1
        // and the bottom pole at −1.
        float shift = y >= 0.0f ? stretch : -stretch;
        // The extra vertex at the end repeats the first one's place, because the seam needs both u
        // = 0 and u = 1: 24 segments take 25 vertices.
        for (int segment = 0; segment <= segments; ++segment) {
            float azimuth = 2.0f * Pi * static_cast<float>(segment) / static_cast<float>(segments);
            Vector3 normal(ringRadius * std::sin(azimuth), y, ringRadius * std::cos(azimuth));
            b.Vertex(normal * radius + Vector3(0, shift, 0), normal,
                     {static_cast<float>(segment) / segments, 1.0f - static_cast<float>(ring) / rings});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            auto top = static_cast<std::uint32_t>(ring) * row + static_cast<std::uint32_t>(segment);
            auto bottom = top + row;
            // Seen from outside, segments advance from right to left, so clockwise order starts at
            // the lower right corner.
            b.Quad(bottom, bottom + 1, top + 1, top);
        }
}

} // namespace

const char* PrimitiveMeshes::Name(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::Quad:
        return "Quad";
    case PrimitiveType::Cube:
        return "Cube";
    case PrimitiveType::Sphere:
        return "Sphere";
    case PrimitiveType::Capsule:
        return "Capsule";
    case PrimitiveType::Plane:
        return "Plane";
    }
    // Reached only by a value outside the enum, for which Build returns an empty mesh.
    return "Primitive";
}

std::unique_ptr<Mesh> PrimitiveMeshes::Build(PrimitiveType type) {
    Builder b;
    const Vector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    switch (type) {
    case PrimitiveType::Quad:
        Face(b, Vector3(0), x, y, -z);
        break;
    case PrimitiveType::Cube:
        // Each face adds its own four vertices, 24 in all, because faces meeting at a corner need
        // different normals there.
        Face(b, -z * 0.5f, x, y, -z);
        Face(b, z * 0.5f, -x, y, z);
        Face(b, x * 0.5f, z, y, x);
        Face(b, -x * 0.5f, -z, y, -x);
        Face(b, y * 0.5f, x, z, y);
        Face(b, -y * 0.5f, x, -z, -y);
        break;
    case PrimitiveType::Sphere:
        RoundShape(b, 0.5f, 0.0f, 24, 16);
        break;
    case PrimitiveType::Capsule:
        RoundShape(b, 0.5f, 0.5f, 24, 16);
        break;
    case PrimitiveType::Plane: {
        constexpr int cells = 10;
        for (int row = 0; row <= cells; ++row)
            for (int column = 0; column <= cells; ++column) {
                float u = static_cast<float>(column) / cells, v = static_cast<float>(row) / cells;
                b.Vertex(Vector3(5.0f - 10.0f * u, 0.0f, 5.0f - 10.0f * v), y, {u, v});
            }
        for (std::uint32_t row = 0; row < cells; ++row)
            for (std::uint32_t column = 0; column < cells; ++column) {
                // A row holds 11 vertices, so row 2, column 3 gives a = 25 and the corners 25, 36,
                // 37, 26.
                std::uint32_t a = row * (cells + 1) + column;
                b.Quad(a, a + cells + 1, a + cells + 2, a + 1);
            }
        break;
    }
    }
    return b.Finish(Name(type));
}

} // namespace bl
