/*
 * Tests the application from the outside: most tests start the real program through a shell and
 * judge it by its exit code, its messages and the trace file it leaves. Each test works in a
 * temporary folder of its own, and the runs that need a settings file get one there, so the
 * settings of whoever runs the tests stay out of it. The helpers build the command line, collect
 * the output and parse the trace. The last test runs the application inside the test process,
 * because it has to change the world's clock between frames.
 */
#include "app/Application.h"
#include "engine/core/World.h"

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

struct RunResult {
    // Stays -1 unless the shell exited normally; the tests expect 0, 1 or 2, so -1 cannot pass for
    // a result.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs the blacklight program with `arguments` (a shell word list) after the shell commands
/// `prefix`, and collects its output (standard output goes to `out` when that is given).
RunResult RunProgram(const fs::path& folder, const std::string& arguments, const std::string& prefix = "",
                     const fs::path& stdoutTo = {}) {
    const fs::path out = stdoutTo.empty() ? folder / "stdout.txt" : stdoutTo;
    const fs::path err = folder / "stderr.txt";
    // The prefix shares the shell with the program, so a limit set by "ulimit -f 16;" is inherited
    // and an "env NAME=value" applies to this run alone. The redirections belong to the program,
    // not to a prefix that ends in a semicolon. Paths are put in single quotes, so they may
    // contain spaces but no single quote. Input comes from /dev/null, so a run cannot wait for the
    // keyboard.
    const std::string command = prefix + " '" + BLACKLIGHT_PROGRAM + "' " + arguments + " >'" + out.string() +
                                "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Output sent elsewhere is not read back: /dev/full, for one, yields zero bytes without end
    // when read.
    result.out = stdoutTo.empty() ? ReadFile(out) : "";
    result.err = ReadFile(err);
    return result;
}

/// The trace file's events, in order.
std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
    // A line that is not JSON stays in the list as a discarded value. Calling value() on it
    // throws, so a damaged trace fails the test instead of passing unnoticed. A trace that cannot
    // be opened gives an empty list.
    std::vector<nlohmann::json> events;
    std::ifstream lines(path);
    for (std::string line; std::getline(lines, line);)
        events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

// Has to be created while a test is running, since the folder is named after the current test. The
// process number keeps test processes that run at the same time apart, and anything left under the
// same name is removed first. The destructor deletes the folder with all the output in it, so a
// test has to read its files before this object goes out of scope.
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

// No scene is named, so the run is expected to load MainMenu, and to do so once. The 360 frames
// for 5 s stand for a default frame time of 1/72 s: 5 * 72 = 360. A change of that default changes
// the number expected here.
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
        // Every line has to be JSON by itself and carry the three common keys, whatever the event;
        // the first line that breaks this ends the test and is printed.
        ASSERT_FALSE(event.is_discarded()) << line;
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

// In this table 2 stands for a command line or replay that is refused, 1 for a run that fails on a
// scene, a folder or an output file, and 0 for success. An option that appears in several rows is
// run once for each text looked for. The row with 1 s at 0.25 s a frame expects 1 / 0.25 = 4
// frames.
TEST(Application, ExitCodesAndMessages) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* stream; // "out" or "err"
        const char* text;
    };
    const Case cases[] = {
        {"--help", 0, "out", "Usage: blacklight"},
        {"--help", 0, "out", "--replay FILE"},
        {"-h", 0, "out", "Usage: blacklight"},
        {"--bogus", 2, "err", "unknown option '--bogus'"},
        {"--bogus", 2, "err", "Usage: blacklight"},
        {"--headless --frames", 2, "err", "--frames needs a value"},
        {"--headless --frames 2 --scene Nowhere", 1, "err", "blacklight: Scene 'Nowhere' cannot be loaded"},
        // The file looked for and the scenes there are.
        {"--headless --frames 2 --scene Nowhere", 1, "err",
         "it is not built into the application (no file '" BLACKLIGHT_SOURCE_DIR
         "/assets/scenes/Nowhere.json'; the scenes are EscapeRoom, MainMenu, Workshop)"},
        {"--headless --frames 2 --assets /nonexistent/assets", 1, "err",
         "assets folder '/nonexistent/assets'"},
        {"--headless --frames 2 --trace /nonexistent/folder/trace.jsonl", 1, "err",
         "blacklight: cannot write the trace file '/nonexistent/folder/trace.jsonl': No such file or "
         "directory"},
        {"--headless --frames 3 --scene EscapeRoom", 0, "err", "Run finished after 3 frames"},
        {"--headless --seconds 1 --fixed-dt 0.25", 0, "err", "after 4 frames, 1.00 s of game time"},
        // A frame time past the world's longest step would be cut to 1/3 s: 3.33 s for 10.
        {"--headless --seconds 10 --fixed-dt 1", 2, "err",
         "--fixed-dt takes a frame time in seconds from 0.0001 to 1/3"},
        {"--headless --frames 2 --replay /nonexistent/drive.jsonl", 2, "err",
         "blacklight: cannot open replay file '/nonexistent/drive.jsonl'"},
        {"--headless --frames 2 --replay /tmp", 2, "err", "cannot open replay file '/tmp'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempFolder folder;
        // The settings path is added after the arguments of the row. For the row that ends in
        // --frames the next word is therefore --prefs, so that row also checks that an option name
        // is not taken as the missing value.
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
    // Events before the first frame carry frame 0. The fallback of -1 makes an event without a
    // frame number fail as well.
    for (const auto& event : events) {
        EXPECT_EQ(event.value("frame", -1), 0) << event.dump();
        EXPECT_NE(event.value("event", ""), "scene_loaded") << event.dump();
    }
}

// Runs a recorded drive for 9 s and reads its effect from the state events of one component type.
// The item has to become stored exactly once; a second change to true would mean that it left the
// drawer and came back.
TEST(Application, ReplayFromTheCommandLineDrivesThePlayerAndTracesState) {
    TempFolder folder;
    const fs::path trace = folder.path / "trace.jsonl";
    RunResult run = RunProgram(
        folder.path, std::string("--headless --scene EscapeRoom --replay '") + BLACKLIGHT_SOURCE_DIR +
                         "/assets/replays/drawer-store.jsonl' --seconds 9 --trace '" + trace.string() +
                         "' --prefs '" + (folder.path / "p.json").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    int stored = 0;
    std::string zone;
    for (const auto& event : ReadTrace(trace)) {
        if (event.value("event", "") != "state" || event.value("component", "") != "DrawerStorableItem")
            continue;
        if (event["field"] == "IsStored" && event["value"] == true)
            ++stored;
        // Values that are not strings are passed over, so the zone keeps the last path that was
        // reported even if the field is cleared later.
        if (event["field"] == "ActiveZone" && event["value"].is_string())
            zone = event["value"];
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(zone, "Room/Desk/Drawer1/Body/Storage Zone");
}

// Each row names one file twice, as two outputs or as an output and an input, and expects exit
// code 2 with the files unchanged. The same file is reached by an equal path, a detour through a
// subfolder, a symbolic link and a hard link. Comparing path text would catch only the first, and
// resolving paths would still miss the hard link.
TEST(Application, RefusesAnOutputThatIsOneOfItsInputsBeforeOpeningAnything) {
    TempFolder folder;
    const fs::path replay = folder.path / "drive.jsonl";
    const std::string replayText =
        ReadFile(fs::path(BLACKLIGHT_SOURCE_DIR) / "assets/replays/drawer-store.jsonl");
    const fs::path prefs = folder.path / "prefs.json";
    const std::string prefsText = "{\"snapTurn\": 1}\n";
    // The player's own settings file when no --prefs is given.
    const fs::path config = folder.path / "config";
    const fs::path ownPrefs = config / "blacklight" / "prefs.json";
    // The folder has to exist, since the system resolves "sub/../drive.jsonl" by way of it.
    fs::create_directories(folder.path / "sub");
    struct Case {
        const char* what;
        std::string arguments;
        std::string reason;
    };
    const std::string r = "'" + replay.string() + "'";
    const std::string p = "'" + prefs.string() + "'";
    const Case cases[] = {
        {"a trace over the replay", "--trace " + r + " --replay " + r + " --prefs " + p,
         "--trace '" + replay.string() + "' and --replay"},
        {"an audio capture over the replay", "--audio-capture " + r + " --replay " + r + " --prefs " + p,
         "--audio-capture"},
        {"a recording over the replay", "--record " + r + " --replay " + r + " --prefs " + p,
         "--replay '" + replay.string() + "' and --record"},
        {"a trace over the settings file", "--trace " + p + " --prefs " + p, "and --prefs"},
        {"a trace over the player's own settings file", "--trace '" + ownPrefs.string() + "'",
         "and the settings file"},
        {"another spelling of the replay",
         "--trace '" + (folder.path / "sub" / ".." / "drive.jsonl").string() + "' --replay " + r +
             " --prefs " + p,
         "are the same file"},
        {"a link to the replay",
         "--trace '" + (folder.path / "link.jsonl").string() + "' --replay " + r + " --prefs " + p,
         "are the same file"},
        {"a second name of the replay",
         "--trace '" + (folder.path / "hard.jsonl").string() + "' --replay " + r + " --prefs " + p,
         "are the same file"},
        {"two outputs at one new file",
         "--trace '" + (folder.path / "new.out").string() + "' --audio-capture '" +
             (folder.path / "sub" / ".." / "new.out").string() + "' --prefs " + p,
         "are the same file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All files are written afresh for each row, so damage done by one failing row does not
        // carry over to the next. The temporary streams close at the end of their statements,
        // which puts the text on disk before the program starts.
        std::ofstream(replay) << replayText;
        std::ofstream(prefs) << prefsText;
        fs::create_directories(ownPrefs.parent_path());
        std::ofstream(ownPrefs) << prefsText;
        // Creating a link fails if the name is taken, so the links of the previous row go first.
        // Removing a name that does not exist is no error, which covers the first row.
        fs::remove(folder.path / "link.jsonl");
        fs::create_symlink(replay, folder.path / "link.jsonl");
        fs::remove(folder.path / "hard.jsonl");
        fs::create_hard_link(replay, folder.path / "hard.jsonl");
        // XDG_CONFIG_HOME moves the default settings file into the test folder. The row without
        // --prefs depends on it to make ownPrefs the file that the program would use.
        RunResult run = RunProgram(folder.path, "--headless --frames 3 " + c.arguments,
                                   "env XDG_CONFIG_HOME='" + config.string() + "'");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // Exactly one line break means that the refusal comes without the usage text or a second
        // message.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
        EXPECT_EQ(ReadFile(replay), replayText) << "the replay is untouched";
        EXPECT_EQ(ReadFile(prefs), prefsText) << "the settings file is untouched";
        EXPECT_EQ(ReadFile(ownPrefs), prefsText) << "the player's settings file is untouched";
        // For the row with two outputs at a new file, neither name exists yet, so the clash has to
        // be found from the paths and without creating the file.
        EXPECT_FALSE(fs::exists(folder.path / "new.out")) << "nothing is opened";
    }
    // Devices are no files to destroy: both outputs may go to /dev/null.
    RunResult discarded =
        RunProgram(folder.path, "--headless --frames 3 --trace /dev/null --audio-capture /dev/null --prefs " +
                                    std::string("'") + prefs.string() + "'");
    EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
}

// Covers failures at two moments. /dev/full can be opened but refuses each write for lack of
// space, and the size limits strike partway through a file, while the path under /nonexistent
// already fails when it is opened. All of them have to end in exit code 1 with the file and the
// system's reason in the message.
TEST(Application, AFailedWriteNamesTheFileAndTheReasonAndFails) {
    TempFolder folder;
    const std::string trace = (folder.path / "trace.jsonl").string();
    const std::string capture = (folder.path / "mix.wav").string();
    // The longer replay run is there to make the trace outgrow its limit: 16 blocks are 8 KiB or
    // 16 KiB, depending on the block size of the shell.
    const std::string drawer = std::string("--scene EscapeRoom --replay '") + BLACKLIGHT_SOURCE_DIR +
                               "/assets/replays/drawer-store.jsonl' --seconds 9";
    struct Case {
        const char* what;
        std::string prefix;
        std::string arguments;
        std::string reason;
    };
    // A file-size limit (in 512- or 1024-byte blocks, as the shell counts) well below what the run
    // writes and well above its messages; past it the write fails instead of killing the program.
    const Case cases[] = {
        {"a trace to a full disk", "", "--frames 3 --trace /dev/full",
         "blacklight: cannot write the trace file '/dev/full': No space left on device"},
        {"a recording to a full disk", "", "--frames 3 --record /dev/full",
         "blacklight: cannot write the recording '/dev/full': No space left on device"},
        {"a recording in a folder that is not there", "", "--frames 3 --record /nonexistent/take.jsonl",
         "blacklight: cannot write the recording '/nonexistent/take.jsonl': No such file or directory"},
        {"a trace past the file-size limit", "ulimit -f 16;", drawer + " --trace '" + trace + "'",
         "blacklight: cannot write the trace file '" + trace + "': File too large"},
        {"an audio capture past the file-size limit", "ulimit -f 64;",
         "--seconds 5 --audio-capture '" + capture + "'",
         "blacklight: cannot write the audio capture file '" + capture + "': File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The limit in the prefix also holds for the file that collects standard error, so the
        // messages themselves have to fit below it.
        RunResult run = RunProgram(
            folder.path, "--headless " + c.arguments + " --prefs '" + (folder.path / "p.json").string() + "'",
            c.prefix);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
    // The story's beats are the run's output as well.
    RunResult beats = RunProgram(
        folder.path, "--headless --beats --frames 3 --prefs '" + (folder.path / "p.json").string() + "'", "",
        "/dev/full");
    // Standard output is /dev/full here, so the failure can be reported only through standard
    // error and the exit code.
    EXPECT_EQ(beats.exitCode, 1) << beats.err;
    EXPECT_NE(beats.err.find("cannot write the story's beats to standard output"), std::string::npos)
        << beats.err;
}

// The run is planned as 1 / 0.25 = 4 frames. The observer halves the time scale once the first
// frame is done, so the game time comes to 0.25 + 3 * 0.125 = 0.625 s. Falling short has to give
// exit code 1 and a message with both times, although nothing else went wrong.
TEST(Application, ARunShorterThanAskedIsNoSuccess) {
    TempFolder folder;
    bl::app::Options options;
    options.headless = true;
    options.seconds = 1.0;
    options.fixedDeltaTime = 0.25f;
    options.prefs = (folder.path / "p.json").string();
    bl::app::Application application(options);
    // Game time at half speed after the first frame: four frames give 0.625 s of the 1 s asked.
    application.SetFrameObserver([](bl::World& world) { world.GetClock().timeScale = 0.5f; });
    ::testing::internal::CaptureStderr();
    // Capturing begins just before the run and has to be ended by GetCapturedStderr, which also
    // returns the text; the checks come after that so their own output is not swallowed.
    const int exitCode = application.Run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, 1) << err;
    EXPECT_NE(err.find("blacklight: the run ended after 0.625 s of game time, short of the 1 s asked"),
              std::string::npos)
        << err;
}
