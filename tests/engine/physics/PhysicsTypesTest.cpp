/*
 * Checks the physics types through the reflection registry, by type and field name. A table of
 * type, field and kind is looked up first, then one abstract type is shown to be known but not
 * creatable. Last, values are written by name into freshly created objects, so the checks made on
 * input are covered as well as the lookup.
 */
#include "engine/physics/PhysicsPlugin.h"

#include "engine/core/Reflection.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(PhysicsTypes, ScenesCanSetEveryTuningField) {
    bl::testing::TestWorld t; // registers every type
    struct Case {
        const char* type;
        const char* field;
        FieldKind kind;
    };
    const Case cases[] = {
        {"BoxCollider", "isTrigger", FieldKind::Bool},
        {"BoxCollider", "center", FieldKind::Vector3},
        {"BoxCollider", "size", FieldKind::Vector3},
        {"SphereCollider", "isTrigger", FieldKind::Bool},
        {"SphereCollider", "center", FieldKind::Vector3},
        {"SphereCollider", "radius", FieldKind::Float},
        {"CapsuleCollider", "center", FieldKind::Vector3},
        {"CapsuleCollider", "radius", FieldKind::Float},
        {"CapsuleCollider", "height", FieldKind::Float},
        {"CapsuleCollider", "direction", FieldKind::Int},
        {"MeshCollider", "isTrigger", FieldKind::Bool},
        {"Rigidbody", "mass", FieldKind::Float},
        {"Rigidbody", "useGravity", FieldKind::Bool},
        {"Rigidbody", "isKinematic", FieldKind::Bool},
        {"Rigidbody", "collisionDetectionMode", FieldKind::Enum},
    };
    // The lookups use ASSERT because the lines after them dereference the pointers; a wrong kind
    // only uses EXPECT, so the remaining rows still run.
    for (const Case& c : cases) {
        const TypeInfo* info = TypeRegistry::Get().Find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        ASSERT_TRUE(info->create) << c.type;
        const FieldInfo* field = info->FindField(c.field);
        ASSERT_NE(field, nullptr) << c.type << "." << c.field;
        EXPECT_EQ(field->kind, c.kind) << c.type << "." << c.field;
    }
    // The abstract base is known by name (reference fields name it) but cannot be made.
    ASSERT_NE(TypeRegistry::Get().Find("Collider"), nullptr);
    EXPECT_FALSE(TypeRegistry::Get().Find("Collider")->create);

    // Values are checked on the way in.
    auto body = TypeRegistry::Get().Find("Rigidbody")->create();
    const FieldInfo* mode = TypeRegistry::Get().Find("Rigidbody")->FindField("collisionDetectionMode");
    std::string error;
    ASSERT_TRUE(mode->setValue(*body, "Continuous", error)) << error;
    // The text given to setValue must arrive as the enum value in the real member, so the created
    // object is cast back to its type.
    EXPECT_EQ(static_cast<Rigidbody&>(*body).collisionDetectionMode, CollisionDetectionMode::Continuous);
    // A name outside the enum must be refused through the return value.
    EXPECT_FALSE(mode->setValue(*body, "Sometimes", error));
    const TypeInfo* capsule = TypeRegistry::Get().Find("CapsuleCollider");
    // The temporary capsule lives until the end of this full expression, long enough for setValue
    // to refuse 3.
    EXPECT_FALSE(capsule->FindField("direction")->setValue(*capsule->create(), 3, error));
}
