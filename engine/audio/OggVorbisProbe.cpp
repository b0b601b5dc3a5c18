#include "engine/audio/OggVorbisProbe.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bl {
namespace {

/// The most bytes one Ogg page takes (header, 255 lacing values, 255 segments of 255 bytes).
constexpr long long MaxPageBytes = 27 + 255 + 255 * 255;
/// Bytes read at a time while looking for the header packets.
constexpr long ChunkBytes = 8192;

/// A file closed on every path.
struct File {
    std::FILE* handle = nullptr;
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "rb")) {}
    ~File() {
        if (handle)
            std::fclose(handle);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    long long Size() const {
        if (std::fseek(handle, 0, SEEK_END) != 0)
            return -1;
        return std::ftell(handle);
    }
};

/// libogg's and libvorbis's state, cleared on every path.
struct OggState {
    ogg_sync_state sync;
    ogg_stream_state stream;
    bool streamMade = false;
    vorbis_info info;
    vorbis_comment comment;
    OggState() {
        ogg_sync_init(&sync);
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~OggState() {
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
        if (streamMade)
            ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    OggState(const OggState&) = delete;
    OggState& operator=(const OggState&) = delete;
};

/// The offsets past the ID3v2 tag at `offset` (none when there is no tag): as the ID3 standard
/// reads its footer flag, then the other way round, since tags before version 2.4 use that bit
/// for something else and a reader may count a footer anyway.
std::vector<long long> PastTag(std::FILE* file, long long offset, long long size) {
    unsigned char header[10] = {};
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof header, file) != sizeof header || std::memcmp(header, "ID3", 3) != 0)
        return {};
    const long long length = ((header[6] & 0x7f) << 21) | ((header[7] & 0x7f) << 14) |
                             ((header[8] & 0x7f) << 7) | (header[9] & 0x7f);
    const bool footer = (header[5] & 0x10) != 0;
    std::vector<long long> past;
    for (bool counted : {footer && header[3] == 4, footer && header[3] != 4}) {
        const long long after = offset + 10 + length + (counted ? 10 : 0);
        if (after < size && std::find(past.begin(), past.end(), after) == past.end())
            past.push_back(after);
    }
    return past;
}

/// Where the sound data may start: after any ID3v2 tags, which libsndfile skips before it looks
/// at the format (a tagged Ogg file is still read as Ogg). The start the ID3 standard gives comes
/// first, then every other one a reader could arrive at.
std::vector<long long> SoundStarts(std::FILE* file, long long size) {
    constexpr std::size_t MaxStarts = 16;
    std::vector<long long> starts;
    long long standard = 0;
    for (std::size_t tag = 0; tag < MaxStarts; ++tag) {
        const std::vector<long long> past = PastTag(file, standard, size);
        if (past.empty())
            break;
        standard = past.front();
    }
    starts.push_back(standard);
    std::vector<long long> open{0};
    for (std::size_t next = 0; next < open.size() && open.size() < MaxStarts; ++next) {
        const std::vector<long long> past = PastTag(file, open[next], size);
        if (past.empty() && std::find(starts.begin(), starts.end(), open[next]) == starts.end())
            starts.push_back(open[next]);
        for (long long after : past)
            if (std::find(open.begin(), open.end(), after) == open.end())
                open.push_back(after);
    }
    return starts;
}

/// Hands the next chunk of the file to the sync state; false at the end of the file.
bool Feed(std::FILE* file, ogg_sync_state& sync) {
    char* buffer = ogg_sync_buffer(&sync, ChunkBytes);
    const std::size_t read = std::fread(buffer, 1, ChunkBytes, file);
    ogg_sync_wrote(&sync, static_cast<long>(read));
    return read > 0;
}

/// The next whole page of the file, skipping bytes that are no page; false at the end.
bool NextPage(std::FILE* file, ogg_sync_state& sync, ogg_page& page) {
    for (;;) {
        const int result = ogg_sync_pageout(&sync, &page);
        if (result == 1)
            return true;
        if (result == 0 && !Feed(file, sync))
            return false;
    }
}

/// Samples the packets completed on the first audio page decode to (the first packet of a
/// stream only primes the decoder), or -1 when the page cannot tell.
long long FirstPageSamples(OggState& ogg, ogg_page& page) {
    if (ogg_stream_pagein(&ogg.stream, &page) < 0)
        return -1;
    long long samples = 0;
    long previous = 0;
    ogg_packet packet;
    int result;
    while ((result = ogg_stream_packetout(&ogg.stream, &packet)) != 0) {
        if (result < 0)
            return -1;
        const long size = vorbis_packet_blocksize(&ogg.info, &packet);
        if (size <= 0)
            return -1;
        if (previous > 0)
            samples += previous / 4 + size / 4;
        previous = size;
    }
    return samples;
}

/// The length by the stream's last page, which must be whole, carry the end-of-stream flag and
/// end the file: anything else (a cut file, a chained stream) leaves the length unknown. `start`
/// is a page boundary at or before the last page.
long long LengthByLastPage(std::FILE* file, long long start, long long size, int serial) {
    // The last page begins within one page's longest length of the end, and not before `start`.
    const long long from = std::max(start, size - MaxPageBytes);
    if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0)
        return -1;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    long long granule = -1;
    long long end = from;
    long long position = from;
    bool lastIsEnd = false;
    for (;;) {
        ogg_page page;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result == 0) {
            if (!Feed(file, sync))
                break;
            continue;
        }
        if (result < 0) {
            position += -result;
            continue;
        }
        position += result;
        if (ogg_page_serialno(&page) != serial) {
            lastIsEnd = false;
            continue;
        }
        granule = ogg_page_granulepos(&page);
        lastIsEnd = ogg_page_eos(&page) != 0;
        end = position;
    }
    ogg_sync_clear(&sync);
    return lastIsEnd && end == size && granule >= 0 ? granule : -1;
}

/// ProbeOggVorbis for the sound data that starts at `start`.
bool ProbeAt(File& file, long long start, long long size, OggVorbisProbe& probe, std::string& reason) {
    probe = {};
    char magic[4] = {};
    if (std::fseek(file.handle, static_cast<long>(start), SEEK_SET) != 0 ||
        std::fread(magic, 1, sizeof magic, file.handle) != sizeof magic || std::memcmp(magic, "OggS", 4) != 0)
        return true;
    std::fseek(file.handle, static_cast<long>(start), SEEK_SET);

    OggState ogg;
    ogg_page page;
    if (!NextPage(file.handle, ogg.sync, page))
        return true;
    if (page.body_len < 7 || std::memcmp(page.body, "\x01vorbis", 7) != 0)
        return true; // another codec, which libsndfile sorts out itself
    probe.vorbis = true;
    const int serial = ogg_page_serialno(&page);
    ogg_stream_init(&ogg.stream, serial);
    ogg.streamMade = true;

    // The identification header alone on the first page, then the comment and setup headers:
    // exactly what libsndfile reads before it sets up its decoder, and no laxer.
    ogg_packet packet;
    if (ogg_stream_pagein(&ogg.stream, &page) < 0 || ogg_stream_packetout(&ogg.stream, &packet) != 1 ||
        !packet.b_o_s) {
        reason = "its first Ogg page holds no Vorbis identification header";
        return false;
    }
    if (ogg_stream_packetpeek(&ogg.stream, nullptr) != 0) {
        reason = "its first Ogg page holds more than the Vorbis identification header";
        return false;
    }
    if (vorbis_synthesis_headerin(&ogg.info, &ogg.comment, &packet) < 0) {
        reason = "its Vorbis identification header does not parse";
        return false;
    }
    int headers = 1;
    while (headers < 3) {
        const int result = ogg_stream_packetout(&ogg.stream, &packet);
        if (result < 0) {
            reason = "a page of its Vorbis headers is missing";
            return false;
        }
        if (result == 1) {
            if (vorbis_synthesis_headerin(&ogg.info, &ogg.comment, &packet) < 0) {
                reason = headers == 1 ? "its Vorbis comment header does not parse"
                                      : "its Vorbis setup header does not parse";
                return false;
            }
            ++headers;
            continue;
        }
        if (!NextPage(file.handle, ogg.sync, page)) {
            reason = "the file ends inside its Vorbis headers";
            return false;
        }
        if (ogg_page_serialno(&page) != serial || ogg_stream_pagein(&ogg.stream, &page) < 0) {
            reason = "its Vorbis headers are interleaved with another stream";
            return false;
        }
    }
    probe.channels = ogg.info.channels;
    probe.frequency = static_cast<int>(ogg.info.rate);

    // The length is the last granule position when the stream starts at sample 0, which the
    // first audio page shows: its granule position is what its packets decode to.
    long long startGranule = -1;
    long long read = 0;
    while (NextPage(file.handle, ogg.sync, page)) {
        if (ogg_page_serialno(&page) != serial)
            continue;
        const long long granule = ogg_page_granulepos(&page);
        const bool last = ogg_page_eos(&page) != 0;
        const long long samples = FirstPageSamples(ogg, page);
        // A page that also ends the stream may cut its last packet short (its granule position
        // is then below what the packets hold), so it starts at 0 unless it says more.
        if (granule >= 0 && samples >= 0)
            startGranule = last && granule <= samples ? 0 : granule - samples;
        // The pages before this one are headers: the search for the last page starts at this
        // one (which may be the last), where the file is read up to, less what the sync state
        // holds but has not handed out yet, less the page.
        read =
            std::ftell(file.handle) - (ogg.sync.fill - ogg.sync.returned) - (page.header_len + page.body_len);
        break;
    }
    if (startGranule == 0)
        probe.frames = LengthByLastPage(file.handle, std::max(start, read), size, serial);
    if (probe.frames > (size - start) * OggMaxFramesPerByte)
        probe.frames = -1;
    return true;
}

} // namespace

bool ProbeOggVorbis(const std::string& path, OggVorbisProbe& probe, std::string& reason) {
    probe = {};
    File file(path);
    if (!file.handle)
        return true; // libsndfile says why it cannot open the file
    const long long size = file.Size();
    if (size <= 0)
        return true;
    // A file that could be read as broken Ogg Vorbis from any of its starts is refused; what it
    // holds is read at the start the ID3 standard gives.
    const std::vector<long long> starts = SoundStarts(file.handle, size);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        OggVorbisProbe candidate;
        if (!ProbeAt(file, starts[i], size, candidate, reason))
            return false;
        if (i == 0)
            probe = candidate;
    }
    return true;
}

} // namespace bl
