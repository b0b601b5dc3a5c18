#include "app/Application.h"

#include "app/PlaytestReport.h"
#include "app/StoryBeats.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/CaptureAudioDevice.h"
#include "engine/core/Host.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/SceneFile.h"
#include "engine/core/StateTracer.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/DesktopSimulatorSource.h"
#include "engine/device/LocalTime.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RandomInputSource.h"
#include "engine/input/ReplayFile.h"
#include "engine/input/ReplayRecorder.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/render/gl/WindowHost.h"
#include "engine/xr/WorldHandReach.h"
#include "engine/xrruntime/OpenXrHost.h"
#include "game/GamePlugin.h"
#include "game/VRGameSettings.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace bl::app {
namespace {

/// The scripted player's pose before any input moves it: standing at the rig's origin, looking
/// ahead, hands in front at waist height (tracking space, metres). Without it the scripted head
/// would sit at the origin, in the floor.
void ScheduleStandingPose(ScriptedInputSource& input) {
    input.SetPose(0.0, InputDevice::Head, Vector3(0.0f, 1.6f, 0.0f), math::Identity());
    input.SetPose(0.0, InputDevice::LeftHand, Vector3(-0.2f, 1.1f, 0.3f), math::Identity());
    input.SetPose(0.0, InputDevice::RightHand, Vector3(0.2f, 1.1f, 0.3f), math::Identity());
}

/// Set by Ctrl-C (SIGINT) or SIGTERM: the host ends the run after the frame in progress, so that
/// the trace, the recording and the audio capture are closed whole.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = 1;
}

/// Catches Ctrl-C for the length of a run and restores what was there before.
class InterruptCatcher {
public:
    InterruptCatcher() {
        interrupted = 0;
        previousInt_ = std::signal(SIGINT, OnInterrupt);
        previousTerm_ = std::signal(SIGTERM, OnInterrupt);
    }
    ~InterruptCatcher() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

private:
    void (*previousInt_)(int) = SIG_DFL;
    void (*previousTerm_)(int) = SIG_DFL;
};

/// Mouse look speed from the stored setting: a full turn in that many pixels.
float LookSpeed(World& world) {
    return 360.0f / static_cast<float>(VRGameSettings::Of(world).MouseLookPixelsPerTurn());
}

/// The program's own fatal errors: one "blacklight: " line on standard error (the engine's log
/// of the run is "[level] text"), and an error event in the trace while one is written.
void ReportFatal(Trace& trace, const std::string& text) {
    std::fprintf(stderr, "blacklight: %s\n", text.c_str());
    if (trace.Enabled())
        trace.Emit("log", {{"level", "error"}, {"text", text}, {"context", ""}});
}

/// Removes an output file the run made but has nothing for; a device (/dev/null) stays.
void RemoveOwnFile(const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

} // namespace

std::vector<std::pair<std::string, std::string>> Application::RunSettings(World& world, const std::string& assets) const {
    std::string input = "the scripted player standing still";
    if (!options_.replay.empty())
        input = "replay " + options_.replay;
    else if (options_.randomInput)
        input = "random input, seed " + std::to_string(*options_.randomInput);
    else if (options_.xr)
        input = "the headset (OpenXR)";
    else if (!options_.headless)
        input = "keyboard and mouse (the desktop simulator)";
    char frameTime[64];
    if (options_.headless || options_.fixedDeltaTimeGiven)
        std::snprintf(frameTime, sizeof frameTime, "fixed, %.6g s", options_.fixedDeltaTime);
    else
        std::snprintf(frameTime, sizeof frameTime, "real time");
    return {{"input", input},
            {"first scene", options_.scene},
            {"played", options_.xr ? "in a headset" : options_.headless ? "headless" : "in the window"},
            {"frame time", frameTime},
            {"random seed", std::to_string(options_.seed)},
            {"clock time", options_.clockTime.empty() ? "the device's clock" : options_.clockTime},
            {"settings file", world.Store().FilePath()},
            {"assets folder", assets}};
}

int Application::Run() {
    // Before anything is opened: a trace over the replay would empty it before it is read.
    if (std::string error; !CheckFilesApart(options_, error)) {
        ReportFatal(trace_, error);
        return 2;
    }
    // Opened first, before the run can begin: a report that cannot be written fails at once.
    if (!options_.report.empty()) {
        reportFile_ = std::fopen(options_.report.c_str(), "w");
        if (!reportFile_) {
            ReportFatal(trace_, "cannot write the report file '" + options_.report + "': " + std::strerror(errno));
            return 1;
        }
    }
    StderrLogSink stderrSink;
    Log::AddSink(&stderrSink);
    bool tracing = false;
    if (!options_.trace.empty()) {
        if (!trace_.OpenFile(options_.trace)) {
            Log::RemoveSink(&stderrSink);
            if (reportFile_) {
                // Nothing ran: no empty report is left behind.
                std::fclose(reportFile_);
                reportFile_ = nullptr;
                RemoveOwnFile(options_.report);
            }
            ReportFatal(trace_, "cannot write the trace file '" + options_.trace + "': " + std::strerror(errno));
            return 1;
        }
        tracing = true;
    }
    int exitCode = 1;
    runBegun_ = false;
    if (!options_.headless && !OpenGlWindow::DisplayAvailable())
        // One line and a failure, never a silent headless run that a player would take for a hang.
        ReportFatal(trace_, 
            "no display to open the game window on (DISPLAY is not set): run with --headless, or under "
            "xvfb-run");
    else
        exitCode = RunWorld();

    // The world is gone by now, so its last messages are in the trace.
    if (tracing) {
        const bool written = trace_.Close();
        if (!written) {
            std::fprintf(stderr, "blacklight: %s\n", trace_.WriteError().c_str());
            if (exitCode == 0)
                exitCode = 1;
        } else if (!runBegun_) {
            // Nothing stood a run in it: a trace left behind would only be an empty file. Only a
            // file of our own making goes; a device (/dev/null) stays.
            struct stat file {};
            if (::stat(options_.trace.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
                std::error_code ignored;
                std::filesystem::remove(options_.trace, ignored);
            }
        }
    }
    if (reportFile_) {
        // Every write checked, and the close, which flushes: a report cut short is a failure.
        errno = 0;
        const bool written = reportMade_ &&
                             std::fwrite(reportHtml_.data(), 1, reportHtml_.size(), reportFile_) == reportHtml_.size() &&
                             std::fflush(reportFile_) == 0;
        const int writeError = errno;
        const bool closed = std::fclose(reportFile_) == 0;
        reportFile_ = nullptr;
        if (!reportMade_) {
            // The run ended before there was anything to tell: no empty page is left behind.
            RemoveOwnFile(options_.report);
        } else if (!written || !closed) {
            ReportFatal(trace_, "cannot write the report file '" + options_.report +
                                    "': " + std::strerror(writeError ? writeError : errno ? errno : EIO));
            if (exitCode == 0)
                exitCode = 1;
        }
    }
    // The story's beats are the run's output too: a full disk under them is a failed run.
    if (options_.beats && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
        ReportFatal(trace_, "cannot write the story's beats to standard output");
        if (exitCode == 0)
            exitCode = 1;
    }
    Log::RemoveSink(&stderrSink);
    return exitCode;
}

int Application::RunWorld() {
    // The window (and its OpenGL context) outlives the world, whose render device frees its
    // OpenGL objects when the world goes.
    std::unique_ptr<OpenGlWindow> window;
    if (!options_.headless) {
        std::string error;
        window = OpenGlWindow::Open({}, error);
        if (!window) {
            ReportFatal(trace_, error);
            return 1;
        }
    }
    // Made before the world, which holds it until the world is gone.
    ReplayRecorder recorder;
    World world(GamePlugins(), options_.seed);
    world.UseTrace(trace_);
    if (!options_.prefs.empty())
        world.Store().SetFilePath(options_.prefs);
    const std::string assets = ResolveAssetsFolder(options_.assets);
    InstallSceneFiles(world, assets);
    // Made before the first scene loads, so that its load is the first beat. The report hears
    // the beats too, printed or not.
    std::unique_ptr<PlaytestReport> report =
        reportFile_ ? std::make_unique<PlaytestReport>(world, RunSettings(world, assets)) : nullptr;
    std::unique_ptr<StoryBeats> beats =
        options_.beats || report ? std::make_unique<StoryBeats>(world, options_.beats ? stdout : nullptr) : nullptr;
    if (report)
        beats->onBeat = [&report](double time, const std::string& text) { report->Beat(time, text); };
    std::function<void(World&)> afterFrame = frameObserver_;
    if (beats)
        afterFrame = [&](World& w) {
            beats->AfterFrame(w);
            if (report)
                report->AfterFrame(w);
            if (frameObserver_)
                frameObserver_(w);
        };

    // A set clock belongs to this run's world only.
    LocalTime& localTime = world.Service<LocalTime>();
    if (LocalDateTime clock = localTime.Now(); LocalTime::ParseTimeOfDay(options_.clockTime, clock))
        localTime.Set(clock);

    std::string error;
    // The headset first, before anything else can print: without it the run says why in one
    // line and fails, and a player who asked for the headset never gets the desktop game instead.
    std::unique_ptr<OpenXrHost> xrHost;
    if (window && options_.xr) {
        auto device = std::make_unique<OpenGlRenderDevice>(*window, world);
        OpenGlRenderDevice& deviceRef = *device;
        world.System<RenderSystem>().SetDevice(std::move(device));
        OpenXrHostSettings settings;
        if (options_.frames)
            settings.frames = static_cast<std::uint64_t>(*options_.frames);
        settings.seconds = options_.seconds;
        settings.graphics = options_.xrGraphics == "vulkan"   ? XrGraphicsApi::Vulkan
                            : options_.xrGraphics == "opengl" ? XrGraphicsApi::OpenGl
                                                              : XrGraphicsApi::Auto;
        xrHost = OpenXrHost::Create(*window, deviceRef, world, settings, error);
    } else if (options_.xr) {
        OpenXrHostSettings settings;
        if (options_.frames)
            settings.frames = static_cast<std::uint64_t>(*options_.frames);
        settings.seconds = options_.seconds;
        settings.headlessFrameTime = options_.fixedDeltaTime;
        xrHost = OpenXrHost::CreateHeadless(world, settings, error);
    }
    if (options_.xr && !xrHost) {
        ReportFatal(trace_, error);
        return 1;
    }
    // From here on the run's own errors (a replay, a scene) are what its trace is for.
    runBegun_ = true;
    if (!options_.audioCapture.empty() &&
        !world.System<AudioSystem>().UseCaptureDevice(options_.audioCapture, error)) {
        ReportFatal(trace_, error);
        return 1;
    }
    if (window && options_.audioCapture.empty())
        world.System<AudioSystem>().UseOutputDevice();
    ScriptedInputSource& input = world.System<InputSystem>().Scripted();
    ScheduleStandingPose(input);
    // Scheduled after the standing pose, so that the replay's first lines replace it.
    if (!options_.replay.empty() && !LoadReplay(options_.replay, input, error)) {
        ReportFatal(trace_, error);
        return 2;
    }
    if (options_.randomInput)
        world.System<InputSystem>().SetSource(std::make_unique<RandomInputSource>(*options_.randomInput, &world));
    if (!options_.record.empty()) {
        if (!recorder.Open(options_.record, error)) {
            ReportFatal(trace_, error);
            return 1;
        }
        world.System<InputSystem>().SetRecorder(&recorder);
    }
    if (!world.Scenes().LoadSceneNow(options_.scene, &error)) {
        if (!world.Scenes().CanLoad(options_.scene))
            error += " (assets folder '" + assets + "')";
        ReportFatal(trace_, error);
        return 1;
    }
    std::uint64_t frames = 0;
    bool windowClosed = false;
    // A quit asked for in a frame ends the run after that frame, whichever host runs it; so does
    // Ctrl-C, after the frame in progress.
    InterruptCatcher catcher;
    auto quitRequested = [&world] { return world.QuitRequested() || interrupted != 0; };
    if (xrHost) {
        OpenXrHost* host = xrHost.get();
        headset_ = host;
        // The story's beats are told for a headset run too.
        host->afterFrame = afterFrame;
        host->shouldStop = quitRequested;
        frames = host->Run(world);
        headset_ = nullptr;
        const OpenXrHostStats& stats = host->Stats();
        char summary[200];
        if (options_.headless)
            std::snprintf(summary, sizeof summary, "OpenXR: a session without graphics, tracked in the %s space",
                          stats.baseSpace.c_str());
        else
            std::snprintf(summary, sizeof summary,
                          "OpenXR: %llu frames submitted, %llu accepted, %d x %d per eye, tracked in the %s space, "
                          "drawn through %s",
                          static_cast<unsigned long long>(stats.framesSubmitted),
                          static_cast<unsigned long long>(stats.framesAccepted), stats.eyeWidth, stats.eyeHeight,
                          stats.baseSpace.c_str(), stats.graphics.c_str());
        Log::Info(summary);
        if (!host->Error().empty()) {
            ReportFatal(trace_, host->Error());
            return 1;
        }
    } else if (window) {
        auto device = std::make_unique<OpenGlRenderDevice>(*window, world);
        OpenGlRenderDevice& deviceRef = *device;
        world.System<RenderSystem>().SetDevice(std::move(device));
        // A replay drives the player by itself; otherwise the keyboard and mouse do.
        DesktopSimulatorSource* simulator = nullptr;
        WorldHandReach reach(world);
        if (options_.replay.empty()) {
            auto source = std::make_unique<DesktopSimulatorSource>(*window);
            simulator = source.get();
            simulator->reach = &reach;
            simulator->lookSpeed = LookSpeed(world);
            // A change of the setting during the run applies at once.
            VRGameSettings::Of(world).SettingsChanged.Add(
                [simulator, &world] { simulator->lookSpeed = LookSpeed(world); });
            world.System<InputSystem>().SetSource(std::move(source));
        }
        WindowHostSettings settings;
        if (options_.fixedDeltaTimeGiven)
            settings.fixedStep = options_.fixedDeltaTime;
        if (options_.frames)
            settings.frames = static_cast<std::uint64_t>(*options_.frames);
        settings.seconds = options_.seconds;
        settings.screenshot = options_.screenshot;
        WindowHost host(*window, deviceRef, simulator, settings);
        host.afterFrame = afterFrame;
        host.shouldStop = quitRequested;
        frames = host.Run(world);
        if (simulator)
            simulator->reach = nullptr; // the reach goes with this block; the world stays a while
        windowClosed = window->ShouldClose();
        if (!host.Error().empty()) {
            ReportFatal(trace_, host.Error());
            return 1;
        }
    } else {
        HeadlessHost host(static_cast<std::uint64_t>(options_.FrameCount()), options_.fixedDeltaTime);
        host.afterFrame = afterFrame;
        host.shouldStop = quitRequested;
        frames = host.Run(world);
    }
    if (world.QuitRequested()) {
        char quit[128];
        std::snprintf(quit, sizeof quit, "Quit requested: the program ends after frame %llu",
                      static_cast<unsigned long long>(frames));
        Log::Info(quit);
    }
    const bool wasInterrupted = interrupted != 0;
    if (wasInterrupted)
        Log::Info("Interrupted: the run ends after the frame in progress");
    world.System<InputSystem>().SetRecorder(nullptr);
    if (std::string recordError; !recorder.Close(recordError)) {
        ReportFatal(trace_, recordError);
        return 1;
    }
    if (beats)
        beats->Finish(frames, world.QuitRequested());
    if (report) {
        reportHtml_ = report->Html(frames);
        reportMade_ = true;
    }
    char summary[128];
    std::snprintf(summary, sizeof summary, "Run finished after %llu frames, %.2f s of game time",
                  static_cast<unsigned long long>(frames), world.GetClock().time);
    Log::Info(summary);
    if (auto* capture = dynamic_cast<CaptureAudioDevice*>(&world.System<AudioSystem>().Device());
        capture && !capture->Finish(error)) {
        ReportFatal(trace_, error);
        return 1;
    }
    // Only the game (a quit), the player (closing the window) or the runtime (ending the
    // session) may end a run early; a run cut short otherwise is no success. The tolerance is
    // a frame time's rounding, not a frame.
    const double gameTime = world.GetClock().time;
    if (options_.seconds && !xrHost && !windowClosed && !world.QuitRequested() && !wasInterrupted &&
        gameTime < *options_.seconds - 1e-6 * (1.0 + *options_.seconds)) {
        char shortRun[160];
        std::snprintf(shortRun, sizeof shortRun,
                      "the run ended after %.6g s of game time, short of the %.6g s asked", gameTime,
                      *options_.seconds);
        ReportFatal(trace_, shortRun);
        return 1;
    }
    return 0;
}

} // namespace bl::app
