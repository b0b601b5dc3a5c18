#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/VideoClip.h"

#include <memory>

namespace bl {

/// Plays a video clip on its object. Playback keeps time in the engine: while playing, the
/// position advances by the frame's game time in the player's update, so tests and the trace read
/// the position and frame a device would show. (Drawing the frames into a material's texture is
/// the work of a drawing backend; without one the player only keeps time.)
///
/// A clip is prepared before it plays: Prepare, or the first Play after the clip was set or the
/// player stopped, prepares it and raises `prepareCompleted` at once (the file was read when the
/// scene loaded).
class VideoPlayer final : public Component {
public:
    /// = none. The clip played.
    std::shared_ptr<const VideoClip> clip;
    /// = true. Plays `clip` each time the player becomes live (enabled on an active object).
    bool playOnAwake = true;
    /// = false. Whether the clip starts over at its end instead of stopping there.
    bool isLooping = false;
    /// = 1, 0..10. Playback rate.
    float playbackSpeed = 1.0f;

    /// Raised when a clip has been prepared and can play.
    CallbackList<> prepareCompleted;
    /// Raised each time playback reaches the clip's end (looping or not).
    CallbackList<> loopPointReached;

    /// Replaces the clip: stops and unprepares (the position returns to 0).
    void SetClip(std::shared_ptr<const VideoClip> newClip);
    /// Prepares `clip`; nothing without a clip or when it is prepared already.
    void Prepare();
    /// Prepares if needed, then plays from the position (from the start after the clip ended).
    /// Nothing without a clip.
    void Play();
    /// Holds the position while playing.
    void Pause();
    /// Ends playback, returns the position to 0 and unprepares.
    void Stop();
    /// Playing and not paused.
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return playing_ && paused_; }
    bool IsPrepared() const { return prepared_ && preparedClip_ == clip.get() && clip; }
    /// Playback position, seconds of clip time.
    double Time() const { return time_; }
    /// Moves the position, held to 0..the clip's length.
    void SetTime(double seconds);
    /// The frame at the position (0 without a clip).
    long long Frame() const;
    /// Length of the clip, seconds (0 without one).
    double Length() const { return clip ? clip->Length() : 0.0; }

    /// Advances the position by `deltaTime` seconds of game time.
    void Advance(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;
    /// Advances playback by the frame's scaled time.
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<VideoPlayer>& type);

private:
    double time_ = 0.0;
    bool playing_ = false;
    bool paused_ = false;
    bool prepared_ = false;
    /// The clip that was prepared, so that a clip assigned straight to `clip` counts as new.
    const VideoClip* preparedClip_ = nullptr;
};

} // namespace bl
