// Faulty clip and controller files: each is refused whole, with one message that names the file
// and the field at fault.
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationFileReader.h"
#include "engine/animation/AnimatorController.h"
#include "support/TestWorld.h"

#include "AnimationTestData.h"

#include <gtest/gtest.h>

using namespace bl;
using namespace bl::testing;

namespace {

// One row of a table: the file's text and the beginning of the message it must produce. Both point
// at string literals, so nothing has to be freed. The message is compared as a prefix, which lets
// a row stop before a part that is not worth fixing, such as the JSON library's own description of
// a syntax error.
struct BrokenFile {
    const char* text;
    const char* error;
};

} // namespace

TEST(AnimationClip, BrokenFilesAreRefusedNamingTheFileAndField) {
    // A few rows also show which check comes first. The unknown property 'colour' and the path
    // '/Arm' both come with an empty key list, yet the property and the path are what the message
    // names. Two keys at 0.5 are refused too, so times must strictly rise, and a key at 2 is
    // refused because the clip ends at 1.
    const BrokenFile cases[] = {
        {R"({ "length": 1, "tracks": [ { "property": "position", "keys": [ { "time": 0, "value": [0, 0] } ] } ] })",
         "animation/broken.clip.json: tracks[0].keys[0].value: expected [x, y, z] (got [0,0])"},
        {R"({ "length": 1, "tracks": [ { "property": "colour", "keys": [] } ] })",
         "animation/broken.clip.json: tracks[0].property: unknown property 'colour' (expected position, "
         "rotation, "
         "scale, active)"},
        {R"({ "length": 1, "tracks": [ { "property": "scale", "keys": [] } ] })",
         "animation/broken.clip.json: tracks[0].keys: a track needs at least one key"},
        {R"({ "length": 1, "tracks": [ { "property": "scale", "keys": [ { "time": 0.5, "value": [1, 1, 1] },
                                                                          { "time": 0.5, "value": [2, 2, 2] } ] } ] })",
         "animation/broken.clip.json: tracks[0].keys[1].time: key times must ascend"},
        {R"({ "length": 1, "tracks": [ { "property": "scale", "keys": [ { "time": 2, "value": [1, 1, 1] } ] } ] })",
         "animation/broken.clip.json: tracks[0].keys[0].time: time 2 lies outside the clip (0 to its "
         "length)"},
        {R"({ "length": 1, "tracks": [ { "property": "active", "keys": [ { "time": 0, "value": 1 } ] } ] })",
         "animation/broken.clip.json: tracks[0].keys[0].value: expected true or false (got 1)"},
        {R"({ "length": 1, "tracks": [ { "property": "scale", "keys": [ { "time": 0 } ] } ] })",
         "animation/broken.clip.json: tracks[0].keys[0].value: missing"},
        {R"({ "length": 0 })",
         "animation/broken.clip.json: length: expected a length above 0 and at most 3600 seconds"},
        {R"({ "loop": true })", "animation/broken.clip.json: length: missing"},
        {R"({ "length": 1, "lenght": 2 })",
         "animation/broken.clip.json: unknown key 'lenght' in a clip (expected length, loop, tracks)"},
        {R"({ "length": 1, "tracks": [ { "path": "/Arm", "property": "scale", "keys": [] } ] })",
         "animation/broken.clip.json: tracks[0].path: '/Arm' is not a path below the animated object "
         "(\"Child/Grandchild\")"},
        {R"({ "length": 1, "tracks": [
              { "path": "Arm", "property": "scale", "keys": [ { "time": 0, "value": [1, 1, 1] } ] },
              { "path": "Arm", "property": "scale", "keys": [ { "time": 0, "value": [1, 1, 1] } ] } ] })",
         "animation/broken.clip.json: tracks[1]: a second scale track for 'Arm'"},
        {R"({ "length": 1, )", "animation/broken.clip.json: not valid JSON: "},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Declared anew for each row, so a message left by the row before cannot satisfy the check
        // below.
        std::string error;
        // A refused file gives no clip at all, not one with the faulty track left out.
        EXPECT_EQ(AnimationClip::Parse(text, "animation/broken.clip.json", error), nullptr);
        // The message starts with the file's name, then the path of the field, so a change in the
        // wording or the order of these parts shows up here. On failure the whole message is
        // printed.
        EXPECT_TRUE(error.starts_with(expected)) << error;
    }
}

// Controllers refer to clips by path and to states and parameters by name, so besides the shape of
// the JSON these rows cover references that lead nowhere or to the wrong kind of thing.
TEST(AnimatorController, BrokenFilesAreRefusedNamingTheFileAndField) {
    TestWorld test;
    AssetCache& assets = test.world().Assets();
    // Needed because Parse looks up the states' clips through this cache: one row expects a clip
    // not to be found in the folder, and another names a clip inside it.
    assets.SetFolder(ShippedAssets());
    // The name given to Parse is what its messages begin with. The content comes from each row's
    // text, not from a file of this name.
    const std::string file = "animation/ceiling-monster.controller.json";
    // Which values a condition accepts depends on the type of its parameter: "equals" is refused
    // for a float, a bool needs a mode, and an int refuses the threshold 1.5. The row with speed
    // 1e9 ends at "(got " so that the way the number is written does not matter, while -101 lies
    // just past the limit of -100 and is compared in full.
    const BrokenFile cases[] = {
        {R"({ "parameters": [ { "name": "Crawl", "type": "trigger" } ],
              "states": [ { "name": "Idle" }, { "name": "Crawl" },
                          { "name": "Spin", "transitions": [ { "to": "Crawl",
                              "conditions": [ { "parameter": "Crwal" } ] } ] } ] })",
         "animation/ceiling-monster.controller.json: states[2].transitions[0].conditions[0].parameter: "
         "unknown "
         "parameter 'Crwal'"},
        {R"({ "states": [ { "name": "Idle", "transitions": [ { "to": "Gone", "exitTime": 1 } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].transitions[0].to: unknown state 'Gone'"},
        {R"({ "states": [ { "name": "Idle", "transitions": [ { "to": "Idle" } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].transitions[0]: a transition needs conditions "
         "or "
         "an exit time"},
        {R"({ "parameters": [ { "name": "Speed", "type": "float" } ],
              "states": [ { "name": "Idle", "transitions": [ { "to": "Idle",
                  "conditions": [ { "parameter": "Speed", "mode": "equals", "threshold": 1 } ] } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].transitions[0].conditions[0].mode: expected "
         "\"greater\" or \"less\" for the float 'Speed' (got 'equals')"},
        {R"({ "parameters": [ { "name": "Open", "type": "bool" } ],
              "states": [ { "name": "Idle", "transitions": [ { "to": "Idle",
                  "conditions": [ { "parameter": "Open" } ] } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].transitions[0].conditions[0].mode: missing "
         "(\"true\" "
         "or \"false\" for the bool 'Open')"},
        {R"({ "parameters": [ { "name": "Step", "type": "int" } ],
              "states": [ { "name": "Idle", "transitions": [ { "to": "Idle",
                  "conditions": [ { "parameter": "Step", "mode": "equals", "threshold": 1.5 } ] } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].transitions[0].conditions[0].threshold: "
         "expected "
         "an integer (got 1.5)"},
        {R"({ "parameters": [ { "name": "Open", "type": "trigger" }, { "name": "Open", "type": "float" } ],
              "states": [ { "name": "Idle" } ] })",
         "animation/ceiling-monster.controller.json: parameters[1].name: a second parameter named 'Open'"},
        {R"({ "parameters": [ { "name": "Open", "type": "switch" } ], "states": [ { "name": "Idle" } ] })",
         "animation/ceiling-monster.controller.json: parameters[0].type: unknown type 'switch' (expected "
         "trigger, "
         "float, bool, int)"},
        {R"({ "parameters": [ { "name": "Open", "type": "trigger", "default": true } ], "states": [ { "name": "Idle" } ] })",
         "animation/ceiling-monster.controller.json: parameters[0].default: a trigger has no default (it "
         "starts "
         "unset)"},
        {R"({ "states": [ { "name": "Idle" }, { "name": "Idle" } ] })",
         "animation/ceiling-monster.controller.json: states[1].name: a second state named 'Idle'"},
        {R"({ "states": [] })",
         "animation/ceiling-monster.controller.json: states: a controller needs at least one state"},
        {R"({ "entry": "Sleep", "states": [ { "name": "Idle" } ] })",
         "animation/ceiling-monster.controller.json: entry: unknown state 'Sleep'"},
        {R"({ "states": [ { "name": "Idle", "clip": "animation/no-such.clip.json" } ] })",
         "animation/ceiling-monster.controller.json: states[0].clip: 'animation/no-such.clip.json' not found "
         "in the assets folder"},
        {R"({ "states": [ { "name": "Idle", "clip": "../outside.clip.json" } ] })",
         "animation/ceiling-monster.controller.json: states[0].clip: '../outside.clip.json' is not a path "
         "below the assets folder"},
        {R"({ "states": [ { "name": "Idle", "speed": 1e9 } ] })",
         "animation/ceiling-monster.controller.json: states[0].speed: expected a speed between -100 and 100 "
         "(got "},
        {R"({ "states": [ { "name": "Idle", "speed": -101 } ] })",
         "animation/ceiling-monster.controller.json: states[0].speed: expected a speed between -100 and 100 "
         "(got -101)"},
        {R"({ "states": [ { "name": "Idle", "speedParameter": "Fast" } ] })",
         "animation/ceiling-monster.controller.json: states[0].speedParameter: unknown parameter 'Fast'"},
        {R"({ "states": [ { "name": "Idle", "sped": 2 } ] })",
         "animation/ceiling-monster.controller.json: states[0]: unknown key 'sped' in a state (expected "
         "name, clip, "
         "speed, speedParameter, blend, transitions)"},
        {R"({ "states": [ { "name": "Idle" } ], "anyState": [ { "to": "Idle", "exitTime": "soon" } ] })",
         "animation/ceiling-monster.controller.json: anyState[0].exitTime: expected a number (got \"soon\")"},
        {R"({ "parameters": [ { "name": "Open", "type": "bool" } ],
              "states": [ { "name": "Idle", "blend": [ { "parameter": "Open", "clip": "animation/hand-grip.clip.json" } ] } ] })",
         "animation/ceiling-monster.controller.json: states[0].blend[0].parameter: the blend parameter "
         "'Open' must be a "
         "float"},
        {R"([ 1, 2 ])",
         "animation/ceiling-monster.controller.json: expected a controller (an object, got [1,2])"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string error;
        // Unlike the clip parser, this one takes the asset cache first, because reading a
        // controller also resolves the clips it names.
        EXPECT_EQ(AnimatorController::Parse(assets, text, file, error), nullptr);
        EXPECT_TRUE(error.starts_with(expected)) << error;
    }
}

// Both limits protect the parser itself: deep nesting can exhaust the stack of a recursive reader,
// and a huge text costs memory and time before any field is looked at.
TEST(AnimatorController, RefusesDeepNestingAndHugeFilesWithoutParsingThem) {
    // No folder is set, as none of these texts names a clip.
    AssetCache assets;
    std::string error;
    // The brackets are balanced, so the text is refused for its depth of 100000 levels and not for
    // being malformed.
    const std::string deep = "{ \"states\": " + std::string(100000, '[') + std::string(100000, ']') + " }";
    EXPECT_EQ(AnimatorController::Parse(assets, deep, "animation/deep.controller.json", error), nullptr);
    EXPECT_EQ(error, "animation/deep.controller.json: nested deeper than 16 levels");

    // Brackets inside strings are text, not nesting.
    const std::string quoted = R"({ "states": [ { "name": ")" + std::string(100, '[') + R"(\"" } ] })";
    // The name holds 100 opening brackets and then an escaped quote. Counted as nesting, the
    // brackets would pass the limit of 16, and the escaped quote must not be taken for the end of
    // the string. The state has no clip, which is allowed.
    EXPECT_NE(AnimatorController::Parse(assets, quoted, "animation/quoted.controller.json", error), nullptr)
        << error;

    // One byte past the limit. The text is nothing but spaces, so the expected message about size
    // can only come from a check made before the JSON is read.
    const std::string huge(AnimationFileReader::MaxFileBytes + 1, ' ');
    EXPECT_EQ(AnimationClip::Parse(huge, "animation/huge.clip.json", error), nullptr);
    // Just the beginning is compared, which leaves out the size and the limit, so changing
    // MaxFileBytes does not break the test.
    EXPECT_TRUE(error.starts_with("animation/huge.clip.json: the file is ")) << error;
}

TEST(AnimatorController, LoadIsCachedAndFailuresLeaveNothingBehind) {
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(ShippedAssets());
    std::string error;
    auto first = cache.Load<AnimatorController>("animation/door.controller.json", error);
    ASSERT_NE(first, nullptr) << error;
    // Taken after the first load, which had to read the controller and its clips. The loads below
    // must leave this number as it is.
    const std::size_t reads = cache.Reads();
    // The same pointer, not an equal copy: a second load of a path hands out the object already
    // held.
    EXPECT_EQ(cache.Load<AnimatorController>("animation/door.controller.json", error), first);
    EXPECT_EQ(first->Path(), "animation/door.controller.json");
    // The controller already loaded this clip for its first state, so asking the cache for it by
    // path must give that same object.
    EXPECT_EQ(first->States()[0].clip, cache.Load<AnimationClip>("animation/door-closed.clip.json", error))
        << "the controller's clips come from its world's cache";
    EXPECT_EQ(cache.Reads(), reads) << "nothing read twice";

    // Counted before the failing loads, to show afterwards that a refused or missing file adds no
    // entry to the cache.
    const std::size_t held = cache.Count();
    error.clear();
    EXPECT_EQ(cache.Load<AnimatorController>("animation/missing.controller.json", error), nullptr);
    EXPECT_EQ(error,
              "'animation/missing.controller.json' not found in the assets folder '" + cache.Folder() + "'");
    // An absolute path is refused for its form, with a different message from that of a path that
    // is well formed but has no file behind it.
    EXPECT_EQ(cache.Load<AnimatorController>("/etc/passwd", error), nullptr);
    EXPECT_EQ(error,
              "'/etc/passwd' is not a path below the assets folder (absolute paths and '..' are refused)");
    EXPECT_EQ(cache.Count(), held);

    // A second world with its own cache over the same folder. Loading the same path there must
    // build a new controller.
    TestWorld other;
    other.world().Assets().SetFolder(ShippedAssets());
    auto second = other.world().Assets().Load<AnimatorController>("animation/door.controller.json", error);
    ASSERT_NE(second, nullptr) << error;
    EXPECT_NE(second, first) << "each world reads its own";
    // The clips are separate as well, so the two worlds share no animation objects, not even
    // through their controllers.
    EXPECT_NE(second->States()[0].clip, first->States()[0].clip);
}
