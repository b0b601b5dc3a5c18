#include "engine/audio/AudioClip.h"

#include "engine/audio/OggVorbisProbe.h"
#include "engine/audio/SoundDecoder.h"

#include <algorithm>
#include <filesystem>

namespace bl {
namespace {

/// Frames decoded at a time.
constexpr std::size_t BlockFrames = 16384;

/// Whether a sound of this shape is streamed rather than kept decoded.
bool StreamsAt(long long frames, int frequency, int channels, double streamAboveSeconds) {
    const double seconds = static_cast<double>(frames) / frequency;
    const double bytes = static_cast<double>(frames) * channels * sizeof(float);
    return seconds > streamAboveSeconds || bytes > static_cast<double>(AudioClip::MaxDecodedBytes);
}

/// Frames read before the header's end to check it: more than the longest FLAC frame (65535),
/// since a FLAC seek into the very last frame crawls through the whole file.
constexpr long long CheckedTail = 1 << 16;

/// The header's length when the data really runs up to it (read over the last stretch before
/// it), else -1.
long long CheckedDeclaredLength(SoundDecoder& decoder, const std::string& file) {
    const long long declared = decoder.DeclaredFrames();
    if (declared <= 0)
        return -1;
    if (decoder.IsOgg()) {
        // libsndfile takes an Ogg stream's length from a last page that ends the stream (a cut
        // file has none), as the probe does; reading up to it would decode the whole stream.
        std::error_code unknown;
        const auto bytes = static_cast<long long>(std::filesystem::file_size(file, unknown));
        return !unknown && declared <= bytes * OggMaxFramesPerByte ? declared : -1;
    }
    if (!decoder.Seek(std::max(0LL, declared - CheckedTail)))
        return -1;
    std::vector<float> block(BlockFrames * static_cast<std::size_t>(decoder.Channels()));
    while (decoder.Read(block.data(), BlockFrames) > 0) {
    }
    return decoder.Position() == declared ? declared : -1;
}

/// Reads the whole file in blocks to its real end, whatever its header claims: keeps the
/// samples while the sound is short enough to stay decoded, and only counts the frames of a
/// longer one, which is then streamed.
std::shared_ptr<const AudioClip> ReadToTheEnd(const std::string& name, const std::string& file,
                                              SoundDecoder& decoder, double streamAboveSeconds,
                                              std::string& error) {
    if (!decoder.Seek(0)) {
        error = "cannot decode audio clip '" + name + "': it does not read from its start";
        return nullptr;
    }
    const int channels = decoder.Channels();
    const int frequency = decoder.Frequency();
    std::vector<float> samples;
    std::vector<float> block(BlockFrames * static_cast<std::size_t>(channels));
    long long frames = 0;
    bool keeping = true;
    for (;;) {
        const std::size_t read = decoder.Read(block.data(), BlockFrames);
        if (read == 0)
            break;
        frames += static_cast<long long>(read);
        if (keeping && StreamsAt(frames, frequency, channels, streamAboveSeconds)) {
            keeping = false;
            std::vector<float>().swap(samples);
        }
        if (keeping)
            samples.insert(samples.end(), block.begin(),
                           block.begin() +
                               static_cast<std::ptrdiff_t>(read * static_cast<std::size_t>(channels)));
    }
    if (frames == 0) {
        const long long declared = decoder.DeclaredFrames();
        error = "cannot decode audio clip '" + name + "': no sound decodes from it" +
                (declared > 0 ? " (its header announces " + std::to_string(declared) + " frames)"
                              : std::string());
        return nullptr;
    }
    if (!keeping)
        return std::make_shared<const AudioClip>(name, file, frequency, channels,
                                                 static_cast<std::size_t>(frames), true);
    samples.shrink_to_fit();
    return std::make_shared<const AudioClip>(name, frequency, channels, std::move(samples));
}

} // namespace

AudioClip::AudioClip(std::string path, int frequency, int channels, std::vector<float> interleaved)
    : path_(std::move(path)), frequency_(frequency), channels_(channels), samples_(std::move(interleaved)) {
    frames_ = channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0;
    if (frequency_ > 0 && channels_ > 0)
        length_ = static_cast<float>(static_cast<double>(frames_) / frequency_);
    resident_.store(true, std::memory_order_release);
}

AudioClip::AudioClip(std::string path, std::string file, int frequency, int channels, std::size_t frames,
                     bool streamed)
    : path_(std::move(path)), file_(std::move(file)), frequency_(frequency), channels_(channels),
      frames_(frames), streamed_(streamed) {
    if (frequency_ > 0 && channels_ > 0)
        length_ = static_cast<float>(static_cast<double>(frames_) / frequency_);
}

AudioClip::~AudioClip() = default;

std::shared_ptr<const AudioClip> AudioClip::Read(const std::string& name, const std::string& file,
                                                  std::string& error) {
    return Read(name, file, error, StreamAboveSeconds);
}

std::shared_ptr<const AudioClip> AudioClip::Read(const std::string& name, const std::string& file,
                                                 std::string& error, double streamAboveSeconds) {
    // Ogg Vorbis says its shape and length in its headers and last page: reading those costs a
    // few hundred microseconds less per file than setting up the decoder, which a room of
    // sounds would otherwise pay at every load. The samples are decoded at first use instead.
    OggVorbisProbe probe;
    std::string reason;
    if (!ProbeOggVorbis(file, probe, reason)) {
        error = "cannot decode audio clip '" + name + "': " + reason;
        return nullptr;
    }
    if (probe.vorbis && probe.frames > 0 && probe.channels >= 1 &&
        probe.channels <= SoundDecoder::MaxChannels && probe.frequency >= 1 &&
        probe.frequency <= SoundDecoder::MaxFrequency)
        return std::make_shared<const AudioClip>(
            name, file, probe.frequency, probe.channels, static_cast<std::size_t>(probe.frames),
            StreamsAt(probe.frames, probe.frequency, probe.channels, streamAboveSeconds));

    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(name, file, error);
    if (!decoder)
        return nullptr;
    const long long length = CheckedDeclaredLength(*decoder, file);
    if (length <= 0)
        return ReadToTheEnd(name, file, *decoder, streamAboveSeconds, error);
    return std::make_shared<const AudioClip>(
        name, file, decoder->Frequency(), decoder->Channels(), static_cast<std::size_t>(length),
        StreamsAt(length, decoder->Frequency(), decoder->Channels(), streamAboveSeconds));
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

const std::vector<float>& AudioClip::Samples() const {
    if (streamed_ || Resident())
        return samples_;
    std::lock_guard lock(decoding_);
    if (Resident())
        return samples_;
    std::vector<float> samples(frames_ * static_cast<std::size_t>(channels_), 0.0f);
    std::string error;
    if (std::unique_ptr<SoundDecoder> decoder = OpenDecoder(error)) {
        std::size_t done = 0;
        while (done < frames_) {
            const std::size_t wanted = std::min(BlockFrames, frames_ - done);
            const std::size_t read =
                decoder->Read(samples.data() + done * static_cast<std::size_t>(channels_), wanted);
            done += read;
            if (read < wanted)
                break;
        }
    }
    samples_ = std::move(samples);
    resident_.store(true, std::memory_order_release);
    return samples_;
}

std::unique_ptr<SoundDecoder> AudioClip::OpenDecoder(std::string& error) const {
    if (file_.empty()) {
        error = "audio clip '" + path_ + "' has no file to stream from";
        return nullptr;
    }
    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(path_, file_, error);
    if (decoder && decoder->Channels() != channels_) {
        error = "cannot decode audio clip '" + path_ + "': its file changed since it was loaded";
        return nullptr;
    }
    return decoder;
}

} // namespace bl
