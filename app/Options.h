#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bl::app {

/// Shortest --fixed-dt, seconds: below it a second of game time is more frames than is sensible.
inline constexpr double MinFixedDeltaTime = 1e-4;
/// Longest --fixed-dt, seconds: the world's longest frame step (Clock::maximumDeltaTime).
inline constexpr float MaxFixedDeltaTime = 1.0f / 3.0f;
/// Longest --seconds (about 11.6 days of game time).
inline constexpr double MaxSeconds = 1e6;

/// What the `blacklight` command line asks for.
struct Options {
    /// Run without a window at a fixed frame time.
    bool headless = false;
    /// Play in a headset through the OpenXR runtime (the window mirrors one eye). With
    /// `headless`, a session without graphics where the runtime offers one: tracking and input
    /// only, stepped at `fixedDeltaTime` in real time.
    bool xr = false;
    /// = "auto". The graphics API of a headset session with a window: "vulkan", "opengl", or
    /// "auto" for Vulkan where the runtime and the drivers offer it, else OpenGL.
    std::string xrGraphics = "auto";
    /// = 1/72 s. Frame time of a headless run, seconds.
    float fixedDeltaTime = 1.0f / 72.0f;
    /// Whether --fixed-dt was given: a window run then steps at that fixed time, not real time.
    bool fixedDeltaTimeGiven = false;
    /// Run length in game seconds (5 when neither this nor `frames` is given; a window run
    /// without either lasts until its window closes).
    std::optional<double> seconds;
    /// Run length in frames.
    std::optional<int> frames;
    /// A PNG file that receives the last frame of a window run; empty for none.
    std::string screenshot;
    /// = "MainMenu". The first scene.
    std::string scene = "MainMenu";
    /// = 1. Seed of the world's random source.
    std::uint32_t seed = 1;
    /// The settings file; empty for the store's default file.
    std::string prefs;
    /// The trace file (JSON lines); empty for no trace.
    std::string trace;
    /// A replay file (JSON lines of scripted input) that drives the player; empty for none.
    std::string replay;
    /// A replay file that receives what drives the player, frame by frame; empty for none.
    std::string record;
    /// Seed of a random player that drives head, hands and every control (soak runs); none for
    /// the scripted player. Not together with `replay`.
    std::optional<std::uint32_t> randomInput;
    /// A WAV file that receives everything heard during the run, mixed at game-time pace; empty
    /// for none.
    std::string audioCapture;
    /// "HH:MM:SS": the time of day the game's clocks show at the start of the run, running on
    /// with game time; empty for the device's clock.
    std::string clockTime;
    /// The assets folder; empty to look it up (see ResolveAssetsFolder).
    std::string assets;
    /// Tell the story on standard output as it plays: one line per beat with its game time, and
    /// a last line with the game time, the wall time and the most expensive frame.
    bool beats = false;
    /// Print the usage and exit.
    bool help = false;
    /// Write the JSON Schema of scene files for the registered types to standard output and exit.
    bool sceneSchema = false;
    /// A scene file to check (with its templates) without running it; empty for none.
    std::string check;
    /// An HTML file that receives the playtest report of the run; empty for none.
    std::string report;

    /// Frames to run: `frames`, else `seconds` (default 5) at the fixed frame time, rounded up.
    std::int64_t FrameCount() const;
};

/// The usage text, with every option.
std::string Usage();

/// Parses the arguments after the program name. False with a one-line reason for an unknown
/// option, a missing, malformed or out-of-range value, or both --seconds and --frames.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

/// Checks that no two of the run's files (the trace, the audio capture, the screenshot, the
/// report, the replay and the settings file, given or default) are one file, so that writing one cannot
/// destroy another. Compares the files themselves where they exist (device and inode, through
/// links), else their canonical paths; devices and pipes are never refused. False with a
/// one-line reason naming both options and files.
bool CheckFilesApart(const Options& options, std::string& error);

/// The assets folder: `option` when given, else $BLACKLIGHT_ASSETS when set, else the source
/// tree's assets folder compiled into the program when it exists, else "./assets".
std::string ResolveAssetsFolder(const std::string& option);

} // namespace bl::app
