#include "engine/audio/SoundDecoder.h"

#include "engine/audio/OggVorbisProbe.h"

#include <sndfile.h>

#include <algorithm>

namespace bl {
namespace {

/// Frames decoded at a time while seeking by reading.
constexpr std::size_t SkipFrames = 4096;

SNDFILE* AsSound(void* sound) {
    return static_cast<SNDFILE*>(sound);
}

} // namespace

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const std::string& name, const std::string& file,
                                                 std::string& error) {
    const std::string prefix = "cannot decode audio clip '" + name + "': ";
    OggVorbisProbe probe;
    std::string reason;
    if (!ProbeOggVorbis(file, probe, reason)) {
        error = prefix + reason;
        return nullptr;
    }
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (!sound) {
        error = prefix + sf_strerror(nullptr);
        return nullptr;
    }
    std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
    decoder->sound_ = sound; // closed by the destructor on every path from here
    decoder->name_ = name;
    decoder->file_ = file;
    // libsndfile takes any bytes for headerless µ-law or ADPCM when the file's extension is one
    // of those formats' (".au", ".snd", ".vox", ...): noise, not a sound file.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) {
        error = prefix + "it has no header that names its format";
        return nullptr;
    }
    if (info.channels < 1 || info.channels > MaxChannels) {
        error = prefix + "it has " + std::to_string(info.channels) + " channels (1 to " +
                std::to_string(MaxChannels) + " are played)";
        return nullptr;
    }
    if (info.samplerate < 1 || info.samplerate > MaxFrequency) {
        error = prefix + "its sample rate " + std::to_string(info.samplerate) + " Hz is outside 1 to " +
                std::to_string(MaxFrequency) + " Hz";
        return nullptr;
    }
    decoder->channels_ = info.channels;
    decoder->frequency_ = info.samplerate;
    // libsndfile reports a length it does not know (FLAC written to a pipe, a cut Ogg file) as
    // the largest count there is.
    decoder->declaredFrames_ = info.frames >= 0 && info.frames < SF_COUNT_MAX ? info.frames : UnknownFrames;
    // libsndfile's seeks in Ogg (Vorbis and Opus) land up to a few thousand frames off.
    decoder->seeksByReading_ = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
    return decoder;
}

SoundDecoder::~SoundDecoder() {
    if (sound_)
        sf_close(AsSound(sound_));
}

std::size_t SoundDecoder::Read(float* out, std::size_t frames) {
    if (!sound_ || frames == 0)
        return 0;
    const sf_count_t read = sf_readf_float(AsSound(sound_), out, static_cast<sf_count_t>(frames));
    if (read <= 0)
        return 0;
    position_ += read;
    return static_cast<std::size_t>(read);
}

bool SoundDecoder::Reopen() {
    if (sound_)
        sf_close(AsSound(sound_));
    position_ = 0;
    SF_INFO info{};
    sound_ = sf_open(file_.c_str(), SFM_READ, &info);
    if (sound_ && info.channels != channels_) {
        // The file changed under the decoder; read nothing more rather than misread it.
        sf_close(AsSound(sound_));
        sound_ = nullptr;
    }
    return sound_ != nullptr;
}

bool SoundDecoder::Rewind() {
    if (sound_ && sf_seek(AsSound(sound_), 0, SEEK_SET) == 0) {
        position_ = 0;
        return true;
    }
    return Reopen();
}

bool SoundDecoder::Seek(long long frame) {
    frame = std::max(frame, 0LL);
    if (frame == position_)
        return true;
    if (!sound_)
        return false;
    if (!seeksByReading_) {
        if (sf_seek(AsSound(sound_), frame, SEEK_SET) == frame) {
            position_ = frame;
            return true;
        }
        // Past the data's end (or a seek the format cannot make): find out by reading.
    }
    if ((frame < position_ || !seeksByReading_) && !Rewind())
        return false;
    if (skipped_.empty())
        skipped_.resize(SkipFrames * static_cast<std::size_t>(channels_));
    while (position_ < frame) {
        const auto wanted = static_cast<std::size_t>(std::min<long long>(frame - position_, SkipFrames));
        if (Read(skipped_.data(), wanted) < wanted)
            return false;
    }
    return true;
}

} // namespace bl
