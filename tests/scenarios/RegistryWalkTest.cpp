// Every registered component type on its own: added to a bare object with every reference left
// empty, it must live through frames, being disabled, enabled and destroyed without a crash or
// a sanitizer report. The test walks the registry, so a type registered later is covered too.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/GamePlugin.h"

#include <gtest/gtest.h>

#include <set>

namespace bl {
namespace {

constexpr float FrameTime = 1.0f / 72.0f;

TEST(TypeRegistry, EveryTypeAloneOnABareObjectLivesThroughFramesDisableEnableAndDestroy) {
    // The program's plugins register every type; the walk covers what they registered.
    { World registering(GamePlugins()); }
    const auto& types = TypeRegistry::Get().All();
    ASSERT_FALSE(types.empty());
    std::set<std::string> walked;
    for (const TypeInfo* type : types) {
        if (!type->create)
            continue;
        SCOPED_TRACE(type->name);
        CapturingLogSink log;
        World world(GamePlugins(), 7);
        GameObject& object = world.CreateObject("Bare " + type->name);
        Component& component = object.AddComponent(type->create());
        ASSERT_TRUE(type->isInstance(component));
        const Ref<Component> handle(&component);

        world.StepFrames(600, FrameTime);
        if (!handle) {
            // A type whose job is to end its object (a timed destroy) has done it: what matters
            // is that it got there without a crash or a sanitizer report.
            walked.insert(type->name);
            continue;
        }
        component.SetEnabled(false);
        world.StepFrames(2, FrameTime);
        ASSERT_TRUE(handle);
        EXPECT_FALSE(component.Enabled());
        component.SetEnabled(true);
        world.StepFrames(2, FrameTime);
        ASSERT_TRUE(handle);
        EXPECT_TRUE(component.Enabled());
        // The object goes inactive and comes back as well: the other way a component is
        // switched off, which also ends its timed sequences.
        object.SetActive(false);
        world.StepFrames(1, FrameTime);
        object.SetActive(true);
        world.StepFrames(1, FrameTime);

        world.Destroy(&component);
        world.StepFrames(1, FrameTime);
        EXPECT_FALSE(handle) << "still there after its destruction";
        world.Destroy(&object);
        world.StepFrames(1, FrameTime);
        walked.insert(type->name);
    }
    // The registry holds the engine's, the toolkit's and the game's types; a walk that found
    // only a few would mean the registration above went wrong, not that the types are fine.
    EXPECT_GE(walked.size(), 20u);
}

TEST(TypeRegistry, EveryHookAnOperationRaisesIsAHookFieldOfItsType) {
    { World registering(GamePlugins()); }
    std::set<std::string> declared;
    for (const TypeInfo* type : TypeRegistry::Get().All())
        for (const OperationInfo& operation : type->operations)
            for (const std::string& hook : operation.raises) {
                SCOPED_TRACE(type->name + "." + operation.name + " raises " + hook);
                const FieldInfo* field = type->FindField(hook);
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->kind, FieldKind::Hook);
                declared.insert(type->name + "." + operation.name + " > " + hook);
            }
    // The operations that raise a hook of their own component, where a binding could lead back.
    for (const char* raise : {"ConvertValueToHue.SetHue > OnColorChange", "Button.Click > onClick",
                              "VideoPlayer.Play > prepareCompleted", "VideoPlayer.Prepare > prepareCompleted",
                              "ShowMessageFromList.NextMessage > OnComplete", "OnPull.EndCheck > OnEnd"})
        EXPECT_TRUE(declared.contains(raise)) << raise;
}

} // namespace
} // namespace bl
