// --report: the playtest report of the scripted story, opened in headless Chromium; and the
// report file refused where it would overwrite an input or cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t Count(const std::string& text, const std::string& pattern) {
    const std::regex expression(pattern);
    return static_cast<std::size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

class PlaytestReport : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("blacklight-report-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    int Blacklight(const std::string& arguments) {
        return Shell(std::string("'") + BLACKLIGHT_PROGRAM + "' " + arguments + " --prefs '" +
                   (folder_ / "prefs.json").string() + "' >'" + (folder_ / "out.txt").string() + "' 2>'" +
                   (folder_ / "err.txt").string() + "' </dev/null");
    }
    /// Headless Chromium as the page's reader would open it; without a sandbox only as root,
    /// where Chromium refuses one.
    std::string Chromium(const std::string& arguments) {
        return std::string("chromium --headless --disable-gpu --no-first-run --disable-background-networking ") +
               (::geteuid() == 0 ? "--no-sandbox " : "") + "--user-data-dir='" + (folder_ / "profile").string() +
               "' " + arguments;
    }
    fs::path folder_;
};

TEST_F(PlaytestReport, FullStoryPageShowsEveryScareSeenInChromium) {
    if (Shell("command -v chromium >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs Debian's chromium)";
    const fs::path report = folder_ / "story.html";
    ASSERT_EQ(Blacklight(std::string("--headless --seconds 60 --replay '") + BLACKLIGHT_SOURCE_DIR +
                         "/assets/replays/full-story.jsonl' --report '" + report.string() + "'"),
              0)
        << Read(folder_ / "err.txt");

    // Self-contained: nothing fetched, no script.
    const std::string page = Read(report);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(Count(page, R"((src|href)=)"), 0u);
    EXPECT_EQ(Count(page, R"(https?://)"), Count(page, R"(xmlns="http://www\.w3\.org/2000/svg")"));

    const fs::path dom = folder_ / "dom.html";
    ASSERT_EQ(Shell(Chromium("--dump-dom 'file://" + report.string() + "' >'" + dom.string() + "' 2>/dev/null")), 0);
    const std::string parsed = Read(dom);
    // The timeline: the three scene loads, the story's beats and the three scares' peaks.
    EXPECT_EQ(Count(parsed, R"(<svg class="timeline")"), 1u);
    EXPECT_EQ(Count(parsed, R"(<rect class="scene-band)"), 3u);
    EXPECT_GE(Count(parsed, R"(<li class="beat")"), 13u);
    EXPECT_NE(parsed.find("The key turns in the lock"), std::string::npos);
    // Every scare of the scripted story was looked at when it peaked.
    for (const char* scare : {"ceiling", "behind-you", "window"}) {
        const std::regex row(std::string("<tr class=\"scare\" data-scare=\"") + scare +
                             "\" data-verdict=\"seen\">.*?<td class=\"verdict seen\">seen</td><td>[0-9]+°</td>"
                             "<td>[0-9]+ %</td>");
        EXPECT_TRUE(std::regex_search(parsed, row)) << scare;
    }
    // The room's map with the path, where the head pointed and the creatures at their peaks.
    const std::size_t room = parsed.find(R"(data-scene="EscapeRoom")");
    ASSERT_NE(room, std::string::npos);
    const std::string map = parsed.substr(room, parsed.find("</figure>", room) - room);
    EXPECT_EQ(Count(map, R"(<polyline class="path")"), 1u);
    EXPECT_GE(Count(map, R"(<line class="gaze")"), 50u);
    EXPECT_GE(Count(map, R"(<rect class="room")"), 20u);
    EXPECT_EQ(Count(map, R"(<circle class="creature seen")"), 3u);
    // The settings in force.
    EXPECT_NE(parsed.find("full-story.jsonl"), std::string::npos);
    EXPECT_NE(parsed.find("snap turning on"), std::string::npos);

    // A picture of it, to look at (kept in the build folder).
    const fs::path shot = fs::path(BLACKLIGHT_BINARY_DIR) / "tests" / "playtest-report.png";
    fs::remove(shot);
    ASSERT_EQ(Shell(Chromium("--window-size=1100,1900 --screenshot='" + shot.string() + "' 'file://" +
                           report.string() + "' >/dev/null 2>&1")),
              0);
    EXPECT_EQ(Read(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(PlaytestReport, RefusesAnInputAsTheReportAndSaysWhyAWriteFailed) {
    const fs::path replay = folder_ / "replay.jsonl";
    const std::string line = R"({"t": 0, "head": {"position": [0, 1.6, 0]}})" "\n";
    std::ofstream(replay) << line;
    EXPECT_EQ(Blacklight("--headless --frames 3 --replay '" + replay.string() + "' --report '" + replay.string() + "'"),
              2);
    EXPECT_NE(Read(folder_ / "err.txt").find("--report"), std::string::npos) << Read(folder_ / "err.txt");
    EXPECT_EQ(Read(replay), line);

    EXPECT_EQ(Blacklight("--headless --frames 3 --report /nonexistent-folder/report.html"), 1);
    EXPECT_NE(Read(folder_ / "err.txt").find("cannot write the report file '/nonexistent-folder/report.html'"),
              std::string::npos)
        << Read(folder_ / "err.txt");
    // A full disk: the page is cut short, the run fails saying so.
    if (fs::exists("/dev/full")) {
        EXPECT_EQ(Blacklight("--headless --frames 3 --report /dev/full"), 1);
        EXPECT_NE(Read(folder_ / "err.txt").find("cannot write the report file '/dev/full'"), std::string::npos)
            << Read(folder_ / "err.txt");
    }
}

} // namespace
