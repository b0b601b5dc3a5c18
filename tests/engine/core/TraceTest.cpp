#include "engine/core/Trace.h"

#include "engine/core/World.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace bl {
namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override { Trace::OpenMemory(); }
    void TearDown() override { Trace::Close(); }

    /// The recorded events named `event`.
    std::vector<nlohmann::json> EventsNamed(const std::string& event) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : Trace::Events())
            if (e["event"] == event)
                found.push_back(e);
        return found;
    }
};

TEST_F(TraceTest, RecordsSceneLoadsWithFrameAndTime) {
    testing::TestWorld t;
    t.world().Scenes().RegisterScene("Room", "Room.json");
    t.world().Scenes().SetBuilder([](World&, const std::string&, std::vector<std::unique_ptr<GameObject>>&,
                                     std::string&) { return true; });
    t.Step(3);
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
    EXPECT_EQ(unloads[0]["scene"], "Test");
}

TEST_F(TraceTest, RecordsLogLinesThroughItsSink) {
    testing::TestWorld t;
    TraceLogSink sink;
    Log::AddSink(&sink);
    GameObject& object = t.Create("Lock");
    Log::Warning("key missing", &object);
    Log::RemoveSink(&sink);
    auto lines = EventsNamed("log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["level"], "warning");
    EXPECT_EQ(lines[0]["text"], "key missing");
    EXPECT_EQ(lines[0]["context"], "Lock");
}

TEST_F(TraceTest, RecordsActivationChangesByPath) {
    testing::TestWorld t;
    GameObject& room = t.Create("Room");
    GameObject& key = t.CreateChild(room, "Key");
    key.SetActive(false);
    key.SetActive(false); // no change, no event
    key.SetActive(true);
    auto off = EventsNamed("object_deactivated");
    auto on = EventsNamed("object_activated");
    ASSERT_EQ(off.size(), 1u);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(off[0]["object"], "Room/Key");
}

TEST_F(TraceTest, IsSilentWhenClosedAndWritesJsonLinesToAFile) {
    Trace::Close();
    EXPECT_FALSE(Trace::Enabled());
    Trace::Emit("ignored", {{"a", 1}});
    EXPECT_FALSE(Trace::OpenFile("/nonexistent-folder/trace.jsonl"));
    EXPECT_FALSE(Trace::Enabled());

    std::filesystem::path path = std::filesystem::temp_directory_path() / "blacklight-trace-test.jsonl";
    ASSERT_TRUE(Trace::OpenFile(path.string()));
    Trace::SetClock(12, 0.5);
    Trace::Emit("door_opened", {{"door", "Front"}});
    Trace::Emit("bare");
    Trace::Close();
    std::ifstream in(path);
    std::string line;
    std::vector<nlohmann::json> lines;
    while (std::getline(in, line))
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              (nlohmann::json{{"frame", 12}, {"time", 0.5}, {"event", "door_opened"}, {"door", "Front"}}));
    EXPECT_EQ(lines[1]["event"], "bare");
    for (const auto& e : Trace::Events())
        EXPECT_NE(e["event"], "ignored");
}

TEST_F(TraceTest, AFailedWriteEndsTheFileAndSaysWhichAndWhy) {
    // One event fails only when the buffer is flushed at the close; many fail on the way.
    for (int events : {1, 10000}) {
        SCOPED_TRACE(events);
        Trace::Close();
        ASSERT_TRUE(Trace::OpenFile("/dev/full"));
        for (int i = 0; i < events; ++i)
            Trace::Emit("filler", {{"index", i}});
        EXPECT_FALSE(Trace::Close());
        EXPECT_EQ(Trace::WriteError(), "cannot write the trace file '/dev/full': No space left on device");
    }
    // The next file starts with a clean record.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "blacklight-trace-after-failure.jsonl";
    ASSERT_TRUE(Trace::OpenFile(path.string()));
    Trace::Emit("bare");
    EXPECT_TRUE(Trace::Close());
    EXPECT_EQ(Trace::WriteError(), "");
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
    const Case cases[] = {
        {"lone continuation byte", "Room\x80", "Room" + replacement},
        {"truncated sequence", "\xE2\x82 and on", replacement + " and on"},
        {"invalid lead byte", "\xFF\xFEkey", replacement + replacement + "key"},
        {"valid UTF-8 kept", "Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "blacklight-trace-utf8-test.jsonl";
    Trace::Close();
    ASSERT_TRUE(Trace::OpenFile(path.string()));
    TraceLogSink sink;
    Log::AddSink(&sink);
    for (const Case& c : cases)
        Log::Error(c.text);
    Log::RemoveSink(&sink);
    Trace::Close();
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    std::filesystem::remove(path);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i]["text"], cases[i].written) << cases[i].name;

    Trace::OpenMemory();
    Trace::Emit("scene_loaded", {{"scene", cases[0].text}});
    ASSERT_EQ(Trace::Events().size(), 1u);
    EXPECT_EQ(Trace::Events()[0]["scene"], cases[0].written);
    EXPECT_NO_THROW((void)Trace::Events()[0].dump());
}

TEST_F(TraceTest, ASecondTraceInTheSameProcessStartsAtFrameZero) {
    {
        testing::TestWorld first;
        first.Step(30);
    }
    Trace::Close();
    Trace::OpenMemory();
    testing::TestWorld second;
    second.world().Scenes().CreateScene("Second");
    Trace::Emit("marker");
    ASSERT_EQ(EventsNamed("marker").size(), 1u);
    EXPECT_EQ(EventsNamed("marker")[0]["frame"], 0) << "stamped with the previous run's last frame";
    EXPECT_EQ(EventsNamed("marker")[0]["time"], 0.0);
}

} // namespace
} // namespace bl
