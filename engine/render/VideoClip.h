#pragma once
#include <memory>
#include <string>

namespace bl {

/// A video file's description: its length, frame rate and picture size, read once from the file
/// (WebM with VP8 or VP9). Clips are shared by every player that names the same file.
class VideoClip {
public:
    /// What a clip is made of.
    struct Description {
        /// Seconds.
        double length = 0.0;
        /// Frames per second.
        double frameRate = 0.0;
        /// Frames in the clip (length × frame rate when the file does not say).
        long long frameCount = 0;
        int width = 0;
        int height = 0;
    };

    /// Reads a video file's description (frame size, rate, length): the loader of video clips in a
    /// world's asset cache (World::Assets().Load<VideoClip>). Null with a reason when the file
    /// cannot be read.
    static std::shared_ptr<const VideoClip> Read(const std::string& name, const std::string& file, std::string& error);
    /// A clip described by hand (tests).
    static std::shared_ptr<const VideoClip> FromDescription(std::string name, const Description& description);

    VideoClip(std::string path, const Description& description);

    /// The path below the assets folder (or the name given to FromDescription).
    const std::string& Path() const { return path_; }
    /// Length at speed 1, seconds.
    double Length() const { return description_.length; }
    double FrameRate() const { return description_.frameRate; }
    long long FrameCount() const { return description_.frameCount; }
    int Width() const { return description_.width; }
    int Height() const { return description_.height; }

private:
    std::string path_;
    Description description_;
};

} // namespace bl
