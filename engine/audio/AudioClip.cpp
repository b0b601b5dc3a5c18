/*
 * Loads sound files into immutable clips of interleaved floats and shares them through one
 * process-wide cache. Load resolves the path, looks in the cache under its mutex and decodes with
 * libsndfile only on a miss. FromSamples builds a clip from memory and bypasses the cache.
 */
#include "engine/audio/AudioClip.h"

#include "engine/core/AssetsFolder.h"

#include <sndfile.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace bl {
namespace {

struct ClipCache {
    std::mutex mutex;
    /// By the resolved file path, so that two spellings of one file ("audio/./a.wav") share a clip
    /// and a change of assets folder cannot hand out a clip of the old folder.
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
};
// A function-local static is built on first use, so clips can be loaded during the start-up of
// other static objects.
ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

std::shared_ptr<const AudioClip> Decode(const std::string& relative, const std::string& file,
                                        std::string& error) {
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) {
        // There is no handle after a failed open, so the reason is asked for with a null one.
        error = "cannot decode audio clip '" + relative + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(sound);
        error = "cannot decode audio clip '" + relative + "': no channels or no sample rate";
        return nullptr;
    }
    // libsndfile counts in frames here, one sample per channel each: 100 stereo frames need 200
    // floats.
    std::vector<float> samples(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(sound, samples.data(), info.frames);
    sf_close(sound);
    // Some encoders announce more frames than they hold; keep what decoded.
    samples.resize(static_cast<std::size_t>(read < 0 ? 0 : read) * static_cast<std::size_t>(info.channels));
    return std::make_shared<const AudioClip>(relative, info.samplerate, info.channels, std::move(samples));
}

} // namespace

AudioClip::AudioClip(std::string path, int frequency, int channels, std::vector<float> interleaved)
    : path_(std::move(path)), frequency_(frequency), channels_(channels), samples_(std::move(interleaved)) {
    // Dividing in double keeps long clips exact until the final narrowing: 44100 stereo samples
    // are 22050 frames, which at 44100 Hz last 0.5 s. Without a valid rate or channel count the
    // length stays 0.
    if (frequency_ > 0 && channels_ > 0)
        length_ = static_cast<float>(static_cast<double>(FrameCount()) / frequency_);
}

std::shared_ptr<const AudioClip> AudioClip::Load(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // Used as the clip's Path() and in decoding errors; the cache is keyed by the resolved file
    // instead.
    const std::string relative = fs::path(path).lexically_normal().generic_string();
    const std::string file = AssetPath(path);
    if (file.empty()) {
        error = "audio clip path '" + path + "' is not a path below the assets folder";
        return nullptr;
    }
    ClipCache& cache = Cache();
    // Held through decoding as well, so two threads asking for the same new file decode it once;
    // the second waits and finds it cached.
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.clips.find(file); found != cache.clips.end())
        return found->second;
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) {
        error = "audio clip '" + path + "' not found in the assets folder '" + AssetsFolder() + "'";
        return nullptr;
    }
    std::shared_ptr<const AudioClip> clip = Decode(relative, file, error);
    // Failures are not cached, so a file that is added or repaired later loads on the next call.
    if (clip)
        cache.clips.emplace(file, clip);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, int frequency, int channels,
                                                        std::vector<float> interleaved) {
    // Must precede the rounding below, which divides by the channel count. With 2 channels, 7
    // samples become 7 / 2 * 2 = 6.
    if (channels < 1)
        channels = 1;
    if (frequency < 1)
        frequency = 1;
    // A partial last frame cannot be played; drop it so that every frame has all its channels.
    interleaved.resize(interleaved.size() / static_cast<std::size_t>(channels) *
                       static_cast<std::size_t>(channels));
    return std::make_shared<const AudioClip>(std::move(name), frequency, channels, std::move(interleaved));
}

// Loading a file again after this decodes a new clip, distinct from one a source still holds.
void AudioClip::ClearCache() {
    ClipCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.clips.clear();
}

} // namespace bl
