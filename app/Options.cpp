/*
 * Turns the command line into a checked Options value and answers the questions the run asks of it
 * before it starts. ParseOptions reads the arguments one by one, then refuses combinations that
 * contradict each other. It opens no files, so Application::Run calls CheckFilesApart before it
 * opens its own, and RunWorld resolves the assets folder when it sets up the world. FrameCount
 * turns the chosen length into steps for the headless host. Failures come back as false with one
 * sentence in the error string; nothing is printed here.
 */
#include "app/Options.h"

#include "engine/core/KeyValueStore.h"
#include "engine/core/Time.h"
#include "engine/device/LocalTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace bl::app {
namespace {

// The --fixed-dt check uses its own constant; this stops the build if the engine's limit moves
// away from it. The "1/3" in the error text is plain text and has to be changed by hand.
static_assert(Clock{}.maximumDeltaTime == MaxFixedDeltaTime, "--fixed-dt stops at the world's longest step");

// Takes the whole text or nothing: "5s" stops before the end and fails, as do leading spaces and a
// plus sign. std::from_chars also reads "inf" and "nan", which the isfinite test turns away, so
// callers can compare ranges without meeting a NaN. After a failure, out may already hold the part
// that was read.
bool ParseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [stop, status] = std::from_chars(text.data(), end, out);
    return status == std::errc() && stop == end && std::isfinite(out);
}

// Decimal only, and a value too large for Integer fails instead of wrapping. The type decides
// about signs: "-1" fails for an unsigned type but is read for a signed one, so a caller with an
// int tests for negatives itself.
template <class Integer> bool ParseInteger(const std::string& text, Integer& out) {
    const char* end = text.data() + text.size();
    auto [stop, status] = std::from_chars(text.data(), end, out);
    return status == std::errc() && stop == end;
}

} // namespace

// An explicit frame count is used as it is. Otherwise a part step at the end counts as a whole
// one: 1 s at 0.3 s gives 3.33, so 4 frames, and the run does not stop short of its seconds.
std::int64_t Options::FrameCount() const {
    if (frames)
        return *frames;
    // Zero seconds is a given value, not a missing one: the quotient less the hair rounds up to 0
    // frames, while no value at all means 5 s.
    const double runSeconds = seconds.value_or(5.0);
    // A hair below the exact quotient so that 5 s at 1/72 s is 360 frames, not 361. The option
    // ranges keep the quotient below 1e10, well inside the type.
    return static_cast<std::int64_t>(std::ceil(runSeconds / fixedDeltaTime - 1e-6));
}

// Kept by hand beside ParseOptions: a new option, default or range has to be changed here as well,
// since nothing ties the two together.
std::string Usage() {
    return "Usage: blacklight [options]\n"
           "\n"
           "Runs the game in a window, played with keyboard and mouse through a simulated\n"
           "headset (F1 in the window lists the keys), or headless.\n"
           "\n"
           "Options:\n"
           "  --headless          run without a window at a fixed frame time\n"
           "  --xr                play in a headset through the OpenXR runtime; the window\n"
           "                      mirrors the left eye (with --headless: a session without\n"
           "                      graphics, tracking and input only, at the --fixed-dt step)\n"
           "  --xr-graphics API   how the headset is drawn: auto (default: Vulkan where the\n"
           "                      runtime and the drivers offer it, else OpenGL), vulkan or\n"
           "                      opengl\n"
           "  --fixed-dt S        frame time of a headless run in seconds (default 1/72); in\n"
           "                      the window, step at this fixed time instead of real time\n"
           "  --seconds S         run for S seconds of game time (headless default 5; the\n"
           "                      window runs until it is closed)\n"
           "  --frames N          run for N frames (instead of --seconds)\n"
           "  --screenshot FILE.png\n"
           "                      write the last frame of a window run as a PNG file\n"
           "  --scene NAME        the first scene (default MainMenu)\n"
           "  --seed N            seed of the random source (default 1)\n"
           "  --prefs PATH        the settings file (default ~/.config/blacklight/prefs.json)\n"
           "  --trace FILE        write the run's trace to FILE, one JSON object per line\n"
           "  --replay FILE       drive the player's head, hands and controls from a replay\n"
           "                      file (JSON lines of scripted input)\n"
           "  --record FILE.jsonl write what drives the player (keyboard and mouse, a headset)\n"
           "                      as a replay file that --replay plays back\n"
           "  --random-input SEED drive head, hands and every control with seeded random\n"
           "                      motion and presses (instead of --replay)\n"
           "  --audio-capture FILE.wav\n"
           "                      mix everything heard into a stereo WAV file at game-time\n"
           "                      pace (the same run writes the same file)\n"
           "  --clock-time HH:MM:SS\n"
           "                      the time of day the clocks show at the start, running on\n"
           "                      with game time (default: the device's clock)\n"
           "  --assets DIR        the assets folder (default $BLACKLIGHT_ASSETS, else the\n"
           "                      source tree's assets folder, else ./assets)\n"
           "  --beats             print the story's beats with their game times as it plays,\n"
           "                      then the game time against the wall time\n"
           "  --report FILE.html  write a playtest report of the run: its beats and scares,\n"
           "                      whether each scare's creature was in view, a map of the\n"
           "                      player's path and gaze, the settings in force\n"
           "  --scene-schema      write the JSON Schema of scene files to standard output\n"
           "                      and exit\n"
           "  --check SCENE.json  check a scene file and its templates without running it,\n"
           "                      printing every fault found, and exit (1 when any)\n"
           "  -h, --help          print this text and exit\n"
           "\n"
           "Values may also be written --option=value.\n";
}

// Expects the arguments without the program's name, as the first is already read as an option. A
// repeated option with a value keeps its last one. On failure options may be partly filled and
// should not be used; on success error is left untouched. --help does not end the parsing, so a
// bad option after it still fails.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    auto fail = [&](const std::string& reason) {
        error = reason;
        return false;
    };
    // Remembers that the option was written, because an explicit "auto" could not be told from the
    // default by its value.
    bool xrGraphicsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--trace=a=b" names the file "a=b". An argument without
        // the leading "--" stays whole.
        if (std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
        }

        // -h is the short form everyone tries first.
        if (name == "-h")
            name = "--help";
        // The last arm of the choice below is help, so a flag added to this condition also needs
        // an arm of its own, or it would switch on the help text.
        if (name == "--headless" || name == "--help" || name == "--xr" || name == "--beats" ||
            name == "--scene-schema") {
            // Tests for the presence of a value, not its content, so "--headless=" is refused too.
            if (inlineValue)
                return fail("option " + name + " takes no value");
            (name == "--headless"       ? options.headless
             : name == "--xr"           ? options.xr
             : name == "--beats"        ? options.beats
             : name == "--scene-schema" ? options.sceneSchema
                                        : options.help) = true;
            continue;
        }

        // A name listed here also needs a branch in the chain below, whose final else stores the
        // value as the assets folder.
        static const char* const valued[] = {"--fixed-dt",      "--seconds",    "--frames",     "--scene",
                                             "--seed",          "--prefs",      "--trace",      "--replay",
                                             "--assets",        "--audio-capture", "--screenshot", "--clock-time",
                                             "--random-input",  "--xr-graphics", "--report",     "--check",
                                             "--record"};
        // Checked before a value is taken, so an unknown option does not swallow its neighbour.
        // Stray words end here too: in "--headless yes" it is "yes" that is reported.
        if (std::find(std::begin(valued), std::end(valued), name) == std::end(valued))
            return fail("unknown option '" + arguments[i] + "'");
        std::string value;
        // A following argument that starts with "--" is taken as the next option, so "--trace
        // --beats" reports a missing value; a file of such a name needs the '=' form. A single
        // dash is let through, which lets "--seconds -5" reach its range check.
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) {
            // Moves the loop's own index, so that the value is not read again as an option.
            value = arguments[++i];
        } else {
            return fail("option " + name + " needs a value");
        }
        // An empty string in Options means "not given", so an empty value would silently drop the
        // option.
        if (value.empty())
            return fail("option " + name + " needs a value");

        if (name == "--fixed-dt") {
            double seconds = 0;
            // Checked as the float the world steps with: a value that passes as a double may
            // round to 0, and one above the world's longest step would be cut to it each frame.
            if (!ParseNumber(value, seconds) || seconds < MinFixedDeltaTime ||
                static_cast<float>(seconds) > MaxFixedDeltaTime)
                return fail("--fixed-dt takes a frame time in seconds from 0.0001 to 1/3, not '" + value +
                            "'");
            options.fixedDeltaTime = static_cast<float>(seconds);
            // The step has a value even when none was asked for; this flag tells a window run to
            // use it instead of real time.
            options.fixedDeltaTimeGiven = true;
        } else if (name == "--seconds") {
            double seconds = 0;
            if (!ParseNumber(value, seconds) || seconds < 0 || seconds > MaxSeconds)
                return fail("--seconds takes a number of seconds from 0 to 1000000, not '" + value + "'");
            options.seconds = seconds;
        } else if (name == "--frames") {
            int frames = 0;
            // The parser accepts a minus sign for an int, hence the second test; 2147483648
            // already fails in the parser.
            if (!ParseInteger(value, frames) || frames < 0)
                return fail("--frames takes a whole number of frames from 0 to 2147483647, not '" + value +
                            "'");
            options.frames = frames;
        } else if (name == "--seed") {
            std::uint32_t seed = 0;
            if (!ParseInteger(value, seed))
                return fail("--seed takes a whole number from 0 to 4294967295, not '" + value + "'");
            options.seed = seed;
        } else if (name == "--random-input") {
            std::uint32_t seed = 0;
            if (!ParseInteger(value, seed))
                return fail("--random-input takes a seed from 0 to 4294967295, not '" + value + "'");
            // Held as an optional, so seed 0 still counts as asking for random input.
            options.randomInput = seed;
        } else if (name == "--xr-graphics") {
            // RunWorld treats any name but "vulkan" and "opengl" as the automatic choice, so a
            // misspelling has to be caught here.
            if (value != "auto" && value != "vulkan" && value != "opengl")
                return fail("--xr-graphics takes auto, vulkan or opengl, not '" + value + "'");
            options.xrGraphics = value;
            xrGraphicsGiven = true;
        } else if (name == "--scene") {
            options.scene = value;
        } else if (name == "--prefs") {
            options.prefs = value;
        } else if (name == "--trace") {
            options.trace = value;
        } else if (name == "--replay") {
            options.replay = value;
        } else if (name == "--record") {
            options.record = value;
        } else if (name == "--audio-capture") {
            options.audioCapture = value;
        } else if (name == "--screenshot") {
            options.screenshot = value;
        } else if (name == "--report") {
            options.report = value;
        } else if (name == "--check") {
            options.check = value;
        } else if (name == "--clock-time") {
            // Parsed only to check it. The text is what is kept, and RunWorld parses it again into
            // the current reading of the world's clock.
            LocalDateTime parsed;
            if (!LocalTime::ParseTimeOfDay(value, parsed))
                return fail("--clock-time takes a time of day HH:MM:SS (00:00:00 to 23:59:59), not '" + value + "'");
            options.clockTime = value;
        } else {
            options.assets = value;
        }
    }
    // The combinations are checked after the loop, so the order of the options on the command line
    // does not matter.
    if (options.seconds && options.frames)
        return fail("give --seconds or --frames, not both");
    // A headless headset run is exempt, as it takes its frame time from this option.
    if (options.xr && !options.headless && options.fixedDeltaTimeGiven)
        return fail("--xr steps at the headset's display times: leave out --fixed-dt (or add --headless)");
    if (xrGraphicsGiven && !options.xr)
        return fail("--xr-graphics is for a headset run: add --xr");
    if (xrGraphicsGiven && options.headless)
        return fail("a session without graphics draws nothing: leave out --xr-graphics (or --headless)");
    // The next check would refuse this as well; coming first, this one leaves out the xvfb-run
    // hint for a headset run.
    if (options.xr && options.headless && !options.screenshot.empty())
        return fail("--screenshot needs the window: leave out --headless");
    if (options.headless && !options.screenshot.empty())
        return fail("--screenshot needs the window: leave out --headless (use xvfb-run without a display)");
    if (options.randomInput && !options.replay.empty())
        return fail("give --replay or --random-input, not both");
    if (options.sceneSchema && !options.check.empty())
        return fail("give --scene-schema or --check, not both");
    return true;
}

// Compares each pair of files the run would use. Only --replay is purely read, so any pair has at
// least one file that is written. It has to run before the first file is opened, since opening for
// writing empties it.
bool CheckFilesApart(const Options& options, std::string& error) {
    struct File {
        std::string what;
        std::string path;
    };
    std::vector<File> files;
    // Only the first entry spells out its type; the loop deduces the list's type from it, so it
    // has to stay typed if the order changes.
    for (const auto& [what, path] : {std::pair<const char*, const std::string*>{"--trace", &options.trace},
                                     {"--audio-capture", &options.audioCapture},
                                     {"--screenshot", &options.screenshot},
                                     {"--report", &options.report},
                                     {"--replay", &options.replay},
                                     {"--record", &options.record}})
        if (!path->empty())
            files.push_back({what, *path});
    // The settings file is read and written even when not named: the player's own one.
    files.push_back(options.prefs.empty() ? File{"the settings file", KeyValueStore::DefaultFilePath()}
                                          : File{"--prefs", options.prefs});

    // Compares the files rather than their names: stat follows links, so a symbolic or hard link
    // to the trace counts as the trace.
    auto sameFile = [](const std::string& a, const std::string& b) {
        struct stat first {};
        struct stat second {};
        const bool firstExists = ::stat(a.c_str(), &first) == 0;
        const bool secondExists = ::stat(b.c_str(), &second) == 0;
        if (firstExists && secondExists)
            // Writing twice to a device or a pipe (/dev/null) destroys nothing.
            return S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
        // With just one of them found, they are taken as two files.
        if (firstExists || secondExists)
            return false;
        // Absolute first: a relative path none of whose folders exists would stay relative.
        std::error_code failure;
        // Neither file exists yet, so there is no inode to compare. Links in the existing part of
        // the path are resolved and the rest is tidied, so "out.json" and "./out.json" come out
        // equal.
        const std::filesystem::path firstPath =
            std::filesystem::weakly_canonical(std::filesystem::absolute(a, failure), failure);
        // A path that cannot be resolved counts as different, so it does not stop the run here.
        if (failure)
            return false;
        const std::filesystem::path secondPath =
            std::filesystem::weakly_canonical(std::filesystem::absolute(b, failure), failure);
        return !failure && firstPath == secondPath;
    };
    // Starting at i + 1 meets each pair once and no file against itself: at most 21 pairs for
    // seven files. The first match is the one reported.
    for (std::size_t i = 0; i < files.size(); ++i)
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (sameFile(files[i].path, files[j].path)) {
                error = files[i].what + " '" + files[i].path + "' and " + files[j].what + " '" +
                        files[j].path +
                        "' are the same file: writing the one would destroy the other; give another file";
                return false;
            }
    return true;
}

// The first source that applies wins: the option, the environment, the folder built in, then the
// working directory. The option and the variable are returned without a look at the disk, so a
// wrong folder shows up when the first scene fails to load, with the folder named in that error.
std::string ResolveAssetsFolder(const std::string& option) {
    if (!option.empty())
        return option;
    // A variable set to nothing counts as not set.
    if (const char* variable = std::getenv("BLACKLIGHT_ASSETS"); variable && *variable)
        return variable;
#ifdef BLACKLIGHT_SOURCE_ASSETS
    // The built-in folder is used only while it exists. The error_code form gives false instead of
    // throwing when the path cannot be examined.
    if (std::error_code error; std::filesystem::is_directory(BLACKLIGHT_SOURCE_ASSETS, error))
        return BLACKLIGHT_SOURCE_ASSETS;
#endif
    // Relative, so it depends on the directory the program is started from.
    return "assets";
}

} // namespace bl::app
