// The same input and seed give the same trace, byte for byte, on every run of the program, at
// whatever frame time the runs share: the trace is what the scenario checks and bug reports
// compare, so a run that differs from its twin would make both meaningless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Determinism : ::testing::Test {
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-determinism-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    /// The trace of one run of the program, each run in a process of its own (its own address
    /// layout, so that nothing ordered by address can pass unnoticed). Each run starts from no
    /// settings file, so that one run's saved settings cannot reach the next.
    std::string TraceOf(const std::string& arguments, int run) {
        const fs::path trace = folder / ("trace-" + std::to_string(run) + ".jsonl");
        const fs::path prefs = folder / ("prefs-" + std::to_string(run) + ".json");
        const std::string command = std::string("'") + BLACKLIGHT_PROGRAM + "' --headless " + arguments +
                                    " --prefs '" + prefs.string() + "' --trace '" + trace.string() +
                                    "' >/dev/null 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return ReadFile(trace);
    }

    fs::path folder;
};

TEST_F(Determinism, SameReplayAndSeedGiveByteIdenticalTracesAtEveryFrameTime) {
    const std::string replay =
        "--scene EscapeRoom --seed 5 --seconds 9 --replay '" + std::string(BLACKLIGHT_SOURCE_DIR) +
        "/assets/replays/drawer-store.jsonl'";
    int run = 0;
    for (const char* frameTime : {"0.013888889", "0.011111111", "0.022222222", "0.05"}) {
        SCOPED_TRACE(frameTime);
        const std::string arguments = replay + " --fixed-dt " + frameTime;
        const std::string first = TraceOf(arguments, run++);
        const std::string second = TraceOf(arguments, run++);
        // The drawer story played (the item was stored), so the trace shows a run, not a
        // failed start that would be identical too.
        EXPECT_NE(first.find("\"field\":\"IsStored\""), std::string::npos);
        EXPECT_EQ(first, second);
    }
}

TEST_F(Determinism, SameRandomPlayerSeedGivesByteIdenticalTracesAtEveryFrameTime) {
    int run = 0;
    for (const char* frameTime : {"0.013888889", "0.011111111", "0.033333333"}) {
        SCOPED_TRACE(frameTime);
        const std::string arguments =
            std::string("--scene EscapeRoom --seed 3 --seconds 30 --random-input 11 --fixed-dt ") + frameTime;
        const std::string first = TraceOf(arguments, run++);
        const std::string second = TraceOf(arguments, run++);
        EXPECT_NE(first.find("\"event\":\"state\""), std::string::npos);
        EXPECT_EQ(first, second);
    }
    // Another seed plays another game.
    const std::string other = TraceOf("--scene EscapeRoom --seed 3 --seconds 30 --random-input 12", run++);
    EXPECT_NE(other, TraceOf("--scene EscapeRoom --seed 3 --seconds 30 --random-input 11", run++));
}

} // namespace
