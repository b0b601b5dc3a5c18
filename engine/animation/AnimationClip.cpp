/*
 * Turns the JSON text of an animation clip into an immutable, shared AnimationClip, and maps play
 * time onto a clip's length. Read and Parse both go through ReadClipText, which first streams the
 * text through FastClipReader and, when that gives up, builds a document and walks it with
 * ReadClip, ReadTrack and the small checks above them. Only the document route words faults: they
 * travel as a Failure exception up to Read or Parse, which turn it into an error string and a null
 * clip. The two routes repeat the same limits and checks, so a rule changed in one has to change
 * in the other. The constructor then marks which tracks never change value.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/animation/AnimationFileReader.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bl {
namespace {

using Json = AnimationFileReader::Json;

// Matches the text against ToString of each property, so the file's spelling is whatever ToString
// returns. There is no return after Fail: the function relies on Fail leaving by exception.
AnimationProperty ReadProperty(const AnimationFileReader& reader, const Json& value,
                               const std::string& field) {
    const std::string name = reader.String(value, field);
    for (AnimationProperty property : {AnimationProperty::Position, AnimationProperty::Rotation,
                                       AnimationProperty::Scale, AnimationProperty::Active})
        if (name == ToString(property))
            return property;
    reader.Fail(field, "unknown property '" + name + "' (expected position, rotation, scale, active)");
}

// Takes exactly three numbers. Each is read under its own indexed field name, so a fault points at
// the component and not just at the array.
Vector3 ReadVector(const AnimationFileReader& reader, const Json& value, const std::string& field) {
    if (!value.is_array() || value.size() != 3)
        reader.Fail(field, "expected [x, y, z] (got " + AnimationFileReader::Shown(value) + ")");
    return {reader.Number(value[0], AnimationFileReader::Item(field, 0)),
            reader.Number(value[1], AnimationFileReader::Item(field, 1)),
            reader.Number(value[2], AnimationFileReader::Item(field, 2))};
}

// An empty path passes. Otherwise each part between slashes must have a name: "Arm/Hand" passes,
// while "/Arm", "Arm/" and "Arm//Hand" fail. FastClipReader::string repeats this test.
void CheckPath(const AnimationFileReader& reader, const std::string& path, const std::string& field) {
    if (path.empty())
        return;
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        reader.Fail(field, "'" + path + "' is not a path below the animated object (\"Child/Grandchild\")");
}

// Looks members up by name, so their order in the file does not matter here. The clip's length is
// passed in because it bounds the key times. On return times and values have equal sizes, with at
// least one entry.
AnimationTrack ReadTrack(const AnimationFileReader& reader, const Json& entry, const std::string& field,
                         float length) {
    reader.CheckObject(entry, {"path", "property", "keys"}, field, "a track");
    AnimationTrack track;
    // The path is optional; without it the track keeps the path of a fresh AnimationTrack.
    if (auto path = entry.find("path"); path != entry.end()) {
        track.path = reader.String(*path, AnimationFileReader::Member(field, "path"));
        CheckPath(reader, track.path, AnimationFileReader::Member(field, "path"));
    }
    track.property = ReadProperty(reader, reader.Required(entry, "property", field),
                                  AnimationFileReader::Member(field, "property"));
    const std::string keysField = AnimationFileReader::Member(field, "keys");
    const Json& keys = reader.Required(entry, "keys", field);
    reader.CheckArray(keys, AnimationClip::MaxKeys, keysField);
    if (keys.empty())
        reader.Fail(keysField, "a track needs at least one key");
    track.times.reserve(keys.size());
    track.values.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string keyField = AnimationFileReader::Item(keysField, i);
        reader.CheckObject(keys[i], {"time", "value"}, keyField, "a key");
        const std::string timeField = AnimationFileReader::Member(keyField, "time");
        const float time = reader.Number(reader.Required(keys[i], "time", keyField), timeField);
        // Both ends are allowed: in a clip of 2 seconds, keys at 0 and at 2 pass and one at 2.1
        // fails.
        if (time < 0 || time > length)
            reader.Fail(timeField, "time " + AnimationFileReader::Shown(keys[i]["time"]) +
                                       " lies outside the clip (0 to its length)");
        // Strictly ascending, so no two keys share a time: 0, 0.5, 0.5 fails at the third key. The
        // first key has no predecessor to compare with.
        if (!track.times.empty() && time <= track.times.back())
            reader.Fail(timeField, "key times must ascend");
        const std::string valueField = AnimationFileReader::Member(keyField, "value");
        const Json& value = reader.Required(keys[i], "value", keyField);
        PoseValue pose;
        // The property decides both the JSON shape expected and the one PoseValue member filled;
        // the others keep their defaults. Rotations are written as three Euler angles and stored
        // as a quaternion.
        switch (track.property) {
        case AnimationProperty::Position:
        case AnimationProperty::Scale:
            pose.vector = ReadVector(reader, value, valueField);
            break;
        case AnimationProperty::Rotation:
            pose.rotation = math::Euler(ReadVector(reader, value, valueField));
            break;
        case AnimationProperty::Active:
            pose.active = reader.Bool(value, valueField);
            break;
        }
        track.times.push_back(time);
        track.values.push_back(pose);
    }
    return track;
}

// Reads the whole document, with length required and loop and tracks optional. The length comes
// first because ReadTrack needs it to check key times.
std::shared_ptr<const AnimationClip> ReadClip(const AnimationFileReader& reader, const Json& document) {
    reader.CheckObject(document, {"length", "loop", "tracks"}, "", "a clip");
    const float length = reader.Number(reader.Required(document, "length", ""), "length");
    // Written as a negated comparison so that NaN would fail too. Zero must not pass, since
    // WrapTime divides by the length when looping.
    if (!(length > 0) || length > AnimationClip::MaxLength)
        reader.Fail("length", "expected a length above 0 and at most 3600 seconds");
    bool loop = false;
    if (auto found = document.find("loop"); found != document.end())
        loop = reader.Bool(*found, "loop");
    std::vector<AnimationTrack> tracks;
    if (auto found = document.find("tracks"); found != document.end()) {
        reader.CheckArray(*found, AnimationClip::MaxTracks, "tracks");
        for (std::size_t i = 0; i < found->size(); ++i) {
            const std::string field = AnimationFileReader::Item("tracks", i);
            AnimationTrack track = ReadTrack(reader, (*found)[i], field, length);
            // A path and property pair may occur once, so no two tracks drive the same value. The
            // same path with another property is fine.
            for (const AnimationTrack& earlier : tracks)
                if (earlier.path == track.path && earlier.property == track.property)
                    reader.Fail(field, std::string("a second ") + ToString(track.property) + " track for '" +
                                           track.path + "'");
            tracks.push_back(std::move(track));
        }
    }
    return std::make_shared<const AnimationClip>(reader.Label(), length, loop, std::move(tracks));
}

} // namespace

namespace {

/// Whether the keys of `track` all hold one value, so that sampling it between them could only
/// return that value again. Non-finite values are left to the interpolation.
bool HoldsOneValue(const AnimationTrack& track) {
    // Tracks handed straight to the constructor have not passed the readers' checks, so empty or
    // mismatched lists can arrive here; they count as not constant.
    if (track.values.empty() || track.values.size() != track.times.size())
        return false;
    const PoseValue& first = track.values.front();
    // Generic so that it serves both the three components of a vector and the four of a
    // quaternion.
    auto finite = [](const auto& v) {
        for (int i = 0; i < v.length(); ++i)
            if (!std::isfinite(v[i]))
                return false;
        return true;
    };
    // Starts with the first value itself, so a single key is checked for finiteness as well; one
    // finite key makes a track constant.
    for (const PoseValue& value : track.values) {
        switch (track.property) {
        case AnimationProperty::Position:
        case AnimationProperty::Scale:
            // The comparison alone already refuses NaN, which differs from itself, but infinity
            // equals itself and needs the finite test.
            if (value.vector != first.vector || !finite(value.vector))
                return false;
            break;
        case AnimationProperty::Rotation:
            // The same four numbers: q and -q turn alike but would interpolate through other values.
            if (value.rotation != first.rotation || !finite(value.rotation))
                return false;
            break;
        case AnimationProperty::Active:
            if (value.active != first.active)
                return false;
            break;
        }
    }
    return true;
}

/// Reads a clip file straight into its tracks as the parser walks the text, without building a
/// document: a room's clips hold thousands of keys, each an object of its own in a document.
/// It takes only what ReadClip takes, in the order the game's files are written (a clip's
/// length before its tracks, a track's property before its keys, no key twice) and gives up at
/// anything else, faults included, leaving the file to ReadClip, which takes any order and
/// words the faults. What it accepts it reads to the same clip.
class FastClipReader final : public nlohmann::json_sax<Json> {
public:
    // Returning false from any of these callbacks stops the parse and makes sax_parse return
    // false, which sends the text to ReadClip.
    bool null() override { return false; }
    bool boolean(bool value) override {
        if (level_ == Level::Clip && key_ == Key::Loop) {
            loop_ = value;
            return true;
        }
        // The property is already known here, because key() refuses "keys" before "property".
        if (level_ == Level::Key && key_ == Key::Value && track_.property == AnimationProperty::Active) {
            pose_.active = value;
            haveValue_ = true;
            return true;
        }
        return false;
    }
    // All three number callbacks meet in Number. Integers too large for a double to hold exactly
    // are far above its 1e9 limit, so the conversion loses nothing that matters.
    bool number_integer(number_integer_t value) override { return Number(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Number(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Number(value); }
    // Strings are values only within a track. An unknown property name falls through to false, and
    // ReadClip then words the fault.
    bool string(string_t& value) override {
        if (level_ != Level::Track)
            return false;
        if (key_ == Key::Path) {
            if (!value.empty() &&
                (value.front() == '/' || value.back() == '/' || value.find("//") != std::string::npos))
                return false;
            track_.path = std::move(value);
            return true;
        }
        if (key_ == Key::Property) {
            for (AnimationProperty property : {AnimationProperty::Position, AnimationProperty::Rotation,
                                               AnimationProperty::Scale, AnimationProperty::Active})
                if (value == ToString(property)) {
                    track_.property = property;
                    haveProperty_ = true;
                    return true;
                }
        }
        return false;
    }
    bool binary(binary_t&) override { return false; }
    // An object's meaning follows from the level it opens in: the clip itself, an element of
    // tracks or an element of keys. Anywhere else it is refused.
    bool start_object(std::size_t) override {
        switch (level_) {
        case Level::Outside:
            level_ = Level::Clip;
            return true;
        case Level::Tracks:
            // Counts before comparing, so exactly MaxTracks tracks pass and the next one stops the
            // parse.
            if (++trackCount_ > AnimationClip::MaxTracks)
                return false;
            level_ = Level::Track;
            // Needed for every track after the first: end_object moved the previous one out of
            // track_, and its flags and seen bits would otherwise carry over.
            track_ = AnimationTrack{};
            haveProperty_ = haveKeys_ = false;
            trackSeen_ = 0;
            return true;
        case Level::Keys:
            // Finished keys have each added one time, so the size is the number of keys before
            // this one.
            if (track_.times.size() >= AnimationClip::MaxKeys)
                return false;
            level_ = Level::Key;
            pose_ = PoseValue{};
            haveTime_ = haveValue_ = false;
            seen_ = 0;
            return true;
        default:
            return false;
        }
    }
    // Names count only at their own level, so "time" directly inside a track is unknown. Accepting
    // a name sets key_, which tells the next value callback where its value belongs.
    bool key(string_t& name) override {
        Key key = Key::None;
        if (level_ == Level::Clip)
            key = name == "length"   ? Key::Length
                  : name == "loop"   ? Key::Loop
                  : name == "tracks" ? Key::Tracks
                                     : Key::None;
        else if (level_ == Level::Track)
            key = name == "path"       ? Key::Path
                  : name == "property" ? Key::Property
                  : name == "keys"     ? Key::Keys
                                       : Key::None;
        else if (level_ == Level::Key)
            key = name == "time" ? Key::Time : name == "value" ? Key::Value : Key::None;
        // Each Key owns the bit of its enum position: Time is 7, so its bit is 128, and a second
        // "time" in the same object finds that bit set and gives up.
        const unsigned bit = 1u << static_cast<unsigned>(key);
        if (key == Key::None || (Seen() & bit) != 0)
            return false;
        Seen() |= bit;
        // The length bounds the key times and the property decides what a value is.
        if ((key == Key::Tracks && !haveLength_) || (key == Key::Keys && !haveProperty_))
            return false;
        key_ = key;
        return true;
    }
    bool start_array(std::size_t) override {
        if (level_ == Level::Clip && key_ == Key::Tracks) {
            level_ = Level::Tracks;
            return true;
        }
        if (level_ == Level::Track && key_ == Key::Keys) {
            level_ = Level::Keys;
            // Only a first allowance to save regrowth; the vectors grow past 16 as needed.
            track_.times.reserve(16);
            track_.values.reserve(16);
            return true;
        }
        // An Active track's value must be a boolean, so an array there is refused.
        if (level_ == Level::Key && key_ == Key::Value && track_.property != AnimationProperty::Active) {
            level_ = Level::Value;
            components_ = 0;
            return true;
        }
        return false;
    }
    // Closing an array steps back to the object that holds it, after the checks ReadVector and
    // ReadTrack make: three components in a value, at least one key in a track. An empty tracks
    // array is accepted.
    bool end_array() override {
        switch (level_) {
        case Level::Value:
            if (components_ != 3)
                return false;
            if (track_.property == AnimationProperty::Rotation)
                pose_.rotation = math::Euler(vector_);
            else
                pose_.vector = vector_;
            haveValue_ = true;
            level_ = Level::Key;
            return true;
        case Level::Keys:
            if (track_.times.empty())
                return false;
            haveKeys_ = true;
            level_ = Level::Track;
            return true;
        case Level::Tracks:
            level_ = Level::Clip;
            return true;
        default:
            return false;
        }
    }
    bool end_object() override {
        switch (level_) {
        case Level::Key:
            // Time and value may come in either order. The time was stored as soon as it was read
            // and the value is stored only here, so the two lists are equal in length again once a
            // key closes.
            if (!haveTime_ || !haveValue_)
                return false;
            track_.values.push_back(pose_);
            level_ = Level::Keys;
            return true;
        case Level::Track:
            if (!haveProperty_ || !haveKeys_)
                return false;
            for (const AnimationTrack& earlier : tracks_)
                if (earlier.path == track_.path && earlier.property == track_.property)
                    return false;
            tracks_.push_back(std::move(track_));
            level_ = Level::Tracks;
            return true;
        // Only the length is required, as in ReadClip; a clip without tracks is valid.
        case Level::Clip:
            level_ = Level::Outside;
            return haveLength_;
        default:
            return false;
        }
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

    /// The clip read, once the parse has gone through.
    std::shared_ptr<const AnimationClip> Clip(const std::string& path) {
        // Moves the tracks out, so call it once per reader.
        return std::make_shared<const AnimationClip>(path, length_, loop_, std::move(tracks_));
    }

private:
    // The nesting, outermost first. Each opening bracket goes one step deeper and each closing one
    // returns, so level_ alone serves as the stack.
    enum class Level { Outside, Clip, Tracks, Track, Keys, Key, Value };
    enum class Key : unsigned { None, Length, Loop, Tracks, Path, Property, Keys, Time, Value };

    /// The keys met so far in the object being read, one bit per Key.
    unsigned& Seen() {
        if (level_ == Level::Clip)
            return clipSeen_;
        if (level_ == Level::Track)
            return trackSeen_;
        return seen_;
    }

    bool Number(double number) {
        // As AnimationFileReader::Number takes them.
        if (!std::isfinite(number) || std::abs(number) > 1e9)
            return false;
        const float value = static_cast<float>(number);
        if (level_ == Level::Clip && key_ == Key::Length) {
            if (!(value > 0) || value > AnimationClip::MaxLength)
                return false;
            length_ = value;
            haveLength_ = true;
            return true;
        }
        if (level_ == Level::Key && key_ == Key::Time) {
            // length_ is set by now, since key() refuses "tracks" before "length". The last stored
            // time is the previous key's, because this one is added only after the test.
            if (value < 0 || value > length_ || (!track_.times.empty() && value <= track_.times.back()))
                return false;
            track_.times.push_back(value);
            haveTime_ = true;
            return true;
        }
        // The bound keeps the index inside vector_; a fourth number falls through to false.
        if (level_ == Level::Value && components_ < 3) {
            vector_[components_++] = value;
            return true;
        }
        return false;
    }

    Level level_ = Level::Outside;
    Key key_ = Key::None;
    unsigned clipSeen_ = 0, trackSeen_ = 0, seen_ = 0;
    float length_ = 0;
    bool haveLength_ = false;
    bool loop_ = false;
    std::size_t trackCount_ = 0;
    std::vector<AnimationTrack> tracks_;
    AnimationTrack track_;
    bool haveProperty_ = false, haveKeys_ = false;
    PoseValue pose_;
    bool haveTime_ = false, haveValue_ = false;
    Vector3 vector_{0.0f};
    int components_ = 0;
};

/// The clip in `text` by the fast reader, or null when it leaves the file to ReadClip.
std::shared_ptr<const AnimationClip> ReadClipFast(const std::string& text, const std::string& path) {
    // A fresh reader for each text, as its state carries over from one parse to the next.
    FastClipReader reader;
    if (!Json::sax_parse(text, &reader))
        return nullptr;
    return reader.Clip(path);
}

/// A clip file's text: the fast reader first, the document for anything it leaves.
std::shared_ptr<const AnimationClip> ReadClipText(const AnimationFileReader& reader,
                                                  const std::string& text) {
    // Larger texts skip the fast reader and go to the document route. A text the fast reader
    // refuses is parsed again from the start, so nothing of its partial result is kept.
    if (text.size() <= AnimationFileReader::MaxFileBytes)
        if (auto clip = ReadClipFast(text, reader.Label()))
            return clip;
    return ReadClip(reader, reader.Parse(text));
}

} // namespace

// A length that is zero, negative or NaN becomes 1, so WrapTime never divides by zero: -2 gives 1,
// 2.5 stays.
AnimationClip::AnimationClip(std::string path, float length, bool loop, std::vector<AnimationTrack> tracks)
    : path_(std::move(path)), length_(length > 0 ? length : 1.0f), loop_(loop), tracks_(std::move(tracks)) {
    // Most bones of a creature's idle hold still; knowing which lets sampling skip their keys.
    constant_.reserve(tracks_.size());
    // Walks the member, as the parameter has been moved from. constant_[i] belongs to tracks_[i],
    // and a single changing track leaves still_ false.
    for (const AnimationTrack& track : tracks_) {
        constant_.push_back(HoldsOneValue(track) ? 1 : 0);
        still_ = still_ && constant_.back() != 0;
    }
}

// The name serves as the clip's path and the file is what gets opened. On a Failure the result is
// null and error holds the message; on success error is left untouched.
std::shared_ptr<const AnimationClip> AnimationClip::Read(const std::string& name, const std::string& file,
                                                         std::string& error) {
    AnimationFileReader reader(name);
    try {
        return ReadClipText(reader, reader.ReadText(file));
    } catch (const AnimationFileReader::Failure& failure) {
        error = failure.message;
        return nullptr;
    }
}

// As Read, but for text already in memory; path only labels the clip.
std::shared_ptr<const AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& path,
                                                          std::string& error) {
    AnimationFileReader reader(path);
    try {
        return ReadClipText(reader, text);
    } catch (const AnimationFileReader::Failure& failure) {
        error = failure.message;
        return nullptr;
    }
}

float AnimationClip::WrapTime(float time) const {
    // Play time that has run off to infinity (speeds multiplied past the float range) has no
    // place in a loop, and NaN none anywhere: both show the start rather than a NaN pose.
    if (std::isnan(time) || (loop_ && std::isinf(time)))
        return 0.0f;
    if (loop_) {
        // fmod keeps the sign of the time, so backward play needs the length added: with a length
        // of 2, 5 gives 1, and -0.5 stays -0.5 and then becomes 1.5.
        float wrapped = std::fmod(time, length_);
        if (wrapped < 0)
            wrapped += length_;
        return wrapped;
    }
    // Without looping the clip holds its ends, and infinite times land there too: +infinity gives
    // the length, -infinity gives 0.
    return std::clamp(time, 0.0f, length_);
}

} // namespace bl
