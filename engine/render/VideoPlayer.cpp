/*
 * Keeps the playback position of a clip as plain numbers, without decoding a picture. Play
 * prepares the clip and starts it, OnUpdate hands the frame's time to Advance, and Advance moves,
 * wraps or ends the position. Comparing preparedClip_ with clip reveals a clip assigned straight
 * to the field, which starts again from 0.
 */
#include "engine/render/VideoPlayer.h"

#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace bl {

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> newClip) {
    Stop();
    clip = std::move(newClip);
}

void VideoPlayer::Prepare() {
    if (!clip || IsPrepared())
        return;
    if (preparedClip_ != clip.get()) {
        // A clip assigned straight to the field starts at its beginning.
        time_ = 0.0;
        playing_ = false;
        paused_ = false;
    }
    // Both are set before the callback runs, so a handler that calls Prepare or Play finds the
    // clip prepared and does not raise the event again.
    prepared_ = true;
    preparedClip_ = clip.get();
    prepareCompleted.Invoke();
}

void VideoPlayer::Play() {
    if (!clip)
        return;
    Prepare();
    if (time_ >= clip->Length())
        time_ = 0.0;
    playing_ = true;
    paused_ = false;
}

void VideoPlayer::Pause() {
    if (playing_)
        paused_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    paused_ = false;
    prepared_ = false;
    preparedClip_ = nullptr;
    time_ = 0.0;
}

void VideoPlayer::SetTime(double seconds) {
    time_ = std::clamp(seconds, 0.0, Length());
}

long long VideoPlayer::Frame() const {
    if (!clip || clip->FrameCount() <= 0)
        return 0;
    // The small term absorbs rounding: 0.29 s at 100 frames a second multiplies to
    // 28.999999999999996, which would floor to 28 instead of 29.
    const auto frame = static_cast<long long>(std::floor(time_ * clip->FrameRate() + 1e-9));
    // At the very end the product can equal the frame count, so it is held to the last index.
    return std::clamp(frame, 0LL, clip->FrameCount() - 1);
}

void VideoPlayer::Advance(float deltaTime) {
    if (!IsPlaying() || !clip)
        return;
    if (preparedClip_ != clip.get()) {
        // The clip was swapped under a playing player: it starts the new one afresh.
        Stop();
        return;
    }
    time_ += static_cast<double>(deltaTime) * playbackSpeed;
    const double length = clip->Length();
    if (time_ < length)
        return;
    if (isLooping && length > 0.0) {
        // Keeps the overshoot: 2.1 s in a 2 s clip continues at 0.1 s. A step spanning several
        // lengths still raises the event once.
        time_ = std::fmod(time_, length);
    } else {
        // Rests on its last frame, as a screen would; Play starts it over.
        time_ = length;
        playing_ = false;
        paused_ = false;
    }
    loopPointReached.Invoke();
}

void VideoPlayer::OnEnable() {
    if (playOnAwake)
        Play();
}

void VideoPlayer::OnDisable() {
    Stop();
}

void VideoPlayer::OnUpdate(const Clock& clock) {
    Advance(clock.deltaTime);
}

void VideoPlayer::Reflect(TypeBuilder<VideoPlayer>& type) {
    type.AssetField<VideoClip>("clip", &VideoPlayer::clip)
        .Field("playOnAwake", &VideoPlayer::playOnAwake)
        .Field("isLooping", &VideoPlayer::isLooping)
        .Field("playbackSpeed", &VideoPlayer::playbackSpeed, {.limit = FieldLimit::Range(0, 10)})
        .Field("prepareCompleted", &VideoPlayer::prepareCompleted)
        .Field("loopPointReached", &VideoPlayer::loopPointReached)
        .State("isPlaying", &VideoPlayer::IsPlaying)
        .Operation("Play", &VideoPlayer::Play)
        .Raises("prepareCompleted")
        .Operation("Pause", &VideoPlayer::Pause)
        .Operation("Stop", &VideoPlayer::Stop)
        .Operation("Prepare", &VideoPlayer::Prepare)
        .Raises("prepareCompleted")
        .SinglePerObject();
}

} // namespace bl
