/*
 * Runs the shortest path through reflection: register two component types, set fields from JSON
 * values, then bind a hook of one component to an operation of the other and raise it. Source and
 * Target sit on the same object, and the float given to the hook must arrive in Target.
 */
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
using namespace bl;
namespace {
struct Target : Component {
    // Starts at a value the test never sends, so a call that did not arrive is visible.
    float received = -1;
    void Set(float v) { received = v; }
    static void Reflect(TypeBuilder<Target>& t) { t.Operation("Set", &Target::Set); }
};
struct Source : Component {
    enum class Mode { A, B };
    struct ValueChangeEvent : CallbackList<float> {};
    float speed = 1;
    Mode mode = Mode::A;
    LayerMask mask = AllLayers;
    Ref<Transform> head;
    std::vector<Ref<GameObject>> list;
    ValueChangeEvent OnValueChange;
    static void Reflect(TypeBuilder<Source>& t) {
        t.Field("speed", &Source::speed, {.group = "G", .limit = FieldLimit::Min(0)})
            .EnumField("mode", &Source::mode, {{"A", 0}, {"B", 1}})
            .LayerMaskField("mask", &Source::mask)
            .Field("head", &Source::head)
            .Field("list", &Source::list)
            .Field("OnValueChange", &Source::OnValueChange);
    }
};
} // namespace
TEST(Reflection, Smoke) {
    auto& reg = TypeRegistry::Get();
    reg.Register<Target>("Target");
    reg.Register<Source>("Source");
    World world;
    auto& o = world.CreateObject("o");
    auto& s = o.AddComponent<Source>();
    auto& t = o.AddComponent<Target>();
    std::string err;
    const TypeInfo* info = reg.TypeOf(s);
    ASSERT_TRUE(info);
    // The limit Min(0) refuses -1.0, while 2.5 is accepted next.
    EXPECT_FALSE(info->FindField("speed")->setJson(s, -1.0, err));
    EXPECT_TRUE(info->FindField("speed")->setJson(s, 2.5, err));
    EXPECT_EQ(s.speed, 2.5f);
    EXPECT_TRUE(info->FindField("mode")->setJson(s, "B", err));
    EXPECT_EQ(s.mode, Source::Mode::B);
    // With nullopt as the fixed argument, the operation receives the value the hook is raised
    // with.
    info->FindField("OnValueChange")->bind(s, HookBinding{&t, reg.TypeOf(t)->FindOperation("Set"), std::nullopt});
    s.OnValueChange.Invoke(0.25f);
    EXPECT_EQ(t.received, 0.25f);
}
