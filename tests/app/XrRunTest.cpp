#include "app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/PngFile.h"
#include "engine/xrruntime/OpenXrHost.h"
#include "engine/xrruntime/OpenXrInputSource.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The runtime is loaded into the test process and keeps some allocations until the process
// ends; those are its own, not the game's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libopenxr_monado\nleak:libopenxr_loader\nleak:libvulkan\n";
}

namespace {

/// The environment that points the OpenXR loader at the test runtime, or why there is none.
struct RuntimeEnvironment {
    std::map<std::string, std::string> variables;
    std::string whyNot;
};

/// Builds the runtime once into the build tree (reused when already built; concurrent test
/// processes wait for each other on a lock) and reads the environment its script prints.
const RuntimeEnvironment& TestRuntime() {
    static const RuntimeEnvironment environment = [] {
        RuntimeEnvironment found;
        const fs::path script = fs::path(BLACKLIGHT_SOURCE_DIR) / ".." / "shared" / "openxr-runtime" / "build.sh";
        if (!fs::exists(script)) {
            found.whyNot = "no OpenXR runtime to test against: " + script.string() + " is absent";
            return found;
        }
        const fs::path dest = fs::path(BLACKLIGHT_BINARY_DIR) / "openxr-runtime";
        const std::string command = "flock '" + dest.string() + ".lock' bash '" + script.string() + "' '" +
                                    dest.string() + "' 2>&1 </dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) {
            found.whyNot = "cannot run " + script.string();
            return found;
        }
        std::string output;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        const int status = pclose(pipe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            found.whyNot = "the OpenXR test runtime could not be built: " + output;
            return found;
        }
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("export "))
                continue;
            const std::size_t equals = line.find('=');
            std::string name = line.substr(7, equals - 7), value = line.substr(equals + 1);
            // "${NAME:-default}": the variable's own value when set, else the default.
            if (value.starts_with("${") && value.ends_with("}")) {
                const std::size_t dash = value.find(":-");
                const char* own = std::getenv(name.c_str());
                value = own && *own ? own : value.substr(dash + 2, value.size() - dash - 3);
            }
            found.variables[name] = value;
        }
        if (!found.variables.count("XR_RUNTIME_JSON"))
            found.whyNot = "the OpenXR runtime's script named no runtime manifest: " + output;
        return found;
    }();
    return environment;
}

/// Loads the library a manifest names ("runtime" of an OpenXR one, "ICD" of a Vulkan one) once
/// more and keeps it to the end of the process, so that what it still holds at exit is reported
/// against its name (and suppressed above) instead of against an unloaded module.
void KeepLoaded(const std::string& manifestPath, const char* section) {
    std::ifstream in(manifestPath);
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    if (manifest.is_discarded() || !manifest.contains(section))
        return;
    fs::path library = manifest[section].value("library_path", "");
    if (library.is_relative() && library.has_parent_path())
        library = fs::path(manifestPath).parent_path() / library;
    dlopen(library.c_str(), RTLD_NOW | RTLD_NODELETE);
}

/// The runtime and the Vulkan driver its compositor loads.
void KeepRuntimeLoaded(const std::map<std::string, std::string>& variables) {
    KeepLoaded(variables.at("XR_RUNTIME_JSON"), "runtime");
    dlopen("libvulkan.so.1", RTLD_NOW | RTLD_NODELETE);
    if (auto icd = variables.find("VK_ICD_FILENAMES"); icd != variables.end())
        KeepLoaded(icd->second, "ICD");
}

fs::path FreshFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

bool HaveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            events.push_back(nlohmann::json::parse(line));
    return events;
}

/// What the frame observer saw of one frame.
struct FrameSeen {
    bl::TrackedPose head, left, right;
    bl::Vector3 headLocal{0.0f}, leftLocal{0.0f}, rightLocal{0.0f};
    double displayTime = 0;
    float step = 0;
    std::uint64_t synced = 0;
};

} // namespace

TEST(XrRun, WithoutARuntimeSaysSoInOneLineAndFails) {
    if (!HaveDisplay())
        GTEST_SKIP() << "no DISPLAY: the headset run needs a display for its window (run under xvfb-run)";
    const fs::path folder = FreshFolder("blacklight-noxr");
    // A manifest whose runtime library is not there: the loader finds no runtime to load.
    const fs::path brokenManifest = folder / "broken_runtime.json";
    std::ofstream(brokenManifest) << R"({"file_format_version": "1.0.0", "runtime": {"name": "Gone", )"
                                  << R"("library_path": "/nonexistent/libopenxr_gone.so"}})";
    struct Case {
        const char* what;
        std::string manifest;
        const char* arguments;
        /// What the line says beyond "no OpenXR runtime".
        const char* names;
    };
    const Case cases[] = {
        {"no manifest", "/nonexistent/openxr_runtime.json", "--xr --frames 5",
         "XR_RUNTIME_JSON names the runtime manifest '/nonexistent/openxr_runtime.json', which does not "
         "exist"},
        {"a manifest without its library", brokenManifest.string(), "--xr --frames 5",
         "none is installed or active"},
        {"no manifest, headless", "/nonexistent/openxr_runtime.json", "--xr --headless --frames 5",
         "'/nonexistent/openxr_runtime.json', which does not exist"},
    };
    const fs::path trace = folder / "trace.jsonl";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path err = folder / "stderr.txt";
        const std::string command = "env XR_RUNTIME_JSON='" + c.manifest + "' '" +
                                    std::string(BLACKLIGHT_PROGRAM) + "' " + c.arguments + " --prefs '" +
                                    (folder / "prefs.json").string() + "' --trace '" + trace.string() +
                                    "' >/dev/null 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        const std::string output = text.str();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        EXPECT_NE(output.find("blacklight: no OpenXR runtime"), std::string::npos) << output;
        EXPECT_NE(output.find(c.names), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << "one line, no fallback run: " << output;
        EXPECT_FALSE(fs::exists(trace)) << "no empty trace of a run that never began";
    }
    fs::remove_all(folder);
}

namespace {

/// What one run of a headset session showed, frame by frame and in its trace.
struct SessionRun {
    int exitCode = -1;
    std::vector<FrameSeen> frames;
    XrResult haptic = XR_ERROR_RUNTIME_FAILURE;
    bl::Vector3 leftEye{0.0f}, rightEye{0.0f};
    std::vector<std::string> states;
    std::map<std::string, std::string> profiles;
    /// The graphics binding each session state event names.
    std::set<std::string> graphics;
    std::string summary;
    /// Both eyes' pictures of one frame as they went to the runtime, RGBA top row first.
    std::array<std::vector<std::uint8_t>, 2> eyePixels;
    int eyeWidth = 0, eyeHeight = 0;
};

/// Frame whose eyes a windowed session reads back.
constexpr std::size_t CapturedFrame = 30;

/// Runs `frames` frames of the escape room in a session of the test runtime with the graphics
/// binding `graphics` ("auto", "vulkan", "opengl"), sending a haptic impulse to the right hand at
/// frame 20 and reading both eyes back at CapturedFrame.
SessionRun RunSession(bool headless, int frames, const std::string& graphics = "auto") {
    for (const auto& [name, value] : TestRuntime().variables)
        setenv(name.c_str(), value.c_str(), 1);
    KeepRuntimeLoaded(TestRuntime().variables);
    const fs::path folder = FreshFolder(headless ? "blacklight-xr-headless" : "blacklight-xr");
    bl::app::Options options;
    options.xr = true;
    options.headless = headless;
    options.fixedDeltaTime = 0.02f;
    options.frames = frames;
    options.scene = "EscapeRoom";
    options.trace = (folder / "trace.jsonl").string();
    options.prefs = (folder / "prefs.json").string();
    options.xrGraphics = graphics;
    bl::app::Application application(options);
    SessionRun run;
    application.SetFrameObserver([&](bl::World& world) {
        bl::InputSystem& input = world.System<bl::InputSystem>();
        auto* source = dynamic_cast<bl::OpenXrInputSource*>(&input.Source());
        ASSERT_NE(source, nullptr) << "the headset run reads the runtime's input";
        FrameSeen seen;
        seen.head = input.Pose(bl::InputDevice::Head);
        seen.left = input.Pose(bl::InputDevice::LeftHand);
        seen.right = input.Pose(bl::InputDevice::RightHand);
        std::vector<bl::TrackedPoseDriver*> drivers;
        world.FindAllOfType(drivers);
        for (const bl::TrackedPoseDriver* driver : drivers) {
            const bl::Vector3 local = driver->GetTransform().LocalPosition();
            (driver->device == bl::InputDevice::Head       ? seen.headLocal
             : driver->device == bl::InputDevice::LeftHand ? seen.leftLocal
                                                           : seen.rightLocal) = local;
        }
        seen.displayTime = world.GetClock().displayTime;
        seen.step = world.GetClock().unscaledDeltaTime;
        seen.synced = source->SyncedFrames();
        run.frames.push_back(seen);
        if (bl::OpenXrHost* headset = application.Headset(); headset && !headless) {
            if (run.frames.size() == CapturedFrame - 1)
                headset->SetEyeCapture(true);
            if (run.frames.size() == CapturedFrame) {
                headset->SetEyeCapture(false);
                for (std::size_t eye = 0; eye < 2; ++eye)
                    run.eyePixels[eye] = headset->EyePixels(eye);
                run.eyeWidth = headset->Stats().eyeWidth;
                run.eyeHeight = headset->Stats().eyeHeight;
            }
        }
        if (run.frames.size() == 20) {
            // The interaction framework's way out: the input system hands it to the source.
            input.SendHapticImpulse(bl::InputDevice::RightHand, 0.5f, 0.1f);
            run.haptic = source->LastHapticResult();
            if (const bl::Camera* camera = bl::Camera::Main(world)) {
                run.leftEye = camera->EyeLocalPosition(bl::Eye::Left);
                run.rightEye = camera->EyeLocalPosition(bl::Eye::Right);
            }
        }
    });
    run.exitCode = application.Run();
    for (const nlohmann::json& event : ReadTrace(options.trace)) {
        if (event["event"] == "xr_session_state") {
            run.states.push_back(event["state"]);
            run.graphics.insert(event.value("graphics", ""));
        } else if (event["event"] == "xr_interaction_profile")
            run.profiles[event["hand"]] = event["profile"];
        else if (event["event"] == "log" && event.value("text", "").starts_with("OpenXR: ") &&
                 event.value("text", "").find("space") != std::string::npos)
            run.summary = event["text"];
    }
    fs::remove_all(folder);
    return run;
}

/// What both kinds of session show: the states to focused and out again, the profiles, the
/// poses in the rig, the action set synced and the haptic impulse taken.
void ExpectTrackedSession(const SessionRun& run, std::size_t frames) {
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.frames.size(), frames);
    const std::vector<std::string> opening = {"idle", "ready", "synchronized", "visible", "focused"};
    ASSERT_GE(run.states.size(), opening.size());
    EXPECT_EQ(std::vector<std::string>(run.states.begin(), run.states.begin() + 5), opening);
    EXPECT_NE(std::find(run.states.begin(), run.states.end(), "stopping"), run.states.end());
    EXPECT_EQ(run.states.back(), "exiting");
    for (std::size_t index = 1; index < run.states.size(); ++index)
        EXPECT_NE(run.states[index], run.states[index - 1]) << "a change is traced once";
    EXPECT_EQ(run.profiles.at("LeftHand"), "/interaction_profiles/microsoft/motion_controller");
    EXPECT_EQ(run.profiles.at("RightHand"), "/interaction_profiles/microsoft/motion_controller");
    EXPECT_NE(run.summary.find("tracked in the stage space"), std::string::npos) << run.summary;

    // The head stands at about standing height above the stage's floor, the hands in front of
    // it and below it, left on the left; the rig's drivers carry the same poses.
    const FrameSeen& last = run.frames.back();
    ASSERT_TRUE(last.head.isTracked && last.left.isTracked && last.right.isTracked);
    EXPECT_NEAR(last.head.position.y, 1.6f, 0.2f);
    EXPECT_LT(last.left.position.x, last.head.position.x - 0.05f);
    EXPECT_GT(last.right.position.x, last.head.position.x + 0.05f);
    for (const bl::TrackedPose* hand : {&last.left, &last.right}) {
        EXPECT_LT(hand->position.y, last.head.position.y);
        EXPECT_GT(hand->position.z, last.head.position.z) << "the hands are ahead of the head (z forward)";
    }
    EXPECT_LT(glm::distance(last.headLocal, last.head.position), 1e-4f);
    EXPECT_LT(glm::distance(last.leftLocal, last.left.position), 1e-4f);
    EXPECT_LT(glm::distance(last.rightLocal, last.right.position), 1e-4f);
    EXPECT_GT(last.synced, frames * 3 / 4) << "the action set syncs every focused frame";
    EXPECT_TRUE(XR_SUCCEEDED(run.haptic)) << "the runtime took the haptic impulse (" << run.haptic << ")";
    for (std::size_t index = 1; index < run.frames.size(); ++index)
        ASSERT_GT(run.frames[index].displayTime, run.frames[index - 1].displayTime) << "frame " << index;
}

} // namespace

namespace {

/// The share of a picture's pixels that differ from its most common colour: 0 for an image
/// that was only cleared.
double ShareOffTheCommonColour(const std::vector<std::uint8_t>& rgba) {
    std::map<std::uint32_t, std::size_t> counts;
    for (std::size_t at = 0; at + 3 < rgba.size(); at += 4)
        ++counts[rgba[at] | rgba[at + 1] << 8 | rgba[at + 2] << 16];
    std::size_t most = 0;
    for (const auto& [colour, count] : counts)
        most = std::max(most, count);
    return 1.0 - static_cast<double>(most) / static_cast<double>(rgba.size() / 4);
}

/// The mean brightness (0..255) of rows [from, to) of a picture `width` pixels wide.
double RowsBrightness(const std::vector<std::uint8_t>& rgba, int width, int from, int to) {
    double sum = 0;
    for (int y = from; y < to; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
        }
    return sum / (static_cast<double>(to - from) * width);
}

struct Binding {
    const char* requested;
    const char* used;
};

class XrRunWithBinding : public ::testing::TestWithParam<Binding> {};

} // namespace

TEST_P(XrRunWithBinding, SessionFocusesTracksTheRigSubmitsBothEyesAndEndsCleanly) {
    if (!HaveDisplay())
        GTEST_SKIP() << "no DISPLAY: the headset session binds a window's OpenGL context (run under xvfb-run)";
    if (!TestRuntime().whyNot.empty())
        GTEST_SKIP() << TestRuntime().whyNot;
    const SessionRun run = RunSession(false, 40, GetParam().requested);
    ExpectTrackedSession(run, 40);
    EXPECT_EQ(run.graphics, std::set<std::string>{GetParam().used}) << "every state event names the binding";
    EXPECT_NE(run.summary.find(std::string("drawn through ") + GetParam().used), std::string::npos)
        << run.summary;

    // Both eyes of (nearly) every frame went to the runtime, and it took all of them.
    unsigned long long sent = 0, accepted = 0;
    ASSERT_EQ(std::sscanf(run.summary.c_str(), "OpenXR: %llu frames submitted, %llu accepted", &sent, &accepted), 2)
        << run.summary;
    EXPECT_GE(sent, 38u);
    EXPECT_EQ(accepted, sent);
    // The eyes come from the runtime's located views: apart across the head, left on the left.
    EXPECT_LT(run.leftEye.x, -0.01f);
    EXPECT_GT(run.rightEye.x, 0.01f);
    // Each frame stepped by the time between the runtime's predicted display times.
    for (std::size_t index = 1; index < run.frames.size(); ++index) {
        const double between = run.frames[index].displayTime - run.frames[index - 1].displayTime;
        EXPECT_NEAR(run.frames[index].step, std::clamp(between, 1e-4, 0.1), 1e-5) << "frame " << index;
    }

    // Each eye's picture holds the lit room, upright, from its own eye: not a cleared colour,
    // the bulb-lit upper half brighter than the floor, and the two eyes not the same picture.
    const std::size_t size = static_cast<std::size_t>(run.eyeWidth) * run.eyeHeight * 4;
    ASSERT_GT(size, 0u);
    for (std::size_t eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye == 0 ? "left eye" : "right eye");
        const std::vector<std::uint8_t>& pixels = run.eyePixels[eye];
        ASSERT_EQ(pixels.size(), size);
        if (const char* shots = std::getenv("BLACKLIGHT_TEST_SHOTS"); shots && *shots) {
            std::string error;
            bl::WritePng(std::string(shots) + "/xr-" + GetParam().requested +
                             (eye == 0 ? "-left" : "-right") + ".png",
                         run.eyeWidth, run.eyeHeight, pixels, error);
        }
        EXPECT_GT(ShareOffTheCommonColour(pixels), 0.3);
        EXPECT_GT(RowsBrightness(pixels, run.eyeWidth, 0, run.eyeHeight / 2),
                  RowsBrightness(pixels, run.eyeWidth, run.eyeHeight / 2, run.eyeHeight));
    }
    EXPECT_NE(run.eyePixels[0], run.eyePixels[1]);
}

INSTANTIATE_TEST_SUITE_P(Bindings, XrRunWithBinding,
                         ::testing::Values(Binding{"opengl", "opengl"}, Binding{"vulkan", "vulkan"},
                                           Binding{"auto", "vulkan"}),
                         [](const ::testing::TestParamInfo<Binding>& info) {
                             return std::string(info.param.requested);
                         });

TEST(XrRun, WithoutAUsableBindingSaysWhatIsMissingInOneLineAndFails) {
    if (!HaveDisplay())
        GTEST_SKIP() << "no DISPLAY: the headset run needs a display for its window (run under xvfb-run)";
    if (!TestRuntime().whyNot.empty())
        GTEST_SKIP() << TestRuntime().whyNot;
    // Mesa's OpenGL without memory import: the Vulkan binding cannot share its images, and the
    // test runtime's OpenGL binding needs the same extension for its own.
    struct Case {
        const char* graphics;
        const char* says;
    };
    const Case cases[] = {
        {"vulkan", "blacklight: the headset cannot be drawn through Vulkan: the window's OpenGL"},
        {"auto",
         "blacklight: the headset can be drawn through neither Vulkan nor OpenGL (Vulkan: the window's "
         "OpenGL"},
    };
    const fs::path folder = FreshFolder("blacklight-xr-nobinding");
    const fs::path trace = folder / "trace.jsonl";
    // The runtime and the Vulkan driver are preloaded so that they stay loaded to the end and
    // what they hold then is reported against their names, which the suppressions name.
    std::ifstream in(TestRuntime().variables.at("XR_RUNTIME_JSON"));
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    std::string preload = manifest.is_discarded() ? "" : manifest["runtime"].value("library_path", "");
    if (auto icd = TestRuntime().variables.find("VK_ICD_FILENAMES"); icd != TestRuntime().variables.end()) {
        std::ifstream icdIn(icd->second);
        const nlohmann::json icdManifest = nlohmann::json::parse(icdIn, nullptr, false);
        if (!icdManifest.is_discarded())
            preload += " " + icdManifest["ICD"].value("library_path", "");
    }
    std::string environment;
    for (const auto& [name, value] : TestRuntime().variables)
        environment += name + "='" + value + "' ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        const fs::path err = folder / "stderr.txt";
        const std::string command =
            "env " + environment +
            "MESA_EXTENSION_OVERRIDE=-GL_EXT_memory_object_fd XRT_LOG=error LD_PRELOAD='" + preload +
            "' LSAN_OPTIONS=suppressions='" + BLACKLIGHT_SOURCE_DIR + "/tests/app/xr-runtime-leaks.supp' '" +
            BLACKLIGHT_PROGRAM + "' --xr --xr-graphics " + c.graphics +
            " --frames 5 --scene EscapeRoom --prefs '" + (folder / "prefs.json").string() + "' --trace '" +
            trace.string() + "' >/dev/null 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        std::ifstream errIn(err);
        std::vector<std::string> ours;
        std::string output;
        for (std::string line; std::getline(errIn, line);) {
            output += line + "\n";
            // The runtime prints lines of its own; the program's are its log and its error.
            if (line.starts_with("blacklight:") || line.starts_with("["))
                ours.push_back(line);
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        ASSERT_EQ(ours.size(), 1u) << "one line, no fallback run: " << output;
        EXPECT_TRUE(ours[0].starts_with(c.says)) << ours[0];
        EXPECT_NE(ours[0].find("it lacks GL_EXT_memory_object_fd"), std::string::npos) << ours[0];
        EXPECT_FALSE(fs::exists(trace)) << "no trace of a run that never began";
    }
    fs::remove_all(folder);
}

TEST(XrRun, HeadlessSessionTracksReadsActionsAndTakesHaptics) {
    if (!TestRuntime().whyNot.empty())
        GTEST_SKIP() << TestRuntime().whyNot;
    const SessionRun run = RunSession(true, 30);
    ExpectTrackedSession(run, 30);
    EXPECT_NE(run.summary.find("without graphics"), std::string::npos) << run.summary;
    for (const FrameSeen& frame : run.frames)
        EXPECT_FLOAT_EQ(frame.step, 0.02f) << "a headless session steps at its fixed frame time";
}
