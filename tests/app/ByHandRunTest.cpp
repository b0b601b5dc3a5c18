// A person plays the game in the window with keyboard and mouse: the program runs on an X display
// of the test's own (Xvfb), and the person's hands are X input events sent with xdotool. The
// route is a list of steps as a newcomer would read them; the person waits for what they would
// see (the story's beats) rather than for a fixed time, and aims by where things are in the room.

#include "engine/core/Math.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using bl::Vector3;

namespace {

using Clock = std::chrono::steady_clock;

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool HaveProgram(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

/// Starts `argv` with its standard output and error in files (or /dev/null); the process id, or
/// -1. `extraFd` is passed on as file descriptor 3 when given.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
            const std::vector<std::pair<std::string, std::string>>& env = {}, int extraFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    for (const auto& [name, value] : env)
        ::setenv(name.c_str(), value.c_str(), 1);
    const int in = ::open("/dev/null", O_RDONLY);
    const int o = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.empty() ? "/dev/null" : err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (extraFd >= 0)
        ::dup2(extraFd, 3);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

/// An X server of the test's own, so that no other test's window takes the person's events.
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp"}, "", "",
                     {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~OwnDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    /// ":N", or empty when the server did not start.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

/// Where the person stands and looks, kept in step with what their mouse and keys do, so that
/// they can point at a thing they know the place of. The simulator's conventions: a full turn in
/// 800 pixels of dragging with the right button, the head 1.6 m over the rig, a 90-degree
/// vertical field of view in a 1280 x 720 window.
struct View {
    static constexpr float DegreesPerPixel = 360.0f / 800.0f;
    Vector3 rig{0.0f};
    float rigYaw = 0.0f;
    float yaw = 0.0f;   // tracking space
    float pitch = 0.0f; // positive looks down

    Vector3 Head() const { return rig + Vector3(0.0f, 1.6f, 0.0f); }
    bl::Quaternion Rotation() const { return bl::math::Euler(pitch, rigYaw + yaw, 0.0f); }
    /// The window pixel a world point shows at; none when it is behind or off the screen.
    std::optional<std::pair<int, int>> Pixel(const Vector3& point) const {
        const Vector3 local = glm::inverse(Rotation()) * (point - Head());
        if (local.z <= 0.01f)
            return std::nullopt;
        const float x = 640.0f * (1.0f + local.x / local.z / (1280.0f / 720.0f));
        const float y = 360.0f * (1.0f - local.y / local.z);
        if (x < 0 || x >= 1280 || y < 0 || y >= 720)
            return std::nullopt;
        return std::pair{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
    }
};

/// The person at the window: keyboard and mouse through xdotool, eyes on the story's beats and
/// the window's title.
class Person {
public:
    Person(std::string display, fs::path beats) : display_(std::move(display)), beats_(std::move(beats)) {}

    bool Xdotool(const std::string& arguments) const {
        return std::system(("DISPLAY=" + display_ + " xdotool " + arguments + " >/dev/null 2>&1").c_str()) ==
               0;
    }
    std::string Title() const {
        const std::string command =
            "DISPLAY=" + display_ + " xdotool search --name Blacklight getwindowname 2>/dev/null";
        std::string text;
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            ::pclose(pipe);
        }
        return text;
    }
    /// Waits for the window and gives it the keyboard.
    bool FindWindow(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        // The focus is refused until the window is mapped: try until it is taken.
        while (Clock::now() < until) {
            if (Title().find("Blacklight") != std::string::npos &&
                Xdotool("search --onlyvisible --name Blacklight windowfocus --sync"))
                return true;
            Sleep(0.25);
        }
        return false;
    }
    /// Waits as long as `frames` frames take now (read from the title), at least a quarter second.
    void WaitFrames(int frames) const {
        double ms = 100.0;
        const std::string title = Title();
        // The figure is an average over the last half second, which the scene's load frame (seconds
        // in a sanitizer build) can fill: above a quarter second it says nothing of the frames to
        // come, and the frame count below does the waiting.
        if (const auto at = title.find(" - "); at != std::string::npos)
            ms = std::clamp(std::atof(title.c_str() + at + 3), 1.0, 250.0);
        long long start = TitleFrame(title);
        // While the first frame (the scene's load) runs, the title shows no count yet: a wait
        // that began then counts from the first count shown, at most a minute later, instead
        // of ending after a guess of a sleep while no frame has passed.
        for (int i = 0; i < 600 && start < 0; ++i) {
            Sleep(0.1);
            start = TitleFrame(Title());
        }
        Sleep(std::max(0.25, frames * ms * 1.5 / 1000.0 + 0.1));
        // On a loaded machine frames slow down after the title was read: wait on until the
        // window's own count (shown twice a second) has moved on by as many frames, at most 20 s.
        if (start < 0)
            return;
        for (int i = 0; i < 200 && TitleFrame(Title()) < start + frames; ++i)
            Sleep(0.1);
    }
    /// The frame number the window's title shows, or -1.
    static long long TitleFrame(const std::string& title) {
        const auto at = title.find(", frame ");
        return at == std::string::npos ? -1 : std::atoll(title.c_str() + at + 8);
    }
    /// Waits until the story tells `text`; false after `seconds`.
    bool WaitForBeat(const std::string& text, double seconds) const {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < until) {
            if (ReadFile(beats_).find(text) != std::string::npos)
                return true;
            Sleep(0.2);
        }
        return false;
    }

    bool MoveTo(int x, int y) {
        cursor_ = {x, y};
        return Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    }
    /// Points at a world point; false when it is not on the screen.
    bool PointAt(const Vector3& point) {
        const auto pixel = view.Pixel(point);
        return pixel && MoveTo(pixel->first, pixel->second);
    }
    /// Looks round by dragging with the right button held: `dx` right, `dy` down.
    bool Look(int dx, int dy) {
        // Start where the drag fits on the screen; the look follows the distance alone.
        const int startX = std::clamp(640 - dx / 2, 20, 1260), startY = std::clamp(360 - dy / 2, 20, 700);
        bool ok = MoveTo(startX, startY);
        WaitFrames(2);
        ok = ok && Xdotool("mousedown 3");
        WaitFrames(3);
        ok = ok && MoveTo(startX + dx, startY + dy);
        WaitFrames(3);
        ok = ok && Xdotool("mouseup 3");
        WaitFrames(2);
        view.yaw += static_cast<float>(dx) * View::DegreesPerPixel;
        view.pitch = std::clamp(view.pitch + static_cast<float>(dy) * View::DegreesPerPixel, -89.0f, 89.0f);
        return ok;
    }
    /// Turns the view to face a world point.
    bool LookAt(const Vector3& point) {
        const Vector3 d = point - view.Head();
        const float yaw = std::atan2(d.x, d.z) * bl::Rad2Deg - view.rigYaw;
        const float pitch = -std::atan2(d.y, std::hypot(d.x, d.z)) * bl::Rad2Deg;
        float turn = std::remainder(yaw - view.yaw, 360.0f);
        return Look(static_cast<int>(std::lround(turn / View::DegreesPerPixel)),
                    static_cast<int>(std::lround((pitch - view.pitch) / View::DegreesPerPixel)));
    }
    /// R: stands up straight at the tracking origin, looking ahead.
    bool StandStraight() {
        view.yaw = view.pitch = 0.0f;
        const bool ok = Xdotool("key r");
        WaitFrames(2);
        return ok;
    }
    bool Tap(const std::string& key) {
        const bool ok = Xdotool("key " + key);
        WaitFrames(2);
        return ok;
    }
    bool Hold(const std::string& key) { return Xdotool("keydown " + key); }
    bool LetGo(const std::string& key) { return Xdotool("keyup " + key); }
    bool Click() { return Xdotool("click 1"); }
    bool Wheel(int notches) {
        bool ok = true;
        for (int i = 0; i < std::abs(notches); ++i)
            ok = ok && Xdotool(notches > 0 ? "click 4" : "click 5");
        return ok;
    }

    View view;

private:
    std::string display_;
    fs::path beats_;
    std::pair<int, int> cursor_{640, 360};
};

/// A started program that is stopped (Ctrl-C, then killed) if the test leaves before it ended.
class Running {
public:
    explicit Running(pid_t pid) : pid_(pid) {}
    ~Running() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGINT);
        for (int i = 0; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
            Sleep(0.1);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    pid_t Pid() const { return pid_; }
    /// Waits for the exit for up to `seconds`: its exit code, or -1 (then killed).
    int Wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (Clock::now() < until) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            Sleep(0.1);
        }
        return -1;
    }

private:
    pid_t pid_;
};

fs::path FreshFolder(const char* name) {
    const fs::path folder =
        fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::vector<nlohmann::json> ReadJsonLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::istringstream text(ReadFile(path));
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

/// Whether the trace holds a state event of that component and field with that value.
bool HasState(const std::vector<nlohmann::json>& trace, const std::string& component,
              const std::string& field, const nlohmann::json& value) {
    for (const nlohmann::json& e : trace)
        if (e.value("event", "") == "state" && e.value("component", "") == component &&
            e.value("field", "") == field && e["value"] == value)
            return true;
    return false;
}

/// Where things are in the rooms (world metres), as a player learns them by looking.
namespace places {
const Vector3 PlayButton{0.0f, 1.7f, 2.0f};
const Vector3 QuitButton{0.0f, 1.22f, 2.0f};
const Vector3 DeskPad{0.3f, 0.02f, 1.3f};
const Vector3 Torch{1.35f, 0.775f, 2.0f};
const Vector3 CeilingCreature{0.5f, 2.45f, 1.25f};
const Vector3 CeilingMark{0.5f, 2.58f, 0.8f};
const Vector3 NoteMark{1.3f, 1.1f, 2.48f};
const Vector3 BehindTheNote{0.5f, 1.4f, -1.3f};
// Where the behind-you monster stands once the player has turned away from the note.
const Vector3 BehindYouMonster{0.75f, 1.8f, 0.07f};
const Vector3 Key{0.55f, 0.77f, 2.3f};
const Vector3 Lock{-0.35f, 0.9f, 2.47f};
} // namespace places

struct Step {
    const char* says;
    std::function<bool(Person&)> does;
};

/// A newcomer's way through the game, one instruction per step.
std::vector<Step> NewcomersRoute() {
    using namespace places;
    return {
        {"Wait for the menu to appear", [](Person& p) { return p.WaitForBeat("\"MainMenu\" loads", 60); }},
        {"Press F1 to see the keys", [](Person& p) { return p.Tap("F1"); }},
        {"Point at Play and click",
         [](Person& p) { return p.PointAt(PlayButton) && (p.WaitFrames(3), p.Click()); }},
        {"Sit through the intro until the room loads",
         [](Person& p) { return p.WaitForBeat("\"EscapeRoom\" loads", 120); }},
        {"Press F1 again to hide the keys", [](Person& p) { return p.Tap("F1"); }},
        {"Point at the torch on the desk and hold G to take it",
         [](Person& p) {
             const bool ok = p.PointAt(Torch);
             p.WaitFrames(3);
             return ok && p.Hold("g");
         }},
        {"Click to switch the torch on", [](Person& p) { return (p.WaitFrames(3), p.Click()); }},
        {"Look up at the ceiling ahead and light it with the torch",
         [](Person& p) { return p.LookAt(CeilingCreature) && p.PointAt(CeilingMark); }},
        {"Watch what is up there until it is gone",
         [](Person& p) { return p.WaitForBeat("The ceiling monster", 60); }},
        {"Look down at the pad by the desk", [](Person& p) { return p.StandStraight() && p.Look(0, 67); }},
        {"Point at it, hold the up arrow to aim the teleport arc there, let go",
         [](Person& p) {
             const bool ok = p.PointAt(DeskPad) && p.Hold("Up");
             p.WaitFrames(4);
             p.LetGo("Up");
             p.WaitFrames(20); // the fade out and in
             p.view.rig = Vector3(DeskPad.x, 0.01f, DeskPad.z);
             p.view.rigYaw = -p.view.yaw; // the pad turns the player to face the door
             return ok;
         }},
        {"Press R to stand up straight", [](Person& p) { return p.StandStraight(); }},
        {"Turn to the wall beside the desk and light it",
         [](Person& p) { return p.LookAt(NoteMark) && p.PointAt(NoteMark); }},
        {"Read the note that slides out", [](Person& p) { return (p.WaitFrames(20), true); }},
        {"Turn round to the dark behind you", [](Person& p) { return p.LookAt(BehindTheNote); }},
        {"Look at what stands there", [](Person& p) { return p.LookAt(BehindYouMonster); }},
        {"Get over the fright", [](Person& p) { return p.WaitForBeat("The behind-you monster", 60); }},
        {"Press Tab for the other hand (the torch stays in this one), let go of G",
         [](Person& p) {
             const bool ok = p.Tap("Tab");
             return p.LetGo("g") && ok;
         }},
        {"Turn to the key on the desk, point at it and hold G to take it",
         [](Person& p) {
             const bool ok = p.LookAt(Key + Vector3(0.0f, 0.2f, 0.0f)) && p.PointAt(Key);
             p.WaitFrames(3);
             return ok && p.Hold("g");
         }},
        {"Watch the window in the lightning", [](Person& p) { return p.WaitForBeat("Lightning", 60); }},
        {"Turn to the door, point at the lock and roll the wheel to reach it with the key",
         [](Person& p) {
             const bool ok = p.LookAt(Lock + Vector3(0.0f, 0.2f, 0.0f)) && p.PointAt(Lock) && p.Wheel(5);
             p.WaitFrames(6);
             return ok;
         }},
        {"Let go of G: the key drops into the lock",
         [](Person& p) { return (p.LetGo("g"), p.WaitFrames(6), true); }},
        {"Hold G on the key to turn it",
         [](Person& p) { return p.Hold("g") && p.WaitForBeat("The key turns", 30); }},
        {"Let go of G and watch the ending",
         [](Person& p) { return p.LetGo("g") && p.WaitForBeat("\"MainMenu\" loads again", 120); }},
        {"Press R to stand up straight, point at Quit and click",
         [](Person& p) {
             p.view = View{};
             const bool ok = p.StandStraight() && p.PointAt(QuitButton);
             p.WaitFrames(3);
             return ok && p.Click();
         }},
    };
}

class ByHand : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY: the window run needs a display (run the tests under xvfb-run)";
        for (const char* program : {"xdotool", "Xvfb"})
            if (!HaveProgram(program))
                GTEST_SKIP() << program << " is not installed (scripts/install-deps.sh installs it)";
        screen_ = std::make_unique<OwnDisplay>();
        if (screen_->Name().empty())
            GTEST_SKIP() << "Xvfb did not start a display of the test's own";
    }

    /// Starts the program in a window on the test's display.
    pid_t StartWindow(const fs::path& folder, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{BLACKLIGHT_PROGRAM, "--prefs", (folder / "prefs.json").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return Spawn(argv, (folder / "beats.txt").string(), (folder / "stderr.txt").string(),
                     {{"DISPLAY", screen_->Name()}});
    }

    std::unique_ptr<OwnDisplay> screen_;
};

TEST_F(ByHand, ANewcomerFinishesTheGameWithKeyboardAndMouse) {
    const fs::path folder = FreshFolder("blacklight-by-hand");
    const fs::path trace = folder / "trace.jsonl", recording = folder / "recording.jsonl";
    // Real time: the window steps by the time each frame took (at most a tenth of a second).
    Running game(StartWindow(folder, {"--beats", "--trace", trace.string(), "--record", recording.string()}));
    ASSERT_GT(game.Pid(), 0);
    Person person(screen_->Name(), folder / "beats.txt");
    ASSERT_TRUE(person.FindWindow(60)) << ReadFile(folder / "stderr.txt");
    for (const Step& step : NewcomersRoute())
        ASSERT_TRUE(step.does(person)) << "stuck at: " << step.says << "\n"
                                       << ReadFile(folder / "beats.txt") << ReadFile(folder / "stderr.txt");
    ASSERT_EQ(game.Wait(60), 0) << ReadFile(folder / "stderr.txt");

    // The beats from the trace: the room after the menu, every scare to its end, the lock, the
    // ending's steps, the menu again.
    const std::vector<nlohmann::json> events = ReadJsonLines(trace);
    std::vector<std::string> scenes;
    for (const nlohmann::json& e : events)
        if (e.value("event", "") == "scene_loaded")
            scenes.push_back(e.value("scene", ""));
    EXPECT_EQ(scenes, (std::vector<std::string>{"MainMenu", "EscapeRoom", "MainMenu"}));
    EXPECT_TRUE(HasState(events, "UVFlashlight", "IsOn", true)) << "the torch was switched on";
    EXPECT_TRUE(HasState(events, "CeilingMonsterJumpscare", "state", "Finished"));
    EXPECT_TRUE(HasState(events, "BehindYouMonsterJumpscare", "state", "Finished"));
    EXPECT_TRUE(HasState(events, "WindowLightningJumpscare", "hasTriggeredSequence", true));
    EXPECT_TRUE(HasState(events, "SocketDoorLock", "hasCapturedKey", true));
    EXPECT_TRUE(HasState(events, "SocketDoorLock", "IsUnlocked", true));
    for (const char* ending : {"WaitingForVoiceline", "PlayingVoiceline", "DraggingAway", "ShowingEnding"})
        EXPECT_TRUE(HasState(events, "DoorUnlockStorySequence", "state", ending)) << ending;
    bool teleported = false;
    for (const nlohmann::json& e : events)
        teleported = teleported || e.value("event", "") == "teleport";
    EXPECT_TRUE(teleported) << "the thumbstick's arc took the player to the pad";
    EXPECT_NE(ReadFile(folder / "stderr.txt").find("Quit requested"), std::string::npos);

    // What the person did is a replay file, whole to its last line.
    const std::string recorded = ReadFile(recording);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), '\n');
    if (!HasFailure())
        fs::remove_all(folder);
}

/// The state changes of a trace, as "frame object component field value" lines.
std::vector<std::string> StateChanges(const fs::path& trace) {
    std::vector<std::string> changes;
    for (const nlohmann::json& e : ReadJsonLines(trace)) {
        const std::string event = e.value("event", "");
        if (event != "state" && event != "teleport" && event != "scene_loaded")
            continue;
        changes.push_back(std::to_string(e.value("frame", 0)) + " " + event + " " + e.value("object", "") +
                          " " + e.value("component", "") + " " + e.value("field", "") + " " +
                          (e.contains("value") ? e["value"].dump() : e.value("scene", "")));
    }
    return changes;
}

TEST_F(ByHand, ARecordedWindowRunReplaysHeadlessToTheSameStateChanges) {
    using namespace places;
    const fs::path folder = FreshFolder("blacklight-record");
    const fs::path windowTrace = folder / "window.jsonl", recording = folder / "recording.jsonl";
    // A fixed frame time, so that the headless replay steps the same frames.
    Running game(StartWindow(folder, {"--scene", "EscapeRoom", "--fixed-dt", "0.05", "--beats", "--trace",
                                      windowTrace.string(), "--record", recording.string()}));
    ASSERT_GT(game.Pid(), 0);
    Person person(screen_->Name(), folder / "beats.txt");
    ASSERT_TRUE(person.FindWindow(60)) << ReadFile(folder / "stderr.txt");
    // The window shows before the room has loaded (its models take seconds in a sanitizer
    // build): a press before the first frames would be lost.
    ASSERT_TRUE(person.WaitForBeat("\"EscapeRoom\" loads", 120)) << ReadFile(folder / "stderr.txt");
    person.WaitFrames(3);
    // The pointer comes onto the window first, as a person's hand does, before the first drag.
    ASSERT_TRUE(person.MoveTo(640, 360));
    person.WaitFrames(3);
    // Over to the desk, take the torch, switch it on and off again, drop it on the desk.
    ASSERT_TRUE(person.Look(0, 67));
    // The waits are generous: on a loaded machine an event can reach the window a few frames
    // after it was sent, and what counts is that each press spans the frames it needs.
    ASSERT_TRUE(person.PointAt(DeskPad) && person.Hold("Up"));
    person.WaitFrames(12);
    person.LetGo("Up");
    person.WaitFrames(20);
    person.view.rig = Vector3(DeskPad.x, 0.01f, DeskPad.z);
    person.view.rigYaw = -person.view.yaw;
    ASSERT_TRUE(person.StandStraight());
    ASSERT_TRUE(person.LookAt(Torch + Vector3(-0.2f, 0.3f, 0.0f)) && person.PointAt(Torch));
    person.WaitFrames(6);
    person.Hold("g");
    person.WaitFrames(8);
    person.Click();
    person.WaitFrames(8);
    person.Click();
    person.WaitFrames(8);
    person.LetGo("g");
    person.WaitFrames(10);
    // Ctrl-C ends the run after the frame in progress; the recording is whole.
    ::kill(game.Pid(), SIGINT);
    ASSERT_EQ(game.Wait(60), 0) << ReadFile(folder / "stderr.txt");
    const std::string err = ReadFile(folder / "stderr.txt");
    const auto finished = err.find("Run finished after ");
    ASSERT_NE(finished, std::string::npos) << err;
    const int frames = std::atoi(err.c_str() + finished + std::string("Run finished after ").size());
    const std::string recorded = ReadFile(recording);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.back(), '\n') << "the recording ends on a whole line";

    const fs::path headlessTrace = folder / "headless.jsonl";
    const std::string replay = "'" + std::string(BLACKLIGHT_PROGRAM) +
                               "' --headless --scene EscapeRoom --fixed-dt 0.05" + " --frames " +
                               std::to_string(frames) + " --replay '" + recording.string() + "' --trace '" +
                               headlessTrace.string() + "' --prefs '" + (folder / "prefs.json").string() +
                               "' >/dev/null 2>'" + (folder / "replay.txt").string() + "'";
    ASSERT_EQ(std::system(replay.c_str()), 0) << ReadFile(folder / "replay.txt");
    const std::vector<std::string> window = StateChanges(windowTrace), headless = StateChanges(headlessTrace);
    EXPECT_EQ(headless, window);
    // The run did what was asked: the torch went on and off, and the pad took the player.
    const std::vector<nlohmann::json> events = ReadJsonLines(windowTrace);
    EXPECT_TRUE(HasState(events, "UVFlashlight", "IsOn", true));
    bool teleported = false;
    for (const nlohmann::json& e : events)
        teleported = teleported || e.value("event", "") == "teleport";
    EXPECT_TRUE(teleported);
    if (!HasFailure())
        fs::remove_all(folder);
}

} // namespace
