/*
 * Checks what the state tracer writes to a world's trace as component state changes. Gauge has
 * traced state of several kinds and Meter receives calls from Gauge's hooks. The tests open an
 * in-memory trace, change a gauge, step the world and compare the new "state" events as short
 * strings. Further tests cover when components are tracked, how state properties look through
 * reflection, and the "hook" events written when a binding from a scene file calls its operation.
 */
#include "engine/core/StateTracer.h"

#include "engine/core/SceneFile.h"
#include "engine/core/Trace.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace bl;
using bl::testing::TestWorld;
namespace fs = std::filesystem;

namespace {

/// A component with state of every traced kind: read-only properties and fields marked as state.
struct Gauge : Component {
    enum class Mode { Idle, Busy };
    // A type of its own derived from the callback list, so reflection has to accept a derived hook
    // type as well as the plain list of OnPing.
    struct ValueChangeEvent : CallbackList<float> {};

    bool on = false;
    int count = 0;
    float level = 0;
    Vector3 point{0.0f};
    Vector2 stick{0.0f};
    Ref<GameObject> target;
    Mode mode = Mode::Idle;
    // Reflected as a field but not marked as state, so its changes must stay out of the trace.
    float untraced = 0;
    ValueChangeEvent OnValueChange;
    CallbackList<> OnPing;

    bool IsOn() const { return on; }
    float Level() const { return level; }
    const Vector3& Point() const { return point; }
    Vector2 Stick() const { return stick; }
    GameObject* Target() const { return target.Get(); }

    // Seven entries are state: count, mode and the five State properties. They are traced in the
    // order of registration, which the first expected list relies on. Adding a state entry here
    // changes the counts of 7 in the tests below.
    static void Reflect(TypeBuilder<Gauge>& type) {
        type.Field("count", &Gauge::count, {.state = true})
            .EnumField("mode", &Gauge::mode, {{"Idle", 0}, {"Busy", 1}}, {.state = true})
            .Field("untraced", &Gauge::untraced)
            .Field("OnValueChange", &Gauge::OnValueChange)
            .Field("OnPing", &Gauge::OnPing)
            .State("IsOn", &Gauge::IsOn)
            .State("Level", &Gauge::Level)
            .State("Point", &Gauge::Point)
            .State("Stick", &Gauge::Stick)
            .State("Target", &Gauge::Target);
    }
};

/// Receives hook calls.
struct Meter : Component {
    // Starts at a value that no hook in the tests passes, so a call that never came would be
    // noticed.
    float last = -1;
    int pings = 0;
    void Show(float value) { last = value; }
    void Ping() { ++pings; }
    // The names given here are the ones a scene file uses in "operation".
    static void Reflect(TypeBuilder<Meter>& type) {
        type.Operation("Show", &Meter::Show).Operation("Ping", &Meter::Ping);
    }
};

// Scene files and FindField look the types up under these names, so each test calls this first.
// The registry is shared by the whole process, so the same types may be registered repeatedly.
void RegisterTestTypes() {
    TypeRegistry::Get().Register<Gauge>("Gauge");
    TypeRegistry::Get().Register<Meter>("Meter");
}

/// Records the trace in memory for one test.
struct MemoryTrace {
    // Keeps a reference to the world's trace and closes it in the destructor, so it has to be
    // declared after the world it records.
    explicit MemoryTrace(World& world) : trace(world.GetTrace()) { trace.OpenMemory(); }
    ~MemoryTrace() { trace.Close(); }
    /// The "state" events since the last call, as "object field value" strings.
    std::vector<std::string> TakeStates() {
        std::vector<std::string> states;
        const auto& events = trace.Events();
        // The position is kept between calls and also moves past events of other kinds, so each
        // call returns just what was added since the one before.
        for (; seen < events.size(); ++seen)
            if (events[seen]["event"] == "state")
                states.push_back(events[seen]["object"].get<std::string>() + " " +
                                 events[seen]["field"].get<std::string>() + " " +
                                 events[seen]["value"].dump());
        // The values are JSON text, which is why strings keep their quotes in the expectations
        // while numbers and null have none.
        return states;
    }
    Trace& trace;
    std::size_t seen = 0;
};

using States = std::vector<std::string>;

/// A scene file of its own in the temporary folder.
struct SceneFolder {
    fs::path root;
    SceneFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process id keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("blacklight-state-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        // Clears what an earlier run with the same name and id may have left behind.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
    }
    ~SceneFolder() { fs::remove_all(root); }
    /// Writes scenes/Test.json and loads it into the world; "" when it loaded, else the error.
    std::string Load(TestWorld& test, const std::string& text) const {
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before the load below reads it.
        std::ofstream(root / "scenes" / "Test.json") << text;
        InstallSceneFiles(test.world(), root.string());
        std::string error;
        return test.world().Scenes().LoadSceneNow("Test", &error) ? "" : error;
    }
};

} // namespace

TEST(StateTracer, WritesEveryStateAtFirstSightThenOnlyChanges) {
    TestWorld test;
    RegisterTestTypes();
    MemoryTrace trace(test.world());
    test.world().System<StateTracer>();
    GameObject& room = test.Create("Room");
    GameObject& lamp = test.CreateChild(room, "Lamp");
    Gauge& gauge = test.CreateChild(room, "Gauge").AddComponent<Gauge>();

    test.Step();
    EXPECT_EQ(trace.TakeStates(),
              (States{"Room/Gauge count 0", "Room/Gauge mode \"Idle\"", "Room/Gauge IsOn false",
                      "Room/Gauge Level 0.0", "Room/Gauge Point [0.0,0.0,0.0]", "Room/Gauge Stick [0.0,0.0]",
                      "Room/Gauge Target null"}));
    // Nothing was changed between the two steps, so the second one must write no state at all.
    test.Step();
    EXPECT_TRUE(trace.TakeStates().empty()) << "nothing changed";

    // The function is a plain pointer, so the lambdas in the table cannot capture anything and are
    // handed the gauge and the lamp.
    struct Change {
        const char* what;
        void (*apply)(Gauge&, GameObject& lamp);
        States expected;
    };
    // The rows run in order on one gauge and build on each other. Level first becomes 0.12345,
    // written as 0.123; then 0.1232, which rounds to the same 0.123 and so writes nothing. In the
    // vector, -0.0001 rounds to zero and is written as 0.0 without a minus sign. The last row
    // needs the target set earlier and destroys it, so it has to stay behind that one.
    const Change changes[] = {
        {"a field marked as state", [](Gauge& g, GameObject&) { g.count = 3; }, {"Room/Gauge count 3"}},
        {"an enumeration, by name",
         [](Gauge& g, GameObject&) { g.mode = Gauge::Mode::Busy; },
         {"Room/Gauge mode \"Busy\""}},
        {"a bool property", [](Gauge& g, GameObject&) { g.on = true; }, {"Room/Gauge IsOn true"}},
        {"a float, rounded to 3 decimals",
         [](Gauge& g, GameObject&) { g.level = 0.12345f; },
         {"Room/Gauge Level 0.123"}},
        {"a float change below the rounding", [](Gauge& g, GameObject&) { g.level = 0.1232f; }, {}},
        {"a vector",
         [](Gauge& g, GameObject&) { g.point = Vector3(1, -0.0001f, 2.5f); },
         {"Room/Gauge Point [1.0,0.0,2.5]"}},
        {"a two-component vector",
         [](Gauge& g, GameObject&) { g.stick = Vector2(-1, 0.5f); },
         {"Room/Gauge Stick [-1.0,0.5]"}},
        {"an object, by path",
         [](Gauge& g, GameObject& l) { g.target = &l; },
         {"Room/Gauge Target \"Room/Lamp\""}},
        {"an untraced field", [](Gauge& g, GameObject&) { g.untraced = 9; }, {}},
        {"the referenced object destroyed",
         [](Gauge&, GameObject& l) { l.GetWorld().Destroy(&l); },
         {"Room/Gauge Target null"}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(gauge, lamp);
        // One step for each change, so the events compared below come from that row alone.
        test.Step();
        EXPECT_EQ(trace.TakeStates(), change.expected);
    }
}

TEST(StateTracer, FollowsLiveComponentsAndKeepsTheLastValuesOfOthers) {
    TestWorld test;
    RegisterTestTypes();
    MemoryTrace trace(test.world());
    StateTracer& tracer = test.world().System<StateTracer>();
    GameObject& object = test.Create("Gauge");
    Gauge& gauge = object.AddComponent<Gauge>();
    // Disabled before the first step, so the tracer has not yet seen it live.
    gauge.SetEnabled(false);
    test.Step();
    EXPECT_TRUE(trace.TakeStates().empty()) << "never live: not written";

    gauge.SetEnabled(true);
    test.Step();
    // Being live for the first time writes the full state, one event for each of the gauge's seven
    // traced entries.
    EXPECT_EQ(trace.TakeStates().size(), 7u);

    object.SetActive(false);
    // Changed while the object is inactive, so the change is written only once the object is
    // active again. The other six values are not repeated, because the tracer kept the last ones
    // it wrote.
    gauge.count = 5;
    test.Step();
    EXPECT_TRUE(trace.TakeStates().empty()) << "not live while its object is inactive";
    object.SetActive(true);
    test.Step();
    EXPECT_EQ(trace.TakeStates(), (States{"Gauge count 5"})) << "only what changed meanwhile";

    EXPECT_EQ(tracer.TrackedCount(), 1u);
    test.world().Destroy(&object);
    // Two frames pass before the check, so the test does not fix in which of them the component is
    // forgotten.
    test.Step(2);
    EXPECT_EQ(tracer.TrackedCount(), 0u) << "destroyed components are forgotten";
}

TEST(StateTracer, DoesNothingWhileTheTraceIsOff) {
    TestWorld test;
    RegisterTestTypes();
    StateTracer& tracer = test.world().System<StateTracer>();
    test.Create("Gauge").AddComponent<Gauge>();
    test.Step(3);
    // Had the tracer remembered values while the trace was off, the first step with the trace on
    // would find nothing new and the initial state would be lost.
    EXPECT_EQ(tracer.TrackedCount(), 0u);

    MemoryTrace trace(test.world());
    test.Step();
    EXPECT_EQ(trace.TakeStates().size(), 7u) << "first sight once the trace is on";
}

TEST(StateTracer, StatePropertiesAreReadOnlyAndReadAsSceneValues) {
    TestWorld test;
    RegisterTestTypes();
    const TypeInfo& type = *TypeRegistry::Get().Find("Gauge");
    const FieldInfo& level = *type.FindField("Level");
    // A property registered with State is both traced and read-only. The field count below is
    // traced as well but can still be written.
    EXPECT_TRUE(level.state && level.readOnly);
    EXPECT_EQ(level.kind, FieldKind::Float);
    EXPECT_FALSE(level.setValue);
    // The kind follows from the getter's return type: a GameObject pointer gives an object
    // reference.
    EXPECT_EQ(type.FindField("Target")->kind, FieldKind::ObjectRef);
    EXPECT_EQ(type.FindField("Stick")->kind, FieldKind::Vector2);
    EXPECT_FALSE(type.FindField("count")->readOnly);

    Gauge& gauge = test.Create("Gauge").AddComponent<Gauge>();
    gauge.level = 0.25f;
    gauge.point = Vector3(1, 2, 3);
    // 0.25 is exact as a float, so it can be compared with the double without a tolerance.
    EXPECT_EQ(level.getValue(gauge), FieldValue(0.25));
    EXPECT_EQ(type.FindField("Point")->getValue(gauge), FieldValue({1.0, 2.0, 3.0}));
    // The target was never set and reads as an empty value.
    EXPECT_EQ(type.FindField("Target")->getValue(gauge), FieldValue());

    SceneFolder folder;
    // Setting count is allowed, but Level is a read-only property, so the load fails with a
    // message that names the object, the component and the field.
    const std::string error = folder.Load(test, R"({ "objects": [ { "name": "Panel", "components": [
        { "type": "Gauge", "fields": { "count": 2, "Level": 0.5 } } ] } ] })");
    EXPECT_NE(error.find("object 'Panel', component 'Gauge', field 'Level': read-only"), std::string::npos)
        << error;
}

TEST(StateTracer, SceneBoundHooksAreTracedWhenTheyCallTheirOperation) {
    TestWorld test;
    RegisterTestTypes();
    SceneFolder folder;
    // OnValueChange is bound to Show twice: the first binding passes on the raised value, the
    // second always passes its own argument, 0.75.
    ASSERT_EQ(folder.Load(test, R"({ "objects": [ { "name": "Panel", "children": [
        { "name": "Gauge", "components": [ { "type": "Gauge", "fields": {
            "OnValueChange": [
              { "target": { "object": "Panel/Meter", "component": "Meter" }, "operation": "Show" },
              { "target": { "object": "Panel/Meter", "component": "Meter" }, "operation": "Show",
                "argument": 0.75 } ],
            "OnPing": [ { "target": { "object": "Panel/Meter", "component": "Meter" }, "operation": "Ping" } ]
        } } ] },
        { "name": "Meter", "components": [ { "type": "Meter" } ] } ] } ] })"),
              "");
    Gauge& gauge = *test.world().FindFirstOfType<Gauge>();
    Meter& meter = *test.world().FindFirstOfType<Meter>();

    // Raising 0.5 calls Show(0.5) and then Show(0.75), so the 0.75 left in the meter shows both
    // the order and the fixed argument.
    gauge.OnValueChange.Invoke(0.5f);
    EXPECT_FLOAT_EQ(meter.last, 0.75f) << "untraced raises still call the operations";

    // Opened after the first raise, so the events counted below come only from the raises that
    // follow.
    MemoryTrace trace(test.world());
    // A binding made in code (not from a scene file) is not traced.
    gauge.OnPing.Add(&meter, &Meter::Ping);
    gauge.OnValueChange.Invoke(0.5f);
    gauge.OnPing.Invoke();
    std::vector<nlohmann::json> hooks;
    for (const auto& event : trace.trace.Events())
        if (event["event"] == "hook")
            hooks.push_back(event);
    // Two events come from the two Show bindings and one from the scene's Ping binding.
    ASSERT_EQ(hooks.size(), 3u);
    const struct {
        const char* hook;
        const char* operation;
        nlohmann::json argument;
    } expected[] = {
        {"OnValueChange", "Show", 0.5}, {"OnValueChange", "Show", 0.75}, {"OnPing", "Ping", nullptr}};
    // The events must come in the order in which the bindings were called. An operation without a
    // parameter has null as its argument.
    for (std::size_t i = 0; i < hooks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hooks[i]["object"], "Panel/Gauge");
        EXPECT_EQ(hooks[i]["component"], "Gauge");
        EXPECT_EQ(hooks[i]["hook"], expected[i].hook);
        EXPECT_EQ(hooks[i]["operation"], expected[i].operation);
        EXPECT_EQ(hooks[i]["target"], "Panel/Meter");
        EXPECT_EQ(hooks[i]["argument"], expected[i].argument);
    }
    // Both Ping bindings were called, the scene's and the one made in code, although only one of
    // them was traced.
    EXPECT_EQ(meter.pings, 2);
}
