/*
 * Mirrors colliders and rigid bodies into a Bullet world, steps it, and turns its contacts into
 * enter, stay and exit calls on components. Components hold a slot index into the tables of Impl;
 * Ops changes those tables and Queries reads them. A fixed step syncs poses and settings into
 * Bullet, steps, writes dynamic poses back, detects contacts again, compares them with the
 * previous pairs and delivers events. Ray and overlap queries run the same sync first, then test
 * exact shapes on broadphase candidates. Changes to a body's parts mark it dirty, and
 * FlushDirtyBodies must follow before Bullet uses it.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/ShapeGeometry.h"
#include "engine/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>

namespace bl {

namespace {

// Broadphase groups. A pair is tested when at least one side belongs to a body; solid pairs also
// need a dynamic side, since nothing else responds to contact.
constexpr int StaticGroup = 1;
constexpr int DynamicGroup = 2;
constexpr int KinematicGroup = 4;
// Combined with the group of what the trigger rides on, so one object can carry two bits: a
// trigger on a kinematic body has 4 | 8 = 12.
constexpr int TriggerGroup = 8;
/// A body without solid colliders: simulated, but it touches nothing.
constexpr int NoContactGroup = 16;

/// Solid colliders closer than this count as touching (metres).
constexpr float ContactOffset = 0.01f;
/// Queries reach at most this far (metres).
constexpr float MaxQueryDistance = 1.0e5f;

btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBullet(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
// The argument order differs between the two libraries: Bullet's constructor takes x, y, z, w,
// while this one takes w first.
Quaternion FromBullet(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
// Carries no scale. Shapes are built at their scaled size, so a rigid frame is enough to place
// them.
btTransform Frame(const Vector3& origin, const Quaternion& rotation) {
    return btTransform(ToBullet(rotation), ToBullet(origin));
}

// The & 31 keeps the shift within the width of the mask: layer 33 would test bit 1, the same as
// layer 1.
bool InMask(const Collider& collider, LayerMask mask) {
    return ((1u << (static_cast<unsigned>(collider.GetGameObject().Layer()) & 31u)) & mask) != 0;
}

// Once installed, this replaces Bullet's own group and mask test, which is why objects are added
// with a mask of -1 and the group bits alone decide here.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override {
        const int g0 = proxy0->m_collisionFilterGroup, g1 = proxy1->m_collisionFilterGroup;
        // The placeholder sphere of a body without solid parts must not touch anything. The body's
        // triggers are separate objects without this bit, so they still report.
        if ((g0 | g1) & NoContactGroup)
            return false;
        // Triggers on a body carry its group too, so they count as body sides. Two static objects
        // stop here, even if one is a trigger.
        const bool body0 = g0 & (DynamicGroup | KinematicGroup), body1 = g1 & (DynamicGroup | KinematicGroup);
        if (!body0 && !body1)
            return false;
        const auto* o0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // The second user index is the body slot, -1 for static objects. Without the >= 0 test,
        // two objects that have no body would look like parts of the same one.
        if (o0->getUserIndex2() >= 0 && o0->getUserIndex2() == o1->getUserIndex2())
            return false; // parts of one body never meet
        // Comes before the dynamic test, so a kinematic trigger (12) still pairs with a static
        // collider (1), and two triggers can pair as well.
        if ((g0 | g1) & TriggerGroup)
            return true;
        // Kinematic against static gives 4 | 1 = 5, which lacks bit 2 and is dropped; dynamic
        // against static gives 2 | 1 = 3 and is kept.
        return ((g0 | g1) & DynamicGroup) != 0;
    }
};

/// The values a collider's shape was built from; a difference means a rebuild.
struct ShapeKey {
    ColliderShape kind = ColliderShape::Box;
    // Unscaled values from the component. The scale a shape was built at is kept apart, in
    // ColliderEntry::builtScale, and both must match for a shape to be kept.
    std::array<float, 8> values{};
    // Catches changes the other fields can't show, such as mesh vertices edited in place, where
    // the counts and the address stay the same.
    std::uint32_t version = 0;
    std::size_t vertexCount = 0, indexCount = 0;
    // Compared as an address and not read through, so it may outlive the array it came from.
    const void* vertexData = nullptr;
    bool operator==(const ShapeKey&) const = default;

    /// Whether the collider (of this key's kind) still has the values the key was taken from.
    bool Matches(const Collider& collider) const {
        // Compares against the live component without building a second key, as this runs for each
        // registered collider on each sync. The casts below rely on the collider being of this
        // key's kind.
        if (collider.ShapeVersion() != version)
            return false;
        switch (kind) {
        case ColliderShape::Box: {
            const auto& box = static_cast<const BoxCollider&>(collider);
            return box.center == Vector3(values[0], values[1], values[2]) &&
                   box.size == Vector3(values[3], values[4], values[5]);
        }
        case ColliderShape::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(collider);
            return sphere.center == Vector3(values[0], values[1], values[2]) && sphere.radius == values[3];
        }
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            return capsule.center == Vector3(values[0], values[1], values[2]) &&
                   capsule.radius == values[3] && capsule.height == values[4] &&
                   static_cast<float>(capsule.direction) == values[5];
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            return mesh.vertices.size() == vertexCount && mesh.indices.size() == indexCount &&
                   mesh.vertices.data() == vertexData;
        }
        }
        // A kind without a case counts as changed, which sends the collider down the full sync
        // path.
        return false;
    }

    // Fields a kind doesn't use stay zero, so the defaulted comparison of two keys of one kind
    // depends just on the values that matter.
    static ShapeKey Of(const Collider& collider) {
        ShapeKey key;
        key.kind = collider.Shape();
        key.version = collider.ShapeVersion();
        switch (key.kind) {
        case ColliderShape::Box: {
            const auto& box = static_cast<const BoxCollider&>(collider);
            key.values = {box.center.x, box.center.y, box.center.z, box.size.x, box.size.y, box.size.z, 0, 0};
            break;
        }
        case ColliderShape::Sphere: {
            const auto& sphere = static_cast<const SphereCollider&>(collider);
            key.values = {sphere.center.x, sphere.center.y, sphere.center.z, sphere.radius, 0, 0, 0, 0};
            break;
        }
        case ColliderShape::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider&>(collider);
            key.values = {capsule.center.x,
                          capsule.center.y,
                          capsule.center.z,
                          capsule.radius,
                          capsule.height,
                          static_cast<float>(capsule.direction),
                          0,
                          0};
            break;
        }
        case ColliderShape::Mesh: {
            const auto& mesh = static_cast<const MeshCollider&>(collider);
            key.vertexCount = mesh.vertices.size();
            key.indexCount = mesh.indices.size();
            key.vertexData = mesh.vertices.data();
            break;
        }
        }
        return key;
    }
};

/// The local poses of a transform and its ancestors when last read: comparing them tells cheaply
/// whether the world pose may have changed, without composing any matrix.
struct PoseChain {
    struct Link {
        // Identity for comparison: a different address at the same depth means the object, or one
        // above it, was given another parent.
        const Transform* transform = nullptr;
        Vector3 position{0.0f};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1.0f};
    };
    std::vector<Link> links;

    bool Matches(const Transform& transform) const {
        std::size_t i = 0;
        for (const Transform* at = &transform; at; at = at->Parent(), ++i) {
            // The chain is now longer than the stored one, so a parent was added above.
            if (i >= links.size())
                return false;
            const Link& link = links[i];
            if (link.transform != at || link.position != at->LocalPosition() ||
                link.rotation != at->LocalRotation() || link.scale != at->LocalScale())
                return false;
        }
        // Catches a chain that got shorter: with three links stored and the object now a root, the
        // loop ends with i at 1 and the poses count as changed.
        return i == links.size();
    }
    // Clearing keeps the vector's capacity, so capturing again at the same depth doesn't allocate.
    void Capture(const Transform& transform) {
        links.clear();
        for (const Transform* at = &transform; at; at = at->Parent())
            links.push_back({at, at->LocalPosition(), at->LocalRotation(), at->LocalScale()});
    }
};

/// A Bullet shape with the mesh arrays it may point into.
struct ShapeHolder {
    // Members are destroyed in reverse order, so the shape goes before the index array it refers
    // to, and that goes before these buffers. Keep this order.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape;
    /// The triangle tree of a mesh with triangles, else nullptr.
    btBvhTriangleMeshShape* mesh = nullptr;
};

// One slot of Impl::colliders. A free slot has a null collider and default values. Adding a
// collider may move the whole table, so a reference to an entry must not be used after component
// hooks have run.
struct ColliderEntry {
    Collider* collider = nullptr;
    /// The collider's own transform (fixed for its life).
    const Transform* transform = nullptr;
    // Copied into pairs and events, so that code running after hooks can ask whether the collider
    // is still there instead of trusting a raw pointer.
    Ref<Collider> ref;
    /// Body slot it belongs to (-1: static) and its child index in the body's compound shape.
    int body = -1;
    // Stays -1 from Attach until RebuildBody places the part; SyncCollider takes a value outside
    // the built shape as a sign that a rebuild is due.
    int child = -1;
    // The role the entry was attached with. SyncCollider compares it with the component's
    // isTrigger to notice a switch.
    bool trigger = false;
    ShapeKey key;
    // Scale is part of the Bullet shape's dimensions, so another scale calls for another shape,
    // not just another transform.
    Vector3 builtScale{1.0f};
    Matrix4 matrix{0.0f};
    PoseChain chain;
    // The direct parent at the last pose read. When it differs, the owning body is looked up
    // again.
    const Transform* parent = nullptr;
    // World-space geometry from the last ReadPose. Queries test against this, not the Bullet
    // shape, except for mesh triangles.
    ShapeGeometry geometry;
    std::unique_ptr<ShapeHolder> shape;
    /// Own collision object of a static or trigger collider (solid body parts have none).
    std::unique_ptr<btCollisionObject> object;
};

// One slot of Impl::bodies, with the settings last given to Bullet. ApplyBodyState compares them
// with the component to see what changed. A free slot has a null body.
struct BodyEntry {
    Rigidbody* body = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    // Bullet needs a shape even for a body without solid parts. It also supplies that body's
    // inertia: a sphere of radius 0.5 and mass 1 gives 0.4 * 1 * 0.25 = 0.1 about each axis.
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> rigid;
    // Collider slots in the order of the compound's children, so a child index from a contact can
    // be used as an index here. Removing one shifts the rest, hence the rebuild after it.
    std::vector<int> solids;
    std::vector<int> triggers;
    // In the object's local frame before scale: the body matrix applies the scale in BodyFrame,
    // and WriteBack multiplies by it explicitly.
    Vector3 centerOfMass{0.0f};
    Matrix4 matrix{0.0f};
    PoseChain chain;
    Vector3 scale{1.0f};
    Quaternion rotation{1, 0, 0, 0};
    /// From the body's frame (centre of mass, object rotation) to its Bullet body's frame: the
    /// identity for a compound, the part's own rotation for a single convex part.
    btTransform offset = btTransform::getIdentity();
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    bool dirty = true;
    // Covers the rigid body and the body's trigger objects together, as they enter and leave the
    // Bullet world as one.
    bool inWorld = false;
    /// Being removed: its parts are let go one by one and it is never rebuilt.
    bool leaving = false;
};

// Two touching colliders by slot, with a below b. The contact range indexes Impl::contacts of the
// step that made the pair, so it means nothing once a later step has refilled that list.
struct Pair {
    std::uint64_t key = 0;
    int a = -1, b = -1;
    bool trigger = false;
    Ref<Collider> refA, refB;
    int contactBegin = 0, contactCount = 0;
};

struct RawContact {
    std::uint64_t key = 0;
    // Running number within a step, used to break ties when sorting.
    int order = 0;
    int a = -1, b = -1;
    bool trigger = false;
    Vector3 point{0.0f};
    /// Points from b towards a.
    Vector3 normal{0.0f};
    float separation = 0.0f;
};

enum class Phase { Enter, Stay, Exit };

struct Event {
    Phase phase = Phase::Enter;
    Pair pair;
};

// Sorts by lower slot, then higher slot, with the trigger flag in bit 0. For slots 2 and 5 as a
// trigger: (2 << 33) | (5 << 1) | 1 = 17179869195. Callers must pass the lower slot first, or one
// pair would get two keys. With the flag in the key, a pair that changes role ends as one kind and
// starts as the other.
std::uint64_t PairKey(int lo, int hi, bool trigger) {
    return (static_cast<std::uint64_t>(lo) << 33) | (static_cast<std::uint64_t>(hi) << 1) |
           (trigger ? 1u : 0u);
}

/// Calls `call` on each enabled component of an active object; tolerates hooks that add, destroy
/// or disable components meanwhile.
template <class F> void Notify(GameObject* object, F&& call) {
    if (!object || object->IsDestroyed() || !object->ActiveInHierarchy())
        return;
    // Reads the list and its size anew on each pass, since a hook may change the list and would
    // invalidate an iterator.
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        Component* component = object->Components()[i].get();
        if (!component->IsDestroyed() && component->Enabled())
            call(*component);
    }
}

// Collects the nearest triangle hit along a ray in the mesh's frame; fraction runs from 0 at the
// start of the ray to 1 at its end.
struct MeshRayCallback : btTriangleRaycastCallback {
    MeshRayCallback(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int, int) override {
        normal = hitNormalLocal;
        fraction = hitFraction;
        hit = true;
        // Bullet takes the returned fraction as the new end of the ray, so later reports are
        // nearer ones and the last report stored is the nearest hit.
        return hitFraction;
    }
    btVector3 normal{0, 0, 0};
    btScalar fraction = 1;
    bool hit = false;
};

// Keeps the best result over several traversals, so MeshClosestPoint can reuse one callback while
// its search box grows; meeting a triangle again changes nothing.
struct MeshClosestCallback : btTriangleCallback {
    explicit MeshClosestCallback(const Vector3& p) : point(p) {}
    void processTriangle(btVector3* t, int, int) override {
        Vector3 q =
            geometry::ClosestPointOnTriangle(point, FromBullet(t[0]), FromBullet(t[1]), FromBullet(t[2]));
        float d = glm::dot(q - point, q - point);
        if (d < bestSquared) {
            bestSquared = d;
            closest = q;
        }
    }
    Vector3 point;
    Vector3 closest{0.0f};
    float bestSquared = std::numeric_limits<float>::max();
};

struct MeshWithinCallback : btTriangleCallback {
    MeshWithinCallback(const Vector3& p, float r) : point(p), radiusSquared(r * r) {}
    void processTriangle(btVector3* t, int, int) override {
        // The callback has no way to stop the traversal, so the remaining triangles are passed
        // over cheaply.
        if (within)
            return;
        Vector3 q =
            geometry::ClosestPointOnTriangle(point, FromBullet(t[0]), FromBullet(t[1]), FromBullet(t[2]));
        // The boundary counts: a triangle exactly 2 away is within a radius of 2, as 4 <= 4.
        within = glm::dot(q - point, q - point) <= radiusSquared;
    }
    Vector3 point;
    float radiusSquared;
    bool within = false;
};

} // namespace

// The Bullet world is declared after the dispatcher, broadphase and solver it points to, so it is
// destroyed before them. The collider and body tables come later still and go first, which is why
// the destructor of PhysicsWorld must empty the world beforehand.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::vector<ColliderEntry> colliders;
    /// Transform::PoseVersion() when every pose was last synced; while it is unchanged no
    /// transform chain needs comparing.
    std::uint64_t syncedPoseVersion = ~std::uint64_t(0);
    // Freed slots are reused instead of closing the gap, because components, pairs and Bullet user
    // indices refer to slots by number.
    std::vector<int> freeColliders;
    // Live entries; the size of the table also counts free slots.
    int colliderCount = 0;
    std::vector<BodyEntry> bodies;
    std::vector<int> freeBodies;
    int bodyCount = 0;
    /// Shapes replaced during a sync, kept until the compounds that used them are rebuilt.
    std::vector<std::unique_ptr<ShapeHolder>> retired;

    /// Current overlaps and contacts, sorted by key.
    std::vector<Pair> pairs;
    // Swapped with pairs after each step, so both buffers keep their capacity.
    std::vector<Pair> nextPairs;
    std::vector<RawContact> contacts;
    std::vector<Event> events;
    // Refilled for each side of each solid event, so its contents hold just for the duration of
    // one report.
    Collision collision;
    // Reused by overlap queries to save an allocation per query, so one overlap traversal must not
    // start inside another.
    btNodeStack nodeStack;

    Impl() {
        // Bullet then refreshes bounds of active objects alone. Sleeping static volumes need
        // updateSingleAabb when they move, which the sync does.
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    }
};

// ---- construction ----

PhysicsWorld::PhysicsWorld(World& world) : WorldSystem(world), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(ToBullet(gravity_));
    impl_->pairs.reserve(64);
    impl_->nextPairs.reserve(64);
    impl_->contacts.reserve(256);
    impl_->events.reserve(64);
    impl_->collision.contacts.reserve(16);
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet's world touches its objects when it goes, so take them out first.
    Impl& s = *impl_;
    // Covers static colliders and triggers, including triggers on bodies. Clearing the back
    // pointers lets a component that outlives this world see that it is no longer registered.
    for (ColliderEntry& e : s.colliders) {
        if (e.object)
            s.world.removeCollisionObject(e.object.get());
        if (e.collider) {
            e.collider->physicsWorld_ = nullptr;
            e.collider->physicsSlot_ = -1;
        }
    }
    // Removes just the rigid body, not through RemoveBodyFromWorld, since the loop above has
    // already taken the triggers out.
    for (BodyEntry& b : s.bodies) {
        if (b.rigid && b.inWorld)
            s.world.removeRigidBody(b.rigid.get());
        if (b.body) {
            b.body->physicsWorld_ = nullptr;
            b.body->physicsSlot_ = -1;
        }
    }
}

int PhysicsWorld::ColliderCount() const {
    return impl_->colliderCount;
}
int PhysicsWorld::BodyCount() const {
    return impl_->bodyCount;
}

// Bodies carry BT_DISABLE_WORLD_GRAVITY, so setting it on the Bullet world doesn't reach them.
// Each gets its own value here: zero if it is kinematic or doesn't use gravity.
void PhysicsWorld::SetGravity(const Vector3& gravity) {
    gravity_ = gravity;
    impl_->world.setGravity(ToBullet(gravity));
    for (BodyEntry& b : impl_->bodies)
        if (b.body)
            b.rigid->setGravity(b.gravity && !b.kinematic ? ToBullet(gravity) : btVector3(0, 0, 0));
}

// Answers from the role given at the last attach and doesn't walk the hierarchy. Null means a
// static collider or one not registered here.
Rigidbody* PhysicsWorld::BodyOf(const Collider& collider) const {
    if (collider.physicsWorld_ != this)
        return nullptr;
    int body = impl_->colliders[collider.physicsSlot_].body;
    return body >= 0 ? impl_->bodies[body].body : nullptr;
}

// ---- shapes ----

namespace {

// Refreshes the entry's pose, parent and world geometry without touching Bullet or builtScale. The
// scale is returned so that the caller can compare it with the scale the shape was built at.
Vector3 ReadPose(ColliderEntry& e) {
    const Transform& t = e.collider->GetTransform();
    e.matrix = t.LocalToWorldMatrix();
    e.chain.Capture(t);
    e.parent = t.Parent();
    Vector3 scale = t.LossyScale();
    e.geometry = ShapeGeometry::Of(*e.collider, Vector3(e.matrix[3]), t.Rotation(), scale);
    return scale;
}

btTransform ColliderFrame(const ColliderEntry& e) {
    return Frame(e.geometry.center, e.geometry.rotation);
}

// Builds from geometry that already includes scale. The result may point into the holder's own
// arrays, so the holder must live as long as anything uses the shape.
std::unique_ptr<ShapeHolder> BuildShape(const Collider& collider, const ShapeGeometry& g) {
    auto holder = std::make_unique<ShapeHolder>();
    switch (g.kind) {
    case ColliderShape::Box:
        holder->shape = std::make_unique<btBoxShape>(ToBullet(g.halfExtents));
        break;
    case ColliderShape::Sphere:
        holder->shape = std::make_unique<btSphereShape>(g.radius);
        break;
    case ColliderShape::Capsule:
        // Bullet's capsule height is the distance between the cap centres, without the caps:
        // radius 0.5 and half segment 0.5 give a height of 1 and an overall length of 2.
        if (g.axis == 0)
            holder->shape = std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfSegment);
        else if (g.axis == 2)
            holder->shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2.0f * g.halfSegment);
        else
            holder->shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfSegment);
        break;
    case ColliderShape::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(collider);
        // The tree holds the vertices scaled, so its frame is rigid and its distances are world ones.
        for (const Vector3& v : mesh.vertices) {
            Vector3 scaled = v * g.scale;
            holder->meshVertices.insert(holder->meshVertices.end(), {scaled.x, scaled.y, scaled.z});
        }
        const std::size_t n = mesh.vertices.size();
        // A trailing incomplete triple is ignored, so 7 indices give two triangles. Triangles
        // naming a vertex that doesn't exist are left out, because Bullet would read past the
        // array without checking.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            if (mesh.indices[i] < n && mesh.indices[i + 1] < n && mesh.indices[i + 2] < n)
                holder->meshIndices.insert(holder->meshIndices.end(),
                                           {static_cast<int>(mesh.indices[i]),
                                            static_cast<int>(mesh.indices[i + 1]),
                                            static_cast<int>(mesh.indices[i + 2])});
        // With no usable triangle the mesh pointer stays null, and the queries take that to mean
        // there is nothing to hit.
        if (holder->meshIndices.empty()) {
            holder->shape = std::make_unique<btEmptyShape>();
            break;
        }
        // Bullet keeps pointers to these buffers instead of copying them, so the two vectors must
        // not grow after this.
        holder->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(holder->meshIndices.size() / 3), holder->meshIndices.data(), 3 * sizeof(int),
            static_cast<int>(n), holder->meshVertices.data(), 3 * sizeof(btScalar));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(holder->meshArray.get(), true);
        // Taken before the pointer is moved into the base type, so queries can use the triangle
        // tree without a cast.
        holder->mesh = shape.get();
        holder->shape = std::move(shape);
        break;
    }
    }
    return holder;
}

} // namespace

// The work on the private state, as a nested type so that it reaches the components' slots.

struct PhysicsWorld::Ops {
    // An Ops is a short-lived view made for one call; state that must last belongs in Impl.
    PhysicsWorld& w;
    Impl& s;
    /// Set by Sync: nothing has moved since the last sync.
    bool posesUnchanged = false;

    // Finds the nearest body, starting at the collider's own object and going up. A body not
    // registered with this world is passed over, and RemoveBody relies on that when it looks for
    // new owners.
    int FindBody(const Collider& collider) const {
        for (const Transform* t = &collider.GetTransform(); t; t = t->Parent())
            for (const auto& component : t->GetGameObject().Components())
                if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->physicsWorld_ == &w)
                    return body->physicsSlot_;
        return -1;
    }

    /// Whether a collider's object lives on, active, after the collider stops taking part: then
    /// its components hear that the collider's contacts ended.
    static bool ObjectStays(const Collider& collider) {
        const GameObject& object = collider.GetGameObject();
        return !object.IsDestroyed() && object.ActiveInHierarchy();
    }

    bool IsDynamic(int colliderSlot) const {
        int body = s.colliders[colliderSlot].body;
        return body >= 0 && !s.bodies[body].kinematic;
    }

    // For a kinematic body this is the velocity Bullet derived from its motion; for a dynamic one
    // it is the component's copy, which WriteBack refreshes before contacts are reported.
    Vector3 VelocityOf(int colliderSlot) const {
        int body = s.colliders[colliderSlot].body;
        if (body < 0)
            return Vector3(0.0f);
        const BodyEntry& b = s.bodies[body];
        return b.kinematic ? FromBullet(b.rigid->getLinearVelocity()) : b.body->linearVelocity_;
    }

    // Origin at the world centre of mass, with the object's rotation. The matrix applies scale to
    // the offset, but the frame itself has none.
    btTransform BodyFrame(const BodyEntry& b) const {
        return Frame(Vector3(b.matrix * Vector4(b.centerOfMass, 1.0f)), b.rotation);
    }

    /// Where the Bullet body stands for the body's object pose.
    btTransform RigidFrame(const BodyEntry& b) const { return BodyFrame(b) * b.offset; }

    // Records the pose without moving the Bullet body. Captured after our own writes, the chain
    // keeps the next sync from taking them for changes made by game code.
    void ReadBodyPose(BodyEntry& b) {
        const Transform& t = b.body->GetTransform();
        b.matrix = t.LocalToWorldMatrix();
        b.chain.Capture(t);
        b.scale = t.LossyScale();
        b.rotation = t.Rotation();
    }

    void AddObject(ColliderEntry& e, int slot) {
        const bool onBody = e.body >= 0;
        const bool kinematic = onBody && s.bodies[e.body].kinematic;
        // A trigger riding on a dynamic body is kinematic to Bullet as well, since this code moves
        // it and the solver must not.
        int flags = onBody ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (e.trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        e.object->setCollisionFlags(flags);
        // Both indices must be set before the object is added, because insertion into the
        // broadphase can already call PairFilter, which reads them.
        e.object->setUserIndex(slot);
        e.object->setUserIndex2(e.body);
        // A trigger on a dynamic body gets 2 | 8 = 10 and a plain static collider gets 1.
        int group = onBody ? (kinematic ? KinematicGroup : DynamicGroup) : StaticGroup;
        if (e.trigger)
            group |= TriggerGroup;
        s.world.addCollisionObject(e.object.get(), group, -1);
        // Static volumes sleep so that Bullet leaves their bounds alone; the sync updates them.
        e.object->forceActivationState(onBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    }

    // Configure the body before this: the group is fixed on insertion, and Bullet sorts bodies
    // into its moving set by their flags at that moment.
    void AddBodyToWorld(BodyEntry& b) {
        // A dynamic body without solid parts gets 2 | 16 = 18, and PairFilter rejects its
        // placeholder sphere.
        const int group =
            (b.kinematic ? KinematicGroup : DynamicGroup) | (b.solids.empty() ? NoContactGroup : 0);
        s.world.addRigidBody(b.rigid.get(), group, -1);
        b.rigid->forceActivationState(DISABLE_DEACTIVATION);
        for (int slot : b.triggers)
            AddObject(s.colliders[slot], slot);
        b.inWorld = true;
    }

    // Does nothing for a body that is already out, so callers needn't check first.
    void RemoveBodyFromWorld(BodyEntry& b) {
        if (!b.inWorld)
            return;
        s.world.removeRigidBody(b.rigid.get());
        for (int slot : b.triggers)
            s.world.removeCollisionObject(s.colliders[slot].object.get());
        b.inWorld = false;
    }

    // Applies the entry's settings to the rigid body. Inertia and sweep size come from the current
    // collision shape, so a new shape must be set first.
    void ConfigureRigid(BodyEntry& b) {
        btRigidBody& r = *b.rigid;
        btCollisionShape* shape = r.getCollisionShape();
        if (b.kinematic) {
            r.setMassProps(0, btVector3(0, 0, 0));
            r.setLinearVelocity(btVector3(0, 0, 0));
            r.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(b.mass, inertia);
            r.setMassProps(b.mass, inertia);
        }
        // Mass 0 marks a body static in Bullet; a kinematic body must stay in the moving set.
        int flags = r.getCollisionFlags() &
                    ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (b.kinematic)
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        r.setCollisionFlags(flags);
        r.updateInertiaTensor();
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Has to follow setMassProps, because Bullet turns this acceleration into a force using
        // the mass it holds at the time.
        r.setGravity(b.gravity && !b.kinematic ? ToBullet(w.gravity_) : btVector3(0, 0, 0));
        if (b.detection == CollisionDetectionMode::Continuous && !b.kinematic) {
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 half = (hi - lo) * 0.5f;
            // Bullet sweeps the body once it moves more than its smallest half extent in a step. A
            // box of 2 x 1 x 0.2 gives a threshold of 0.1 and a swept sphere of radius 0.08, which
            // fits inside it. The 1e-3 floor matters for very thin shapes, since a threshold of 0
            // turns sweeping off.
            btScalar smallest = std::max(btScalar(1e-3), std::min(half.x(), std::min(half.y(), half.z())));
            r.setCcdMotionThreshold(smallest);
            r.setCcdSweptSphereRadius(smallest * 0.8f);
        } else {
            r.setCcdMotionThreshold(0);
            r.setCcdSweptSphereRadius(0);
        }
        for (int slot : b.triggers) {
            btCollisionObject* object = s.colliders[slot].object.get();
            int objectFlags =
                btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
            object->setCollisionFlags(objectFlags);
        }
    }

    // Works out the centre of mass, assembles the shape around it, then configures and places the
    // body. This happens outside the Bullet world, so that pairs cached for the old shape are
    // dropped and the group is chosen afresh.
    void RebuildBody(int slot) {
        BodyEntry& b = s.bodies[slot];
        RemoveBodyFromWorld(b);
        ReadBodyPose(b);
        // Centre of mass: the volume-weighted centre of the solid parts, in the object's frame.
        const Matrix4 toLocal = glm::inverse(b.matrix);
        Vector3 weighted(0.0f), plain(0.0f);
        float volume = 0.0f;
        for (int part : b.solids) {
            const ColliderEntry& e = s.colliders[part];
            // The geometry centre of a mesh is the origin its vertices are measured from, which
            // may lie far from the triangles, so its bounds are used instead.
            Vector3 center =
                e.geometry.kind == ColliderShape::Mesh ? e.collider->WorldBounds().center : e.geometry.center;
            Vector3 local(toLocal * Vector4(center, 1.0f));
            float v = e.geometry.Volume();
            weighted += local * v;
            plain += local;
            volume += v;
        }
        // Volumes 1 at x = 0 and 3 at x = 4 give (0 + 12) / 4 = 3. Parts without any volume would
        // divide by zero, so they fall back to the plain average, here 2.
        b.centerOfMass = volume > 0.0f      ? weighted / volume
                         : b.solids.empty() ? Vector3(0.0f)
                                            : plain / static_cast<float>(b.solids.size());
        // Uses the centre of mass just computed, so it can't be moved above it.
        const btTransform toBody = BodyFrame(b).inverse();
        // The rigid body may still point at the compound freed here; each branch below gives it
        // another shape before it is used again.
        b.compound.reset();
        b.offset = btTransform::getIdentity();
        if (b.solids.empty()) {
            b.rigid->setCollisionShape(b.placeholder.get());
        } else if (b.solids.size() == 1 && s.colliders[b.solids[0]].shape->shape->isConvex()) {
            // A single convex part is the body's shape itself: Bullet sweeps only convex bodies.
            ColliderEntry& e = s.colliders[b.solids[0]];
            // Chosen so that BodyFrame times offset is the part's own frame, which is where a body
            // using that part's shape directly has to stand.
            b.offset = toBody * ColliderFrame(e);
            b.rigid->setCollisionShape(e.shape->shape.get());
            e.child = 0;
        } else {
            b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.solids.size()));
            for (std::size_t i = 0; i < b.solids.size(); ++i) {
                ColliderEntry& e = s.colliders[b.solids[i]];
                b.compound->addChildShape(toBody * ColliderFrame(e), e.shape->shape.get());
                e.child = static_cast<int>(i);
            }
            b.rigid->setCollisionShape(b.compound.get());
        }
        ConfigureRigid(b);
        const btTransform frame = RigidFrame(b);
        b.rigid->setWorldTransform(frame);
        // With both transforms equal, Bullet doesn't read the rebuild as movement and derive a
        // velocity from it.
        b.rigid->setInterpolationWorldTransform(frame);
        AddBodyToWorld(b);
        b.dirty = false;
    }

    // Rebuilds first and frees retired shapes second, since an old compound may still point at
    // them. Bodies being removed are skipped, as they are out of the Bullet world by then.
    void FlushDirtyBodies() {
        for (std::size_t i = 0; i < s.bodies.size(); ++i)
            if (s.bodies[i].body && s.bodies[i].dirty && !s.bodies[i].leaving)
                RebuildBody(static_cast<int>(i));
        s.retired.clear();
    }

    /// Gives a registered collider its role: a solid part of a body, a trigger riding on a body, or
    /// a static volume.
    void Attach(int slot, int body) {
        // Expects an entry with no role, either new or just detached; otherwise its slot would end
        // up listed twice. Callers flush afterwards, because a solid part only marks its body
        // dirty.
        ColliderEntry& e = s.colliders[slot];
        e.body = body;
        e.child = -1;
        e.trigger = e.collider->isTrigger;
        e.key = ShapeKey::Of(*e.collider);
        e.builtScale = ReadPose(e);
        // Retired instead of freed, since the compound of the body it came from may still use it
        // until the flush.
        if (e.shape)
            s.retired.push_back(std::move(e.shape));
        e.shape = BuildShape(*e.collider, e.geometry);
        if (body >= 0 && !e.trigger) {
            s.bodies[body].solids.push_back(slot);
            s.bodies[body].dirty = true;
            return;
        }
        // Static colliders and triggers get an object of their own, which lets a trigger report
        // separately from its body's solid shape.
        e.object = std::make_unique<btCollisionObject>();
        e.object->setCollisionShape(e.shape->shape.get());
        e.object->setWorldTransform(ColliderFrame(e));
        if (body >= 0) {
            s.bodies[body].triggers.push_back(slot);
            if (!s.bodies[body].inWorld)
                return; // added with its body
        }
        AddObject(e, slot);
    }

    // Takes away the role and the Bullet object but keeps the slot, the shape and the recorded
    // pairs. A collider attached again at once therefore goes on with its overlaps instead of
    // ending and restarting them.
    void Detach(int slot) {
        ColliderEntry& e = s.colliders[slot];
        if (e.body >= 0) {
            BodyEntry& b = s.bodies[e.body];
            if (e.object) {
                if (b.inWorld)
                    s.world.removeCollisionObject(e.object.get());
                std::erase(b.triggers, slot);
            } else {
                // The later parts move down one place, so their child indices are wrong until the
                // rebuild.
                std::erase(b.solids, slot);
                b.dirty = true;
            }
        } else if (e.object) {
            s.world.removeCollisionObject(e.object.get());
        }
        e.object.reset();
        e.body = -1;
        e.child = -1;
    }

    GameObject* BodyObjectOf(int colliderSlot) const {
        int body = s.colliders[colliderSlot].body;
        return body >= 0 ? &s.bodies[body].body->GetGameObject() : nullptr;
    }

    /// Delivers one side of a report: to the collider's object, then to its body's object when
    /// that is another one.
    void Dispatch(Phase phase, bool trigger, Collider& self, GameObject* bodyObject, Collider& other,
                  const Collision* collision) {
        // Hooks can destroy any of the objects involved, so they are held by reference and asked
        // again before each receiver.
        Ref<GameObject> selfObject(&self.GetGameObject());
        // Left null when the body sits on the collider's own object, so that its components aren't
        // called twice.
        Ref<GameObject> bodyRef(bodyObject != &self.GetGameObject() ? bodyObject : nullptr);
        Ref<Collider> otherRef(&other);
        for (int receiverIndex = 0; receiverIndex < 2; ++receiverIndex) {
            GameObject* receiver = receiverIndex == 0 ? selfObject.Get() : bodyRef.Get();
            if (!receiver)
                continue;
            Notify(receiver, [&](Component& c) {
                // A hook may have destroyed the other side; its memory lives to the end of the
                // frame, but it no longer takes part (its exit comes when it leaves).
                if (!otherRef && phase != Phase::Exit)
                    return;
                if (trigger) {
                    if (phase == Phase::Enter)
                        c.OnTriggerEnter(other);
                    else if (phase == Phase::Stay)
                        c.OnTriggerStay(other);
                    else
                        c.OnTriggerExit(other);
                } else if (phase == Phase::Enter) {
                    c.OnCollisionEnter(*collision);
                } else if (phase == Phase::Exit) {
                    c.OnCollisionExit(*collision);
                }
            });
        }
    }

    // Describes the pair as seen by the self side. Raw normals point from b to a, so they are
    // flipped when self is b, and each receiver sees normals pointing towards itself.
    void FillCollision(Collision& out, int selfSlot, int otherSlot, bool selfIsA, int contactBegin,
                       int contactCount) {
        Collider* self = s.colliders[selfSlot].collider;
        Collider* other = s.colliders[otherSlot].collider;
        out.collider = other;
        int otherBody = s.colliders[otherSlot].body;
        out.rigidbody = otherBody >= 0 ? s.bodies[otherBody].body : nullptr;
        out.gameObject = &other->GetGameObject();
        out.relativeVelocity = VelocityOf(selfSlot) - VelocityOf(otherSlot);
        out.contacts.clear();
        for (int i = contactBegin; i < contactBegin + contactCount; ++i) {
            const RawContact& raw = s.contacts[i];
            out.contacts.push_back(
                {raw.point, selfIsA ? raw.normal : -raw.normal, self, other, raw.separation});
        }
    }

    /// Ends every pair of a collider that stops taking part, with exit reports.
    void RemoveColliderAt(int slot, bool selfHears) {
        // Everything the reports need is gathered first, then the slot is released, then the hooks
        // run, so they see finished tables. A hook may add colliders, so the entry reference must
        // not be used in the final loop.
        ColliderEntry& e = s.colliders[slot];
        Collider& self = *e.collider;
        Ref<GameObject> selfBody(BodyObjectOf(slot));
        const Vector3 selfVelocity = VelocityOf(slot);
        Ref<Rigidbody> selfRigidbodyRef(e.body >= 0 ? s.bodies[e.body].body : nullptr);

        std::vector<Pair> ended;
        for (const Pair& p : s.pairs)
            if (p.a == slot || p.b == slot)
                ended.push_back(p);
        // Erased before any hook runs, so a removal started from a hook can't report these pairs a
        // second time. The remaining pairs keep their sorted order.
        std::erase_if(s.pairs, [slot](const Pair& p) { return p.a == slot || p.b == slot; });

        Detach(slot);
        FlushDirtyBodies();
        // This shape can be freed only after the flush has rebuilt the body without it.
        if (e.shape)
            s.retired.push_back(std::move(e.shape));
        s.retired.clear();
        e = ColliderEntry{};
        s.freeColliders.push_back(slot);
        --s.colliderCount;
        self.physicsWorld_ = nullptr;
        self.physicsSlot_ = -1;

        for (const Pair& p : ended) {
            Collider* other = (p.a == slot ? p.refB : p.refA).Get();
            // Checked for each pair, as a hook from an earlier one may have destroyed or
            // unregistered this collider.
            if (!other || other->physicsWorld_ != &w)
                continue;
            const int otherSlot = other->physicsSlot_;
            Collision record;
            if (!p.trigger)
                record = {&self,
                          selfRigidbodyRef.Get(),
                          &self.GetGameObject(),
                          {},
                          VelocityOf(otherSlot) - selfVelocity};
            Dispatch(Phase::Exit, p.trigger, *other, BodyObjectOf(otherSlot), self, &record);
            // The first report may have removed the other collider, in which case its slot is no
            // longer valid to look up.
            if (selfHears && other->physicsWorld_ == &w) {
                if (!p.trigger) {
                    int otherBody = s.colliders[other->physicsSlot_].body;
                    record = {other,
                              otherBody >= 0 ? s.bodies[otherBody].body : nullptr,
                              &other->GetGameObject(),
                              {},
                              selfVelocity - VelocityOf(other->physicsSlot_)};
                }
                Dispatch(Phase::Exit, p.trigger, self, selfBody.Get(), *other, &record);
            }
        }
    }

    /// Brings one collider's role, shape and pose up to date with its object.
    void SyncCollider(int slot) {
        ColliderEntry& e = s.colliders[slot];
        Collider& c = *e.collider;
        const Transform& t = *e.transform;
        // The common case ends here: same role, same shape values and no pose change. The chain is
        // walked only if some transform changed since the last sync.
        if (c.isTrigger == e.trigger && e.key.Matches(c) && (posesUnchanged || e.chain.Matches(t)))
            return;
        const ShapeKey key = ShapeKey::Of(c);
        // The owning body is searched for only when the role or direct parent differs. If the
        // answer is the same body and role, the ordinary pose update below is enough.
        if (c.isTrigger != e.trigger || t.Parent() != e.parent) {
            int body = FindBody(c);
            if (body != e.body || c.isTrigger != e.trigger) {
                Detach(slot);
                Attach(slot, body);
                return;
            }
        }
        const Vector3 scale = ReadPose(e);
        // The new shape is built from the geometry ReadPose has just refreshed.
        if (key != e.key || scale != e.builtScale) {
            e.key = key;
            e.builtScale = scale;
            s.retired.push_back(std::move(e.shape));
            e.shape = BuildShape(c, e.geometry);
            // The object leaves and re-enters the world around the swap, because Bullet caches
            // collision data per pair for the shape it had.
            if (e.object) {
                const bool inWorld = e.body < 0 || s.bodies[e.body].inWorld;
                if (inWorld)
                    s.world.removeCollisionObject(e.object.get());
                e.object->setCollisionShape(e.shape->shape.get());
                e.object->setWorldTransform(ColliderFrame(e));
                if (inWorld)
                    AddObject(e, slot);
            } else {
                s.bodies[e.body].dirty = true;
            }
            return;
        }
        if (e.object) {
            e.object->setWorldTransform(ColliderFrame(e));
            s.world.updateSingleAabb(e.object.get());
            return;
        }
        // A solid part moved: only a move relative to its body needs the body rebuilt.
        BodyEntry& b = s.bodies[e.body];
        // A body using a single convex shape directly has no compound, but still has one part.
        const int parts = b.compound ? b.compound->getNumChildShapes() : 1;
        if (b.dirty || e.child < 0 || e.child >= parts) {
            b.dirty = true;
            return;
        }
        // Measured within the body, whose pose was synced earlier, so a part that merely moves
        // along with its body shows no difference here.
        const btTransform local = BodyFrame(b).inverse() * ColliderFrame(e);
        const btTransform& built = b.compound ? b.compound->getChildTransform(e.child) : b.offset;
        // The tolerances absorb rounding: 1e-10 is a squared length, so 1e-5 m, and 1e-6 on the
        // dot product is a turn of about 0.0028 radians. The inner abs is there because q and -q
        // are the same rotation.
        if ((local.getOrigin() - built.getOrigin()).length2() > 1e-10f ||
            std::abs(std::abs(local.getRotation().dot(built.getRotation())) - 1.0f) > 1e-6f)
            b.dirty = true;
    }

    void ApplyBodyState(int slot) {
        BodyEntry& b = s.bodies[slot];
        Rigidbody& r = *b.body;
        const float mass = r.EffectiveMass();
        if (mass == b.mass && r.isKinematic == b.kinematic && r.useGravity == b.gravity &&
            r.collisionDetectionMode == b.detection)
            return;
        // Switching between kinematic and dynamic changes the broadphase group, which is fixed on
        // insertion, so the body has to be taken out and added again.
        const bool readd = r.isKinematic != b.kinematic;
        // A body turning kinematic drops its velocity, so that it doesn't resume an old motion
        // when it becomes dynamic later.
        if (r.isKinematic && !b.kinematic) {
            r.linearVelocity_ = Vector3(0.0f);
            r.angularVelocity_ = Vector3(0.0f);
        }
        b.mass = mass;
        b.kinematic = r.isKinematic;
        b.gravity = r.useGravity;
        b.detection = r.collisionDetectionMode;
        if (readd && b.inWorld) {
            RemoveBodyFromWorld(b);
            ConfigureRigid(b);
            ApplyVelocity(b);
            AddBodyToWorld(b);
        } else {
            ConfigureRigid(b);
            ApplyVelocity(b);
        }
    }

    // Skips kinematic bodies, whose velocity Bullet works out from their change of pose.
    void ApplyVelocity(BodyEntry& b) {
        if (b.kinematic)
            return;
        b.rigid->setLinearVelocity(ToBullet(b.body->linearVelocity_));
        b.rigid->setAngularVelocity(ToBullet(b.body->angularVelocity_));
    }

    void SyncBody(int slot) {
        BodyEntry& b = s.bodies[slot];
        // Runs before the pose check, since a changed setting doesn't show in any transform.
        ApplyBodyState(slot);
        if (posesUnchanged || b.chain.Matches(b.body->GetTransform()))
            return;
        ReadBodyPose(b);
        const btTransform frame = RigidFrame(b);
        b.rigid->setWorldTransform(frame);
        // A kinematic body keeps its previous frame so that Bullet derives the velocity it pushes
        // with; a dynamic body moved by code is placed, not swept.
        if (!b.kinematic)
            b.rigid->setInterpolationWorldTransform(frame);
        if (b.inWorld)
            s.world.updateSingleAabb(b.rigid.get());
    }

    void Sync() {
        // One counter comparison spares walking the transform chains when nothing has moved, which
        // helps when several queries follow each other.
        posesUnchanged = Transform::PoseVersion() == s.syncedPoseVersion;
        // Bodies first: their parts are placed relative to them.
        for (std::size_t i = 0; i < s.bodies.size(); ++i) {
            Rigidbody* r = s.bodies[i].body;
            if (r && r->IsDestroyed())
                w.RemoveBody(*r);
            else if (r)
                SyncBody(static_cast<int>(i));
        }
        for (std::size_t i = 0; i < s.colliders.size(); ++i) {
            Collider* c = s.colliders[i].collider;
            if (c && c->IsDestroyed())
                RemoveColliderAt(static_cast<int>(i), ObjectStays(*c));
            else if (c)
                SyncCollider(static_cast<int>(i));
        }
        FlushDirtyBodies();
        s.syncedPoseVersion = Transform::PoseVersion();
    }

    /// After a step: move the dynamic bodies' objects and what rides on them.
    void WriteBack() {
        for (BodyEntry& b : s.bodies) {
            if (!b.body || b.kinematic || !b.inWorld)
                continue;
            // Undoes RigidFrame: that is the body frame times offset, so multiplying by the
            // inverse offset gives back the body frame.
            const btTransform frame = b.rigid->getWorldTransform() * b.offset.inverse();
            const Quaternion rotation = glm::normalize(FromBullet(frame.getRotation()));
            const Vector3 origin = FromBullet(frame.getOrigin());
            Transform& t = b.body->GetTransform();
            t.SetRotation(rotation);
            // The frame's origin is the centre of mass, not the object's position. With centre (0,
            // 1, 0), scale 2, no rotation and the origin at y = 5, the object goes to y = 5 - 2 =
            // 3.
            t.SetPosition(origin - rotation * (b.scale * b.centerOfMass));
            b.body->linearVelocity_ = FromBullet(b.rigid->getLinearVelocity());
            b.body->angularVelocity_ = FromBullet(b.rigid->getAngularVelocity());
            // Captures the pose just written, so the next sync doesn't take the simulation's own
            // movement for a move by game code.
            ReadBodyPose(b);
            // Solid parts need just their stored geometry refreshed for queries, as the Bullet
            // body already carries their shapes.
            for (int slot : b.solids)
                ReadPose(s.colliders[slot]);
            for (int slot : b.triggers) {
                ColliderEntry& e = s.colliders[slot];
                ReadPose(e);
                e.object->setWorldTransform(ColliderFrame(e));
            }
        }
    }

    // An object with its own slot names it directly. A rigid body has -1 there, so the contact's
    // index picks among its solid parts, or the first part if the index is out of range.
    int ColliderOfContact(const btCollisionObject* object, int index) const {
        if (object->getUserIndex() >= 0)
            return object->getUserIndex();
        int body = object->getUserIndex2();
        if (body < 0 || body >= static_cast<int>(s.bodies.size()))
            return -1;
        const std::vector<int>& solids = s.bodies[body].solids;
        if (solids.empty())
            return -1;
        return index >= 0 && index < static_cast<int>(solids.size()) ? solids[index] : solids[0];
    }

    void CollectContacts() {
        s.contacts.clear();
        int order = 0;
        const int manifolds = s.dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* manifold = s.dispatcher.getManifoldByIndexInternal(i);
            for (int j = 0; j < manifold->getNumContacts(); ++j) {
                const btManifoldPoint& point = manifold->getContactPoint(j);
                int a = ColliderOfContact(manifold->getBody0(), point.m_index0);
                int b = ColliderOfContact(manifold->getBody1(), point.m_index1);
                if (a < 0 || b < 0 || a == b)
                    continue;
                const bool trigger = s.colliders[a].trigger || s.colliders[b].trigger;
                // At a distance of 0.005 two solids count as touching, but a trigger does not
                // report yet, as it needs a distance of 0 or less.
                if (point.getDistance() > (trigger ? 0.0f : ContactOffset))
                    continue;
                if (!trigger && !IsDynamic(a) && !IsDynamic(b))
                    continue;
                // The manifold's normal points from its second object towards its first.
                Vector3 normal = FromBullet(point.m_normalWorldOnB);
                // Puts the lower slot first, whichever way round Bullet holds the pair, and turns
                // the normal along with it so that it still points from b to a.
                if (a > b) {
                    std::swap(a, b);
                    normal = -normal;
                }
                RawContact raw;
                raw.key = PairKey(a, b, trigger);
                raw.order = order++;
                raw.a = a;
                raw.b = b;
                raw.trigger = trigger;
                raw.point =
                    (FromBullet(point.getPositionWorldOnA()) + FromBullet(point.getPositionWorldOnB())) *
                    0.5f;
                raw.normal = normal;
                raw.separation = point.getDistance();
                s.contacts.push_back(raw);
            }
        }
        // Brings the contacts of a pair together for BuildEvents. std::sort isn't stable, so the
        // running number keeps a pair's contacts in the order they were collected.
        std::sort(s.contacts.begin(), s.contacts.end(), [](const RawContact& x, const RawContact& y) {
            return x.key != y.key ? x.key < y.key : x.order < y.order;
        });
    }

    void BuildEvents() {
        s.nextPairs.clear();
        for (std::size_t i = 0; i < s.contacts.size();) {
            // Consecutive contacts with the same key form one pair; i to end becomes its contact
            // range.
            std::size_t end = i;
            while (end < s.contacts.size() && s.contacts[end].key == s.contacts[i].key)
                ++end;
            const RawContact& first = s.contacts[i];
            Pair p;
            p.key = first.key;
            p.a = first.a;
            p.b = first.b;
            p.trigger = first.trigger;
            p.refA = s.colliders[first.a].ref;
            p.refB = s.colliders[first.b].ref;
            p.contactBegin = static_cast<int>(i);
            p.contactCount = static_cast<int>(end - i);
            s.nextPairs.push_back(p);
            i = end;
        }
        s.events.clear();
        std::size_t oldIndex = 0, newIndex = 0;
        // Walks two lists sorted by key side by side. Old keys 10 and 20 against new keys 20 and
        // 30 give an exit for 10, a stay for 20 and an enter for 30. A solid pair that continues
        // produces no event.
        while (oldIndex < s.pairs.size() || newIndex < s.nextPairs.size()) {
            if (newIndex >= s.nextPairs.size() ||
                (oldIndex < s.pairs.size() && s.pairs[oldIndex].key < s.nextPairs[newIndex].key)) {
                s.events.push_back({Phase::Exit, s.pairs[oldIndex++]});
            } else if (oldIndex >= s.pairs.size() || s.nextPairs[newIndex].key < s.pairs[oldIndex].key) {
                s.events.push_back({Phase::Enter, s.nextPairs[newIndex++]});
            } else {
                if (s.nextPairs[newIndex].trigger)
                    s.events.push_back({Phase::Stay, s.nextPairs[newIndex]});
                ++oldIndex;
                ++newIndex;
            }
        }
        // Done before delivery, so a collider removed by a hook ends the pairs of this step and
        // not those of the last.
        s.pairs.swap(s.nextPairs);
    }

    // The slot is compared too, because a collider removed and added again by a hook may have come
    // back in a different one.
    bool Registered(const Collider* c, int slot) const {
        return c && c->physicsWorld_ == &w && c->physicsSlot_ == slot;
    }

    void Deliver() {
        for (std::size_t i = 0; i < s.events.size(); ++i) {
            const Event ev = s.events[i];
            for (int side = 0; side < 2; ++side) {
                // Looked up again for each side, as the hooks of the first side may have removed
                // either collider.
                Collider* a = ev.pair.refA.Get();
                Collider* b = ev.pair.refB.Get();
                // A hook may have ended the pair already (its exit went out then).
                if (!Registered(a, ev.pair.a) || !Registered(b, ev.pair.b))
                    break;
                Collider* self = side == 0 ? a : b;
                Collider* other = side == 0 ? b : a;
                const int selfSlot = side == 0 ? ev.pair.a : ev.pair.b;
                const int otherSlot = side == 0 ? ev.pair.b : ev.pair.a;
                // An exit passes zero contacts, since the range stored in an old pair belongs to a
                // contact list that has been refilled since.
                if (!ev.pair.trigger)
                    FillCollision(s.collision, selfSlot, otherSlot, side == 0, ev.pair.contactBegin,
                                  ev.phase == Phase::Exit ? 0 : ev.pair.contactCount);
                Dispatch(ev.phase, ev.pair.trigger, *self, BodyObjectOf(selfSlot), *other, &s.collision);
            }
        }
    }
};

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& collider) {
    // A collider registered with any physics world is left alone, so adding it twice does no harm.
    if (collider.physicsWorld_)
        return;
    Impl& s = *impl_;
    int slot;
    if (!s.freeColliders.empty()) {
        slot = s.freeColliders.back();
        s.freeColliders.pop_back();
    } else {
        slot = static_cast<int>(s.colliders.size());
        s.colliders.emplace_back();
    }
    ColliderEntry& e = s.colliders[slot];
    e.collider = &collider;
    e.transform = &collider.GetTransform();
    e.ref = &collider;
    collider.physicsWorld_ = this;
    collider.physicsSlot_ = slot;
    ++s.colliderCount;
    Ops ops{*this, s};
    ops.Attach(slot, ops.FindBody(collider));
    ops.FlushDirtyBodies();
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    if (collider.physicsWorld_ != this)
        return;
    Ops ops{*this, *impl_};
    ops.RemoveColliderAt(collider.physicsSlot_, ops.ObjectStays(collider));
}

// Gives the collider its role and shape afresh in the same slot. Recorded pairs stay, and the next
// step decides whether they go on.
void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (collider.physicsWorld_ != this)
        return;
    Ops ops{*this, *impl_};
    ops.Detach(collider.physicsSlot_);
    ops.Attach(collider.physicsSlot_, ops.FindBody(collider));
    ops.FlushDirtyBodies();
}

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (body.physicsWorld_)
        return;
    Impl& s = *impl_;
    int slot;
    if (!s.freeBodies.empty()) {
        slot = s.freeBodies.back();
        s.freeBodies.pop_back();
    } else {
        slot = static_cast<int>(s.bodies.size());
        s.bodies.emplace_back();
    }
    BodyEntry& b = s.bodies[slot];
    // Clears leftovers from a former user of the slot, such as the leaving flag, which would block
    // rebuilds.
    b = BodyEntry{};
    b.body = &body;
    b.mass = body.EffectiveMass();
    b.kinematic = body.isKinematic;
    b.gravity = body.useGravity;
    b.detection = body.collisionDetectionMode;
    b.placeholder = std::make_unique<btSphereShape>(0.5f);
    // There is no motion state, because poses are copied by SyncBody and WriteBack. Inertia is
    // left out here, as ConfigureRigid computes it.
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.placeholder.get());
    info.m_friction = 0.6f;
    b.rigid = std::make_unique<btRigidBody>(info);
    // The -1 tells contact and query code that this object stands for several colliders, to be
    // found through the body slot set next.
    b.rigid->setUserIndex(-1);
    b.rigid->setUserIndex2(slot);
    body.physicsWorld_ = this;
    body.physicsSlot_ = slot;
    body.pendingForce_ = Vector3(0.0f);
    if (body.isKinematic) {
        body.linearVelocity_ = Vector3(0.0f);
        body.angularVelocity_ = Vector3(0.0f);
    }
    ++s.bodyCount;

    // Colliders already registered below this object now belong to it, unless a nearer body holds them.
    Ops ops{*this, s};
    std::vector<Collider*> below;
    body.GetGameObject().GetComponentsInChildren(below);
    for (Collider* collider : below) {
        if (collider->physicsWorld_ != this)
            continue;
        const int colliderSlot = collider->physicsSlot_;
        // Colliders taken over may have been static or part of a body further up; the latter is
        // marked dirty by Detach and rebuilt in the flush below.
        if (ops.FindBody(*collider) == slot && s.colliders[colliderSlot].body != slot) {
            ops.Detach(colliderSlot);
            ops.Attach(colliderSlot, slot);
        }
    }
    ops.RebuildBody(slot);
    ops.FlushDirtyBodies();
    // Hands over velocities set on the component before it was registered; the rebuild doesn't do
    // that.
    ops.ApplyVelocity(s.bodies[slot]);
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    if (body.physicsWorld_ != this)
        return;
    Impl& s = *impl_;
    Ops ops{*this, s};
    const int slot = body.physicsSlot_;
    GameObject& object = body.GetGameObject();
    // When the body's object goes away or is deactivated, its colliders go with it and hear
    // nothing more; otherwise they stay on as static colliders.
    const bool objectLeaving = object.IsDestroyed() || !object.ActiveInHierarchy();
    ops.RemoveBodyFromWorld(s.bodies[slot]);
    s.bodies[slot].leaving = true;
    // A copy, because detaching members erases them from the body's own lists.
    std::vector<int> members = s.bodies[slot].solids;
    members.insert(members.end(), s.bodies[slot].triggers.begin(), s.bodies[slot].triggers.end());
    // Cleared before new owners are looked up, so FindBody passes over this body and finds one
    // further up, or none.
    body.physicsWorld_ = nullptr;
    body.physicsSlot_ = -1;
    for (int member : members) {
        Collider* collider = s.colliders[member].collider;
        // Hooks run by an earlier removal may have freed this slot or given it to another
        // collider.
        if (!collider || s.colliders[member].body != slot)
            continue;
        if (objectLeaving || collider->IsDestroyed()) {
            ops.RemoveColliderAt(member, !objectLeaving && ops.ObjectStays(*collider));
        } else {
            ops.Detach(member);
            ops.Attach(member, ops.FindBody(*collider));
        }
    }
    // Fetched anew, since hooks may have added bodies and moved the table. The slot is offered for
    // reuse only now that no member refers to it.
    BodyEntry& b = s.bodies[slot];
    b = BodyEntry{};
    s.freeBodies.push_back(slot);
    --s.bodyCount;
    ops.FlushDirtyBodies();
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (body.physicsWorld_ != this)
        return;
    Ops ops{*this, *impl_};
    ops.ApplyBodyState(body.physicsSlot_);
    // Needed even when ApplyBodyState finds no changed setting and returns early, since the
    // velocity alone may be what changed.
    ops.ApplyVelocity(impl_->bodies[body.physicsSlot_]);
}

Vector3 PhysicsWorld::CenterOfMassOf(const Rigidbody& body) {
    if (body.physicsWorld_ != this)
        return Vector3(0.0f);
    // Its own parts may have changed shape or place since the last step.
    Ops ops{*this, *impl_};
    // A copy, because SyncCollider can move a part to another body and so edit the list during the
    // loop.
    const std::vector<int> parts = impl_->bodies[body.physicsSlot_].solids;
    for (int part : parts)
        if (Collider* collider = impl_->colliders[part].collider; collider && !collider->IsDestroyed())
            ops.SyncCollider(part);
    ops.FlushDirtyBodies();
    // Given in the body's local frame, before scale; zero if the body isn't registered here.
    return body.physicsWorld_ == this ? impl_->bodies[body.physicsSlot_].centerOfMass : Vector3(0.0f);
}

// ---- stepping ----

void PhysicsWorld::SyncTransforms() {
    Ops{*this, *impl_}.Sync();
}

// The order matters: changes by game code go in first, then forces, the step and the write-back,
// and hooks run last, when all poses and tables are up to date. A step of zero or less does
// nothing and keeps pending forces.
void PhysicsWorld::FixedStep(float fixedDeltaTime) {
    if (fixedDeltaTime <= 0.0f)
        return;
    Impl& s = *impl_;
    Ops ops{*this, s};
    ops.Sync();
    for (BodyEntry& b : s.bodies) {
        if (!b.body)
            continue;
        if (!b.kinematic && b.inWorld)
            b.rigid->applyCentralForce(ToBullet(b.body->pendingForce_));
        // Cleared for kinematic bodies as well, so forces added meanwhile don't burst out once the
        // body turns dynamic.
        b.body->pendingForce_ = Vector3(0.0f);
    }
    // No sub-stepping: one Bullet step of exactly the fixed time.
    s.world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    // Comes before the second detection pass because it also moves the triggers riding on dynamic
    // bodies.
    ops.WriteBack();
    // Contacts as the objects stand after the step (Bullet's own pass saw them before it).
    s.world.performDiscreteCollisionDetection();
    ops.CollectContacts();
    ops.BuildEvents();
    ops.Deliver();
}

// ---- queries ----

namespace {

// Fills in what Bullet's tree walk needs for its ray and box test. The two ends must differ, or
// the direction can't be normalised.
struct RaySetup : btBroadphaseRayCallback {
    RaySetup(const btVector3& from, const btVector3& to) {
        btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            // A large number stands in for 1 / 0. A ray from the origin to (0, 0, -10) gets large
            // values for x and y, -1 for z, signs 0, 0, 1 and a length of 10.
            m_rayDirectionInverse[i] =
                direction[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(to - from);
    }
};

template <class F> struct RayVisitor : RaySetup {
    RayVisitor(const btVector3& from, const btVector3& to, F& f) : RaySetup(from, to), visit(f) {}
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    // A reference, so the callable must outlive the visitor; the same goes for LeafVisitor.
    F& visit;
};

template <class F> struct LeafVisitor : btDbvt::ICollide {
    explicit LeafVisitor(F& f) : visit(f) {}
    void Process(const btDbvtNode* leaf) override {
        visit(static_cast<const btCollisionObject*>(
            static_cast<const btDbvtProxy*>(leaf->data)->m_clientObject));
    }
    F& visit;
};

} // namespace

struct PhysicsWorld::Queries {
    Impl& s;

    /// Calls `test(slot)` for each collider of a broadphase object.
    template <class F> void ForEachCollider(const btCollisionObject* object, F&& test) const {
        // For a rigid body, finding its bounds means all its solid parts become candidates, and
        // the caller's exact test sorts them out.
        if (object->getUserIndex() >= 0) {
            test(object->getUserIndex());
            return;
        }
        const int body = object->getUserIndex2();
        if (body >= 0 && body < static_cast<int>(s.bodies.size()))
            for (int slot : s.bodies[body].solids)
                test(slot);
    }

    // Uses the role stored at the last sync, so callers sync first.
    bool Accepts(const ColliderEntry& e, LayerMask mask, bool triggers) const {
        return e.collider && !e.collider->IsDestroyed() && (triggers || !e.trigger) &&
               InMask(*e.collider, mask);
    }

    static bool MeshRay(const ColliderEntry& e, const Vector3& origin, const Vector3& direction,
                        float maxDistance, float& distance, Vector3& normal) {
        if (!e.shape || !e.shape->mesh)
            return false;
        // The mesh frame is only moved and rotated, as scale is already in the vertices. Lengths
        // therefore equal world lengths, and a fraction of 0.25 on a ray of 20 is a distance of 5.
        const Vector3 from = e.geometry.WorldToMeshFrame(origin);
        const Vector3 to = e.geometry.WorldToMeshFrame(origin + direction * maxDistance);
        MeshRayCallback callback(ToBullet(from), ToBullet(to));
        e.shape->mesh->performRaycast(&callback, ToBullet(from), ToBullet(to));
        if (!callback.hit)
            return false;
        distance = callback.fraction * maxDistance;
        normal = math::Normalize(e.geometry.axes * FromBullet(callback.normal));
        // Triangles are hit from both sides, so the normal is turned to face against the ray.
        if (glm::dot(normal, direction) > 0.0f)
            normal = -normal;
        return true;
    }

    static bool MeshWithin(const ColliderEntry& e, const Vector3& point, float radius) {
        if (!e.shape || !e.shape->mesh)
            return false;
        const Vector3 local = e.geometry.WorldToMeshFrame(point);
        // The tree is searched with a box around the sphere, and the callback then measures the
        // true distance, which rules out triangles in the box's corners.
        MeshWithinCallback callback(local, radius);
        e.shape->mesh->processAllTriangles(&callback, ToBullet(local - Vector3(radius)),
                                           ToBullet(local + Vector3(radius)));
        return callback.within;
    }
};

// Returns the nearest accepted hit and leaves the hit record untouched when there is none. It
// syncs first, which can run exit hooks for colliders that have been destroyed.
bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask mask, QueryTriggerInteraction queryTriggers) {
    const Vector3 unit = math::Normalize(direction);
    // Written as a negated comparison so that a NaN distance is refused too.
    if (unit == Vector3(0.0f) || !(maxDistance > 0.0f))
        return false;
    // Keeps the end point finite even for an infinite distance.
    maxDistance = std::min(maxDistance, MaxQueryDistance);
    SyncTransforms();
    Impl& s = *impl_;
    const bool triggers = queryTriggers == QueryTriggerInteraction::Collide ||
                          (queryTriggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    Queries q{s};
    bool found = false;
    float best = maxDistance;
    auto test = [&](int slot) {
        const ColliderEntry& e = s.colliders[slot];
        if (!q.Accepts(e, mask, triggers))
            return;
        float distance;
        Vector3 normal;
        const bool hitIt = e.geometry.kind == ColliderShape::Mesh
                               ? Queries::MeshRay(e, origin, unit, best, distance, normal)
                               : e.geometry.Raycast(origin, unit, best, distance, normal);
        // Each hit shortens the range for the tests that follow. The first one is taken even at
        // exactly the maximum distance, where distance < best would fail.
        if (hitIt && (!found || distance < best)) {
            found = true;
            best = distance;
            hit.collider = e.collider;
            hit.distance = distance;
            hit.point = origin + unit * distance;
            hit.normal = normal;
        }
    };
    auto visit = [&](const btCollisionObject* object) { q.ForEachCollider(object, test); };
    RayVisitor<decltype(visit)> callback(ToBullet(origin), ToBullet(origin + unit * maxDistance), visit);
    s.broadphase.rayTest(ToBullet(origin), ToBullet(origin + unit * maxDistance), callback);
    return found;
}

// Triggers are ignored whatever the global setting. Equal end points give a zero direction, for
// which Raycast returns false.
bool PhysicsWorld::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hit, LayerMask mask) {
    return Raycast(start, end - start, hit, glm::length(end - start), mask, QueryTriggerInteraction::Ignore);
}

// Calls sink for each overlapping collider until sink returns false, in the order of the
// broadphase trees and not by distance.
template <class Sink>
void PhysicsWorld::Overlap(const Vector3& center, float radius, LayerMask mask,
                           QueryTriggerInteraction queryTriggers, Sink&& sink) {
    SyncTransforms();
    Impl& s = *impl_;
    const bool triggers = queryTriggers == QueryTriggerInteraction::Collide ||
                          (queryTriggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    Queries q{s};
    bool open = true;
    const float radiusSquared = radius * radius;
    auto test = [&](int slot) {
        const ColliderEntry& e = s.colliders[slot];
        // After sink has declined more, the tree walk still runs to its end, but its remaining
        // candidates are dropped here.
        if (!open || !q.Accepts(e, mask, triggers))
            return;
        bool overlaps;
        if (e.geometry.kind == ColliderShape::Mesh) {
            overlaps = Queries::MeshWithin(e, center, radius);
        } else {
            const Vector3 closest = e.geometry.ClosestPoint(center);
            overlaps = glm::dot(closest - center, closest - center) <= radiusSquared;
        }
        if (overlaps)
            open = sink(e.collider);
    };
    auto visit = [&](const btCollisionObject* object) {
        if (open)
            q.ForEachCollider(object, test);
    };
    // The broadphase's own box query makes a fresh stack each time; walk its two trees with ours.
    LeafVisitor<decltype(visit)> callback(visit);
    // A box around the sphere, to pick candidates; the exact test above rejects those in its
    // corners.
    const btDbvtVolume volume =
        btDbvtVolume::FromMM(ToBullet(center - Vector3(radius)), ToBullet(center + Vector3(radius)));
    for (btDbvt& tree : s.broadphase.m_sets)
        tree.collideTVNoStackAlloc(tree.m_root, volume, s.nodeStack, callback);
}

int PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::span<Collider*> results,
                                LayerMask mask, QueryTriggerInteraction queryTriggers) {
    // An empty span has no room for a result, and the negated comparison also refuses a NaN
    // radius. A radius of 0 is allowed and tests a point.
    if (results.empty() || !(radius >= 0.0f))
        return 0;
    int count = 0;
    const int capacity = static_cast<int>(results.size());
    Overlap(center, radius, mask, queryTriggers, [&](Collider* collider) {
        if (count >= capacity)
            return false;
        results[count++] = collider;
        // Stops the search as soon as the span is full, so with room for 2, further overlaps go
        // unreported.
        return count < capacity;
    });
    return count;
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                 LayerMask mask, QueryTriggerInteraction queryTriggers) {
    if (!(radius >= 0.0f))
        return;
    Overlap(center, radius, mask, queryTriggers, [&](Collider* collider) {
        // Appends to what the vector already holds; the caller clears it if needed.
        out.push_back(collider);
        return true;
    });
}

// Doesn't sync. It returns false when the built shape no longer fits the collider's values or
// scale, and out is then left as it was.
bool PhysicsWorld::MeshClosestPoint(const Collider& collider, const Vector3& worldPoint, Vector3& out) {
    if (collider.physicsWorld_ != this)
        return false;
    const ColliderEntry& e = impl_->colliders[collider.physicsSlot_];
    if (!e.shape || !e.key.Matches(collider))
        return false;
    // Taken fresh from the collider, because it may have moved since the last sync while its
    // triangle tree, which is in the mesh's own frame, is still valid.
    const ShapeGeometry g = ShapeGeometry::Of(collider);
    if (g.scale != e.builtScale)
        return false;
    // A mesh without usable triangles answers with its centre and counts as a success.
    if (!e.shape->mesh) {
        out = g.center;
        return true;
    }
    const Vector3 local = g.WorldToMeshFrame(worldPoint);
    btVector3 lo, hi;
    e.shape->mesh->getAabb(btTransform::getIdentity(), lo, hi);
    const Bounds box = Bounds::FromMinMax(FromBullet(lo), FromBullet(hi));
    // Zero when the point is inside the mesh's box; otherwise no triangle can be nearer than this,
    // so a smaller search would find nothing.
    const float toBox = glm::length(box.ClosestPoint(local) - local);
    // A search box with this half size takes in the whole mesh, which bounds the loop below.
    float farthest = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 c((corner & 1) ? box.Max().x : box.Min().x, (corner & 2) ? box.Max().y : box.Min().y,
                  (corner & 4) ? box.Max().z : box.Min().z);
        farthest = std::max(farthest, glm::length(c - local));
    }
    // Grow a search box around the point until it holds a triangle at most its half size away:
    // any nearer triangle would reach into that box, so the nearest found is the nearest of all.
    float reach = std::max(toBox, 0.05f * glm::length(box.Size()) + 1e-4f);
    MeshClosestCallback callback(local);
    for (;;) {
        // With the point inside a box of diagonal 10, reach starts at 0.5001 and doubles to
        // 1.0002, 2.0004 and so on up to farthest. A triangle found 0.8 away in the first pass
        // isn't final, since 0.64 > 0.2501: a nearer one could lie just outside the box.
        reach = std::min(reach, farthest);
        e.shape->mesh->processAllTriangles(&callback, ToBullet(local - Vector3(reach)),
                                           ToBullet(local + Vector3(reach)));
        if (callback.bestSquared <= reach * reach || reach >= farthest)
            break;
        reach *= 2.0f;
    }
    // The untouched start value means no triangle was visited, and the centre is returned in that
    // case.
    out = callback.bestSquared == std::numeric_limits<float>::max() ? g.center
                                                                    : g.center + g.axes * callback.closest;
    return true;
}

} // namespace bl
