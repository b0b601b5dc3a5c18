/*
 * Turns a replay text, one JSON object per line, into scripted input events and schedules them on
 * a source. Each line passes size and nesting limits before its keys, types and ranges are
 * checked, and becomes either a pose event or a control event. The first bad line ends the parse
 * with its number and a reason, and since scheduling comes last, a rejected file leaves the source
 * untouched.
 */
#include "engine/input/ReplayFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace bl {
namespace {

using nlohmann::json;

/// Lists and objects a line may nest: the line, a pose, a vector.
constexpr int kMaxLineDepth = 3;
/// Longest line accepted: a line is one change of a few numbers and names; a line of megabytes
/// (one long string) is refused before the parser copies it.
constexpr std::size_t kMaxLineBytes = 1u << 20;

/// A number that a float holds as a finite value; a larger one would turn into infinity and
/// reach the scene as a NaN pose or control value.
bool FitsFloat(const json& value) {
    // The test runs on the double, before any narrowing: 1e39 is finite as a double but beyond the
    // float maximum of about 3.4e38, so it is refused.
    const double number = value.get<double>();
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
}

std::string OutOfRange(const json& value) {
    return "the number " + value.dump() + " is outside the range of a float";
}

/// Reads `count` numbers; false with "" in `range` for the wrong shape, or the reason for a
/// number beyond a float.
bool ReadNumbers(const json& value, int count, float* out, std::string& range) {
    // The array test comes first because size() also answers for other kinds of value. On failure
    // `out` may be partly filled, so callers use it only after true.
    if (!value.is_array() || static_cast<int>(value.size()) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (!value[i].is_number())
            return false;
        if (!FitsFloat(value[i])) {
            range = OutOfRange(value[i]);
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

// Reads "position" and "rotation" of a pose object; the caller has checked the keys.
bool ReadPose(const json& object, ScriptedInputEvent& event, std::string& error) {
    if (object.contains("position")) {
        float v[3];
        std::string range;
        if (!ReadNumbers(object["position"], 3, v, range)) {
            // An empty `range` means the shape was wrong, so the expected form is shown; otherwise
            // the text names the offending number.
            error = range.empty() ? "\"position\" must be [x, y, z] in metres" : "\"position\": " + range;
            return false;
        }
        // The flags record which parts the line gave, so a pose with only a rotation can be told
        // from one placed at the origin.
        event.hasPosition = true;
        event.position = Vector3(v[0], v[1], v[2]);
    }
    if (object.contains("rotation")) {
        float v[3];
        std::string range;
        if (!ReadNumbers(object["rotation"], 3, v, range)) {
            error = range.empty() ? "\"rotation\" must be Euler angles [x, y, z] in degrees"
                                  : "\"rotation\": " + range;
            return false;
        }
        event.hasRotation = true;
        event.rotation = math::Euler(v[0], v[1], v[2]);
    }
    if (!event.hasPosition && !event.hasRotation) {
        error = "a pose needs \"position\" or \"rotation\"";
        return false;
    }
    return true;
}

bool CheckKeys(const json& object, std::initializer_list<const char*> allowed, std::string& error) {
    // Refusing unknown keys turns a misspelling such as "positon" into an error instead of a
    // silently ignored value.
    for (const auto& [key, value] : object.items()) {
        bool known = false;
        for (const char* name : allowed)
            known = known || key == name;
        if (!known) {
            error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    return true;
}

bool ParseLine(const json& line, ScriptedInputEvent& event, std::string& error) {
    if (!line.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    // Presence is tested before the lookup, since operator[] on a const json object requires the
    // key to exist.
    if (!line.contains("t") || !line["t"].is_number()) {
        error = "missing time \"t\" (seconds)";
        return false;
    }
    event.time = line["t"].get<double>();
    if (!std::isfinite(event.time)) {
        error = "time \"t\" must be a finite number of seconds";
        return false;
    }
    if (event.time < 0) {
        error = "time \"t\" must not be negative";
        return false;
    }
    const bool head = line.contains("head");
    const bool hand = line.contains("hand");
    // Equal flags mean both keys or neither, and the message is picked from which of the two it
    // was.
    if (head == hand) {
        error = head ? "a line has either \"head\" or \"hand\", not both" : "expected \"head\" or \"hand\"";
        return false;
    }
    if (head) {
        if (!CheckKeys(line, {"t", "head"}, error))
            return false;
        const json& pose = line["head"];
        if (!pose.is_object()) {
            error = "\"head\" must be an object with \"position\" and/or \"rotation\"";
            return false;
        }
        if (!CheckKeys(pose, {"position", "rotation"}, error))
            return false;
        event.kind = ScriptedInputEvent::Kind::Pose;
        event.device = InputDevice::Head;
        return ReadPose(pose, event, error);
    }

    const json& handName = line["hand"];
    if (handName == "left")
        event.device = InputDevice::LeftHand;
    else if (handName == "right")
        event.device = InputDevice::RightHand;
    else {
        error = "\"hand\" must be \"left\" or \"right\"";
        return false;
    }
    // Without "control" the line is a pose, and its parts sit beside "hand" rather than in a
    // nested object. A line with "hand" and "value" but no "control" therefore fails on the
    // unknown key "value".
    if (!line.contains("control")) {
        if (!CheckKeys(line, {"t", "hand", "position", "rotation"}, error))
            return false;
        event.kind = ScriptedInputEvent::Kind::Pose;
        return ReadPose(line, event, error);
    }

    if (!CheckKeys(line, {"t", "hand", "control", "value"}, error))
        return false;
    event.kind = ScriptedInputEvent::Kind::Control;
    const json& control = line["control"];
    // The string test must come first, because get<std::string>() throws on another type. Pose is
    // an InputControl too, but it has no value to replay, so it is refused even when the name
    // parses.
    if (!control.is_string() || !ParseInputControl(control.get<std::string>(), event.control) ||
        event.control == InputControl::Pose) {
        error = "unknown control " + control.dump() +
                " (expected grip, trigger, thumbstick, primaryButton, secondaryButton, menuButton or "
                "thumbstickClick)";
        return false;
    }
    if (!line.contains("value")) {
        error = "missing \"value\"";
        return false;
    }
    const json& value = line["value"];
    // The thumbstick alone needs two axes. Other controls put their value in x and leave y at 0,
    // so true becomes (1, 0) and 0.4 becomes (0.4, 0).
    if (event.control == InputControl::Thumbstick) {
        float v[2];
        std::string range;
        if (!ReadNumbers(value, 2, v, range)) {
            error = range.empty() ? "the thumbstick's \"value\" must be [x, y]" : "\"value\": " + range;
            return false;
        }
        event.value = Vector2(v[0], v[1]);
    } else if (value.is_number()) {
        if (!FitsFloat(value)) {
            error = "\"value\": " + OutOfRange(value);
            return false;
        }
        event.value = Vector2(value.get<float>(), 0.0f);
    } else if (value.is_boolean()) {
        event.value = Vector2(value.get<bool>() ? 1.0f : 0.0f, 0.0f);
    } else {
        error = "\"value\" of " + control.get<std::string>() + " must be a number or true/false";
        return false;
    }
    return true;
}

} // namespace

std::optional<std::vector<ScriptedInputEvent>> ReplayFile::Parse(std::string_view text, std::string& error) {
    std::vector<ScriptedInputEvent> events;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // With `<=`, the text after the last newline is still visited, even when empty. For "a\nb"
    // (size 3) start goes 0, 2, 4 and the loop ends; an empty text counts as one blank line and
    // gives an empty list.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Blank lines are counted before they are skipped, so the number in an error matches what
        // an editor shows.
        ++lineNumber;
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        std::string reason;
        ScriptedInputEvent event;
        // The parser takes a NUL byte for the end of the text, so junk after one would pass.
        if (line.size() > kMaxLineBytes) {
            reason = "the line is " + std::to_string(line.size()) + " bytes long (at most " +
                     std::to_string(kMaxLineBytes) + " accepted)";
        } else if (line.find('\0') != std::string_view::npos) {
            reason = "not valid JSON (a NUL byte)";
        } else {
            bool tooDeep = false;
            // Deeper values are dropped as they are read (the parser does not recurse), and the
            // line refused, so no later step meets a deep value.
            auto depthCheck = [&tooDeep](int depth, json::parse_event_t event, json&) {
                // Depth counts from 0 at the outermost value: in a head line the object is 0, the
                // pose 1 and the position list 2. A list or object opening at depth 3 is the first
                // one refused.
                if ((event == json::parse_event_t::object_start ||
                     event == json::parse_event_t::array_start) &&
                    depth >= kMaxLineDepth)
                    tooDeep = true;
                return !tooDeep;
            };
            // The last argument turns exceptions off, so malformed text comes back as a discarded
            // value. Nesting is tested first, because the callback's refusals also alter the
            // result and would otherwise be reported as a different mistake.
            json parsed = json::parse(line, depthCheck, false);
            if (tooDeep)
                reason = "lists and objects nest deeper than " + std::to_string(kMaxLineDepth) + " levels";
            else if (parsed.is_discarded())
                reason = "not valid JSON";
            else
                ParseLine(parsed, event, reason);
        }
        // ParseLine's return value can be ignored because each of its failures fills in the
        // reason; an empty reason means the event is complete.
        if (!reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        // Events keep the order of the file; their times are not compared with one another here.
        events.push_back(event);
    }
    return events;
}

bool LoadReplay(const std::string& path, ScriptedInputSource& source, std::string& error) {
    // A folder opens as a stream that reads nothing, which would run with no input at all.
    std::error_code status;
    // The error_code overload does not throw. A path that cannot be examined gives false and is
    // left for the open below to report.
    if (std::filesystem::is_directory(path, status)) {
        error = "cannot open replay file '" + path + "' (it is a folder)";
        return false;
    }
    // Binary mode leaves line endings as they are; the \r of a Windows line ending counts as
    // whitespace both in the blank-line test and in JSON.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open replay file '" + path + "'";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string reason;
    // The temporary string lives until Parse returns, which is long enough because the events hold
    // no views into the text.
    auto events = ReplayFile::Parse(text.str(), reason);
    if (!events) {
        error = path + ": " + reason;
        return false;
    }
    source.Schedule(*events);
    return true;
}

} // namespace bl
