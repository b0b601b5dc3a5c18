/*
 * Tests the reflection layer that lets fields be set and methods be called by name. Small
 * component types describe themselves in a static Reflect function, from which the registry gets a
 * TypeInfo; the tests look up a FieldInfo or OperationInfo there and act on a live component
 * through it. Values pass as FieldValue, object references through setReference, and hooks through
 * bind, which ties a callback list to an operation on a target. The fixture registers Switch and
 * Lamp again for each test in one shared registry, so repeated registration must keep the entry.
 */
#include "engine/core/Reflection.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace bl {
namespace {

// The target of the hook tests: each operation leaves its effect in a field, where a test can read
// it. The starting values differ from what the tests pass in, so a call that does not arrive shows
// up.
struct Lamp : Component {
    float intensity = -1;
    int presses = 0;
    bool on = false;
    std::string label;
    Color color{0, 0, 0, 0};
    Component* lastSender = nullptr;
    void TurnOn() { on = true; }
    void SetIntensity(float value) { intensity = value; }
    void Press(int count) { presses += count; }
    void SetOn(bool value) { on = value; }
    void SetLabel(std::string value) { label = std::move(value); }
    void SetColor(Color value) { color = value; }
    void Receive(Component* sender) { lastSender = sender; }
    // FindOperation looks up the names given here. The argument type comes from the method's own
    // parameter, which is why an int bound to SetIntensity arrives as a float.
    static void Reflect(TypeBuilder<Lamp>& type) {
        type.Operation("TurnOn", &Lamp::TurnOn)
            .Operation("SetIntensity", &Lamp::SetIntensity)
            .Operation("Press", &Lamp::Press)
            .Operation("SetOn", &Lamp::SetOn)
            .Operation("SetLabel", &Lamp::SetLabel)
            .Operation("SetColor", &Lamp::SetColor)
            .Operation("Receive", &Lamp::Receive)
            .SinglePerObject();
    }
};

/// Declared before Lamp is registered, to show that reference names do not depend on order.
struct Switch : Component {
    // Toggle is 0 and Hold is 1, and Reflect repeats these numbers in its name table; reordering
    // the enum means changing both.
    enum class Mode { Toggle, Hold };
    // A hook type may derive from CallbackList: the argument kind is still found, Float for this
    // one.
    struct ValueChangeEvent : CallbackList<float> {};
    struct SenderEvent : CallbackList<Component*> {};
    bool startsOn = false;
    int clicks = 1;
    float speed = 1;
    float balance = 0.5f;
    std::string caption = "switch";
    Vector3 offset{0};
    Quaternion turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    Mode mode = Mode::Toggle;
    LayerMask mask = AllLayers;
    Ref<Transform> handle;
    Ref<Lamp> lamp;
    std::vector<Ref<GameObject>> extras;
    CallbackList<> OnPressed;
    ValueChangeEvent OnValueChange;
    SenderEvent OnSender;
    // The order of these calls is the order of TypeInfo::fields, which the first test compares
    // entry by entry, so a new field must also go into its table at the same place. setValue
    // enforces the limits: clicks refuses -1 and balance refuses 1.5.
    static void Reflect(TypeBuilder<Switch>& type) {
        type.Field("startsOn", &Switch::startsOn)
            .Field("clicks", &Switch::clicks, {.limit = FieldLimit::Min(0)})
            .Field("speed", &Switch::speed,
                   {.group = "Motion", .tooltip = "metres per second", .limit = FieldLimit::Min(0)})
            .Field("balance", &Switch::balance,
                   {.group = "Motion", .limit = FieldLimit::Range(0, 1), .state = true})
            .Field("caption", &Switch::caption)
            .Field("offset", &Switch::offset)
            .Field("turn", &Switch::turn)
            .Field("tint", &Switch::tint)
            .EnumField("mode", &Switch::mode, {{"Toggle", 0}, {"Hold", 1}})
            .LayerMaskField("mask", &Switch::mask)
            .Field("handle", &Switch::handle)
            .Field("lamp", &Switch::lamp)
            .Field("extras", &Switch::extras)
            .Field("OnPressed", &Switch::OnPressed)
            .Field("OnValueChange", &Switch::OnValueChange)
            .Field("OnSender", &Switch::OnSender)
            .Requires("Lamp");
    }
};

/// Declares the fields and operations it inherits as its own.
struct DimmerLamp : Lamp {
    float fade = 0;
    static void Reflect(TypeBuilder<DimmerLamp>& type) {
        type.Field("fade", &DimmerLamp::fade)
            .Field("intensity", &Lamp::intensity)
            .Operation("TurnOn", &Lamp::TurnOn)
            .Operation("Press", &Lamp::Press);
    }
};

/// A shared asset named by its path.
struct TestClip {
    std::string path;
    const std::string& Path() const { return path; }
};

/// Holds an asset loaded through the world's cache, whose loader knows two clips and counts its
/// calls.
struct ClipPlayer : Component {
    std::shared_ptr<const TestClip> clip;
    // Static because the loader runs without a player. It is not reset, so the test compares it
    // before and after each call.
    static inline int loads = 0;
    // Has three outcomes: a clip, null with a reason, or null with error left untouched. In the
    // last case the caller of setValue gets "cannot load" and the path.
    static std::shared_ptr<const TestClip> Read(const std::string& name, const std::string&, std::string& error) {
        ++loads;
        if (name == "clips/silent.json")
            return nullptr; // a loader that gives no reason gets a generic one
        if (name != "clips/open.json" && name != "clips/close.json") {
            error = "no clip in '" + name + "'";
            return nullptr;
        }
        return std::make_shared<const TestClip>(TestClip{name});
    }
    static void Reflect(TypeBuilder<ClipPlayer>& type) { type.AssetField<TestClip>("clip", &ClipPlayer::clip); }
};

class ReflectionTest : public ::testing::Test {
protected:
    // Members are initialised before this body, so both components already exist when their types
    // are registered. TypeOf still finds them, as it is asked later.
    ReflectionTest() {
        TypeRegistry::Get().Register<Switch>("TestSwitch");
        TypeRegistry::Get().Register<Lamp>("TestLamp");
    }
    // name must be a declared field of Switch, since the result is dereferenced whatever the check
    // finds. EXPECT is used because the ASSERT macros do not compile in a function that returns a
    // value.
    const FieldInfo& FieldOf(const char* name) {
        const FieldInfo* field = TypeRegistry::Get().Find("TestSwitch")->FindField(name);
        EXPECT_NE(field, nullptr) << name;
        return *field;
    }
    // Without fixed, the operation receives the value the hook is raised with; otherwise it
    // receives the stored argument. The operation pointer leads into the registry's entry, so the
    // binding depends on that entry staying in place.
    HookBinding Bind(const char* operation, std::optional<OperationArgument> fixed = std::nullopt) {
        return HookBinding{&lamp, TypeRegistry::Get().TypeOf(lamp)->FindOperation(operation),
                           std::move(fixed)};
    }

    // Declaration order matters: the world must exist before the object, and the object before its
    // components.
    testing::TestWorld t;
    GameObject& object = t.Create("Panel");
    Switch& sw = object.AddComponent<Switch>();
    Lamp& lamp = object.AddComponent<Lamp>();
};

TEST_F(ReflectionTest, DeclaresFieldsInOrderWithKindsGroupsAndLimits) {
    const TypeInfo* info = TypeRegistry::Get().Find("TestSwitch");
    ASSERT_NE(info, nullptr);
    // Lookup by name, by instance and by type index must lead to the same entry.
    EXPECT_EQ(TypeRegistry::Get().TypeOf(sw), info);
    EXPECT_EQ(TypeRegistry::Get().Find(std::type_index(typeid(Switch))), info);
    const std::pair<const char*, FieldKind> expected[] = {
        {"startsOn", FieldKind::Bool},
        {"clicks", FieldKind::Int},
        {"speed", FieldKind::Float},
        {"balance", FieldKind::Float},
        {"caption", FieldKind::String},
        {"offset", FieldKind::Vector3},
        {"turn", FieldKind::Rotation},
        {"tint", FieldKind::Color},
        {"mode", FieldKind::Enum},
        {"mask", FieldKind::LayerMask},
        {"handle", FieldKind::ObjectRef},
        {"lamp", FieldKind::ObjectRef},
        {"extras", FieldKind::ObjectRefList},
        {"OnPressed", FieldKind::Hook},
        {"OnValueChange", FieldKind::Hook},
        {"OnSender", FieldKind::Hook},
    };
    // Fatal on a mismatch, because the loop below indexes expected by the number of fields.
    ASSERT_EQ(info->fields.size(), std::size(expected));
    for (std::size_t i = 0; i < info->fields.size(); ++i) {
        EXPECT_EQ(info->fields[i].name, expected[i].first);
        EXPECT_EQ(info->fields[i].kind, expected[i].second) << expected[i].first;
    }
    EXPECT_EQ(FieldOf("speed").group, "Motion");
    EXPECT_EQ(FieldOf("speed").tooltip, "metres per second");
    EXPECT_TRUE(FieldOf("balance").state);
    EXPECT_EQ(FieldOf("balance").limit.max, 1.0);
    EXPECT_EQ(FieldOf("handle").referenceType, "Transform");
    EXPECT_EQ(FieldOf("extras").referenceType, "GameObject");
    // The reference type is the registered name, not the C++ name Lamp.
    EXPECT_EQ(FieldOf("lamp").referenceType, "TestLamp");
    EXPECT_EQ(FieldOf("OnValueChange").hookArgument, ArgumentKind::Float);
    EXPECT_EQ(FieldOf("OnPressed").hookArgument, ArgumentKind::None);
    EXPECT_EQ(info->requires_, (std::vector<std::string>{"Lamp"}));
    EXPECT_TRUE(TypeRegistry::Get().Find("TestLamp")->singlePerObject);
    EXPECT_FALSE(info->singlePerObject);

    // This lookup matches name and kind together, so speed is found as a Float but not as an Int.
    EXPECT_EQ(TypeRegistry::Get().FindField(sw, "speed", FieldKind::Float), &FieldOf("speed"));
    EXPECT_EQ(TypeRegistry::Get().FindField(sw, "speed", FieldKind::Int), nullptr);
    EXPECT_EQ(TypeRegistry::Get().FindField(sw, "nothing", FieldKind::Float), nullptr);
    EXPECT_EQ(info->FindOperation("TurnOn"), nullptr);
}

TEST_F(ReflectionTest, SetsValueFieldsFromSceneValuesAndRefusesBadOnes) {
    struct Case {
        const char* field;
        FieldValue value;
        bool accepted;
        FieldValue readBack; // null: same as value
        const char* error = "";
    };
    // Finite as a double but above the largest float, about 3.4e38.
    const double beyondFloat = 1e39;
    // The cases run in order on one component, so each starts from what the earlier ones left.
    // Some values are converted on the way: the integer 2 reads back as 2.0, three colour numbers
    // gain an alpha of 1, mask -1 becomes all 32 bits or 4294967295, and the layer list {0, 3}
    // becomes 1 + 8 = 9.
    const Case cases[] = {
        {"startsOn", true, true, nullptr},
        {"startsOn", 1, false, nullptr, "expected true or false"},
        {"clicks", 3, true, nullptr},
        {"clicks", 2.5, false, nullptr, "expected an integer"},
        {"clicks", -1, false, nullptr, "value -1 is below the minimum 0"},
        // Wider than an int: refused, not wrapped to 0 (which the limit would let through).
        {"clicks", std::int64_t(4294967296), false, nullptr, "outside the range of an int"},
        {"speed", 2, true, 2.0},
        {"speed", -0.5, false, nullptr, "value -0.5 is below the minimum 0"},
        {"speed", "fast", false, nullptr, "expected a number"},
        {"speed", beyondFloat, false, nullptr, "value 1e+39 is outside the range of a float"},
        {"balance", 1.5, false, nullptr, "value 1.5 is above the maximum 1"},
        {"balance", 0.25, true, nullptr},
        {"caption", "Lights", true, nullptr},
        {"caption", 5, false, nullptr, "expected a string"},
        {"offset", {1, 2, 3}, true, {1.0, 2.0, 3.0}},
        {"offset", {1, 2}, false, nullptr, "[x, y, z]"},
        {"offset", {1, beyondFloat, 3}, false, nullptr, "outside the range of a float"},
        {"offset", FieldValue::Other(), false, nullptr, "[x, y, z]"},
        {"turn", {0, 90, 0}, true, {0.0, 90.0, 0.0}},
        {"turn", "north", false, nullptr, "Euler angles"},
        {"turn", {0, -beyondFloat, 0}, false, nullptr, "outside the range of a float"},
        {"tint", {1, 0, 0}, true, {1.0, 0.0, 0.0, 1.0}},
        {"tint", {0, 0.5, 1, 0.25}, true, {0.0, 0.5, 1.0, 0.25}},
        {"tint", {1, "red", 0}, false, nullptr, "colour"},
        {"tint", {1, 0, 0, beyondFloat}, false, nullptr, "outside the range of a float"},
        {"mode", "Hold", true, nullptr},
        {"mode", 0, true, "Toggle"},
        {"mode", "Sticky", false, nullptr, "expected one of \"Toggle\" \"Hold\""},
        // 2^32 + 1 is no alias of "Hold" (1).
        {"mode", std::int64_t(4294967297), false, nullptr, "expected one of"},
        {"mask", 6, true, nullptr},
        {"mask", std::int64_t(4294967295), true, nullptr},
        {"mask", -1, true, std::int64_t(4294967295)},
        {"mask", {0, 3}, true, 9},
        {"mask", std::int64_t(4294967296), false, nullptr, "wider than a 32-bit mask"},
        {"mask", {32}, false, nullptr, "0 to 31"},
        {"mask", "all", false, nullptr, "mask number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.field << " = " << c.value);
        const FieldInfo& field = FieldOf(c.field);
        const FieldValue before = field.getValue(sw);
        std::string error;
        EXPECT_EQ(field.setValue(sw, c.value, error), c.accepted);
        if (c.accepted) {
            const FieldValue& expected = c.readBack.IsNull() ? c.value : c.readBack;
            const FieldValue got = field.getValue(sw);
            // Lists are compared with a tolerance: Euler angles are stored as a quaternion, so 90
            // may come back slightly off. The size is asserted first, since the loop indexes both
            // lists.
            if (expected.IsList()) {
                ASSERT_TRUE(got.IsList()) << got;
                ASSERT_EQ(got.AsList().size(), expected.AsList().size());
                for (std::size_t i = 0; i < got.AsList().size(); ++i)
                    EXPECT_NEAR(got.AsList()[i].AsNumber(), expected.AsList()[i].AsNumber(), 1e-3);
            } else {
                EXPECT_EQ(got, expected);
            }
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(field.getValue(sw), before); // a refused value changes nothing
        }
    }
    // Left by the last accepted cases: mode was Hold and then set by the number 0, and mask ended
    // on {0, 3}.
    EXPECT_EQ(sw.mode, Switch::Mode::Toggle);
    EXPECT_EQ(sw.mask, 9u);
}

TEST_F(ReflectionTest, AssetFieldsLoadByPathAndReadBackThePath) {
    namespace fs = std::filesystem;
    // mkdtemp fills in the X's within this string, so it must be writable, and folder is built
    // from it afterwards.
    std::string pattern = (fs::temp_directory_path() / "blacklight-clips-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::create_directories(folder / "clips");
    // silent.json and strange.json must exist so that the lookup succeeds and the loader does the
    // refusing. missing.json is not created and fails before the loader is called.
    for (const char* name : {"open.json", "close.json", "silent.json", "strange.json"})
        std::ofstream(folder / "clips" / name) << "{}";
    t.world().Assets().SetFolder(folder.string());
    t.world().Assets().AddLoaderFunction<TestClip>(&ClipPlayer::Read);

    TypeRegistry::Get().Register<ClipPlayer>("TestClipPlayer");
    ClipPlayer& player = object.AddComponent<ClipPlayer>();
    const FieldInfo& field = *TypeRegistry::Get().Find("TestClipPlayer")->FindField("clip");
    EXPECT_EQ(field.kind, FieldKind::Asset);
    struct Case {
        FieldValue value;
        bool accepted;
        FieldValue readBack;
        bool loads;
        std::string error = "";
    };
    // One player goes through the cases in order, so the refusals must read back the clip stored
    // by the first case. loads tells whether the loader should run: a missing or forbidden path is
    // refused before it. By the last case the player has let go of the open clip, so it is the
    // cache that keeps it alive.
    const Case cases[] = {
        {"clips/open.json", true, "clips/open.json", true},
        {"clips/strange.json", false, "clips/open.json", true, "no clip in 'clips/strange.json'"},
        {"clips/missing.json", false, "clips/open.json", false,
         "'clips/missing.json' not found in the assets folder '" + folder.string() + "'"},
        {"clips/silent.json", false, "clips/open.json", true, "cannot load 'clips/silent.json'"},
        {"../clips/open.json", false, "clips/open.json", false,
         "'../clips/open.json' is not a path below the assets folder (absolute paths and '..' are refused)"},
        {3, false, "clips/open.json", false, "expected an asset path (a string) or null"},
        {"", true, nullptr, false},
        {"clips/close.json", true, "clips/close.json", true},
        {nullptr, true, nullptr, false},
        // Loaded once: another spelling of the same file takes the cached clip.
        {"clips/./open.json", true, "clips/open.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.ToText());
        const int loadsBefore = ClipPlayer::loads;
        std::string error;
        EXPECT_EQ(field.setValue(player, c.value, error), c.accepted);
        EXPECT_EQ(ClipPlayer::loads, loadsBefore + (c.loads ? 1 : 0));
        EXPECT_EQ(field.getValue(player), c.readBack);
        if (!c.accepted) {
            EXPECT_EQ(error, c.error);
        }
    }
    fs::remove_all(folder);
}

TEST_F(ReflectionTest, ReferenceFieldsTakeOnlyTheirType) {
    GameObject& other = t.Create("Other");
    const FieldInfo& handle = FieldOf("handle");
    const FieldInfo& lampField = FieldOf("lamp");
    const FieldInfo& extras = FieldOf("extras");
    // accepts answers without storing: handle takes a Transform but not the GameObject that owns
    // it, and null passes as no reference.
    EXPECT_TRUE(handle.accepts(&other.GetTransform()));
    EXPECT_FALSE(handle.accepts(&other));
    EXPECT_TRUE(handle.accepts(nullptr));
    EXPECT_TRUE(lampField.accepts(&lamp));
    EXPECT_FALSE(lampField.accepts(&sw));

    handle.setReference(sw, &other.GetTransform());
    lampField.setReference(sw, &lamp);
    // On a list field each setReference call appends; on a single reference it replaces the value.
    extras.setReference(sw, &other);
    extras.setReference(sw, &object);
    EXPECT_EQ(sw.handle.Get(), &other.GetTransform());
    EXPECT_EQ(sw.lamp.Get(), &lamp);
    ASSERT_EQ(sw.extras.size(), 2u);
    EXPECT_EQ(sw.extras[1].Get(), &object);
    // A wrong type stores none rather than a mistyped reference.
    lampField.setReference(sw, &sw);
    // lamp was set before this call, so a mismatch clears the reference and does not keep the old
    // target.
    EXPECT_FALSE(sw.lamp);

    handle.clearReferences(sw);
    extras.clearReferences(sw);
    EXPECT_FALSE(sw.handle);
    EXPECT_TRUE(sw.extras.empty());
}

TEST_F(ReflectionTest, BoundHooksCallOperationsWithTheHookOrAFixedArgument) {
    // No fixed argument: the 0.75 the hook is raised with goes to SetIntensity.
    FieldOf("OnValueChange").bind(sw, Bind("SetIntensity"));
    sw.OnValueChange.Invoke(0.75f);
    EXPECT_FLOAT_EQ(lamp.intensity, 0.75f);

    struct Case {
        const char* operation;
        OperationArgument fixed;
    };
    // All seven are bound to the same hook, so bind adds to what is there and one Invoke runs them
    // all. std::monostate stands for no argument, as TurnOn takes none.
    const Case cases[] = {
        {"TurnOn", std::monostate{}},
        {"SetIntensity", 3},
        {"Press", 2.9f},
        {"SetOn", true},
        {"SetLabel", std::string("Exit")},
        {"SetColor", Color(1, 0, 0, 1)},
        {"Receive", Ref<Object>(&sw)},
    };
    for (const Case& c : cases)
        FieldOf("OnPressed").bind(sw, Bind(c.operation, c.fixed));
    sw.OnPressed.Invoke();
    EXPECT_TRUE(lamp.on);
    EXPECT_FLOAT_EQ(lamp.intensity, 3.0f); // an int converts to the float the operation takes
    // 2.9f is cut to 2, not rounded to 3, and presses started at 0.
    EXPECT_EQ(lamp.presses, 2);
    EXPECT_EQ(lamp.label, "Exit");
    EXPECT_EQ(lamp.color, Color(1, 0, 0, 1));
    EXPECT_EQ(lamp.lastSender, &sw);

    // A hook raised with a component hands it on as an object.
    FieldOf("OnSender").bind(sw, Bind("Receive"));
    // Cleared first, because the OnPressed call above left a sender here.
    lamp.lastSender = nullptr;
    sw.OnSender.Invoke(&lamp);
    EXPECT_EQ(lamp.lastSender, &lamp);

    // A destroyed target is skipped.
    t.world().Destroy(&lamp);
    lamp.presses = 0;
    sw.OnPressed.Invoke();
    EXPECT_EQ(lamp.presses, 0);
    // For a hook, clearing references removes its bindings, also those whose target is gone.
    FieldOf("OnPressed").clearReferences(sw);
    EXPECT_TRUE(sw.OnPressed.Empty());
}

TEST_F(ReflectionTest, ADerivedTypeDeclaresInheritedMembers) {
    const TypeInfo& info = TypeRegistry::Get().Register<DimmerLamp>("TestDimmerLamp");
    DimmerLamp& dimmer = t.Create("Dimmer").AddComponent<DimmerLamp>();
    std::string error;
    ASSERT_NE(info.FindField("intensity"), nullptr);
    EXPECT_TRUE(info.FindField("intensity")->setValue(dimmer, 0.4, error));
    EXPECT_FLOAT_EQ(dimmer.intensity, 0.4f);
    // invoke calls the operation directly, without a hook; an operation that takes no argument is
    // still passed std::monostate.
    info.FindOperation("Press")->invoke(dimmer, 3);
    info.FindOperation("TurnOn")->invoke(dimmer, std::monostate{});
    EXPECT_EQ(dimmer.presses, 3);
    EXPECT_TRUE(dimmer.on);
}

TEST_F(ReflectionTest, RegisteringTheSameTypeAgainKeepsTheEntry) {
    const TypeInfo* before = TypeRegistry::Get().Find("TestLamp");
    const OperationInfo* operation = before->FindOperation("Press");
    // Bound before the type is registered again: the binding holds a pointer to the OperationInfo,
    // which would dangle if Register rebuilt the entry.
    FieldOf("OnPressed").bind(sw, Bind("Press", 1));
    TypeRegistry::Get().Register<Lamp>("TestLamp");
    EXPECT_EQ(TypeRegistry::Get().Find("TestLamp"), before);
    EXPECT_EQ(before->FindOperation("Press"), operation);
    sw.OnPressed.Invoke(); // the binding still points into the live entry
    EXPECT_EQ(lamp.presses, 1);
    // The list of all types must hold the entry once, not once per registration.
    EXPECT_EQ(std::count(TypeRegistry::Get().All().begin(), TypeRegistry::Get().All().end(), before), 1);

    // Another type under a taken name replaces the entry.
    struct Impostor : Component {
        static void Reflect(TypeBuilder<Impostor>&) {}
    };
    struct Successor : Component {
        static void Reflect(TypeBuilder<Successor>&) {}
    };
    // The registry is shared by the whole process, so these two use a name that no other test here
    // relies on. Afterwards the name leads to Successor, and a lookup by Impostor's type index
    // finds nothing.
    TypeRegistry::Get().Register<Impostor>("TestImpostor");
    TypeRegistry::Get().Register<Successor>("TestImpostor");
    EXPECT_EQ(TypeRegistry::Get().Find("TestImpostor")->type, std::type_index(typeid(Successor)));
    EXPECT_EQ(TypeRegistry::Get().Find(std::type_index(typeid(Impostor))), nullptr);
}

} // namespace
} // namespace bl
