/*
 * Builds ready-made scene objects by joining a shared render mesh, the default material and a
 * collider chosen by shape.
 */
#include "engine/assembly/Primitives.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"

namespace bl {
namespace {

// Box, sphere and capsule get no dimensions here, so the colliders' defaults have to match the
// primitive meshes. Quad and plane take their triangles from the mesh itself.
void AddCollider(GameObject& object, PrimitiveType type, const Mesh& mesh) {
    switch (type) {
    case PrimitiveType::Quad:
    case PrimitiveType::Plane:
        object.AddComponent<MeshCollider>().SetMesh(mesh.Vertices(), mesh.Indices());
        break;
    case PrimitiveType::Cube:
        object.AddComponent<BoxCollider>();
        break;
    case PrimitiveType::Sphere:
        object.AddComponent<SphereCollider>();
        break;
    case PrimitiveType::Capsule:
        object.AddComponent<CapsuleCollider>();
        break;
    }
}

} // namespace

GameObject& Primitives::Create(World& world, PrimitiveType type, const std::string& name) {
    GameObject& object = world.CreateObject(name.empty() ? Name(type) : name);
    RenderAssets& assets = world.System<RenderAssets>();
    Mesh& mesh = assets.PrimitiveMesh(type);
    // The filter keeps a plain pointer to a mesh that all objects of this type share: changing its
    // vertices through one object would show on the others.
    object.AddComponent<MeshFilter>().mesh = &mesh;
    object.AddComponent<MeshRenderer>().SetSharedMaterial(assets.DefaultMaterial());
    AddCollider(object, type, mesh);
    return object;
}

} // namespace bl
