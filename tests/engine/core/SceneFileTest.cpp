/*
 * Checks scene and template loading by writing small JSON files into a temporary folder, loading
 * them into a test world, and comparing the objects, component values, hook calls and error texts
 * that result. Probe components registered under fixed names supply the fields, operations and
 * live-instance counts that the checks read, and string helpers assemble the JSON around the part
 * a test cares about. The usual order is folder, world, type registration, files, scene
 * installation, then the load or instantiation. A refused load has to leave the world's object
 * count as it was. The last test differs: it parses the shipped scenes as plain JSON and builds
 * nothing.
 */
#include "engine/core/SceneFile.h"

#include "engine/core/Reflection.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

using namespace bl;
using bl::testing::TestWorld;
namespace fs = std::filesystem;

namespace {

/// Receives hook calls and records them in order.
struct SceneSink : Component {
    // Counts instances across the whole process, not per world, so a refused load can be shown to
    // have destroyed the components it had already made. A check for 0 also depends on the worlds
    // of earlier tests having destroyed theirs.
    static inline int alive = 0;
    SceneSink() { ++alive; }
    ~SceneSink() override { --alive; }

    // Calls are appended in the order they arrive, so comparing the whole vector checks both which
    // operations ran and in what sequence.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping"); }
    // std::to_string prints a float with six decimals, so 0.25 is recorded as "SetNumber
    // 0.250000". Expected strings have to be spelled that way.
    void SetNumber(float value) { calls.push_back("SetNumber " + std::to_string(value)); }
    void SetCount(int value) { calls.push_back("SetCount " + std::to_string(value)); }
    void SetToggle(bool value) { calls.push_back(value ? "SetToggle true" : "SetToggle false"); }
    void SetText(std::string value) { calls.push_back("SetText " + value); }
    // Records red and alpha, which is enough to show that a three-number colour is completed:
    // [0.5, 0, 0] arrives as "SetColor 0.500000 1.000000".
    void SetColor(Color value) {
        calls.push_back("SetColor " + std::to_string(value.r) + " " + std::to_string(value.a));
    }
    // A null target is a legal argument here and is recorded as "none", so a binding whose fixed
    // argument is null can be told from one that was not called.
    void SetTarget(GameObject* value) { calls.push_back("SetTarget " + (value ? value->Path() : "none")); }

    static void Reflect(TypeBuilder<SceneSink>& type) {
        // The strings are what a binding's "operation" entry names in the JSON. The C++ parameter
        // type of each method decides which kind of fixed argument the loader accepts for it.
        type.Operation("Ping", &SceneSink::Ping)
            .Operation("SetNumber", &SceneSink::SetNumber)
            .Operation("SetCount", &SceneSink::SetCount)
            .Operation("SetToggle", &SceneSink::SetToggle)
            .Operation("SetText", &SceneSink::SetText)
            .Operation("SetColor", &SceneSink::SetColor)
            .Operation("SetTarget", &SceneSink::SetTarget);
    }
};

/// One field of every kind.
struct SceneProbe : Component {
    // The enumerators' values 0 and 1 have to agree with the table given to EnumField below,
    // because files may write either the name or the number.
    enum class Mode { Quiet, Loud };
    // A named type derived from CallbackList, while OnPing uses CallbackList directly, so
    // reflection of hook fields is exercised for both forms. This hook carries a float and OnPing
    // carries nothing, which decides the operations that can be bound without a fixed argument.
    struct ValueChangeEvent : CallbackList<float> {};
    static inline int alive = 0;
    SceneProbe() { ++alive; }
    ~SceneProbe() override { --alive; }

    bool flag = false;
    int count = 0;
    // The default differs from the 0.25 and 0.75 the tests load, so a field that was silently
    // skipped would be noticed.
    float ratio = 0.5f;
    std::string label;
    Vector3 offset{0.0f};
    Quaternion turn{1, 0, 0, 0};
    Color tint{1, 1, 1, 1};
    Mode mode = Mode::Quiet;
    LayerMask mask = AllLayers;
    Ref<GameObject> object;
    Ref<Transform> anchor;
    Ref<SceneSink> sink;
    std::vector<Ref<GameObject>> items;
    ValueChangeEvent OnValueChange;
    CallbackList<> OnPing;

    // Count lifecycle calls. They stay at 0 while an object is built but not yet adopted by a
    // world, and enables also stays at 0 for an inactive object or a disabled component.
    int created = 0;
    int enables = 0;
    void OnCreate() override { ++created; }
    void OnEnable() override { ++enables; }

    static void Reflect(TypeBuilder<SceneProbe>& type) {
        // The limits given here are what the range errors quote: a count of 11 is above the
        // maximum 10, a ratio of 1.5 above the maximum 1. SinglePerObject at the end of the chain
        // makes a second SceneProbe on one object an error.
        type.Field("flag", &SceneProbe::flag)
            .Field("count", &SceneProbe::count, {.limit = FieldLimit::Range(0, 10)})
            .Field("ratio", &SceneProbe::ratio, {.limit = FieldLimit::Range(0, 1)})
            .Field("label", &SceneProbe::label)
            .Field("offset", &SceneProbe::offset)
            .Field("turn", &SceneProbe::turn)
            .Field("tint", &SceneProbe::tint)
            .EnumField("mode", &SceneProbe::mode, {{"Quiet", 0}, {"Loud", 1}})
            .LayerMaskField("mask", &SceneProbe::mask)
            .Field("object", &SceneProbe::object)
            .Field("anchor", &SceneProbe::anchor)
            .Field("sink", &SceneProbe::sink)
            .Field("items", &SceneProbe::items)
            .Field("OnValueChange", &SceneProbe::OnValueChange)
            .Field("OnPing", &SceneProbe::OnPing)
            .SinglePerObject();
    }
};

/// Needs a SceneSink beside it.
struct SceneNeedsSink : Component {
    // The requirement is given as a registered name, not as a C++ type, so this string has to
    // match the one RegisterTestTypes uses for SceneSink.
    static void Reflect(TypeBuilder<SceneNeedsSink>& type) { type.Requires("SceneSink"); }
};

/// Its operation Relay raises its own hook, as the registry declares; Absorb raises nothing.
struct SceneRelay : Component {
    // Relay invokes this hook, so binding the hook to Relay of the same component, or of one that
    // leads back to it, would recurse without end. The loader is expected to refuse such bindings.
    CallbackList<float> OnRelay;
    int absorbed = 0;
    void Relay(float value) { OnRelay.Invoke(value); }
    void Absorb(float) { ++absorbed; }
    static void Reflect(TypeBuilder<SceneRelay>& type) {
        // Raises qualifies the operation declared just before it, so its place in the chain
        // matters: it marks Relay and leaves Absorb unmarked. The cycle check works from this
        // declaration, which is why a chain of bindings may end at Absorb on a component it has
        // already passed through.
        type.Field("OnRelay", &SceneRelay::OnRelay)
            .Operation("Relay", &SceneRelay::Relay)
            .Raises("OnRelay")
            .Operation("Absorb", &SceneRelay::Absorb);
    }
};

// Has to run before a load that uses these types, since the "type" strings in the JSON are matched
// against the names given here. The table-driven tests call it once per case, so it must withstand
// being repeated within one process.
void RegisterTestTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<SceneSink>("SceneSink");
    registry.Register<SceneProbe>("SceneProbe");
    registry.Register<SceneNeedsSink>("SceneNeedsSink");
    registry.Register<SceneRelay>("SceneRelay");
}

/// An assets folder of its own (scenes/ and templates/) in the temporary folder.
struct AssetsFolder {
    // The path combines the test's name and the process id, so test processes running side by side
    // do not share files. Two instances alive at once in the same test would share one folder, and
    // the second would wipe the first. Declare it before the TestWorld: locals are destroyed in
    // reverse, so the world goes first and the files last.
    fs::path root;
    AssetsFolder() {
        // current_test_info() is null while no test is running, so this type can be constructed
        // inside a test body but not as a global.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("blacklight-scenes-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, so a stale scene or
        // template cannot be picked up.
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
    }
    ~AssetsFolder() { fs::remove_all(root); }
    std::string Scene(const std::string& name) const { return (root / "scenes" / (name + ".json")).string(); }
    void WriteScene(const std::string& name, const std::string& text) const { Write(Scene(name), text); }
    void WriteTemplate(const std::string& name, const std::string& text) const {
        Write((root / "templates" / (name + ".json")).string(), text);
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller goes on to load it. Opening it this way truncates existing content,
    // which the tests that rewrite a file rely on. Streaming a std::string writes its full length,
    // embedded NUL bytes included.
    static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
};

/// Installs the folder's scenes in the world and loads one; "" when it loaded, else the error.
std::string Load(TestWorld& test, const AssetsFolder& folder, const std::string& scene) {
    InstallSceneFiles(test.world(), folder.root.string());
    std::string error;
    return test.world().Scenes().LoadSceneNow(scene, &error) ? "" : error;
}

// Throws instead of returning null so that callers can bind a reference; GoogleTest reports the
// exception as a failure of the running test. World::Find skips inactive objects, so those have to
// be reached through their parent's transform.
GameObject& Found(World& world, const std::string& path) {
    GameObject* object = world.Find(path);
    if (!object)
        throw std::runtime_error("no object " + path);
    return *object;
}

// Two objects under "Room": "Drawer1" with the given components, "Sink" with a SceneSink.
std::string RoomWith(const std::string& drawerComponents, const std::string& moreChildren = "") {
    return R"({ "objects": [ { "name": "Room", "children": [
        { "name": "Drawer1", "components": [ )" +
           drawerComponents + R"( ] },
        { "name": "Sink", "components": [ { "type": "SceneSink" } ] } )" +
           moreChildren + " ] } ] }";
}

// fields is the inside of a JSON object, without braces. An empty string gives an empty "fields"
// object, which leaves the probe at its defaults.
std::string ProbeWith(const std::string& fields) {
    return R"({ "type": "SceneProbe", "fields": { )" + fields + " } }";
}

// The path fits scenes made by RoomWith, where the SceneSink sits on "Room/Sink".
const std::string kSinkTarget = R"({ "object": "Room/Sink", "component": "SceneSink" })";

/// More object levels than a file may nest.
constexpr int kDeepObjects = 65;

/// `levels` objects named "L", each the only child of the one before, around `inner`.
std::string NestedObjects(int levels, const std::string& inner) {
    std::string text = R"({ "objects": [ )";
    for (int i = 0; i < levels; ++i)
        text += R"({ "name": "L", "children": [ )";
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += " ] }";
    return text + " ] }";
}

/// A value of `levels` lists, each holding the next.
std::string NestedLists(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

/// A root object "Room" with children, each "Name": [ bindings of its SceneRelay's OnRelay ].
std::string RelaysIn(const std::vector<std::pair<std::string, std::string>>& relays) {
    std::string children;
    for (const auto& [name, bindings] : relays)
        children += std::string(children.empty() ? "" : ", ") + R"({ "name": ")" + name +
                    R"(", "components": [ { "type": "SceneRelay", "fields": { "OnRelay": [ )" + bindings +
                    " ] } } ] }";
    return R"({ "objects": [ { "name": "Room", "children": [ )" + children + " ] } ] }";
}

/// A binding to operation `operation` of the SceneRelay of "Room/`name`".
std::string RelayBinding(const std::string& name, const std::string& operation = "Relay") {
    return R"({ "target": { "object": "Room/)" + name + R"(", "component": "SceneRelay" }, "operation": ")" +
           operation + "\" }";
}

/// Templates "L0" to "L6": L0 is one object, each other one an object holding ten instances of
/// the one before, so L6 builds 1,111,111 objects from seven small files.
std::map<std::string, std::string> MultiplyingTemplates() {
    std::map<std::string, std::string> templates{{"L0", R"({ "objects": [ { "name": "L0" } ] })"}};
    for (int level = 1; level <= 6; ++level) {
        std::string children;
        // Instances are named I0 to I9 so that siblings have distinct paths; "I9/I9" below an
        // instance of L2 leads to a single object.
        for (int i = 0; i < 10; ++i)
            children += std::string(i ? ", " : "") + R"({ "template": "L)" + std::to_string(level - 1) +
                        R"(", "name": "I)" + std::to_string(i) + "\" }";
        templates["L" + std::to_string(level)] = R"({ "objects": [ { "name": "L)" + std::to_string(level) +
                                                 R"(", "children": [ )" + children + " ] } ] }";
    }
    return templates;
}

/// Templates "Deep0" to "Deep<count - 1>", each holding an instance of the next.
std::map<std::string, std::string> TemplateChain(int count) {
    std::map<std::string, std::string> templates;
    for (int i = 0; i < count; ++i) {
        const std::string name = "Deep" + std::to_string(i);
        // The last template gets no child, which ends the chain. With a count of 3, Deep0 holds
        // Deep1, Deep1 holds Deep2, and Deep2 stands alone, so instancing Deep0 gives three levels
        // of objects.
        const std::string child =
            i + 1 < count ? R"(, "children": [ { "template": "Deep)" + std::to_string(i + 1) + R"(" } ])"
                          : "";
        templates[name] = R"({ "objects": [ { "name": ")" + name + "\"" + child + " } ] }";
    }
    return templates;
}

} // namespace

// Runs a table of faulty scenes, each in a fresh folder and world. Besides the message, it checks
// that the refusal is total: no object added, the previous scene still active, and no component
// left alive.
TEST(SceneFile, RejectsMalformedFilesWholeWithOneError) {
    struct Case {
        const char* name;
        // The full text of the scene file, written byte for byte, so a case can also hold text
        // that is not JSON at all.
        std::string scene;
        // Template name to file text. Cases whose fault lies in the scene itself leave it empty.
        std::map<std::string, std::string> templates;
        // Fragments are looked up independently of each other, so their order is not checked.
        // Items and bindings in messages count from 1: the second entry of "items" is "item 2".
        std::vector<std::string> expected; // fragments after the file name
    };
    // The template's fault is a string where "ratio" wants a number. The case that uses it expects
    // the message to name the instance in the scene first and then the place inside the template's
    // own file.
    const std::string brokenTemplate = R"({ "objects": [ { "name": "Broken", "components": [ )" +
                                       ProbeWith(R"("ratio": "high")") + " ] } ] }";
    // The wide numbers are chosen so that wrapping would hide the fault: 4294967297 is 2^32 + 1
    // and would become 1, a valid "Loud" or a valid mask. Depth cases sit just past the limits, 33
    // lists against 32 and 65 objects against 64, or far past them. The multiplying case totals
    // 1111112 because Room adds one to the 1111111 of L6. Raw strings use the json delimiter where
    // the text holds a name such as "Broken (1)", since the parenthesis followed by a quote would
    // end a plain raw string.
    const std::vector<Case> cases = {
        {"bad JSON", R"({ "objects": [ { "name": "Room" )", {}, {"not valid JSON", "line"}},
        {"no object list", R"({ "things": [] })", {}, {"expected { \"objects\""}},
        {"unknown component type",
         RoomWith(R"({ "type": "NoSuchThing" })"),
         {},
         {"object 'Room/Drawer1', component 'NoSuchThing': unknown component type"}},
        {"unknown field",
         RoomWith(ProbeWith(R"("ratoi": 1)")),
         {},
         {"object 'Room/Drawer1', component 'SceneProbe', field 'ratoi': unknown field"}},
        {"wrong value type",
         RoomWith(ProbeWith(R"("ratio": "high")")),
         {},
         {"field 'ratio': expected a number"}},
        {"above the maximum",
         RoomWith(ProbeWith(R"("ratio": 1.5)")),
         {},
         {"object 'Room/Drawer1', component 'SceneProbe', field 'ratio': value 1.5 is above the maximum 1"}},
        {"below the minimum",
         RoomWith(ProbeWith(R"("count": -1)")),
         {},
         {"field 'count': value -1 is below the minimum 0"}},
        {"fraction for an integer",
         RoomWith(ProbeWith(R"("count": 2.5)")),
         {},
         {"field 'count': expected an integer"}},
        {"unknown enumerator",
         RoomWith(ProbeWith(R"("mode": "Shouting")")),
         {},
         {"field 'mode'", "\"Quiet\" \"Loud\"", "Shouting"}},
        {"enabled not a bool",
         RoomWith(R"({ "type": "SceneProbe", "enabled": "yes" })"),
         {},
         {"field 'enabled'"}},
        {"reference to no object",
         RoomWith(ProbeWith(R"("object": { "object": "Room/Nope" })")),
         {},
         {"field 'object': no object 'Room/Nope'"}},
        {"object without the component",
         RoomWith(ProbeWith(R"("sink": { "object": "Room" })")),
         {},
         {"field 'sink': object 'Room' has no SceneSink"}},
        {"component of the wrong type",
         RoomWith(ProbeWith(R"("sink": { "object": "Room/Drawer1", "component": "SceneProbe" })")),
         {},
         {"field 'sink': the SceneProbe of 'Room/Drawer1' does not fit a SceneSink reference"}},
        {"bad list item",
         RoomWith(ProbeWith(R"("items": [ { "object": "Room" }, { "object": "Nowhere" } ])")),
         {},
         {"field 'items': item 2: no object 'Nowhere'"}},
        {"ambiguous path",
         RoomWith(ProbeWith(R"("object": { "object": "Room/Sink" })"), R"(, { "name": "Sink" })"),
         {},
         {"field 'object': more than one object has the path 'Room/Sink'"}},
        {"unknown operation",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget + R"(, "operation": "Plya" } ])")),
         {},
         {"field 'OnPing': binding 1: SceneSink has no operation 'Plya'"}},
        {"fixed argument of the wrong kind",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget +
                            R"(, "operation": "SetNumber", "argument": "loud" } ])")),
         {},
         {"field 'OnPing'", "operation 'SetNumber' takes a number"}},
        {"argument for an operation without one",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget +
                            R"(, "operation": "Ping", "argument": 1 } ])")),
         {},
         {"field 'OnPing'", "operation 'Ping' takes no argument"}},
        {"hook argument that does not fit",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget + R"(, "operation": "SetText" } ])")),
         {},
         {"field 'OnPing'", "takes a string but the hook raises none"}},
        {"single type twice",
         RoomWith(R"({ "type": "SceneProbe" }, { "type": "SceneProbe" })"),
         {},
         {"object 'Room/Drawer1', component 'SceneProbe': only one SceneProbe"}},
        {"unknown object key",
         R"({ "objects": [ { "name": "Room", "chidren": [] } ] })",
         {},
         {"object 'Room': unknown key 'chidren'"}},
        {"layer out of range",
         R"({ "objects": [ { "name": "Room", "layer": 40 } ] })",
         {},
         {"object 'Room', field 'layer'"}},
        {"short position",
         R"({ "objects": [ { "name": "Room", "transform": { "position": [1, 2] } } ] })",
         {},
         {"object 'Room', component 'Transform', field 'position': expected [x, y, z]"}},
        {"missing template",
         RoomWith(ProbeWith(""), R"(, { "template": "Ghost" })"),
         {},
         {"object 'Room/Ghost'", "no template 'Ghost'"}},
        {"fault inside a template",
         RoomWith(ProbeWith(""), R"json(, { "template": "Broken", "name": "Broken (1)" })json"),
         {{"Broken", brokenTemplate}},
         {"object 'Room/Broken (1)': template 'Broken': ",
          "Broken.json: object 'Broken', component 'SceneProbe', field 'ratio': expected a number"}},
        {"template containing itself",
         R"({ "objects": [ { "template": "Loop" } ] })",
         {{"Loop", R"({ "objects": [ { "name": "Loop", "children": [ { "template": "Loop" } ] } ] })"}},
         {"template 'Loop' contains itself"}},
        // Numbers outside the range of the field's type are refused, never wrapped (2^32 reads as
        // 0 in an int, which the limit would let through) or turned into infinity.
        {"layer wider than an int",
         R"({ "objects": [ { "name": "Room", "layer": 4294967296 } ] })",
         {},
         {"object 'Room', field 'layer': expected a layer number 0 to 31 (got 4294967296)"}},
        {"integer wider than an int",
         RoomWith(ProbeWith(R"("count": 4294967296)")),
         {},
         {"field 'count': value 4294967296 is outside the range of an int"}},
        {"integer wider than 64 bits",
         RoomWith(ProbeWith(R"("count": 18446744073709551615)")),
         {},
         {"field 'count': value 18446744073709551615 is outside the range of every field"}},
        {"enumerator number wider than an int",
         RoomWith(ProbeWith(R"("mode": 4294967297)")),
         {},
         {"field 'mode': expected one of \"Quiet\" \"Loud\" (got 4294967297)"}},
        {"mask wider than 32 bits",
         RoomWith(ProbeWith(R"("mask": 4294967297)")),
         {},
         {"field 'mask': value 4294967297 is wider than a 32-bit mask"}},
        {"number beyond a float",
         RoomWith(ProbeWith(R"("ratio": 1e39)")),
         {},
         {"field 'ratio': value 1e+39 is outside the range of a float"}},
        {"vector component beyond a float",
         RoomWith(ProbeWith(R"("offset": [0, -1e39, 0])")),
         {},
         {"field 'offset': value -1e+39 is outside the range of a float"}},
        {"position beyond a float",
         R"({ "objects": [ { "name": "Room", "transform": { "position": [1e300, 0, 0] } } ] })",
         {},
         {"object 'Room', component 'Transform', field 'position': value 1e+300 is outside the range of a "
          "float"}},
        {"fixed argument wider than an int",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget +
                            R"(, "operation": "SetCount", "argument": 4294967296 } ])")),
         {},
         {"field 'OnPing': binding 1: operation 'SetCount' takes an integer: value 4294967296 is outside"}},
        {"fixed argument beyond a float",
         RoomWith(ProbeWith(R"("OnPing": [ { "target": )" + kSinkTarget +
                            R"(, "operation": "SetNumber", "argument": 1e39 } ])")),
         {},
         {"operation 'SetNumber' takes a number: value 1e+39 is outside the range of a float"}},
        // The whole file is the text: a NUL byte and junk after a valid value are no end of it.
        {"NUL byte and junk after the value",
         RoomWith(ProbeWith("")) + std::string(1, '\0') + "junk",
         {},
         {"not valid JSON: a NUL byte at offset"}},
        {"junk after the value", RoomWith(ProbeWith("")) + " }", {}, {"not valid JSON"}},
        {"objects nested too deep",
         NestedObjects(kDeepObjects, ""),
         {},
         {"object 'L/L/L", "/L/#1', field 'children': objects nest deeper than 64 levels"}},
        {"value nested too deep",
         RoomWith(ProbeWith(R"("offset": )" + NestedLists(33))),
         {},
         {"object 'Room/Drawer1', component 'SceneProbe', field 'offset': lists and objects nest deeper than "
          "32"}},
        {"unknown entry nested too deep",
         R"({ "objects": [ { "name": "Room", "transform": { "position": )" + NestedLists(40) + " } } ] }",
         {},
         {"object 'Room', component 'Transform', field 'position': lists and objects nest deeper than 32"}},
        // Deep enough to overflow the stack of any recursive reader; refused in one flat pass.
        {"objects nested ten thousand deep", NestedObjects(10000, ""), {}, {"objects nest deeper than 64"}},
        {"value nested a hundred thousand deep",
         RoomWith(ProbeWith(R"("tint": )" + NestedLists(100000))),
         {},
         {"field 'tint': lists and objects nest deeper than 32"}},
        {"templates nested too deep",
         R"({ "objects": [ { "template": "Deep0" } ] })",
         TemplateChain(kDeepObjects),
         {"object 'Deep0': template 'Deep0': ",
          "Deep64.json: object 'Deep64': objects nest deeper than 64 levels (template instances included)"}},
        // Bindings whose operations raise the hook that called them again, directly or through
        // other hooks, would recurse until the stack runs out.
        {"hook bound to an operation that raises it",
         RelaysIn({{"Hue", RelayBinding("Hue")}}),
         {},
         {"object 'Room/Hue', component 'SceneRelay', field 'OnRelay': binding 1: a binding cycle (OnRelay "
          "-> "
          "Relay of the SceneRelay of 'Room/Hue', which raises OnRelay again)"}},
        {"chain of bindings back to the first hook",
         RelaysIn({{"A", RelayBinding("B", "Absorb") + ", " + RelayBinding("B")},
                   {"B", RelayBinding("C")},
                   {"C", RelayBinding("A")}}),
         {},
         {"object 'Room/A', component 'SceneRelay', field 'OnRelay': binding 2: a binding cycle (OnRelay -> "
          "Relay "
          "of the SceneRelay of 'Room/B', which raises OnRelay -> Relay of the SceneRelay of 'Room/C', which "
          "raises OnRelay -> Relay of the SceneRelay of 'Room/A', which raises OnRelay again)"}},
        {"cycle inside a template",
         R"({ "objects": [ { "name": "Room", "children": [ { "template": "Echo" } ] } ] })",
         {{"Echo", R"({ "objects": [ { "name": "Echo", "components": [ { "type": "SceneRelay", "fields": {
             "OnRelay": [ { "target": { "object": "Echo", "component": "SceneRelay" }, "operation": "Relay" } ]
           } } ] } ] })"}},
         {"object 'Room/Echo': template 'Echo': ",
          "Echo.json: object 'Echo', component 'SceneRelay', field 'OnRelay': binding 1: a binding cycle"}},
        // Seven files under 1 KB, each holding ten instances of the one before.
        {"templates multiplying past the object limit",
         R"({ "objects": [ { "name": "Room" }, { "template": "L6" } ] })",
         MultiplyingTemplates(),
         {"object 'L6': this load would create 1111112 objects, more than the 1000000 one load may create: "
          "the "
          "file instantiates template 'L6' 1 time (1111111 objects), which in turn instantiates template "
          "'L5' 10 times (111111 objects each), which in turn instantiates template 'L4' 10 times",
          "instantiates template 'L0' 10 times (1 object each)"}},
    };

    // SCOPED_TRACE adds the case's name to failures reported inside the loop. The non-fatal EXPECT
    // checks let the remaining cases run after one has failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Folder and world are made anew per case, so nothing from a previous case, a cached
        // template included, can influence the next.
        AssetsFolder folder;
        TestWorld test;
        RegisterTestTypes();
        folder.WriteScene("Bad", c.scene);
        for (const auto& [name, text] : c.templates)
            folder.WriteTemplate(name, text);
        // Taken as a baseline instead of assuming zero, since the test world may hold objects of
        // its own.
        const std::size_t objectsBefore = test.world().ObjectCount();

        const std::string error = Load(test, folder, "Bad");
        // rfind with start position 0 can match at the very beginning or not at all, so this is a
        // starts-with test. The message has to open with the scene's path even when the fault lies
        // in a template.
        EXPECT_EQ(error.rfind(folder.Scene("Bad") + ": ", 0), 0u) << error;
        for (const std::string& fragment : c.expected)
            EXPECT_NE(error.find(fragment), std::string::npos)
                << "missing \"" << fragment << "\" in: " << error;
        EXPECT_EQ(test.world().ObjectCount(), objectsBefore);
        // "Test" is the scene that was active before the load; a failed load must not switch away
        // from it.
        EXPECT_EQ(test.world().Scenes().ActiveScene().Name(), "Test");
        EXPECT_EQ(test.world().Find("Room"), nullptr);
        // Several faults come after valid components in the file, so components may have been
        // constructed before the refusal. Zero here shows that none of them outlived it.
        EXPECT_EQ(SceneProbe::alive, 0);
        EXPECT_EQ(SceneSink::alive, 0);
    }
}

// Loads one scene that gives a value to the plain fields of SceneProbe and checks them in three
// settings: on an active object, on an inactive one, and in a disabled component.
TEST(SceneFile, BuildsObjectsTransformsAndEveryValueKind) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // Rotations are written as three angles in degrees, both for the transform and for the
    // Quaternion field "turn". Colours may omit alpha, enumerators may be a name or a number, and
    // masks may be a list of layers or the bits as one number.
    folder.WriteScene("Values", R"({ "objects": [
      { "name": "Room", "tag": "Level", "layer": 3,
        "transform": { "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
        "children": [
          { "name": "Drawer1", "transform": { "position": [0, 1, 0] },
            "components": [ { "type": "SceneProbe", "fields": {
              "flag": true, "count": 7, "ratio": 0.25, "label": "top drawer", "offset": [0.5, 0, -1],
              "turn": [0, 90, 0], "tint": [1, 0, 0], "mode": "Loud", "mask": [0, 3] } } ] },
          { "name": "Hidden", "active": false,
            "components": [ { "type": "SceneProbe", "fields": { "mode": 1, "mask": 6 } } ] },
          { "name": "Off", "components": [ { "type": "SceneProbe", "enabled": false } ] }
        ] } ] })");
    ASSERT_EQ(Load(test, folder, "Values"), "");
    World& world = test.world();

    GameObject& room = Found(world, "Room");
    EXPECT_EQ(room.Tag(), "Level");
    EXPECT_EQ(room.Layer(), 3);
    EXPECT_EQ(room.GetScene().Name(), "Values");
    GameObject& drawer = Found(world, "Room/Drawer1");
    // The child's local (0, 1, 0) goes through the parent's scale, turn and position.
    Vector3 drawerPosition = drawer.GetTransform().Position();
    // Scale doubles (0, 1, 0) to (0, 2, 0), the turn about the y axis leaves it there, and adding
    // the parent's (1, 2, 3) gives (1, 4, 3). The comparison allows for rounding in the rotation.
    EXPECT_NEAR(drawerPosition.x, 1, 1e-5);
    EXPECT_NEAR(drawerPosition.y, 4, 1e-5);
    EXPECT_NEAR(drawerPosition.z, 3, 1e-5);
    Vector3 forward = room.GetTransform().Forward();
    // A quarter turn about y carries +z to +x, so the forward vector's x becomes 1. An angle read
    // as 90 radians would miss this.
    EXPECT_NEAR(forward.x, 1, 1e-5);

    SceneProbe* probe = drawer.GetComponent<SceneProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->count, 7);
    EXPECT_FLOAT_EQ(probe->ratio, 0.25f);
    EXPECT_EQ(probe->label, "top drawer");
    // Compared exactly: 0.5, 0 and -1 have exact float representations and undergo no arithmetic
    // on the way in.
    EXPECT_EQ(probe->offset, Vector3(0.5f, 0, -1));
    Vector3 turned = probe->turn * Vector3(0, 0, 1);
    EXPECT_NEAR(turned.x, 1, 1e-5);
    // The file gives three numbers; the missing alpha is filled in as 1.
    EXPECT_EQ(probe->tint, Color(1, 0, 0, 1));
    EXPECT_EQ(probe->mode, SceneProbe::Mode::Loud);
    // The list [0, 3] names layers, so bits 0 and 3 are set: 1 + 8 = 9.
    EXPECT_EQ(probe->mask, 0b1001u);
    EXPECT_EQ(probe->enables, 1);

    // Inactive objects are not found by path; go through the parent.
    Transform* hiddenTransform = room.GetTransform().Find("Hidden");
    ASSERT_NE(hiddenTransform, nullptr);
    GameObject* hidden = &hiddenTransform->GetGameObject();
    EXPECT_FALSE(hidden->ActiveSelf());
    SceneProbe* hiddenProbe = hidden->GetComponent<SceneProbe>();
    // The numeric form: 1 selects Loud, and the mask 6 below is taken as the bits themselves, that
    // is layers 1 and 2, not as layer number 6.
    EXPECT_EQ(hiddenProbe->mode, SceneProbe::Mode::Loud);
    EXPECT_EQ(hiddenProbe->mask, 6u);
    // The component itself is enabled here but its object is inactive, which is enough to hold
    // back OnEnable.
    EXPECT_EQ(hiddenProbe->enables, 0);
    SceneProbe* off = Found(world, "Room/Off").GetComponent<SceneProbe>();
    EXPECT_FALSE(off->Enabled());
    // The reverse situation: the object is active and the component is disabled. It too must not
    // see OnEnable.
    EXPECT_EQ(off->enables, 0);
}

// Calls BuildSceneFile directly to look at the stage between reading and adoption, which
// LoadSceneNow does not expose. Objects exist with their fields set, but the world does not count
// them and their lifecycle hooks have not run.
TEST(SceneFile, BuildsDetachedSoNoHookRunsBeforeAdoption) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    folder.WriteScene("Detached", RoomWith(ProbeWith(R"("flag": true)")));
    // The caller owns the built objects until they are adopted; dropping the vector before that
    // would destroy them.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    const std::size_t before = test.world().ObjectCount();
    ASSERT_TRUE(BuildSceneFile(test.world(), folder.Scene("Detached"), objects, error)) << error;
    // Room, Drawer1 and Sink, in that order, which is why index 1 below is the object that carries
    // the probe.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects.front()->Name(), "Room"); // parents before children
    EXPECT_EQ(test.world().ObjectCount(), before);
    SceneProbe* probe = objects[1]->GetComponent<SceneProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->created, 0);

    // Moving the vector hands over the owning pointers and leaves the objects where they are, so
    // the raw probe pointer taken earlier can still be read afterwards. The vector must not be
    // used after this line.
    test.world().Adopt(std::move(objects), test.world().Scenes().ActiveScene());
    EXPECT_EQ(probe->created, 1);
    EXPECT_EQ(probe->enables, 1);
}

// References can point forward in the file, so they can be filled in only once all objects exist.
// The scene covers object, Transform and component references, list items, null, and the form that
// names the component explicitly.
TEST(SceneFile, ResolvesReferencesByPathInAnyOrder) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // Every reference names objects written after the probe.
    folder.WriteScene("Refs", R"({ "objects": [
      { "name": "Probe", "components": [ { "type": "SceneProbe", "fields": {
          "object": { "object": "Room/Sink" },
          "anchor": { "object": "Room/Sink/Hook" },
          "sink": { "object": "Room/Sink" },
          "items": [ { "object": "Room" }, null, { "object": "Room/Sink/Hook" } ] } } ] },
      { "name": "Explicit", "components": [ { "type": "SceneProbe", "fields": {
          "object": null,
          "anchor": { "object": "Room", "component": "Transform" },
          "sink": { "object": "Room/Sink", "component": "SceneSink" } } } ] },
      { "name": "Room", "children": [
          { "name": "Sink", "components": [ { "type": "SceneSink" } ], "children": [ { "name": "Hook" } ] } ] }
    ] })");
    ASSERT_EQ(Load(test, folder, "Refs"), "");
    World& world = test.world();
    GameObject& room = Found(world, "Room");
    GameObject& sink = Found(world, "Room/Sink");
    GameObject& hook = Found(world, "Room/Sink/Hook");

    SceneProbe& probe = *Found(world, "Probe").GetComponent<SceneProbe>();
    EXPECT_EQ(probe.object.Get(), &sink);
    // The file names just the object. The field's own type, a Transform reference, selects which
    // component of that object is meant; the sink reference below works the same way.
    EXPECT_EQ(probe.anchor.Get(), &hook.GetTransform());
    EXPECT_EQ(probe.sink.Get(), sink.GetComponent<SceneSink>());
    ASSERT_EQ(probe.items.size(), 3u);
    EXPECT_EQ(probe.items[0].Get(), &room);
    // A null entry keeps its place in the list as an empty reference, so the items after it do not
    // shift.
    EXPECT_EQ(probe.items[1].Get(), nullptr);
    EXPECT_EQ(probe.items[2].Get(), &hook);

    SceneProbe& explicitProbe = *Found(world, "Explicit").GetComponent<SceneProbe>();
    EXPECT_EQ(explicitProbe.object.Get(), nullptr);
    EXPECT_EQ(explicitProbe.anchor.Get(), &room.GetTransform());
    EXPECT_EQ(explicitProbe.sink.Get(), sink.GetComponent<SceneSink>());
}

// Two hooks drive one SceneSink, whose recorded calls show both the argument passed and the order.
// OnValueChange carries a float, which a binding may pass on, replace or ignore; OnPing carries
// nothing, so operations with a parameter need a fixed argument there.
TEST(SceneFile, BindsHooksWithOwnAndFixedArguments) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // A short local name that keeps the pieced-together JSON below readable.
    const std::string t = kSinkTarget;
    folder.WriteScene("Hooks", RoomWith(ProbeWith(
                                   R"("OnValueChange": [
             { "target": )" + t + R"(, "operation": "SetNumber" },
             { "target": )" + t + R"(, "operation": "SetNumber", "argument": 0.75 },
             { "target": )" + t + R"(, "operation": "Ping" } ],
           "OnPing": [
             { "target": )" + t + R"(, "operation": "SetText", "argument": "hello" },
             { "target": )" + t + R"(, "operation": "SetToggle", "argument": true },
             { "target": )" + t + R"(, "operation": "SetCount", "argument": 3 },
             { "target": )" + t + R"(, "operation": "SetColor", "argument": [0.5, 0, 0] },
             { "target": )" + t + R"(, "operation": "SetTarget", "argument": { "object": "Room/Drawer1" } },
             { "target": )" + t + R"(, "operation": "SetTarget", "argument": null } ])")));
    ASSERT_EQ(Load(test, folder, "Hooks"), "");
    SceneProbe& probe = *Found(test.world(), "Room/Drawer1").GetComponent<SceneProbe>();
    SceneSink& sink = *Found(test.world(), "Room/Sink").GetComponent<SceneSink>();

    // One Invoke makes three calls: 0.25 from the hook itself, 0.75 from the binding's fixed
    // argument, and Ping, which takes no parameter and so drops the value.
    probe.OnValueChange.Invoke(0.25f);
    probe.OnPing.Invoke();
    // The order is that of the bindings in the file, with the three from OnValueChange first
    // because that hook is invoked first. A changed order of calls fails the comparison just as a
    // changed value does.
    const std::vector<std::string> expected = {"SetNumber 0.250000",
                                               "SetNumber 0.750000",
                                               "Ping",
                                               "SetText hello",
                                               "SetToggle true",
                                               "SetCount 3",
                                               "SetColor 0.500000 1.000000",
                                               "SetTarget Room/Drawer1",
                                               "SetTarget none"};
    EXPECT_EQ(sink.calls, expected);
}

// The counterpart of the cycle cases: hooks may be reached by more than one route, and a chain may
// return to a component it started from, as long as it ends in an operation that raises nothing.
TEST(SceneFile, LoadsBindingsThatNeverLeadBackToTheirHook) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // A raises B and C, both of which raise D; D ends at an operation that raises nothing.
    folder.WriteScene("Chains", RelaysIn({{"A", RelayBinding("B") + ", " + RelayBinding("C")},
                                          {"B", RelayBinding("D")},
                                          {"C", RelayBinding("D")},
                                          {"D", RelayBinding("A", "Absorb")}}));
    ASSERT_EQ(Load(test, folder, "Chains"), "");
    // Relay on A reaches D twice, once through B and once through C, and each time D calls Absorb
    // on A. That gives the expected 2.
    Found(test.world(), "Room/A").GetComponent<SceneRelay>()->Relay(1.0f);
    EXPECT_EQ(Found(test.world(), "Room/A").GetComponent<SceneRelay>()->absorbed, 2);
    EXPECT_EQ(test.log().Count(LogLevel::Warning), 0);
}

// Shows that the object limit counts what would really be built, not how deeply or how often
// templates are used: a large but permitted load must go through complete.
TEST(SceneFile, TemplatesMultiplyingBelowTheObjectLimitLoad) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    for (const auto& [name, text] : MultiplyingTemplates())
        folder.WriteTemplate(name, text);
    // Two instances of L3 and one of L2: 2 x 1111 + 111 objects, and the room.
    folder.WriteScene("Many", R"({ "objects": [ { "name": "Room", "children": [
        { "template": "L3", "name": "A" }, { "template": "L3", "name": "B" }, { "template": "L2" } ] } ] })");
    const std::size_t before = test.world().ObjectCount();
    ASSERT_EQ(Load(test, folder, "Many"), "");
    // 2 x 1111 + 111 + 1 = 2334 objects, the final 1 being Room.
    EXPECT_EQ(test.world().ObjectCount() - before, 2u * 1111 + 111 + 1);
    // B is an instance of L3, so three steps down lead through L2 and L1 to an L0 object. Finding
    // the last one of each ten shows the tail of the expansion was built.
    EXPECT_NE(test.world().Find("Room/B/I9/I9/I9"), nullptr);
}

// Covers both sides of file size: a file of several mebibytes has to load and still report a
// precise fault at its very end, while a file one byte over the limit is refused with its size.
TEST(SceneFile, ReadsFilesUpTo256MiBAndNamesTheFaultOfALongOne) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // Over 4 MiB: long names, and at the end a fault or a reference to the last object.
    auto longScene = [](const std::string& last) {
        std::string text = R"({ "objects": [ )";
        // Each entry takes a little over 2000 bytes, so 2200 of them come to about 4.4 million
        // bytes, past the 4194304 of 4 MiB. Every entry ends in a comma, so `last` must be an
        // object for the list to remain valid JSON.
        for (int i = 0; i < 2200; ++i)
            text += R"({ "name": "Shelf)" + std::to_string(i) + std::string(2000, 'x') + R"(" }, )";
        return text + last + " ] }";
    };
    folder.WriteScene("LongFault", longScene(R"({ "name": "Last", "components": [ )" +
                                             ProbeWith(R"("ratoi": 1)") + " ] }"));
    // The loop's last index is 2199, so the reference points at the final long-named object and
    // resolving it involves the whole list.
    folder.WriteScene("Long", longScene(R"({ "name": "Last", "components": [ )" +
                                        ProbeWith(R"("object": { "object": "Shelf2199)" +
                                                  std::string(2000, 'x') + R"(" })") +
                                        " ] }"));
    // Guards the fixture: if the generated text shrank, the checks below would no longer cover
    // files of this size.
    ASSERT_GT(fs::file_size(folder.Scene("Long")), std::uintmax_t{4} << 20);
    // The complete message is compared, not a fragment, so additional text or a second error would
    // fail as well.
    EXPECT_EQ(Load(test, folder, "LongFault"), folder.Scene("LongFault") +
                                                   ": object 'Last', component 'SceneProbe', field 'ratoi': "
                                                   "unknown field");
    ASSERT_EQ(Load(test, folder, "Long"), "");
    EXPECT_EQ(Found(test.world(), "Last").GetComponent<SceneProbe>()->object.Get(),
              test.world().Find("Shelf2199" + std::string(2000, 'x')));

    // Past the limit the file is refused before it is read (a sparse file: no disk is used).
    folder.WriteScene("Huge", R"({ "objects": [] })");
    // 256 x 1048576 + 1 = 268435457. Extending the file fills it with zero bytes, so if it were
    // read the message would complain about its content instead of its length.
    fs::resize_file(folder.Scene("Huge"), (std::uintmax_t{256} << 20) + 1);
    EXPECT_EQ(Load(test, folder, "Huge"), folder.Scene("Huge") +
                                              ": the file is 268435457 bytes long (at most "
                                              "268435456 accepted)");
}

// Later duplicates replace earlier ones, for an object's own keys as well as for component fields,
// and a value that has been replaced must not be validated.
TEST(SceneFile, ARepeatedKeyTakesItsLastValueAtItsFirstPlace) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // A few keys, and more than a few, with a repeat (and, for the field values, a repeat whose
    // first value is refused: only the last one is read).
    folder.WriteScene("Repeats", R"({ "objects": [
      { "name": "First", "name": "Room", "components": [ { "type": "SceneProbe", "fields": {
          "ratio": 2, "count": 1, "flag": true, "label": "a", "offset": [1, 2, 3], "turn": [0, 0, 0],
          "tint": [1, 1, 1], "mode": "Loud", "mask": 1, "label": "b", "ratio": 0.75 } } ] } ] })");
    ASSERT_EQ(Load(test, folder, "Repeats"), "");
    // Finding the object as "Room" already shows that the second "name" won over "First".
    SceneProbe& probe = *Found(test.world(), "Room").GetComponent<SceneProbe>();
    EXPECT_EQ(probe.ratio, 0.75f);
    EXPECT_EQ(probe.label, "b");
    EXPECT_EQ(probe.count, 1);
    EXPECT_EQ(probe.mode, SceneProbe::Mode::Loud);
}

// Covers a required component that the file omits and one that it lists after the component
// needing it. In the second case an early automatic addition would leave two sinks on the object.
TEST(SceneFile, AddsRequiredComponentsOnlyWhenMissing) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    folder.WriteScene("Needs", R"({ "objects": [
      { "name": "Alone", "components": [ { "type": "SceneNeedsSink" } ] },
      { "name": "Listed", "components": [ { "type": "SceneNeedsSink" }, { "type": "SceneSink", "enabled": false } ] }
    ] })");
    ASSERT_EQ(Load(test, folder, "Needs"), "");
    // The expected flag tells where the sink came from: an added one is enabled, while the listed
    // one keeps the disabled state from the file.
    const std::pair<const char*, bool> expected[] = {{"Alone", true}, {"Listed", false}};
    for (const auto& [name, enabled] : expected) {
        SCOPED_TRACE(name);
        // GetComponents gathers all sinks on the object, so a duplicate shows up in the size;
        // fetching a single component would hide it.
        std::vector<SceneSink*> sinks;
        Found(test.world(), name).GetComponents(sinks);
        ASSERT_EQ(sinks.size(), 1u);
        EXPECT_EQ(sinks[0]->Enabled(), enabled);
    }
}

// Covers what an instance may change (name, transform, active state), what it inherits, and how
// paths resolve: inside a template they start at the template's own root, inside the scene at the
// scene's root.
TEST(SceneFile, InstancesTemplatesWithOverridesAndOwnReferences) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    // The anchor path uses the template's root name "Lamp", though its instances are called "Lamp
    // (1)" and "Lamp (2)" in the scene. It therefore has to be resolved within the template and
    // not by the final path.
    folder.WriteTemplate("Lamp", R"({ "objects": [
      { "name": "Lamp", "tag": "Lamp", "transform": { "position": [9, 9, 9], "scale": [3, 3, 3] },
        "components": [ { "type": "SceneProbe", "fields": { "anchor": { "object": "Lamp/Bulb" } } } ],
        "children": [ { "name": "Bulb" }, { "template": "Switch" } ] } ] })");
    folder.WriteTemplate(
        "Switch", R"({ "objects": [ { "name": "Switch", "components": [ { "type": "SceneSink" } ] } ] })");
    folder.WriteScene("Lamps", R"json({ "objects": [
      { "name": "Room", "children": [
          { "template": "Lamp", "name": "Lamp (1)", "transform": { "position": [1, 0, 0] } },
          { "template": "Lamp", "name": "Lamp (2)", "active": false },
          { "name": "Wiring", "components": [ { "type": "SceneProbe", "fields": {
              "anchor": { "object": "Room/Lamp (2)/Bulb" },
              "sink": { "object": "Room/Lamp (1)/Switch" } } } ] } ] } ] })json");
    ASSERT_EQ(Load(test, folder, "Lamps"), "");
    World& world = test.world();
    GameObject& room = Found(world, "Room");
    GameObject& first = Found(world, "Room/Lamp (1)");
    // This instance is inactive, so World::Find would not return it.
    GameObject& second = room.GetTransform().Find("Lamp (2)")->GetGameObject();

    EXPECT_EQ(first.Tag(), "Lamp");
    EXPECT_EQ(first.GetTransform().LocalPosition(), Vector3(1, 0, 0));
    // The instance's transform gives a position alone; the scale it leaves out stays as the
    // template has it. The second instance gives no transform and keeps the template's position
    // too.
    EXPECT_EQ(first.GetTransform().LocalScale(), Vector3(3, 3, 3));
    EXPECT_EQ(second.GetTransform().LocalPosition(), Vector3(9, 9, 9));
    EXPECT_FALSE(second.ActiveSelf());
    EXPECT_TRUE(first.ActiveInHierarchy());
    // Each instance's own reference points into that instance.
    EXPECT_EQ(first.GetComponent<SceneProbe>()->anchor.Get(), first.GetTransform().Find("Bulb"));
    // If both instances resolved the path to the same object, one of these two checks would fail,
    // since they have different Bulb children.
    EXPECT_EQ(second.GetComponent<SceneProbe>()->anchor.Get(), second.GetTransform().Find("Bulb"));
    SceneProbe& wiring = *Found(world, "Room/Wiring").GetComponent<SceneProbe>();
    // A scene's reference can reach inside an instance by its instance name, even when that
    // instance is inactive and so hidden from World::Find.
    EXPECT_EQ(wiring.anchor.Get(), second.GetTransform().Find("Bulb"));
    // The target comes from a template nested in a template: Switch is placed by Lamp, and the
    // scene refers to it by its full path.
    EXPECT_EQ(wiring.sink.Get(),
              first.GetTransform().Find("Switch")->GetGameObject().GetComponent<SceneSink>());
}

// Unlike a scene load, which reports through an error string, Instantiate returns null and writes
// to the log on failure. The test covers a parented instance, a root instance, and three failures
// that must leave nothing behind.
TEST(SceneFile, InstantiateBuildsATemplateIntoTheWorldOrNothing) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    folder.WriteTemplate("Lamp", R"({ "objects": [
      { "name": "Lamp", "transform": { "position": [0, 2, 0] },
        "components": [ { "type": "SceneProbe", "fields": { "anchor": { "object": "Lamp/Bulb" } } } ],
        "children": [ { "name": "Bulb" } ] } ] })");
    folder.WriteTemplate("Broken", R"({ "objects": [ { "name": "Broken", "components": [ )" +
                                       ProbeWith(R"("count": 11)") + " ] } ] }");
    for (const auto& [name, text] : MultiplyingTemplates())
        folder.WriteTemplate(name, text);
    InstallSceneFiles(test.world(), folder.root.string());
    GameObject& shelf = test.Create("Shelf", Vector3(1, 0, 0));

    GameObject* lamp = Instantiate(test.world(), "Lamp", &shelf.GetTransform());
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetTransform().Parent(), &shelf.GetTransform());
    // The template's (0, 2, 0) is kept as a local position below the shelf at (1, 0, 0), giving
    // (1, 2, 0) in the world.
    EXPECT_EQ(lamp->GetTransform().Position(), Vector3(1, 2, 0));
    EXPECT_EQ(lamp->GetScene(), shelf.GetScene());
    SceneProbe* probe = lamp->GetComponent<SceneProbe>();
    // The instance is adopted before Instantiate returns, so its creation and enable hooks have
    // run by now, once each.
    EXPECT_EQ(probe->created, 1);
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(probe->anchor.Get(), lamp->GetTransform().Find("Bulb"));
    EXPECT_EQ(test.world().Find("Shelf/Lamp/Bulb"), &probe->anchor->GetGameObject());

    // Without a parent the instance becomes a root object, found by its bare name; the earlier
    // lamp is found below Shelf.
    GameObject* root = Instantiate(test.world(), "Lamp");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(test.world().Find("Lamp"), root);

    // Baselines taken after the two successful instances, whose probes are alive, so the failures
    // below are measured against these numbers and not against zero.
    const std::size_t objectsBefore = test.world().ObjectCount();
    const int probesBefore = SceneProbe::alive;
    // The three failures arise at different points: a file that is absent, a file whose field
    // value is refused, and a tree whose size is refused. In the last, 10 x 111111 + 1 = 1111111
    // objects exceed the limit of 1000000.
    const std::pair<const char*, std::vector<std::string>> failures[] = {
        {"Ghost", {"Template 'Ghost' cannot be instantiated", "Ghost.json does not exist"}},
        {"Broken",
         {"Template 'Broken' cannot be instantiated", "Broken.json: object 'Broken', component 'SceneProbe', "
                                                      "field 'count': value 11 is above the maximum 10"}},
        {"L6",
         {"Template 'L6' cannot be instantiated",
          "L6.json: object 'L6/I0': this load would create 1111111 "
          "objects, more than the 1000000 one load may create: the file "
          "instantiates template 'L5' 10 times (111111 objects each)"}},
    };
    for (const auto& [name, fragments] : failures) {
        SCOPED_TRACE(name);
        // Emptying the log makes the count of 1 below refer to this failure alone.
        test.log().Clear();
        EXPECT_EQ(Instantiate(test.world(), name, &shelf.GetTransform()), nullptr);
        ASSERT_EQ(test.log().Count(LogLevel::Error), 1);
        // With exactly one error logged, a count of 1 for each fragment means they all sit in the
        // same message.
        for (const std::string& fragment : fragments)
            EXPECT_EQ(test.log().Count(LogLevel::Error, fragment), 1) << fragment;
        EXPECT_EQ(test.world().ObjectCount(), objectsBefore);
        EXPECT_EQ(SceneProbe::alive, probesBefore);
    }
}

// Follows one template through reading, caching, changes on disk and clearing, to fix which
// actions make the world look at the file again.
TEST(SceneFile, TemplatesAreReadOncePerWorldAndBuiltFromTheCachedForm) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    const std::string lamp = R"({ "objects": [ { "name": "Lamp", "tag": "Lamp",
        "components": [ { "type": "SceneProbe", "fields": { "count": 4 } } ] } ] })";
    folder.WriteTemplate("Lamp", lamp);
    folder.WriteScene("Shop", R"({ "objects": [ { "template": "Lamp", "name": "Shop Lamp" } ] })");
    InstallSceneFiles(test.world(), folder.root.string());
    const fs::path file = folder.root / "templates" / "Lamp.json";

    // The first instantiation reads the file and fills the cache, so the later changes on disk
    // happen with a cached form in place.
    GameObject* first = Instantiate(test.world(), "Lamp");
    ASSERT_NE(first, nullptr);
    // Neither a change of the file nor its removal reaches the next instances.
    const std::string changed[] = {R"({ "objects": [ { "name": "Other", "tag": "Changed" } ] })", "{ broken"};
    for (const std::string& text : changed) {
        // The first replacement is a valid but different template, the second is not JSON. A fresh
        // read would show as a changed name in one case and a null result in the other.
        AssetsFolder::Write(file.string(), text);
        GameObject* again = Instantiate(test.world(), "Lamp");
        ASSERT_NE(again, nullptr) << text;
        EXPECT_EQ(again->Name(), "Lamp");
        EXPECT_EQ(again->Tag(), "Lamp");
        ASSERT_NE(again->GetComponent<SceneProbe>(), nullptr);
        EXPECT_EQ(again->GetComponent<SceneProbe>()->count, 4);
    }
    fs::remove(file);
    ASSERT_NE(Instantiate(test.world(), "Lamp"), nullptr);
    // A scene naming the template builds it from the same cached form.
    std::string error;
    // Loaded directly and not through the Load helper, because that would install the folder again
    // and drop the cached template; by now its file is gone and the load would fail.
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("Shop", &error)) << error;
    ASSERT_NE(test.world().Find("Shop Lamp"), nullptr);
    EXPECT_EQ(test.world().Find("Shop Lamp")->Tag(), "Lamp");

    // Clearing the cache (as installing a folder does) reads the files again.
    ClearTemplateCache(test.world());
    test.log().Clear();
    // The file was removed above, so with the cache empty the failure is a missing file.
    EXPECT_EQ(Instantiate(test.world(), "Lamp"), nullptr);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "Lamp.json does not exist"), 1);
    folder.WriteTemplate("Lamp", R"({ "objects": [ { "name": "Lamp", "tag": "New" } ] })");
    // Works without clearing the cache again: a file that was missing is looked for anew, in
    // contrast to one that was read and found faulty.
    GameObject* fresh = Instantiate(test.world(), "Lamp");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Tag(), "New");
}

// Scene files, unlike templates, have to be reread on each load. The sequence includes an
// unchanged file, a changed one, a broken one, and a good one after the failure.
TEST(SceneFile, ASceneLoadedAgainReadsWhatItsFileHoldsNow) {
    AssetsFolder folder;
    TestWorld test;
    // Same length each time, written at once: a change shows in the text alone.
    const std::string texts[] = {
        R"({ "objects": [ { "name": "Lamp", "tag": "AAAA" } ] })",
        R"({ "objects": [ { "name": "Lamp", "tag": "AAAA" } ] })",
        R"({ "objects": [ { "name": "Lamp", "tag": "BBBB" } ] })",
        R"({ "objects": [ { "name": "Lamp", "tag": "BB" ] } ] })",
        R"({ "objects": [ { "name": "Lamp", "tag": "CCCC" } ] })",
    };
    // A null entry marks the text whose load has to fail; the others give the tag expected on the
    // loaded object.
    const char* expected[] = {"AAAA", "AAAA", "BBBB", nullptr, "CCCC"};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(texts[i]);
        folder.WriteScene("Room", texts[i]);
        // The folder is installed once, before the first load. Installing it again per step could
        // refresh remembered content and hide a stale read.
        if (i == 0)
            InstallSceneFiles(test.world(), folder.root.string());
        std::string error;
        const bool loaded = test.world().Scenes().LoadSceneNow("Room", &error);
        if (!expected[i]) {
            EXPECT_FALSE(loaded);
            EXPECT_NE(error.find("Room.json: not valid JSON"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(loaded) << error;
        ASSERT_NE(test.world().Find("Lamp"), nullptr);
        EXPECT_EQ(test.world().Find("Lamp")->Tag(), expected[i]);
    }
}

// Tries each broken template twice, with the file repaired in between, and expects the same single
// error both times. The repair takes effect after the cache has been cleared.
TEST(SceneFile, ABrokenTemplateFailsEachTimeWithOneErrorAndBuildsNothing) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    // The faults lie at different stages: text that does not parse, a field value that is refused,
    // and nesting one level past the limit.
    const Case cases[] = {
        {"not JSON", R"({ "objects": [ { "name": "Broken" )", "Broken.json: not valid JSON"},
        {"bad field value",
         R"({ "objects": [ { "name": "Broken", "components": [ )" + ProbeWith(R"("count": 11)") + " ] } ] }",
         "Broken.json: object 'Broken', component 'SceneProbe', field 'count': value 11 is above the maximum "
         "10"},
        {"nested too deep", NestedObjects(kDeepObjects, ""), "field 'children': objects nest deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetsFolder folder;
        TestWorld test;
        RegisterTestTypes();
        folder.WriteTemplate("Broken", c.text);
        InstallSceneFiles(test.world(), folder.root.string());
        const std::size_t objectsBefore = test.world().ObjectCount();
        // The first pass fails on the broken file and ends by overwriting it with a good one; the
        // second pass must still report the first error, which shows that the result was
        // remembered.
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            test.log().Clear();
            EXPECT_EQ(Instantiate(test.world(), "Broken"), nullptr);
            EXPECT_EQ(test.log().Count(LogLevel::Error), 1);
            EXPECT_EQ(test.log().Count(LogLevel::Error, "Template 'Broken' cannot be instantiated"), 1);
            // Matches the detailed cause within the one logged error, so the second attempt has to
            // repeat the full explanation and not just the general headline.
            EXPECT_EQ(test.log().Count(LogLevel::Error, c.error), 1);
            EXPECT_EQ(test.world().ObjectCount(), objectsBefore);
            EXPECT_EQ(SceneProbe::alive, 0);
            // The failure is remembered too: a repaired file counts once the cache is cleared.
            folder.WriteTemplate("Broken", R"({ "objects": [ { "name": "Broken" } ] })");
        }
        ClearTemplateCache(test.world());
        EXPECT_NE(Instantiate(test.world(), "Broken"), nullptr);
    }
}

// A depth failure depends on where a template is placed, so it must not be remembered against the
// template itself in the way a faulty file is.
TEST(SceneFile, ATemplateRefusedForItsDepthInATreeStillBuildsHigherUp) {
    AssetsFolder folder;
    TestWorld test;
    RegisterTestTypes();
    for (const auto& [name, text] : TemplateChain(kDeepObjects))
        folder.WriteTemplate(name, text);
    InstallSceneFiles(test.world(), folder.root.string());
    test.log().Clear();
    // Deep0 to Deep64 make 65 levels, one too many, so the chain fails at its last template.
    EXPECT_EQ(Instantiate(test.world(), "Deep0"), nullptr);
    EXPECT_EQ(test.log().Count(LogLevel::Error, "objects nest deeper than 64 levels"), 1);
    // The same templates, placed higher, are within the limit: the failure was the place's.
    test.log().Clear();
    // Starting at Deep1 leaves exactly 64 levels. The cache has not been cleared since the
    // failure, so a depth error remembered for any template in the chain would make this fail too.
    GameObject* shallow = Instantiate(test.world(), "Deep1");
    // On failure the last logged message is added to the report, and the empty check keeps back()
    // from being called on an empty list.
    ASSERT_NE(shallow, nullptr) << (test.log().Messages().empty() ? "" : test.log().Messages().back().text);
    EXPECT_EQ(shallow->Name(), "Deep1");
}

TEST(SceneFile, ShippedScenesPutTheHeadCameraUnderThePlayerRig) {
    // The shipped scenes use the toolkit's and the game's components, which an engine test does
    // not link; what the engine relies on is where the head camera sits in the file: tagged
    // MainCamera, named "Main Camera", with a Camera, somewhere below the root "Player".
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
    // This local type hides the Found() helper within the test. It pairs a camera's path with the
    // type names of its components.
    struct Found {
        std::string path;
        std::vector<std::string> components;
    };
    for (const char* scene : {"MainMenu", "EscapeRoom"}) {
        SCOPED_TRACE(scene);
        std::ifstream in(fs::path(assets) / "scenes" / (std::string(scene) + ".json"));
        ASSERT_TRUE(in) << "no scene file";
        // With exceptions turned off, malformed text gives a discarded value instead of a throw;
        // that value is not an object, so the next assertion reports it.
        const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(document.is_object() && document.contains("objects")) << "not a scene file";
        std::vector<Found> cameras;
        // A std::function, because the lambda calls itself for the children and needs a name to
        // capture. It is captured by reference, so it must not outlive this loop pass. The walk
        // covers objects written in the scene file; an entry that names a template is not
        // expanded.
        std::function<void(const nlohmann::json&, const std::string&)> visit = [&](const nlohmann::json& object,
                                                                                    const std::string& parent) {
            // Builds the same slash-separated paths the engine uses; value() supplies the given
            // default where a key is absent, so unnamed or untagged objects do not stop the walk.
            const std::string path = (parent.empty() ? "" : parent + "/") + object.value("name", std::string());
            if (object.value("tag", std::string()) == "MainCamera") {
                Found found{path, {}};
                for (const auto& component : object.value("components", nlohmann::json::array()))
                    found.components.push_back(component.value("type", std::string()));
                cameras.push_back(found);
            }
            for (const auto& child : object.value("children", nlohmann::json::array()))
                visit(child, path);
        };
        for (const auto& object : document["objects"])
            visit(object, "");
        // Fatal on purpose: the lines below index the first camera, which would be out of bounds
        // on an empty list.
        ASSERT_EQ(cameras.size(), 1u) << "one head camera";
        // The seven characters include the slash, so the camera has to lie below Player; an object
        // named Player itself, or a root whose name merely starts that way, does not pass.
        EXPECT_EQ(cameras[0].path.substr(0, 7), "Player/");
        // filename() returns the part after the last slash, which here is the camera object's own
        // name at whatever depth it sits.
        EXPECT_EQ(fs::path(cameras[0].path).filename(), "Main Camera");
        EXPECT_NE(std::find(cameras[0].components.begin(), cameras[0].components.end(), "Camera"),
                  cameras[0].components.end());
    }
}
