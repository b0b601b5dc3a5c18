/*
 * Checks the event trace of a world: what the engine records by itself (scene loads, log lines,
 * activation changes), how events are stamped with frame and time, and how they are kept in memory
 * or written to a file as one JSON object per line. The fixture opens its world's trace in memory
 * before each test, and tests that need a file close it first. Other tests cover write errors,
 * text that is not valid UTF-8, and two worlds whose traces must stay apart.
 */
#include "engine/core/Trace.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bl {
namespace {

/// The recorded events of `trace` named `event`.
std::vector<nlohmann::json> EventsNamed(const Trace& trace, const std::string& event) {
    std::vector<nlohmann::json> found;
    for (const auto& e : trace.Events())
        if (e["event"] == event)
            found.push_back(e);
    return found;
}

/// A world whose trace records into memory.
class TraceTest : public ::testing::Test {
protected:
    // Runs before each test body, so a test about a closed trace or a file has to call Close
    // itself.
    void SetUp() override { trace.OpenMemory(); }

    // Hides the function of the same name outside the class, so that one has to be called as
    // bl::EventsNamed, here and in the tests that look at another trace.
    std::vector<nlohmann::json> EventsNamed(const std::string& event) const {
        return bl::EventsNamed(trace, event);
    }

    testing::TestWorld t;
    // Refers into the world above, so the order of these two members matters.
    Trace& trace = t.world().GetTrace();
};

TEST_F(TraceTest, RecordsSceneLoadsWithFrameAndTime) {
    t.world().Scenes().RegisterScene("Room", "Room.json");
    // The builder creates nothing and reports success, so no scene file is needed.
    t.world().Scenes().SetBuilder([](World&, const std::string&, std::vector<std::unique_ptr<GameObject>>&,
                                     std::string&) { return true; });
    t.Step(3);
    // Called in frame 3, but the load is carried out and recorded in the next step, hence frame 4
    // and a time of 4/72 s.
    ASSERT_TRUE(t.world().Scenes().LoadScene("Room"));
    t.Step();
    auto loads = EventsNamed("scene_loaded");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["scene"], "Room");
    EXPECT_EQ(loads[0]["mode"], "single");
    EXPECT_EQ(loads[0]["frame"], 4);
    EXPECT_NEAR(loads[0]["time"].get<double>(), 4.0 / 72, 1e-6);
    auto unloads = EventsNamed("scene_unloaded");
    ASSERT_EQ(unloads.size(), 1u);
    // This test never loads "Test". It is the scene the test world starts with, and the single
    // load replaces it.
    EXPECT_EQ(unloads[0]["scene"], "Test");
}

TEST_F(TraceTest, RecordsLogLinesWhileOpen) {
    GameObject& object = t.Create("Lock");
    Log::Warning("key missing", &object);
    Log::Info("no context");
    trace.Close();
    Log::Warning("after closing", &object);
    // The recorded events can still be read after the trace is closed.
    auto lines = EventsNamed("log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["level"], "warning");
    EXPECT_EQ(lines[0]["text"], "key missing");
    EXPECT_EQ(lines[0]["context"], "Lock");
    EXPECT_EQ(lines[1]["level"], "info");
    EXPECT_EQ(lines[1]["text"], "no context");
    // A line about no object has an empty context; the key is not left out.
    EXPECT_EQ(lines[1]["context"], "");
    EXPECT_EQ(t.log().Count(LogLevel::Warning, "after closing"), 1) << "the log itself still gets it";
}

TEST_F(TraceTest, ALogMessageAboutAnObjectGoesToItsOwnWorldsTraceOnly) {
    struct Speaker : Component {};
    testing::TestWorld other;
    Trace& otherTrace = other.world().GetTrace();
    otherTrace.OpenMemory();
    GameObject& here = t.Create("Here");
    GameObject& there = other.Create("There");
    Speaker& speaker = there.AddComponent<Speaker>();
    // Not part of any scene yet, but created by the other world and so belonging to it.
    std::unique_ptr<GameObject> detached = other.world().CreateDetachedObject("Building");

    // The log functions are not told which world is meant. They can find it only through the
    // object passed along.
    Log::Warning("about here", &here);
    Log::Warning("about there", &there);
    Log::Warning("from a component there", &speaker);
    Log::Warning("while building there", detached.get());
    Log::Error("about nothing");

    struct Case {
        const char* text;
        bool inThisTrace, inOtherTrace;
    };
    const Case cases[] = {
        {"about here", true, false},
        {"about there", false, true},
        {"from a component there", false, true},
        {"while building there", false, true},
        // A message about no object belongs to no one world: every recording trace keeps it.
        {"about nothing", true, true},
    };
    // Counts the lines with this text, so a message recorded twice would fail as well as a missing
    // one.
    auto recorded = [](const Trace& of, const char* text) {
        int count = 0;
        for (const auto& line : bl::EventsNamed(of, "log"))
            count += line["text"] == text;
        return count;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(recorded(trace, c.text), c.inThisTrace ? 1 : 0);
        EXPECT_EQ(recorded(otherTrace, c.text), c.inOtherTrace ? 1 : 0);
    }
    // The totals rule out stray lines: here the line about Here and the one about nothing, in the
    // other trace three of its own and the one about nothing.
    EXPECT_EQ(EventsNamed("log").size(), 2u);
    EXPECT_EQ(bl::EventsNamed(otherTrace, "log").size(), 4u);
}

TEST_F(TraceTest, RecordsActivationChangesByPath) {
    GameObject& room = t.Create("Room");
    GameObject& key = t.CreateChild(room, "Key");
    key.SetActive(false);
    key.SetActive(false); // no change, no event
    key.SetActive(true);
    auto off = EventsNamed("object_deactivated");
    auto on = EventsNamed("object_activated");
    ASSERT_EQ(off.size(), 1u);
    // Just one activation, from the last call: creating the two active objects is not recorded as
    // one.
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(off[0]["object"], "Room/Key");
}

TEST_F(TraceTest, IsSilentWhenClosedAndWritesJsonLinesToAFile) {
    trace.Close();
    EXPECT_FALSE(trace.Enabled());
    trace.Emit("ignored", {{"a", 1}});
    // The folder does not exist, so the open fails and has to leave the trace off.
    EXPECT_FALSE(trace.OpenFile("/nonexistent-folder/trace.jsonl"));
    EXPECT_FALSE(trace.Enabled());

    std::filesystem::path path = std::filesystem::temp_directory_path() / "blacklight-trace-test.jsonl";
    ASSERT_TRUE(trace.OpenFile(path.string()));
    // Sets the stamp by hand, since this test steps no world. The events below carry frame 12 and
    // time 0.5.
    trace.SetClock(12, 0.5);
    trace.Emit("door_opened", {{"door", "Front"}});
    trace.Emit("bare");
    trace.Close();
    std::ifstream in(path);
    std::string line;
    std::vector<nlohmann::json> lines;
    // Each line has to be a complete JSON document, or parse throws and the test fails.
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              (nlohmann::json{{"frame", 12}, {"time", 0.5}, {"event", "door_opened"}, {"door", "Front"}}));
    EXPECT_EQ(lines[1]["event"], "bare");
    for (const auto& e : trace.Events())
        EXPECT_NE(e["event"], "ignored");
}

TEST_F(TraceTest, AFailedWriteEndsTheFileAndSaysWhichAndWhy) {
    // One event fails only when the buffer is flushed at the close; many fail on the way.
    for (int events : {1, 10000}) {
        SCOPED_TRACE(events);
        // A trace of its own that belongs to no world and hides the fixture's.
        Trace trace;
        // This Linux device opens normally but fails each write as if the disk were full, so the
        // error appears only once the buffer is written out.
        ASSERT_TRUE(trace.OpenFile("/dev/full"));
        for (int i = 0; i < events; ++i)
            trace.Emit("filler", {{"index", i}});
        EXPECT_FALSE(trace.Close());
        EXPECT_EQ(trace.WriteError(), "cannot write the trace file '/dev/full': No space left on device");
    }
    // The next file starts with a clean record.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "blacklight-trace-after-failure.jsonl";
    // The same object is used for both files, so an error kept from the first would show up after
    // the second.
    Trace trace;
    ASSERT_TRUE(trace.OpenFile("/dev/full"));
    trace.Emit("filler");
    EXPECT_FALSE(trace.Close());
    ASSERT_TRUE(trace.OpenFile(path.string()));
    trace.Emit("bare");
    EXPECT_TRUE(trace.Close());
    EXPECT_EQ(trace.WriteError(), "");
    std::filesystem::remove(path);
}

TEST_F(TraceTest, WritesTextThatIsNotUtf8WithReplacementCharacters) {
    // A scene name from the command line, a file's object name: bytes that are not UTF-8 replace
    // with U+FFFD each, in the file and in memory, and the program goes on.
    struct Case {
        const char* name;
        std::string text;
        std::string written;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    // One replacement does not always stand for one byte: the truncated sequence, the first two
    // bytes of a three-byte character, becomes a single one, while the two invalid lead bytes
    // become one each.
    const Case cases[] = {
        {"lone continuation byte", "Room\x80", "Room" + replacement},
        {"truncated sequence", "\xE2\x82 and on", replacement + " and on"},
        {"invalid lead byte", "\xFF\xFEkey", replacement + replacement + "key"},
        {"valid UTF-8 kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "blacklight-trace-utf8-test.jsonl";
    trace.Close();
    ASSERT_TRUE(trace.OpenFile(path.string()));
    for (const Case& c : cases)
        Log::Error(c.text);
    // Closing writes out the buffered lines before the file is read back.
    trace.Close();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["text"], cases[i].written) << cases[i].name;

    // The same rule for an event emitted directly and kept in memory, where no file writing is
    // involved.
    trace.OpenMemory();
    trace.Emit("scene_loaded", {{"scene", cases[0].text}});
    ASSERT_EQ(trace.Events().size(), 1u);
    EXPECT_EQ(trace.Events()[0]["scene"], cases[0].written);
    // The JSON library throws by default when it dumps text that is not UTF-8, so the text must
    // have been replaced when the event was stored.
    EXPECT_NO_THROW((void)trace.Events()[0].dump());
}

TEST_F(TraceTest, ASecondWorldsTraceIsStampedWithItsOwnClock) {
    // Moves the fixture's world to frame 30, so its stamp cannot be mistaken for that of the
    // second world, which starts at frame 0.
    t.Step(30);
    testing::TestWorld second;
    Trace& secondTrace = second.world().GetTrace();
    secondTrace.OpenMemory();
    secondTrace.Emit("marker");
    trace.Emit("marker");
    const auto marks = bl::EventsNamed(secondTrace, "marker");
    ASSERT_EQ(marks.size(), 1u) << "one marker in each trace";
    EXPECT_EQ(marks[0]["frame"], 0) << "stamped with the other world's frame";
    EXPECT_EQ(marks[0]["time"], 0.0);
    ASSERT_EQ(EventsNamed("marker").size(), 1u);
    EXPECT_EQ(EventsNamed("marker")[0]["frame"], 30);

    // Only the second world moves on, and its next marker has to follow its own clock to frame 2.
    second.Step(2);
    secondTrace.Emit("marker");
    EXPECT_EQ(bl::EventsNamed(secondTrace, "marker").back()["frame"], 2);
    EXPECT_EQ(EventsNamed("marker").size(), 1u);
}

} // namespace
} // namespace bl
