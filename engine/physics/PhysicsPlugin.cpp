/*
 * Describes the physics folder to the engine as one Plugin value: a name, a function that
 * registers the component types and a function that gives a world its PhysicsSystem.
 */
#include "engine/physics/PhysicsPlugin.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace bl {

namespace {

void RegisterTypes() {
    TypeRegistry& registry = TypeRegistry::Get();
    // The abstract base first, so that reference fields of other types name it.
    registry.Register<Collider>("Collider");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<Rigidbody>("Rigidbody");
}

void Install(World& world) {
    world.AddSystem<PhysicsSystem>();
}

} // namespace

const Plugin& PhysicsPlugin() {
    // Built on the first call and shared by later ones. It holds only the functions' addresses, so
    // asking for the plugin neither registers nor installs anything.
    static const Plugin plugin{"physics", &RegisterTypes, &Install};
    return plugin;
}

} // namespace bl
