/*
 * Exercises Ref handles against real objects in a TestWorld. A handle is taken while its target
 * lives, then the target is destroyed or the handle is converted, compared or reset, and the
 * handle must report the right state. The raw C++ references kept beside the handles supply the
 * expected addresses. One further test covers the flag that marks an object as not to be saved.
 */
#include "engine/core/Object.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace bl {
namespace {

struct Marker : Component {};
struct SpecialMarker : Marker {};

TEST(Object, RefReadsNoneFromTheMomentOfDestruction) {
    testing::TestWorld t;
    GameObject& object = t.Create("Lamp");
    Marker& marker = object.AddComponent<Marker>();
    Ref<GameObject> objectRef(&object);
    Ref<Marker> markerRef(&marker);
    Ref<Transform> transformRef(&object.GetTransform());

    // Only the object is passed, yet the handles to its component and its transform must empty in
    // the same call.
    t.world().Destroy(&object);
    // The memory lives to the end of the frame, but nothing reaches it through a reference.
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(markerRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(markerRef.Get(), nullptr);
    EXPECT_FALSE(object.IsAlive());
    t.Step();
    EXPECT_FALSE(objectRef);
}

TEST(Object, ReusedSlotsDoNotRevivePastReferences) {
    testing::TestWorld t;
    std::vector<Ref<GameObject>> old;
    for (int i = 0; i < 8; ++i) {
        GameObject& object = t.Create("Old" + std::to_string(i));
        old.emplace_back(&object);
        // Destroying inside the loop frees the slot before the next object is made, so slots can
        // be reused among the old objects as well.
        t.world().DestroyImmediate(&object);
    }
    // The new objects take the freed slots with a new generation.
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.emplace_back(&t.Create("New" + std::to_string(i)));
    for (const auto& ref : old)
        EXPECT_FALSE(ref);
    for (const auto& ref : fresh)
        EXPECT_TRUE(ref);
}

TEST(Object, RefsConvertCompareAndReset) {
    testing::TestWorld t;
    GameObject& object = t.Create("Box");
    SpecialMarker& special = object.AddComponent<SpecialMarker>();
    Ref<SpecialMarker> specialRef(&special);
    Ref<Marker> base = specialRef;
    Ref<Component> component = base;
    EXPECT_EQ(base.Get(), &special);
    EXPECT_EQ(component.Get(), &special);
    EXPECT_TRUE(base == Ref<Marker>(&special));
    EXPECT_TRUE(base == static_cast<Marker*>(&special));
    EXPECT_EQ(base->ObjectName(), "Box");
    EXPECT_FALSE(Ref<Marker>());
    EXPECT_FALSE(Ref<Marker>(nullptr));
    // Resetting one handle must leave the handle converted from it untouched.
    base.Reset();
    EXPECT_FALSE(base);
    EXPECT_TRUE(component);
}

TEST(Object, DontSaveFlag) {
    testing::TestWorld t;
    GameObject& made = t.Create("RuntimeAudio");
    EXPECT_FALSE(made.DontSave());
    made.SetDontSave(true);
    EXPECT_TRUE(made.DontSave());
    EXPECT_EQ(made.Name(), "RuntimeAudio");
}

} // namespace
} // namespace bl
