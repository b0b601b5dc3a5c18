/*
 * Runs the built program as a child process through the shell and judges it from outside, by its
 * exit code, its two output streams and the JSON lines of its trace file. Each run gets a
 * TempFolder for its captured output, preferences and trace, so runs share no files. RunProgram
 * waits for the program to end before it reads the output, and the tests open the trace after
 * that.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// exitCode stays -1 unless the command ended by a normal exit, and none of the tests expects -1.
struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a failed
// text search in the test.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the blacklight program with `arguments` (a shell word list) and collects its output.
RunResult RunProgram(const fs::path& folder, const std::string& arguments) {
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    // Paths are quoted but `arguments` is not, so the shell splits it into words and callers must
    // quote the paths they put in it. Input comes from /dev/null, so a read from stdin ends at
    // once instead of waiting for a terminal.
    const std::string command = std::string("'") + BLACKLIGHT_PROGRAM + "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    RunResult result;
    // std::system returns a wait status, not the exit code: on Linux, exit code 2 arrives as 512
    // and has to be unpacked.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

/// The trace file's events, in order.
std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
    std::vector<nlohmann::json> events;
    std::ifstream lines(path);
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

// Test name and process id keep test processes that run side by side apart. The constructor clears
// what an earlier process with the same id may have left, and the destructor also runs when an
// ASSERT leaves the test early.
struct TempFolder {
    fs::path path;
    TempFolder() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = fs::temp_directory_path() /
               ("blacklight-app-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

} // namespace

// The 360 frames in the finish message are 5 s at the default step of 1/72 s.
TEST(Application, HeadlessRunWritesATraceWithTheSceneLoad) {
    TempFolder folder;
    const fs::path trace = folder.path / "trace.jsonl";
    const fs::path prefs = folder.path / "prefs.json";
    RunResult run = RunProgram(folder.path, "--headless --seconds 5 --trace '" + trace.string() +
                                                "' --prefs '" + prefs.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::ifstream lines(trace);
    std::string line;
    int sceneLoads = 0;
    int finishLogs = 0;
    while (std::getline(lines, line)) {
        const auto event = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(event.is_discarded()) << line;
        // Has to come before the reads below: operator[] on a const json object is undefined for a
        // missing key. The keys that just some events carry are read through value() with a
        // default.
        ASSERT_TRUE(event.contains("event") && event.contains("frame") && event.contains("time")) << line;
        if (event["event"] == "scene_loaded" && event.value("scene", "") == "MainMenu")
            ++sceneLoads;
        if (event["event"] == "log" && event.value("level", "") == "info" &&
            event.value("text", "").starts_with("Run finished after 360 frames"))
            ++finishLogs;
    }
    EXPECT_EQ(sceneLoads, 1);
    // Log messages reach the trace with their level.
    EXPECT_EQ(finishLogs, 1);
}

// Expects 2 for a command line or replay file that cannot be used, 1 when the scene, the assets
// folder or the trace file fails, and 0 for help and finished runs.
TEST(Application, ExitCodesAndMessages) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* stream; // "out" or "err"
        const char* text;
    };
    // One text is checked per row, so an invocation with two expected texts appears twice. With
    // --seconds 1 and --fixed-dt 0.25 the run has 1 / 0.25 = 4 frames. The /tmp row passes a
    // folder that exists but is no file.
    const Case cases[] = {
        {"--help", 0, "out", "Usage: blacklight"},
        {"--help", 0, "out", "--replay FILE"},
        {"--bogus", 2, "err", "unknown option '--bogus'"},
        {"--bogus", 2, "err", "Usage: blacklight"},
        {"--headless --frames", 2, "err", "--frames needs a value"},
        {"--headless --frames 2 --scene Nowhere", 1, "err", "Scene 'Nowhere' cannot be loaded"},
        {"--headless --frames 2 --assets /nonexistent/assets", 1, "err",
         "assets folder '/nonexistent/assets'"},
        {"--headless --frames 2 --trace /nonexistent/folder/trace.jsonl", 1, "err",
         "cannot write the trace file"},
        {"--headless --frames 3 --scene EscapeRoom", 0, "err", "Run finished after 3 frames"},
        {"--headless --seconds 1 --fixed-dt 0.25", 0, "err", "after 4 frames, 1.00 s of game time"},
        {"--headless --frames 2 --replay /nonexistent/drive.jsonl", 2, "err",
         "cannot open replay file '/nonexistent/drive.jsonl'"},
        {"--headless --frames 2 --replay /tmp", 2, "err", "cannot open replay file '/tmp'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempFolder folder;
        // --prefs goes last, so in the row ending in --frames it is the next word; the program
        // must still report a missing value and not take --prefs as the number.
        RunResult run = RunProgram(folder.path, std::string(c.arguments) + " --prefs '" +
                                                    (folder.path / "p.json").string() + "'");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        const std::string& text = std::string(c.stream) == "out" ? run.out : run.err;
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
    }
}

TEST(Application, MalformedReplayStopsTheRunBeforeTheFirstFrame) {
    TempFolder folder;
    const fs::path replay = folder.path / "drive.jsonl";
    // The misspelled key "positon" is deliberate and is what the program must reject. The valid
    // first line makes the reported line number 2 meaningful. The temporary stream closes at the
    // end of the statement, so the file is complete before the run.
    std::ofstream(replay) << "{\"t\": 0, \"hand\": \"left\", \"control\": \"grip\", \"value\": 1}\n"
                          << "{\"t\": 0.5, \"hand\": \"left\", \"positon\": [0, 1, 0]}\n";
    const fs::path trace = folder.path / "trace.jsonl";
    RunResult run =
        RunProgram(folder.path, "--headless --frames 10 --replay '" + replay.string() + "' --trace '" +
                                    trace.string() + "' --prefs '" + (folder.path / "p.json").string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(replay.string() + ": line 2: unknown key \"positon\""), std::string::npos)
        << run.err;
    const auto events = ReadTrace(trace);
    ASSERT_FALSE(events.empty()) << "the error itself is traced";
    for (const auto& event : events) {
        // The default of -1 makes an event without a frame number fail as well.
        EXPECT_EQ(event.value("frame", -1), 0) << event.dump();
        EXPECT_NE(event.value("event", ""), "scene_loaded") << event.dump();
    }
}

TEST(Application, ReplayFromTheCommandLineDrivesThePlayerAndTracesState) {
    TempFolder folder;
    const fs::path trace = folder.path / "trace.jsonl";
    RunResult run = RunProgram(
        folder.path, std::string("--headless --scene EscapeRoom --replay '") + BLACKLIGHT_SOURCE_DIR +
                         "/assets/replays/drawer-store.jsonl' --seconds 9 --trace '" + trace.string() +
                         "' --prefs '" + (folder.path / "p.json").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Counts the events that report the item as stored, so storing it a second time would fail the
    // test too.
    int stored = 0;
    std::string zone;
    for (const auto& event : ReadTrace(trace)) {
        if (event.value("event", "") != "state" || event.value("component", "") != "DrawerStorableItem")
            continue;
        if (event["field"] == "IsStored" && event["value"] == true)
            ++stored;
        // Keeps the last zone that was named; a value that is not a string, such as null, does not
        // erase it.
        if (event["field"] == "ActiveZone" && event["value"].is_string())
            zone = event["value"];
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(zone, "Room/Desk/Drawer1/Body/Storage Zone");
}
