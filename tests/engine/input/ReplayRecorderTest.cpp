/*
 * Checks that input recorded frame by frame plays back the same. A scripted player drives one
 * world while a ReplayRecorder attached to its InputSystem writes the file; a second world then
 * loads that file, is stepped the same number of times, and is compared with the snapshots taken
 * after each step of the first. Presses that begin and end between two frames count too, so the
 * range of each control within a step is kept beside its final value. The second test covers files
 * that cannot be opened or written.
 */
#include "engine/input/ReplayRecorder.h"

#include "engine/input/InputSystem.h"
#include "engine/input/ReplayFile.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace bl {
namespace {

using testing::TestWorld;

/// What the input system held at one frame's input step.
struct Snapshot {
    std::array<TrackedPose, InputDeviceCount> poses{};
    std::array<std::array<Vector2, InputControlCount>, InputDeviceCount> values{};
    // The values a control passed through within the step. A tap that ends where it began leaves
    // no trace in values and shows only here.
    std::array<std::array<InputControlRange, InputControlCount>, InputDeviceCount> ranges{};
};

Snapshot Take(const InputSystem& input) {
    Snapshot s;
    for (int d = 0; d < InputDeviceCount; ++d) {
        s.poses[d] = input.Pose(static_cast<InputDevice>(d));
        for (int c = 0; c < InputControlCount; ++c) {
            s.values[d][c] = input.ControlValue(static_cast<InputDevice>(d), static_cast<InputControl>(c));
            s.ranges[d][c] = input.ControlRange(static_cast<InputDevice>(d), static_cast<InputControl>(c));
        }
    }
    return s;
}

/// A temporary file that goes when the test ends.
struct TempFile {
    // The process id keeps test processes running side by side from sharing a file. Within one
    // process the path is the same for each TempFile, so only one may exist at a time.
    std::string path = ::testing::TempDir() + "recording-" + std::to_string(::getpid()) + ".jsonl";
    ~TempFile() { std::remove(path.c_str()); }
};

std::string Read(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// A player who walks and turns, reaches with both hands, squeezes, taps buttons between two
/// frames (press and release inside one step, both ways round) and pushes a stick.
void SchedulePlayer(ScriptedInputSource& input) {
    // Poses change every 0.05 s, which is 3.6 frames at 72 Hz, so some frames bring a new pose and
    // others must hold the last one. The right hand's yaw runs from 190 to 370 degrees, past a
    // full turn, so angles that wrap are covered.
    for (int i = 0; i <= 20; ++i) {
        const double t = i * 0.05;
        input.SetPose(t, InputDevice::Head, Vector3(0.01f * i, 1.6f, 0.03f * i),
                      math::Euler(-3.0f * i, 17.0f * i, 0.0f));
        input.SetPose(t, InputDevice::RightHand, Vector3(0.2f, 1.1f + 0.01f * i, 0.3f),
                      math::Euler(0.0f, 190.0f + 9.0f * i, 0.0f));
    }
    input.SetPose(0.0, InputDevice::LeftHand, Vector3(-0.2f, 1.1f, 0.3f), math::Identity());
    input.SetControl(0.2, InputDevice::RightHand, InputControl::Grip, 1.0f);
    // 0.37 has no exact binary form, so the exact comparison on playback passes only if the file
    // keeps enough digits.
    input.SetControl(0.3, InputDevice::RightHand, InputControl::Trigger, 0.37f);
    // Both within the frame from 0.4167 s to 0.4306 s, and the next two within one frame too.
    input.SetControl(0.418, InputDevice::LeftHand, InputControl::PrimaryButton, 1.0f);
    input.SetControl(0.425, InputDevice::LeftHand, InputControl::PrimaryButton, 0.0f);
    // The reverse of a tap: a held grip lets go and closes again between the frames at 0.6111 s
    // and 0.625 s, so it ends the step at 1 as it began.
    input.SetControl(0.613, InputDevice::RightHand, InputControl::Grip, 0.0f);
    input.SetControl(0.62, InputDevice::RightHand, InputControl::Grip, 1.0f);
    input.SetControl(0.7, InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.0f, 0.9f));
    input.SetControl(0.9, InputDevice::LeftHand, InputControl::Thumbstick, Vector2(0.0f));
    input.SetControl(0.95, InputDevice::RightHand, InputControl::Grip, 0.0f);
}

TEST(ReplayRecorder, ARecordingPlaysBackEveryFramesPosesControlsAndTaps) {
    constexpr int Frames = 80; // 1.1 s at 1/72
    TempFile file;
    std::vector<Snapshot> recorded;
    std::size_t lines = 0;
    {
        TestWorld test;
        InputSystem& input = test.world().System<InputSystem>();
        SchedulePlayer(input.Scripted());
        ReplayRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Open(file.path, error)) << error;
        input.SetRecorder(&recorder);
        for (int i = 0; i < Frames; ++i) {
            test.Step();
            recorded.push_back(Take(input));
        }
        // The input system was given a pointer to the recorder, which is destroyed before the
        // world at the end of this scope, so it is detached first.
        input.SetRecorder(nullptr);
        lines = recorder.LinesWritten();
        ASSERT_TRUE(recorder.Close(error)) << error;
    }
    const std::string text = Read(file.path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the file ends on a whole line";
    std::string error;
    const auto events = ReplayFile::Parse(text, error);
    ASSERT_TRUE(events) << error;
    EXPECT_EQ(events->size(), lines);
    // Still poses and untouched controls write nothing after the first frame.
    EXPECT_LT(lines, 3u * 21u + 2u * 7u + 20u);

    TestWorld replay;
    InputSystem& input = replay.world().System<InputSystem>();
    ASSERT_TRUE(LoadReplay(file.path, input.Scripted(), error)) << error;
    for (int i = 0; i < Frames; ++i) {
        replay.Step();
        const Snapshot now = Take(input);
        const Snapshot& then = recorded[static_cast<std::size_t>(i)];
        for (int d = 0; d < InputDeviceCount; ++d) {
            SCOPED_TRACE("frame " + std::to_string(i) + ", " + ToString(static_cast<InputDevice>(d)));
            EXPECT_NEAR(glm::length(now.poses[d].position - then.poses[d].position), 0.0f, 1e-6f);
            // A quaternion and its negative are the same rotation, hence the absolute value: 1
            // means equal. Poses get a small tolerance, while control values below must match
            // exactly.
            EXPECT_NEAR(std::abs(glm::dot(now.poses[d].rotation, then.poses[d].rotation)), 1.0f, 1e-6f);
            for (int c = 0; c < InputControlCount; ++c) {
                EXPECT_EQ(now.values[d][c], then.values[d][c]) << ToString(static_cast<InputControl>(c));
                // A tap reads as the same press and release.
                const ButtonChange a = ReadButton(false, now.values[d][c].x, now.ranges[d][c], 0.5f);
                const ButtonChange b = ReadButton(false, then.values[d][c].x, then.ranges[d][c], 0.5f);
                EXPECT_EQ(a.pressed, b.pressed) << ToString(static_cast<InputControl>(c));
                EXPECT_EQ(a.released, b.released) << ToString(static_cast<InputControl>(c));
                // Starting from a held button catches the grip that opens and closes within one
                // step: its final value is 1, so only the range can show the release.
                const ButtonChange held = ReadButton(true, now.values[d][c].x, now.ranges[d][c], 0.5f);
                const ButtonChange wasHeld = ReadButton(true, then.values[d][c].x, then.ranges[d][c], 0.5f);
                EXPECT_EQ(held.released, wasHeld.released) << ToString(static_cast<InputControl>(c));
            }
        }
    }
}

TEST(ReplayRecorder, AFileThatCannotBeWrittenIsNamedInTheError) {
    ReplayRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Open("/nonexistent-folder/take.jsonl", error));
    EXPECT_NE(error.find("'/nonexistent-folder/take.jsonl'"), std::string::npos) << error;

    // A full disk: every write fails, and Close says so.
    if (std::FILE* probe = std::fopen("/dev/full", "w")) {
        std::fclose(probe);
        TestWorld test;
        // Opening /dev/full works, and the same recorder is used again after its failed Open
        // above. The failure appears only once lines are written, so Close has to report it.
        ASSERT_TRUE(recorder.Open("/dev/full", error)) << error;
        test.world().System<InputSystem>().SetRecorder(&recorder);
        test.Step(3);
        test.world().System<InputSystem>().SetRecorder(nullptr);
        EXPECT_FALSE(recorder.Close(error));
        EXPECT_NE(error.find("'/dev/full'"), std::string::npos) << error;
    }
}

} // namespace
} // namespace bl
