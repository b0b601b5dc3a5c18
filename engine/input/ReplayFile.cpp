#include "engine/input/ReplayFile.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <type_traits>

namespace bl {
namespace {

using nlohmann::json;

/// Lists and objects a line may nest: the line, a pose, a vector.
constexpr int kMaxLineDepth = 3;
/// Bytes read from the file at a time.
constexpr std::size_t kChunkBytes = 64u << 10;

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

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string TooLong(std::size_t maxLineBytes) {
    return "the line is longer than " + std::to_string(maxLineBytes) + " bytes, the most a line may have";
}

/// Reads one line that is not blank; false with the reason.
bool ParseText(std::string_view line, ScriptedInputEvent& event, std::string& reason) {
    // The parser takes a NUL byte for the end of the text, so junk after one would pass.
    if (line.find('\0') != std::string_view::npos) {
        reason = "not valid JSON (a NUL byte)";
        return false;
    }
    bool tooDeep = false;
    // Deeper values are dropped as they are read (the parser does not recurse), and the line
    // refused, so no later step meets a deep value.
    auto depthCheck = [&tooDeep](int depth, json::parse_event_t kind, json&) {
        if ((kind == json::parse_event_t::object_start || kind == json::parse_event_t::array_start) &&
            depth >= kMaxLineDepth)
            tooDeep = true;
        return !tooDeep;
    };
    json parsed = json::parse(line, depthCheck, false);
    if (tooDeep)
        reason = "lists and objects nest deeper than " + std::to_string(kMaxLineDepth) + " levels";
    else if (parsed.is_discarded())
        reason = "not valid JSON";
    else
        return ParseLine(parsed, event, reason);
    return false;
}

/// A replay being played: the reader, and the file it names when a line it reaches is refused.
class PlayedReplay final : public ScriptedInputStream {
public:
    PlayedReplay(std::unique_ptr<ReplayReader> reader, std::string path)
        : reader_(std::move(reader)), path_(std::move(path)) {}
    const ScriptedInputEvent* Next() override {
        const ScriptedInputEvent* next = reader_->Next();
        if (!next && !reader_->Error().empty() && !reported_) {
            reported_ = true;
            Log::Error(path_ + ": " + reader_->Error() + " (the replay stops there)");
        }
        return next;
    }
    void Pop() override { reader_->Pop(); }

private:
    std::unique_ptr<ReplayReader> reader_;
    std::string path_;
    bool reported_ = false;
};

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
/// A temporary file, gone from the disk once closed.
using SpoolFile = std::unique_ptr<std::FILE, CloseFile>;

/// A checked replay played from the spool file its check wrote: the changes in time order as
/// fixed-size records, read a block at a time.
class SpooledReplay final : public ScriptedInputStream {
public:
    static_assert(std::is_trivially_copyable_v<ScriptedInputEvent>, "changes are spooled as their bytes");

    SpooledReplay(SpoolFile spool, std::string path) : spool_(std::move(spool)), path_(std::move(path)) {
        std::rewind(spool_.get());
    }
    const ScriptedInputEvent* Next() override {
        if (at_ == count_ && !ended_) {
            at_ = 0;
            count_ = std::fread(block_.data(), sizeof(ScriptedInputEvent), block_.size(), spool_.get());
            if (count_ == 0) {
                ended_ = true;
                if (std::ferror(spool_.get()))
                    Log::Error(path_ +
                               ": the replay's spool file could not be read on (the replay stops there)");
            }
        }
        return at_ < count_ ? &block_[at_] : nullptr;
    }
    void Pop() override {
        if (at_ < count_)
            ++at_;
    }

private:
    SpoolFile spool_;
    std::string path_;
    std::array<ScriptedInputEvent, 256> block_{};
    std::size_t at_ = 0;
    std::size_t count_ = 0;
    bool ended_ = false;
};

} // namespace

std::optional<std::vector<ScriptedInputEvent>> ReplayFile::Parse(std::string_view text, std::string& error) {
    const std::size_t maxLineBytes = ReplayReader::Limits{}.maxLineBytes;
    std::vector<ScriptedInputEvent> events;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        ++lineNumber;
        start = end + 1;
        if (IsBlank(line))
            continue;
        std::string reason;
        ScriptedInputEvent event;
        if (line.size() > maxLineBytes)
            reason = TooLong(maxLineBytes);
        else
            ParseText(line, event, reason);
        if (!reason.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        events.push_back(event);
    }
    return events;
}

ReplayReader::ReplayReader(std::unique_ptr<std::istream> text) : ReplayReader(std::move(text), Limits{}) {}

ReplayReader::ReplayReader(std::unique_ptr<std::istream> text, const Limits& limits)
    : text_(std::move(text)), limits_(limits) {
    limits_.window = std::max<std::size_t>(limits_.window, 1);
    // The buffers are taken here, so that reading lines no longer than a chunk grows none.
    ahead_.reserve(limits_.window + 1);
    chunk_.resize(kChunkBytes);
    line_.reserve(std::min(limits_.maxLineBytes, kChunkBytes));
}

std::size_t ReplayReader::HeldBytes() const {
    return ahead_.capacity() * sizeof(Entry) + chunk_.capacity() + line_.capacity();
}

bool ReplayReader::Later(const Entry& a, const Entry& b) {
    return a.event.time > b.event.time || (a.event.time == b.event.time && a.line > b.line);
}

void ReplayReader::Fail(std::string reason) {
    error_ = "line " + std::to_string(lineNumber_) + ": " + std::move(reason);
    ended_ = true;
    // Nothing after a refused line plays, so neither do the changes read ahead of it.
    ahead_.clear();
}

ReplayReader::Read ReplayReader::ReadLine() {
    line_.clear();
    bool any = false;
    for (;;) {
        if (chunkStart_ == chunkEnd_) {
            text_->read(chunk_.data(), static_cast<std::streamsize>(chunk_.size()));
            chunkStart_ = 0;
            chunkEnd_ = static_cast<std::size_t>(text_->gcount());
            if (chunkEnd_ == 0) {
                if (text_->bad()) {
                    ++lineNumber_;
                    Fail("the file could not be read on");
                    return Read::Failed;
                }
                if (!any)
                    return Read::End;
                ++lineNumber_;
                return Read::Line;
            }
        }
        any = true;
        const char* begin = chunk_.data() + chunkStart_;
        const std::size_t available = chunkEnd_ - chunkStart_;
        const void* newline = std::memchr(begin, '\n', available);
        const std::size_t length =
            newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - begin) : available;
        if (line_.size() + length > limits_.maxLineBytes) {
            ++lineNumber_;
            Fail(TooLong(limits_.maxLineBytes));
            return Read::Failed;
        }
        line_.append(begin, length);
        chunkStart_ += newline ? length + 1 : length;
        if (newline) {
            ++lineNumber_;
            return Read::Line;
        }
    }
}

void ReplayReader::ReadAhead() {
    while (!ended_ && ahead_.size() <= limits_.window) {
        const Read read = ReadLine();
        if (read == Read::Failed)
            return;
        if (read == Read::End) {
            ended_ = true;
            return;
        }
        if (IsBlank(line_))
            continue;
        Entry entry;
        entry.line = lineNumber_;
        std::string reason;
        if (!ParseText(line_, entry.event, reason)) {
            Fail(std::move(reason));
            return;
        }
        if (anyHandedOut_ && entry.event.time < handedOut_) {
            Fail("\"t\" is " + json(entry.event.time).dump() + ", earlier than a change more than " +
                 std::to_string(limits_.window) +
                 " lines before it (lines may be out of time order by at most " +
                 std::to_string(limits_.window) + " lines)");
            return;
        }
        ahead_.push_back(entry);
        std::push_heap(ahead_.begin(), ahead_.end(), &ReplayReader::Later);
    }
}

const ScriptedInputEvent* ReplayReader::Next() {
    ReadAhead();
    return ahead_.empty() ? nullptr : &ahead_.front().event;
}

void ReplayReader::Pop() {
    if (ahead_.empty())
        return;
    handedOut_ = ahead_.front().event.time;
    anyHandedOut_ = true;
    std::pop_heap(ahead_.begin(), ahead_.end(), &ReplayReader::Later);
    ahead_.pop_back();
}

bool ReplayReader::ReadToEnd() {
    while (Next())
        Pop();
    return error_.empty();
}

bool LoadReplay(const std::string& path, ScriptedInputSource& source, std::string& error) {
    // A folder opens as a stream that reads nothing, which would run with no input at all.
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        error = "cannot open replay file '" + path + "' (it is a folder)";
        return false;
    }
    auto open = [&path, &error]() -> std::unique_ptr<ReplayReader> {
        auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*file) {
            error = "cannot open replay file '" + path + "'";
            return nullptr;
        }
        return std::make_unique<ReplayReader>(std::move(file));
    };
    std::unique_ptr<ReplayReader> reader = open();
    if (!reader)
        return false;
    if (std::filesystem::is_regular_file(path, status)) {
        // Checked whole first, in the same bounded memory, so that a broken line anywhere
        // refuses the replay before any of it plays. The changes, in time order, go to a spool
        // file as they are checked, and play from there without a parse or an allocation.
        SpoolFile spool(std::tmpfile());
        bool spooled = spool != nullptr;
        while (const ScriptedInputEvent* event = reader->Next()) {
            spooled = spooled && std::fwrite(event, sizeof *event, 1, spool.get()) == 1;
            reader->Pop();
        }
        if (!reader->Error().empty()) {
            error = path + ": " + reader->Error();
            return false;
        }
        if (spooled && std::fflush(spool.get()) == 0) {
            source.Play(std::make_unique<SpooledReplay>(std::move(spool), path));
            return true;
        }
        // No room for the spool: the text is read again from the start as it plays.
        reader = open();
        if (!reader)
            return false;
    } else if (!reader->Next() && !reader->Error().empty()) {
        // A device or pipe reads once: what the first window holds is checked before it plays.
        error = path + ": " + reader->Error();
        return false;
    }
    source.Play(std::make_unique<PlayedReplay>(std::move(reader), path));
    return true;
}

} // namespace bl
