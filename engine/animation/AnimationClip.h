#pragma once
#include "engine/animation/AnimationTrack.h"

#include <memory>
#include <string>
#include <vector>

namespace bl {

/// An immutable animation: keyframe tracks on transforms below the animated object, over a length
/// in seconds, played once (holding its last pose) or looped.
///
/// Clip files (assets/animation/*.clip.json):
///   { "length": 1.2, "loop": false,
///     "tracks": [ { "path": "Hinge", "property": "rotation",
///                   "keys": [ { "time": 0, "value": [0, 0, 0] }, { "time": 1.2, "value": [0, 100, 0] } ] } ]
///                   }
/// "path" is the transform below the animated object ("" or absent for the object itself);
/// "property" is "position", "rotation" (Euler degrees in the file, turned the short way between
/// keys, so keys more than 180 degrees apart need one in between), "scale" or "active" (values
/// true or false, held until the next key). Key times ascend and lie within 0..length.
class AnimationClip {
public:
    /// = 3600 s. Longest clip accepted.
    static constexpr float MaxLength = 3600.0f;
    /// Most tracks per clip and keys per track accepted.
    static constexpr std::size_t MaxTracks = 4096;
    static constexpr std::size_t MaxKeys = 100000;

    /// A clip made in code (tests, generated motion). `tracks` must be well formed.
    AnimationClip(std::string path, float length, bool loop, std::vector<AnimationTrack> tracks);

    /// Reads a clip file: the loader of clips in a world's asset cache
    /// (World::Assets().Load<AnimationClip>("animation/door-open.clip.json")). Null, with one error
    /// naming the file and the field, when the file is faulty.
    static std::shared_ptr<const AnimationClip> Read(const std::string& name, const std::string& file, std::string& error);
    /// A clip from the text of a clip file; `path` names it in errors and as its Path(). Not cached.
    static std::shared_ptr<const AnimationClip> Parse(const std::string& text, const std::string& path,
                                                      std::string& error);

    /// The path it was loaded from below the assets folder (or the name it was made with).
    const std::string& Path() const { return path_; }
    /// Seconds, above 0.
    float Length() const { return length_; }
    /// Whether play wraps to the start at the end; otherwise the last pose is held.
    bool Loop() const { return loop_; }
    /// At most one track per (path, property).
    const std::vector<AnimationTrack>& Tracks() const { return tracks_; }

    /// Clip time for `time` seconds of play: wrapped into 0..length for a looping clip, held at
    /// the ends otherwise; 0 for NaN, and for an infinite time of a looping clip.
    float WrapTime(float time) const;
    /// The value of track `track` after `time` seconds of play.
    PoseValue Sample(std::size_t track, float time) const { return SampleAt(track, WrapTime(time)); }
    /// The value of track `track` at `clipTime` (already wrapped, as WrapTime gives): a track
    /// whose keys all hold the same value gives that value without searching its keys.
    PoseValue SampleAt(std::size_t track, float clipTime) const {
        return constant_[track] ? tracks_[track].values.front() : tracks_[track].Sample(clipTime);
    }
    /// Whether every key of track `track` holds the same value, so that it samples the same at
    /// every time.
    bool Constant(std::size_t track) const { return constant_[track] != 0; }
    /// Whether every track is constant: the clip gives one pose at every time.
    bool Still() const { return still_; }

private:
    std::string path_;
    float length_ = 1;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    /// Per track, whether all its keys hold one value (bit for bit, finite).
    std::vector<char> constant_;
    bool still_ = true;
};

} // namespace bl
