/*
 * Checks how input recorded as text, one JSON object to a line, is parsed, put in time order and
 * played. ReplayFile::Parse turns a whole text into a list of events, ReplayReader hands out
 * events one by one from a stream while holding a bounded window of them, and LoadReplay attaches
 * a file to a ScriptedInputSource, which is then advanced by Update or by a TestWorld's steps. The
 * parsed list, sorted stably by time, is the reference for the reader's output. Generated lines
 * carry their own index as grip value, so one number tells which line was applied last.
 */
#include "engine/input/ReplayFile.h"

#include "bench/AllocationCounter.h"

#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <streambuf>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// Replay text made as it is read, so that a test reads a long replay without holding it: the
/// lines `line(0)` to `line(count - 1)`, then the end, or NUL bytes without end (as a device of
/// zeros reads).
class GeneratedText final : public std::istream {
public:
    GeneratedText(std::size_t count, std::function<std::string(std::size_t)> line, bool endlessZeros = false)
        : std::istream(nullptr), buffer_(count, std::move(line), endlessZeros) {
        // The base class is constructed before buffer_, so it starts on a null buffer, which sets
        // the stream's bad state. Attaching the buffer here also clears that state; without it
        // every read would fail at once.
        rdbuf(&buffer_);
    }

private:
    class Buffer final : public std::streambuf {
    public:
        Buffer(std::size_t count, std::function<std::string(std::size_t)> line, bool endlessZeros)
            : count_(count), line_(std::move(line)), zeros_(endlessZeros) {}

    protected:
        // Makes one line, or one block of 4096 zeros, each time the reader has used up the last
        // one, so memory stays at one piece however long the text is. The conversion to int_type
        // matters for the zeros: a NUL character must come back as 0 and not be mistaken for the
        // end of the file.
        int_type underflow() override {
            if (gptr() < egptr())
                return traits_type::to_int_type(*gptr());
            if (next_ < count_)
                current_ = line_(next_++) + "\n";
            else if (zeros_)
                current_.assign(4096, '\0');
            else
                return traits_type::eof();
            // The read pointers point into current_, so it may be replaced only once all of it has
            // been read, which the check at the top ensures. The newline added to each line keeps
            // current_ from being empty, so reading its first character is valid even if the line
            // itself is "".
            setg(current_.data(), current_.data(), current_.data() + current_.size());
            return traits_type::to_int_type(*gptr());
        }

    private:
        std::size_t count_;
        std::function<std::string(std::size_t)> line_;
        bool zeros_;
        std::size_t next_ = 0;
        std::string current_;
    };
    Buffer buffer_;
};

/// A grip change whose value is the line's index, so that the order of the changes shows.
std::string GripLine(double time, std::size_t index) {
    // std::to_string writes six decimals, so a time comes back exact only if it needs no more:
    // 0.05 becomes 0.050000, and the finest step used in these tests, 0.00025, still fits.
    return "{\"t\": " + std::to_string(time) +
           ", \"hand\": \"left\", \"control\": \"grip\", \"value\": " + std::to_string(index) + "}";
}

/// Times in blocks of `block` lines listed backwards: each line at most block - 1 lines out of order.
double BackwardsInBlocks(std::size_t index, std::size_t block) {
    // With block 4, index 5 lies in the block starting at 4 and gets 4 + (3 - 1) = 6, so 0.06 s;
    // indices 4 to 7 get 0.07, 0.06, 0.05 and 0.04. Blocks do not overlap in time, so only lines
    // of the same block are out of order.
    const std::size_t first = index - index % block;
    return static_cast<double>(first + (block - 1 - index % block)) / 100.0;
}

// Drains the reader, copying each event before Pop moves on from it. Next returns null both at the
// end of the text and after a refused line, so callers must look at Error() to tell the two apart.
std::vector<ScriptedInputEvent> ReadAll(ReplayReader& reader) {
    std::vector<ScriptedInputEvent> events;
    while (const ScriptedInputEvent* event = reader.Next()) {
        events.push_back(*event);
        reader.Pop();
    }
    return events;
}

std::unique_ptr<std::istream> TextStream(const std::string& text) {
    return std::make_unique<std::istringstream>(text);
}

// Compares exactly, without tolerance, since both lists come from the same text. The size check
// returns from this helper alone, before the loop could index past the shorter list; the calling
// test goes on.
void ExpectSameChanges(const std::vector<ScriptedInputEvent>& actual,
                       const std::vector<ScriptedInputEvent>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].time, expected[i].time) << i;
        EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
        EXPECT_EQ(actual[i].device, expected[i].device) << i;
        EXPECT_EQ(actual[i].control, expected[i].control) << i;
        EXPECT_EQ(actual[i].value, expected[i].value) << i;
        EXPECT_EQ(actual[i].position, expected[i].position) << i;
        EXPECT_EQ(actual[i].rotation, expected[i].rotation) << i;
    }
}

// The sort must be stable: changes with equal times keep the order of their lines, and the later
// line wins when they are applied. An unstable sort would make the reference itself arbitrary.
std::vector<ScriptedInputEvent> SortedByTime(std::vector<ScriptedInputEvent> events) {
    std::stable_sort(
        events.begin(), events.end(),
        [](const ScriptedInputEvent& a, const ScriptedInputEvent& b) { return a.time < b.time; });
    return events;
}

} // namespace

// The six lines give five events because the blank one is skipped, and the last has no newline, so
// a final line must count without one.
TEST(ReplayFile, ParsesEachKindOfLine) {
    const std::string text =
        "{\"t\": 0.5, \"head\": {\"position\": [0, 1.6, 0], \"rotation\": [0, 90, 0]}}\n"
        "\n"
        "{\"t\": 1.0, \"hand\": \"right\", \"position\": [0.2, 1.1, 0.3]}\n"
        "{\"t\": 1.2, \"hand\": \"left\", \"control\": \"grip\", \"value\": 1}\n"
        "{\"t\": 1.3, \"hand\": \"left\", \"control\": \"primaryButton\", \"value\": true}\n"
        "{\"t\": 1.4, \"hand\": \"right\", \"control\": \"thumbstick\", \"value\": [-1, 0]}";
    std::string error;
    auto events = ReplayFile::Parse(text, error);
    ASSERT_TRUE(events) << error;
    ASSERT_EQ(events->size(), 5u);
    const ScriptedInputEvent& head = (*events)[0];
    EXPECT_EQ(head.kind, ScriptedInputEvent::Kind::Pose);
    EXPECT_EQ(head.device, InputDevice::Head);
    EXPECT_TRUE(head.hasPosition && head.hasRotation);
    // A yaw of 90 degrees turns forward into right, which pins both the unit of the angles and the
    // direction of the turn. The length of the difference allows for rounding.
    EXPECT_NEAR(glm::length((head.rotation * math::Forward()) - math::Right()), 0.0f, 1e-5f);
    const ScriptedInputEvent& hand = (*events)[1];
    EXPECT_EQ(hand.device, InputDevice::RightHand);
    EXPECT_TRUE(hand.hasPosition);
    EXPECT_FALSE(hand.hasRotation);
    EXPECT_DOUBLE_EQ(hand.time, 1.0);
    EXPECT_EQ((*events)[2].control, InputControl::Grip);
    // Single values land in x with y left at 0, and the next line shows that JSON true is read as
    // 1.
    EXPECT_EQ((*events)[2].value, Vector2(1, 0));
    EXPECT_EQ((*events)[3].value, Vector2(1, 0));
    EXPECT_EQ((*events)[4].value, Vector2(-1, 0));
}

TEST(ReplayFile, ReportsTheFirstMalformedLineWithItsNumber) {
    const std::string good = "{\"t\": 0, \"hand\": \"left\", \"control\": \"grip\", \"value\": 0}\n";
    const std::pair<const char*, const char*> cases[] = {
        {"{\"t\": 0.5, \"head\": ", "line 2: not valid JSON"},
        {"[1, 2]", "line 2: expected a JSON object"},
        {"{\"hand\": \"left\", \"position\": [0, 0, 0]}", "line 2: missing time"},
        {"{\"t\": -1, \"hand\": \"left\", \"position\": [0, 0, 0]}",
         "line 2: time \"t\" must not be negative"},
        {"{\"t\": 1}", "line 2: expected \"head\" or \"hand\""},
        {"{\"t\": 1, \"hand\": \"middle\", \"position\": [0, 0, 0]}", "line 2: \"hand\" must be"},
        {"{\"t\": 1, \"hand\": \"left\", \"positon\": [0, 0, 0]}", "line 2: unknown key \"positon\""},
        {"{\"t\": 1, \"hand\": \"left\"}", "line 2: a pose needs"},
        {"{\"t\": 1, \"hand\": \"left\", \"position\": [0, 0]}", "line 2: \"position\" must be [x, y, z]"},
        {"{\"t\": 1, \"head\": {\"rotation\": \"up\"}}", "line 2: \"rotation\" must be Euler angles"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"squeeze\", \"value\": 1}", "line 2: unknown control"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"grip\"}", "line 2: missing \"value\""},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"grip\", \"value\": [1, 0]}",
         "line 2: \"value\" of grip"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"thumbstick\", \"value\": 1}",
         "line 2: the thumbstick's \"value\" must be [x, y]"},
        // Numbers a float cannot hold would reach the scene as infinity, then NaN.
        {"{\"t\": 1, \"hand\": \"right\", \"position\": [0, 1e39, 0]}",
         "line 2: \"position\": the number 1e+39 is outside the range of a float"},
        {"{\"t\": 1, \"head\": {\"rotation\": [-3.5e38, 0, 0]}}",
         "line 2: \"rotation\": the number -3.5e+38 is outside the range of a float"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"grip\", \"value\": 1e39}",
         "line 2: \"value\": the number 1e+39 is outside the range of a float"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": \"thumbstick\", \"value\": [0, -1e300]}",
         "line 2: \"value\": the number -1e+300 is outside the range of a float"},
        {"{\"t\": 1e999, \"hand\": \"left\", \"position\": [0, 0, 0]}", "line 2: not valid JSON"},
        {"{\"t\": 1, \"hand\": \"left\", \"control\": [[[[\"grip\"]]]], \"value\": 1}",
         "line 2: lists and objects nest deeper than 3 levels"},
        {"{\"t\": 1, \"hand\": \"left\", \"position\": [0, 0, 0]} x", "line 2: not valid JSON"},
    };
    // The bad line stands between two good ones, so the reported number must be 2, and a good line
    // after it must not rescue the parse. Only the start of the message is compared. The number
    // cases differ in where they fail: 1e39 fits a double but exceeds a float's largest value of
    // about 3.4e38, while 1e999 does not even fit a double and so counts as invalid JSON.
    for (auto [line, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReplayFile::Parse(good + line + "\n" + good, error)) << line;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << line << " gave: " << error;
    }

    // A valid line followed by a NUL byte and junk is no valid line.
    std::string withNul = good + "{\"t\": 1, \"hand\": \"left\", \"position\": [0, 0, 0]}";
    // Appended as a single character because a NUL inside a string literal would end the text
    // there when it is converted to std::string.
    withNul += '\0';
    withNul += "junk\n" + good;
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(withNul, error));
    EXPECT_EQ(error.rfind("line 2: not valid JSON", 0), 0u) << error;

    // Deep nesting is refused as it is read, without recursing.
    const std::string deep = "{\"t\": 1, \"hand\": \"left\", \"control\": " + std::string(100000, '[') +
                             std::string(100000, ']') + ", \"value\": 1}";
    // The 200000 brackets stay below the 1048576 bytes a line may have under the reader's default
    // limit, so the depth is what gets reported and not the length.
    EXPECT_FALSE(ReplayFile::Parse(good + deep, error));
    EXPECT_EQ(error.rfind("line 2: lists and objects nest deeper", 0), 0u) << error;
}

TEST(ReplayFile, LoadReplayRefusesAFolderLikeAMissingFile) {
    TestWorld test;
    const std::string folder = ::testing::TempDir() + "replay_folder_test";
    std::filesystem::create_directories(folder);
    InputSystem& input = test.world().System<InputSystem>();
    const std::size_t before = input.Scripted().PendingCount();
    std::string error;
    // On Linux, opening a folder for reading can succeed and only the reads fail, so a plain check
    // that the file opened would take it for an empty replay.
    EXPECT_FALSE(LoadReplay(folder, input.Scripted(), error));
    EXPECT_EQ(error.rfind("cannot open replay file '" + folder + "'", 0), 0u) << error;
    EXPECT_EQ(input.Scripted().PendingCount(), before);
    std::filesystem::remove_all(folder);
}

TEST(ReplayFile, LoadReplayDrivesTheScriptedSource) {
    TestWorld test;
    const std::string path = ::testing::TempDir() + "replay_test.jsonl";
    {
        // The inner scope closes the file, and so flushes it, before it is loaded. The later
        // change is written first, so the lines must be put in time order before they play.
        std::ofstream file(path);
        file << "{\"t\": 0.05, \"hand\": \"right\", \"control\": \"trigger\", \"value\": 0.75}\n"
             << "{\"t\": 0.0, \"hand\": \"right\", \"position\": [0, 1, 0.5]}\n";
    }
    InputSystem& input = test.world().System<InputSystem>();
    std::string error;
    ASSERT_TRUE(LoadReplay(path, input.Scripted(), error)) << error;
    test.Step();
    EXPECT_EQ(input.Pose(InputDevice::RightHand).position, Vector3(0, 1, 0.5f));
    EXPECT_EQ(input.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.0f);
    // The first step applied only the change at time 0; the trigger's change at 0.05 s is due now.
    // 0.75 is exact in binary, so it can be compared for equality.
    test.StepSeconds(0.05);
    EXPECT_EQ(input.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.75f);
    std::remove(path.c_str());

    EXPECT_FALSE(LoadReplay(path, input.Scripted(), error));
    EXPECT_NE(error.find("cannot open replay file '" + path + "'"), std::string::npos) << error;

    {
        std::ofstream file(path);
        file << "{\"t\": 0.1, \"hand\": \"right\", \"control\": \"grip\", \"value\": 1}\n{\"t\": oops}\n";
    }
    EXPECT_FALSE(LoadReplay(path, input.Scripted(), error));
    EXPECT_EQ(error, path + ": line 2: not valid JSON");
    EXPECT_EQ(input.Scripted().PendingCount(), 0u); // nothing of a broken file is scheduled
    std::remove(path.c_str());
}

TEST(ReplayReader, HandsOutLinesOutOfOrderWithinItsWindowAsAWholeSortWould) {
    // Every shipped replay (one has lines out of time order) at the usual window, and lines
    // backwards in blocks as far as a small window allows, with equal times.
    const char* shipped = std::getenv("BLACKLIGHT_ASSETS");
    ASSERT_NE(shipped, nullptr) << "the test environment names the assets folder";
    struct Text {
        std::string name;
        std::string text;
        std::size_t window;
    };
    std::vector<Text> texts;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(shipped) + "/replays")) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        texts.push_back({entry.path().filename().string(), text.str(), ReplayReader::Limits{}.window});
    }
    // Guards against a folder with few or no replays, with which the loop below would pass while
    // checking next to nothing.
    ASSERT_GE(texts.size(), 5u);
    std::string blocks;
    for (std::size_t i = 0; i < 400; ++i)
        blocks += GripLine(BackwardsInBlocks(i, 8) + static_cast<double>(i % 2) / 100.0, i) + "\n";
    texts.push_back({"backwards in blocks of 8", blocks, 8});
    for (const auto& [name, text, window] : texts) {
        SCOPED_TRACE(name);
        std::string error;
        const auto parsed = ReplayFile::Parse(text, error);
        ASSERT_TRUE(parsed) << error;
        ReplayReader reader(TextStream(text), {.window = window});
        ExpectSameChanges(ReadAll(reader), SortedByTime(*parsed));
        EXPECT_EQ(reader.Error(), "");
    }
}

TEST(ReplayReader, RefusesALineFurtherOutOfOrderThanItsWindowWithItsNumber) {
    struct Case {
        const char* name;
        std::vector<double> times;
        const char* error;
        std::size_t handedOut;
    };
    const Case cases[] = {
        {"four lines after a later one", {1, 2, 3, 4, 0.5, 5}, "", 6},
        {"six lines after a later one",
         {1, 2, 3, 4, 5, 6, 0.5, 7},
         "line 7: \"t\" is 0.5, earlier than a change more than 4 lines before it (lines may be out of time "
         "order by at most 4 lines)",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::size_t i = 0; i < c.times.size(); ++i)
            text += GripLine(c.times[i], i) + "\n";
        ReplayReader reader(TextStream(text), {.window = 4});
        EXPECT_EQ(ReadAll(reader).size(), c.handedOut) << "nothing after a refused line is handed out";
        EXPECT_EQ(reader.Error(), c.error);
    }
}

// The limit has to be checked while the line is being read: a reader that first looked for the
// line's end would never return from the endless zeros.
TEST(ReplayReader, RefusesALineOverTheLimitWithItsNumberWithoutHoldingIt) {
    // Two good lines, then NUL bytes without end: the reader stops at the limit.
    ReplayReader endless(std::make_unique<GeneratedText>(
        2, [](std::size_t i) { return GripLine(0.1, i); }, true));
    const std::size_t held = endless.HeldBytes();
    EXPECT_FALSE(endless.ReadToEnd());
    EXPECT_EQ(endless.Error(), "line 3: the line is longer than 1048576 bytes, the most a line may have");
    // The allowance is 2 MiB, twice the longest line, which leaves room for a buffer that grows in
    // steps.
    EXPECT_LE(endless.HeldBytes(), held + (std::size_t{2} << 20));

    const std::string line = GripLine(0.1, 0);
    for (std::size_t limit : {line.size() - 1, line.size()}) {
        ReplayReader reader(TextStream(line + "\n\n" + line + "x\n"), {.maxLineBytes = limit});
        EXPECT_FALSE(reader.ReadToEnd());
        EXPECT_EQ(reader.Error().rfind(limit < line.size() ? "line 1: the line is longer than"
                                                           : "line 3: the line is longer than",
                                       0),
                  0u)
            << limit << ": " << reader.Error();
    }
}

// The held size must be equal, not merely similar, at the start, after 1000 changes, halfway and
// at the end, so the reader has to take its memory up front and reuse it. Blocks of 16 keep its
// reordering busy throughout.
TEST(ReplayReader, HoldsNoMoreAfterThirtyThousandLinesThanBeforeTheFirst) {
    constexpr std::size_t Lines = 30000;
    ReplayReader reader(std::make_unique<GeneratedText>(
        Lines, [](std::size_t i) { return GripLine(BackwardsInBlocks(i, 16), i); }));
    const std::size_t before = reader.HeldBytes();
    EXPECT_LT(before, std::size_t{1} << 20);
    std::size_t handedOut = 0;
    double last = 0;
    while (const ScriptedInputEvent* event = reader.Next()) {
        EXPECT_GE(event->time, last);
        last = event->time;
        reader.Pop();
        ++handedOut;
        if (handedOut == 1000 || handedOut == Lines / 2) {
            EXPECT_EQ(reader.HeldBytes(), before) << "after " << handedOut << " changes";
        }
    }
    EXPECT_EQ(reader.Error(), "");
    EXPECT_EQ(handedOut, Lines);
    EXPECT_EQ(reader.LinesRead(), Lines);
    EXPECT_EQ(reader.HeldBytes(), before);
}

TEST(ReplayFile, LoadReplayPlaysALongReplayWithoutSchedulingItWhole) {
    const std::string path = ::testing::TempDir() + "replay_long_test.jsonl";
    // More lines than the reader holds ahead.
    constexpr std::size_t Lines = 5000;
    {
        std::ofstream file(path);
        for (std::size_t i = 0; i < Lines; ++i)
            file << GripLine(BackwardsInBlocks(i, 4), i) << "\n";
    }
    ScriptedInputSource source;
    std::string error;
    ASSERT_TRUE(LoadReplay(path, source, error)) << error;
    EXPECT_EQ(source.PendingCount(), 0u) << "the replay is read as it plays, not scheduled whole";
    EXPECT_EQ(source.StreamCount(), 1u);
    // Lines 4 to 7 hold the times 0.04 to 0.07 backwards: at 0.05 the line with value 6 applied last.
    source.Update(0.05);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 6.0f);
    // Far past the last change at 49.99 s, so all the remaining lines apply in this one call. The
    // last block, 4996 to 4999, runs backwards too, so its first line has the latest time and
    // value 4996 stays.
    source.Update(static_cast<double>(Lines));
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x,
              static_cast<float>(Lines - 4));
    // A stream that has run out is dropped by the source.
    EXPECT_EQ(source.StreamCount(), 0u);
    std::remove(path.c_str());
}

TEST(ReplayFile, APlayingReplayAllocatesNothingOnceStarted) {
    const std::string path = ::testing::TempDir() + "replay_allocation_test.jsonl";
    {
        std::ofstream file(path);
        // More lines than the reader holds ahead, so that most are read while it plays.
        for (std::size_t i = 0; i < 12000; ++i)
            file << GripLine(BackwardsInBlocks(i, 4) / 40.0, i) << "\n";
    }
    ScriptedInputSource source;
    std::string error;
    ASSERT_TRUE(LoadReplay(path, source, error)) << error;
    // Playback is started before the count is taken, so whatever the first update allocates is
    // left out and only the steady state is measured.
    source.Update(0.0);
    const long long before = bench::AllocationCount();
    // 3 s of changes at 72 frames per second, about 55 to each frame, and a second more.
    for (int frame = 1; frame <= 72 * 4; ++frame)
        source.Update(frame / 72.0);
    EXPECT_EQ(bench::AllocationCount() - before, 0);
    EXPECT_EQ(source.ControlValue(InputDevice::LeftHand, InputControl::Grip).x, 11996.0f);
    std::remove(path.c_str());
}

TEST(ReplayFile, LoadReplayRefusesAnEndlessLineOrALineTooFarOutOfOrderBeforeAnyOfItPlays) {
    const std::string late = ::testing::TempDir() + "replay_late_test.jsonl";
    {
        std::ofstream file(late);
        for (std::size_t i = 0; i < 5000; ++i)
            file << GripLine(static_cast<double>(i) / 100.0, i) << "\n";
        // The late line lies beyond the first 4096 lines, so loading must go through the whole
        // file to find it; checking only the lines held ahead would let the replay start and fail
        // in the middle.
        file << GripLine(0.0, 5000) << "\n";
    }
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "/dev/zero: line 1: the line is longer than 1048576 bytes, the most a line may have"},
        {late, late + ": line 5001: \"t\" is 0.0, earlier than a change more than 4096 lines before it"},
    };
    for (const auto& [path, expected] : cases) {
        ScriptedInputSource source;
        std::string error;
        EXPECT_FALSE(LoadReplay(path, source, error)) << path;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        // Neither a stream nor single changes may remain, or part of a refused replay would still
        // play.
        EXPECT_EQ(source.StreamCount(), 0u);
        EXPECT_EQ(source.PendingCount(), 0u);
    }
    std::remove(late.c_str());
}
