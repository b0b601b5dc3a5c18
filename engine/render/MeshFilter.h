#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Mesh.h"

namespace bl {

/// Holds the mesh that the object's mesh renderer draws and its bounds come from.
class MeshFilter final : public Component {
public:
    /// = none. The mesh drawn; a none mesh draws nothing.
    Ref<Mesh> mesh;

    static void Reflect(TypeBuilder<MeshFilter>& type) { type.SinglePerObject(); }
};

} // namespace bl
