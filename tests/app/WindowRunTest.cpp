/*
 * Runs the built program as a child process with a window and judges it by exit code, standard
 * error and the screenshot it leaves; the last test calls ParseOptions directly instead.
 * RunBlacklight builds the shell command inside a folder from FreshFolder, which the test removes
 * at its end. Tests that need a real display skip themselves when DISPLAY is unset or empty, while
 * the first one takes the display away on purpose.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct RunOutcome {
    // Stays apart from any real exit code, which lies between 0 and 255.
    int exitCode = -1;
    std::string err;
};

/// Runs `prefix 'blacklight' arguments` in a fresh folder and collects the exit code and stderr.
RunOutcome RunBlacklight(const std::string& prefix, const std::string& arguments, const fs::path& folder) {
    const fs::path err = folder / "stderr.txt";
    // The prefix comes first in the same shell command, so it can be a wrapper such as env or a
    // statement such as 'ulimit -f 8;' whose limit the program inherits. The caller supplies any
    // space or semicolon the prefix needs and quotes the paths in `arguments`.
    const std::string command = prefix + " '" + BLACKLIGHT_PROGRAM + "' " + arguments + " --prefs '" +
                                (folder / "prefs.json").string() + "' >/dev/null 2>'" + err.string() +
                                "' </dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(err);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

fs::path FreshFolder(const char* name) {
    const fs::path folder =
        fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

} // namespace

TEST(WindowRun, WithoutADisplaySaysSoInOneLineAndFails) {
    const fs::path folder = FreshFolder("blacklight-nodisplay");
    // Both variables are removed, since either an X11 or a Wayland display could otherwise be
    // found.
    const RunOutcome run = RunBlacklight("env -u DISPLAY -u WAYLAND_DISPLAY", "--frames 2", folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << "names the way out: " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1)
        << "one line, no fallback run: " << run.err;
    fs::remove_all(folder);
}

TEST(WindowRun, ScreenshotOfTheLastFrameHasTheWindowsSize) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY: the window run needs a display (run the tests under xvfb-run)";
    const fs::path folder = FreshFolder("blacklight-screenshot");
    const fs::path shot = folder / "shot.png";
    const RunOutcome run = RunBlacklight(
        "", "--scene EscapeRoom --frames 3 --fixed-dt 0.02 --screenshot '" + shot.string() + "'", folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three frames of 0.02 s make the 0.06 s in the log line.
    EXPECT_NE(run.err.find("Run finished after 3 frames, 0.06 s"), std::string::npos) << run.err;
    std::ifstream png(shot, std::ios::binary);
    // The first 24 bytes of a PNG are the 8-byte signature, the 4-byte length and 4-byte name of
    // the IHDR chunk, then width at offset 16 and height at 20, four bytes each.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    // A read that comes up short sets the fail bit, so this catches a file under 24 bytes as well
    // as a missing one.
    ASSERT_TRUE(png.good()) << "no PNG written";
    // PNG stores integers with the high byte first. 1280 is the bytes 0, 0, 5, 0, as 5 * 256 =
    // 1280, and 720 is 0, 0, 2, 208.
    auto big = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(big(16), 1280);
    EXPECT_EQ(big(20), 720);

    // A file that cannot be opened, a full disk, a file-size limit (the picture is over 15 kB):
    // each fails the run, naming the file and why.
    const std::string cut = (folder / "cut.png").string();
    struct Unwritable {
        std::string prefix;
        std::string file;
        std::string reason;
    };
    // A limit of 8 blocks is 4 or 8 KiB depending on the shell's block size, below the picture's
    // size either way. Passing it also raises SIGXFSZ, which ends a process by default, so the
    // last row requires the program to survive the signal and report the error.
    const Unwritable unwritable[] = {
        {"", "/nonexistent/folder/shot.png", "No such file or directory"},
        {"", "/dev/full", "No space left on device"},
        {"ulimit -f 8;", cut, "File too large"},
    };
    for (const Unwritable& u : unwritable) {
        SCOPED_TRACE(u.file);
        const RunOutcome run =
            RunBlacklight(u.prefix, "--scene EscapeRoom --frames 1 --screenshot '" + u.file + "'", folder);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("blacklight: cannot write the screenshot '" + u.file + "': " + u.reason),
                  std::string::npos)
            << run.err;
    }
    fs::remove_all(folder);
}

TEST(WindowRun, WithoutASoundCardSaysSoOnceInTheEnginesOwnWords) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY: the window run needs a display (run the tests under xvfb-run)";
    const fs::path folder = FreshFolder("blacklight-window-sound");
    const RunOutcome run = RunBlacklight("", "--scene EscapeRoom --frames 2", folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Where no output device opens, the audio libraries' own lines ("ALSA lib ...", "AL lib: ...")
    // would come first; every line is the engine's log or the program's own.
    std::istringstream lines(run.err);
    // Checking the start of every line, rather than searching for known library messages, also
    // catches output from a library not thought of here.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("[info] ") || line.starts_with("[warning] ")) << line;
    fs::remove_all(folder);
}

TEST(WindowRun, OptionsOfTheWindow) {
    bl::app::Options options;
    std::string error;
    ASSERT_TRUE(bl::app::ParseOptions({"--screenshot", "a.png", "--fixed-dt", "0.05", "--frames", "4"},
                                      options, error))
        << error;
    EXPECT_EQ(options.screenshot, "a.png");
    EXPECT_TRUE(options.fixedDeltaTimeGiven);
    EXPECT_FALSE(options.headless);

    // A new object, because fixedDeltaTimeGiven is already true in the one above.
    bl::app::Options realTime;
    ASSERT_TRUE(bl::app::ParseOptions({"--frames", "4"}, realTime, error)) << error;
    EXPECT_FALSE(realTime.fixedDeltaTimeGiven) << "a window run keeps real time unless asked";

    bl::app::Options both;
    EXPECT_FALSE(bl::app::ParseOptions({"--headless", "--screenshot", "a.png"}, both, error));
    EXPECT_NE(error.find("--screenshot needs the window"), std::string::npos) << error;
    EXPECT_NE(bl::app::Usage().find("--screenshot FILE.png"), std::string::npos);
}
