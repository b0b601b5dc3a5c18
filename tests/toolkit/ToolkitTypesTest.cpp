/*
 * Checks the names and argument kinds under which the toolkit's components are reflected, since
 * scene files bind hooks to operations by those names. Building a test world fills the type
 * registry, and each test then looks types up there by name. No component is created and no frame
 * is stepped, so what the hooks and operations do when used is outside these tests.
 */
#include "toolkit/ToolkitPlugin.h"

#include "engine/core/Reflection.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(ToolkitTypes, ConditionsAndActionsOfferTheirHooksAndOperationsToScenes) {
    TestWorld w; // registers every type
    // Each row holds a type name, the hooks it raises with the kind of value they pass, and the
    // operations it offers with the kind of argument they take. A renamed member or a changed
    // argument kind must be changed here too, and scenes that bind it are affected in the same
    // way.
    const struct {
        const char* type;
        std::vector<std::pair<const char*, ArgumentKind>> hooks;
        std::vector<std::pair<const char*, ArgumentKind>> operations;
    } cases[] = {
        {"OnButtonPress", {{"OnPress", ArgumentKind::None}, {"OnRelease", ArgumentKind::None}}, {}},
        {"OnJoystickMove",
         {{"OnXValueChange", ArgumentKind::Float}, {"OnYValueChange", ArgumentKind::Float}},
         {}},
        {"OnCollision", {{"OnEnter", ArgumentKind::Object}, {"OnExit", ArgumentKind::Object}}, {}},
        {"OnTrigger", {{"OnEnter", ArgumentKind::Object}, {"OnExit", ArgumentKind::Object}}, {}},
        {"OnPull",
         {{"OnBegin", ArgumentKind::None}, {"OnEnd", ArgumentKind::None}},
         {{"BeginCheck", ArgumentKind::Object}, {"EndCheck", ArgumentKind::Object}}},
        {"OnTilt", {{"OnBegin", ArgumentKind::Object}, {"OnEnd", ArgumentKind::Object}}, {}},
        {"OnVelocity",
         {{"OnBegin", ArgumentKind::Object}, {"OnEnd", ArgumentKind::Object}},
         {{"ResetBegun", ArgumentKind::None}}},
        {"OnTimedInterval", {{"OnIntervalElapsed", ArgumentKind::None}}, {}},
        {"OnSceneLoad", {{"OnLoad", ArgumentKind::None}}, {}},
        {"ApplyPhysics", {}, {{"EnablePhysics", ArgumentKind::None}, {"DisablePhysics", ArgumentKind::None}}},
        {"LaunchProjectile", {}, {{"Fire", ArgumentKind::None}}},
        {"MoveWithVelocity",
         {},
         {{"SetRightVelocity", ArgumentKind::Float},
          {"SetUpVelocity", ArgumentKind::Float},
          {"SetForwardVelocity", ArgumentKind::Float}}},
        {"StickToObject", {}, {{"AlignWithSurface", ArgumentKind::Object}}},
        {"LookAtPlayer", {}, {}},
        {"MatchRotation", {}, {{"FollowRotation", ArgumentKind::None}}},
        {"RotateObject",
         {},
         {{"SetIsRotating", ArgumentKind::Bool},
          {"Begin", ArgumentKind::None},
          {"End", ArgumentKind::None},
          {"ToggleRotate", ArgumentKind::None},
          {"SetSpeed", ArgumentKind::Float}}},
        {"ScaleObject",
         {},
         {{"ApplyTargetScale", ArgumentKind::Object}, {"ResetScale", ArgumentKind::Object}}},
        {"TranslateObject",
         {},
         {{"TranslateX", ArgumentKind::Float},
          {"TranslateY", ArgumentKind::Float},
          {"TranslateZ", ArgumentKind::Float},
          {"SetLocalXPosition", ArgumentKind::Float},
          {"SetLocalYPosition", ArgumentKind::Float},
          {"SetLocalZPosition", ArgumentKind::Float},
          {"ResetToStartingPosition", ArgumentKind::None}}},
        {"SpawnObject", {}, {{"Spawn", ArgumentKind::None}}},
        {"SpawnFromList",
         {},
         {{"Spawn", ArgumentKind::None},
          {"SpawnAndReplace", ArgumentKind::None},
          {"SpawnRandom", ArgumentKind::None},
          {"SpawnAtIndex", ArgumentKind::Int},
          {"SpawnAtDropdownIndex", ArgumentKind::Int},
          {"SpawnAndReplaceAtDropdownIndex", ArgumentKind::Int}}},
        {"DestroyObject", {}, {}},
        {"RemoveObjectsWithTag", {}, {{"RemoveObjects", ArgumentKind::String}}},
        {"LoadScene",
         {},
         {{"LoadSceneUsingName", ArgumentKind::String}, {"ReloadCurrentScene", ArgumentKind::None}}},
        {"TeleportPlayer", {}, {{"Teleport", ArgumentKind::None}}},
        {"TeleportAnchorWithFade", {{"selectExited", ArgumentKind::Object}}, {}},
        {"TeleportAreaWithFade", {{"selectExited", ArgumentKind::Object}}, {}},
    };
    // The check runs one way: what a row lists must exist, but a hook or operation the row leaves
    // out goes unnoticed. A row with two empty lists, such as LookAtPlayer, therefore checks only
    // that the type is registered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const TypeInfo* type = TypeRegistry::Get().Find(c.type);
        // A failed ASSERT leaves the whole test, so the rows after a missing type are not checked
        // in that run; the pointer is used below and must not be null.
        ASSERT_NE(type, nullptr);
        for (const auto& [name, argument] : c.hooks) {
            const FieldInfo* hook = type->FindField(name);
            ASSERT_NE(hook, nullptr) << name;
            // Hooks are found among the ordinary fields, so the kind is checked as well: a plain
            // field of the same name would not do.
            EXPECT_EQ(hook->kind, FieldKind::Hook) << name;
            EXPECT_EQ(hook->hookArgument, argument) << name;
        }
        for (const auto& [name, argument] : c.operations) {
            const OperationInfo* operation = type->FindOperation(name);
            ASSERT_NE(operation, nullptr) << name;
            EXPECT_EQ(operation->argument, argument) << name;
        }
    }
}

// These three work on a body, so the type itself names Rigidbody as required.
TEST(ToolkitTypes, PhysicsConditionsAndActionsBringTheirRigidBody) {
    // The world is not used again; it is built for the registration its constructor brings.
    TestWorld w;
    for (const char* name : {"OnVelocity", "ApplyPhysics", "MoveWithVelocity"}) {
        const TypeInfo* type = TypeRegistry::Get().Find(name);
        ASSERT_NE(type, nullptr) << name;
        // Compares the whole list, so a second required type would fail here as much as a missing
        // one.
        EXPECT_EQ(type->requires_, std::vector<std::string>{"Rigidbody"}) << name;
    }
}
