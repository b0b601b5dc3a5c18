#pragma once
#include <string>

namespace bl {

/// More sample frames than an Ogg file packs into one of its bytes (a page of 255 one-byte
/// packets of 4096 frames each): a length past this many per byte is a lie.
constexpr long long OggMaxFramesPerByte = 4096;

/// What the pages of an Ogg Vorbis file say about its sound, read without setting up a decoder.
struct OggVorbisProbe {
    /// Whether the file is an Ogg stream whose first logical stream is Vorbis.
    bool vorbis = false;
    int channels = 0;
    /// Sample frames per second.
    int frequency = 0;
    /// The sound's length in sample frames by its last page (which must end the stream and the
    /// file); -1 when the file's end does not tell it (cut short, chained, not starting at 0).
    long long frames = -1;
};

/// Reads the Ogg pages of `file` (after an ID3 tag, as libsndfile does): the three Vorbis header
/// packets and the page that ends the stream. False with the reason when the file is Ogg Vorbis
/// but a header packet is missing or does not parse: such a file must not reach libsndfile,
/// which refuses it too but leaks the Vorbis state it set up while trying. True for every other
/// file, Vorbis or not (`probe.vorbis` says which).
bool ProbeOggVorbis(const std::string& file, OggVorbisProbe& probe, std::string& reason);

} // namespace bl
