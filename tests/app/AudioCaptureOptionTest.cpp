/*
 * Checks the audio capture option twice: in the parser, and in real headless runs of the program
 * whose WAV files are read back. Two runs with the same arguments must give identical bytes, which
 * holds only if the mix follows game time and not the speed of the machine.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

/// Runs the blacklight program with `arguments` (a shell word list); its exit code.
int RunBlacklight(const fs::path& folder, const std::string& arguments) {
    const std::string command = std::string("'") + BLACKLIGHT_PROGRAM + "' " + arguments + " >'" +
                                (folder / "out.txt").string() + "' 2>'" + (folder / "err.txt").string() +
                                "' </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AudioCaptureOption, ParsesTheFileName) {
    bl::app::Options options;
    std::string error;
    ASSERT_TRUE(bl::app::ParseOptions({"--audio-capture", "mix.wav"}, options, error)) << error;
    EXPECT_EQ(options.audioCapture, "mix.wav");
    // A fresh Options keeps the file name parsed above out of the case without a value.
    bl::app::Options missing;
    EXPECT_FALSE(bl::app::ParseOptions({"--audio-capture"}, missing, error));
    EXPECT_NE(bl::app::Usage().find("--audio-capture FILE.wav"), std::string::npos);
}

TEST(AudioCaptureOption, SameRunWritesTheSameMixOfTheRunsGameTime) {
    const fs::path folder =
        fs::temp_directory_path() / ("blacklight-capture-app-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path first = folder / "first.wav";
    const fs::path second = folder / "second.wav";
    const std::string common = "--headless --seconds 2 --prefs '" + (folder / "prefs.json").string() + "'";
    ASSERT_EQ(RunBlacklight(folder, common + " --audio-capture '" + first.string() + "'"), 0);
    ASSERT_EQ(RunBlacklight(folder, common + " --audio-capture '" + second.string() + "'"), 0);
    const auto bytes = Bytes(first);
    // 2 s of 48 kHz stereo 16-bit samples after the 44-byte header.
    EXPECT_NEAR(static_cast<double>(bytes.size()), 44.0 + 2 * 48000 * 4, 8.0);
    EXPECT_EQ(bytes, Bytes(second));

    EXPECT_EQ(RunBlacklight(folder, common + " --audio-capture /nonexistent-folder/mix.wav"), 1);
    // Each run overwrites err.txt, so it now holds the messages of the failed run alone.
    std::ifstream err(folder / "err.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(text.find("/nonexistent-folder/mix.wav"), std::string::npos) << text;
    fs::remove_all(folder);
}

} // namespace
