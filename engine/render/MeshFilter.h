#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderAssets.h"

namespace bl {

/// Holds the mesh that the object's mesh renderer draws and its bounds come from.
class MeshFilter final : public Component {
public:
    /// A built-in shape a scene can name for the filter; None leaves the mesh to code. The others
    /// follow PrimitiveType in order.
    enum class Primitive { None, Quad, Cube, Sphere, Capsule, Plane };

    /// = none. The mesh drawn; a none mesh draws nothing.
    Ref<Mesh> mesh;
    /// = None. At creation a filter without a mesh gets the shared mesh of this primitive.
    Primitive primitive = Primitive::None;

    void OnCreate() override {
        if (primitive != Primitive::None && !mesh)
            mesh = &GetWorld().System<RenderAssets>().PrimitiveMesh(
                static_cast<PrimitiveType>(static_cast<int>(primitive) - 1));
    }

    static void Reflect(TypeBuilder<MeshFilter>& type) {
        type.EnumField("primitive", &MeshFilter::primitive,
                       {{"None", 0}, {"Quad", 1}, {"Cube", 2}, {"Sphere", 3}, {"Capsule", 4}, {"Plane", 5}})
            .SinglePerObject();
    }
};

} // namespace bl
