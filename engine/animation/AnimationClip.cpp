#include "engine/animation/AnimationClip.h"

#include "engine/animation/AnimationFileReader.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace bl {
namespace {

using Json = AnimationFileReader::Json;

AnimationProperty ReadProperty(const AnimationFileReader& reader, const Json& value,
                               const std::string& field) {
    const std::string name = reader.String(value, field);
    for (AnimationProperty property : {AnimationProperty::Position, AnimationProperty::Rotation,
                                       AnimationProperty::Scale, AnimationProperty::Active})
        if (name == ToString(property))
            return property;
    reader.Fail(field, "unknown property '" + name + "' (expected position, rotation, scale, active)");
}

Vector3 ReadVector(const AnimationFileReader& reader, const Json& value, const std::string& field) {
    if (!value.is_array() || value.size() != 3)
        reader.Fail(field, "expected [x, y, z] (got " + AnimationFileReader::Shown(value) + ")");
    return {reader.Number(value[0], AnimationFileReader::Item(field, 0)),
            reader.Number(value[1], AnimationFileReader::Item(field, 1)),
            reader.Number(value[2], AnimationFileReader::Item(field, 2))};
}

void CheckPath(const AnimationFileReader& reader, const std::string& path, const std::string& field) {
    if (path.empty())
        return;
    if (path.front() == '/' || path.back() == '/' || path.find("//") != std::string::npos)
        reader.Fail(field, "'" + path + "' is not a path below the animated object (\"Child/Grandchild\")");
}

AnimationTrack ReadTrack(const AnimationFileReader& reader, const Json& entry, const std::string& field,
                         float length) {
    reader.CheckObject(entry, {"path", "property", "keys"}, field, "a track");
    AnimationTrack track;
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
        if (time < 0 || time > length)
            reader.Fail(timeField, "time " + AnimationFileReader::Shown(keys[i]["time"]) +
                                       " lies outside the clip (0 to its length)");
        if (!track.times.empty() && time <= track.times.back())
            reader.Fail(timeField, "key times must ascend");
        const std::string valueField = AnimationFileReader::Member(keyField, "value");
        const Json& value = reader.Required(keys[i], "value", keyField);
        PoseValue pose;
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

std::shared_ptr<const AnimationClip> ReadClip(const AnimationFileReader& reader, const Json& document) {
    reader.CheckObject(document, {"length", "loop", "tracks"}, "", "a clip");
    const float length = reader.Number(reader.Required(document, "length", ""), "length");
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
    if (track.values.empty() || track.values.size() != track.times.size())
        return false;
    const PoseValue& first = track.values.front();
    auto finite = [](const auto& v) {
        for (int i = 0; i < v.length(); ++i)
            if (!std::isfinite(v[i]))
                return false;
        return true;
    };
    for (const PoseValue& value : track.values) {
        switch (track.property) {
        case AnimationProperty::Position:
        case AnimationProperty::Scale:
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

} // namespace

AnimationClip::AnimationClip(std::string path, float length, bool loop, std::vector<AnimationTrack> tracks)
    : path_(std::move(path)), length_(length > 0 ? length : 1.0f), loop_(loop), tracks_(std::move(tracks)) {
    // Most bones of a creature's idle hold still; knowing which lets sampling skip their keys.
    constant_.reserve(tracks_.size());
    for (const AnimationTrack& track : tracks_) {
        constant_.push_back(HoldsOneValue(track) ? 1 : 0);
        still_ = still_ && constant_.back() != 0;
    }
}

std::shared_ptr<const AnimationClip> AnimationClip::Read(const std::string& name, const std::string& file,
                                                         std::string& error) {
    return ReadAnimationAsset<AnimationClip>(name, file, error, [](const AnimationFileReader& reader, const auto& json) {
        return ReadClip(reader, json);
    });
}

std::shared_ptr<const AnimationClip> AnimationClip::Parse(const std::string& text, const std::string& path,
                                                          std::string& error) {
    AnimationFileReader reader(path);
    try {
        return ReadClip(reader, reader.Parse(text));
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
        float wrapped = std::fmod(time, length_);
        if (wrapped < 0)
            wrapped += length_;
        return wrapped;
    }
    return std::clamp(time, 0.0f, length_);
}

} // namespace bl
