/*
 * Feeds replay text, one JSON object per line, to the parser and the loader. Parse turns text into
 * a list of timed events, or returns nothing and fills the error with the number of the first bad
 * line; LoadReplay reads a file, puts its path in front of such an error and schedules the events
 * on a scripted source. The loading tests then step a world, so that the events travel from the
 * file through the source to what the input system reports.
 */
#include "engine/input/ReplayFile.h"

#include "engine/input/InputSystem.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace bl;
using bl::testing::TestWorld;

TEST(ReplayFile, ParsesEachKindOfLine) {
    // Six lines, of which the blank second one yields no event, hence five events below; the last
    // line has no newline and must still count.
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
    // Rotations are Euler angles in degrees: a yaw of 90 turns forward into right.
    EXPECT_NEAR(glm::length((head.rotation * math::Forward()) - math::Right()), 0.0f, 1e-5f);
    const ScriptedInputEvent& hand = (*events)[1];
    EXPECT_EQ(hand.device, InputDevice::RightHand);
    EXPECT_TRUE(hand.hasPosition);
    // A part left out of the line is flagged rather than filled in, so a consumer can tell it from
    // a real zero rotation.
    EXPECT_FALSE(hand.hasRotation);
    EXPECT_DOUBLE_EQ(hand.time, 1.0);
    EXPECT_EQ((*events)[2].control, InputControl::Grip);
    // Single values land in x with y at 0, so the number 1 and the boolean true both become (1,
    // 0).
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
    for (auto [line, expected] : cases) {
        std::string error;
        EXPECT_FALSE(ReplayFile::Parse(good + line + "\n" + good, error)) << line;
        // rfind with position 0 matches only at the start, so this is a prefix test; several
        // expected texts stop before the message ends.
        EXPECT_EQ(error.rfind(expected, 0), 0u) << line << " gave: " << error;
    }

    // A valid line followed by a NUL byte and junk is no valid line.
    std::string withNul = good + "{\"t\": 1, \"hand\": \"left\", \"position\": [0, 0, 0]}";
    // Appended as a character, because a string literal converted to std::string would end at its
    // first NUL.
    withNul += '\0';
    withNul += "junk\n" + good;
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(withNul, error));
    EXPECT_EQ(error.rfind("line 2: not valid JSON", 0), 0u) << error;

    // Deep nesting is refused as it is read, without recursing.
    const std::string deep = "{\"t\": 1, \"hand\": \"left\", \"control\": " + std::string(100000, '[') +
                             std::string(100000, ']') + ", \"value\": 1}";
    // The 100,000 brackets go far past the limit of 3 levels, and the error must still carry the
    // line number.
    EXPECT_FALSE(ReplayFile::Parse(good + deep, error));
    EXPECT_EQ(error.rfind("line 2: lists and objects nest deeper", 0), 0u) << error;
}

TEST(ReplayFile, LoadReplayRefusesAFolderLikeAMissingFile) {
    TestWorld test;
    const std::string folder = ::testing::TempDir() + "replay_folder_test";
    std::filesystem::create_directories(folder);
    InputSystem& input = test.world().System<InputSystem>();
    // Compared again after the failed load, to show that nothing was scheduled.
    const std::size_t before = input.Scripted().PendingCount();
    std::string error;
    EXPECT_FALSE(LoadReplay(folder, input.Scripted(), error));
    EXPECT_EQ(error.rfind("cannot open replay file '" + folder + "'", 0), 0u) << error;
    EXPECT_EQ(input.Scripted().PendingCount(), before);
    std::filesystem::remove_all(folder);
}

TEST(ReplayFile, LoadReplayDrivesTheScriptedSource) {
    TestWorld test;
    const std::string path = ::testing::TempDir() + "replay_test.jsonl";
    {
        // The inner scope closes the file, which flushes it before LoadReplay opens it.
        std::ofstream file(path);
        file << "{\"t\": 0.05, \"hand\": \"right\", \"control\": \"trigger\", \"value\": 0.75}\n"
             << "{\"t\": 0.0, \"hand\": \"right\", \"position\": [0, 1, 0.5]}\n";
    }
    InputSystem& input = test.world().System<InputSystem>();
    std::string error;
    ASSERT_TRUE(LoadReplay(path, input.Scripted(), error)) << error;
    // The file lists 0.05 before 0.0, so the pose arriving first shows that time decides, not line
    // order; one step does not yet reach 0.05.
    test.Step();
    EXPECT_EQ(input.Pose(InputDevice::RightHand).position, Vector3(0, 1, 0.5f));
    EXPECT_EQ(input.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.0f);
    test.StepSeconds(0.05);
    EXPECT_EQ(input.ControlValue(InputDevice::RightHand, InputControl::Trigger).x, 0.75f);
    std::remove(path.c_str());

    // The file has just been removed, so the same path must now be reported as one that cannot be
    // opened.
    EXPECT_FALSE(LoadReplay(path, input.Scripted(), error));
    EXPECT_NE(error.find("cannot open replay file '" + path + "'"), std::string::npos) << error;

    {
        std::ofstream file(path);
        file << "{\"t\": 0.1, \"hand\": \"right\", \"control\": \"grip\", \"value\": 1}\n{\"t\": oops}\n";
    }
    EXPECT_FALSE(LoadReplay(path, input.Scripted(), error));
    // The first line was valid, yet the bad second one rejects the whole file; here the message is
    // compared in full, path included.
    EXPECT_EQ(error, path + ": line 2: not valid JSON");
    EXPECT_EQ(input.Scripted().PendingCount(), 0u); // nothing of a broken file is scheduled
    std::remove(path.c_str());
}
