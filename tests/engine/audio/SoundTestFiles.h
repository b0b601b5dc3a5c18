#pragma once
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace bl::testing {

/// A folder of the test's own under the system's temporary folder, removed with it.
struct SoundFolder {
    std::filesystem::path root;
    explicit SoundFolder(const std::string& name)
        : root(std::filesystem::temp_directory_path() /
               ("blacklight-sound-" + name + "-" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~SoundFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string operator/(const std::string& file) const { return (root / file).string(); }
};

/// Sample `frame` of channel `channel` of the test tones: a different pitch per channel, and a
/// slow level change, so that a frame out of place reads differently.
inline float ToneSample(long long frame, int channel, int frequency) {
    const double t = static_cast<double>(frame) / frequency;
    return static_cast<float>((0.3 + 0.2 * std::sin(2.0 * 3.14159265358979 * 0.7 * t)) *
                              std::sin(2.0 * 3.14159265358979 * (220.0 + 110.0 * channel) * t));
}

/// Writes `seconds` of tones to `path` in libsndfile's `format` (SF_FORMAT_WAV | SF_FORMAT_PCM_16,
/// SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_OGG | SF_FORMAT_VORBIS ...).
inline void WriteTones(const std::string& path, int format, double seconds, int channels = 1,
                       int frequency = 48000) {
    SF_INFO info{};
    info.samplerate = frequency;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const auto frames = static_cast<long long>(std::llround(seconds * frequency));
    std::vector<float> block(4096 * static_cast<std::size_t>(channels));
    for (long long start = 0; start < frames; start += 4096) {
        const long long count = std::min<long long>(4096, frames - start);
        for (long long i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                block[static_cast<std::size_t>(i * channels + c)] = ToneSample(start + i, c, frequency);
        sf_writef_float(file, block.data(), count);
    }
    sf_close(file);
}

inline std::vector<char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Copies the first `fraction` of `from` to `to`, as a download or copy cut short leaves it.
inline void WriteCut(const std::string& from, const std::string& to, double fraction) {
    std::vector<char> bytes = ReadBytes(from);
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction));
    WriteBytes(to, bytes);
}

/// Sets the total sample count in a FLAC file's STREAMINFO block (36 bits, 0 for "unknown", as
/// an encoder writing to a pipe leaves it, since it cannot seek back to fill it in).
inline void SetFlacTotalSamples(const std::string& path, std::uint64_t total) {
    std::vector<char> bytes = ReadBytes(path);
    if (bytes.size() < 42 || std::string(bytes.data(), 4) != "fLaC")
        throw std::runtime_error(path + " is no FLAC file");
    // "fLaC", the block header (4 bytes), then 18 bytes of sizes, rate, channels and bits, with
    // the count in the low 4 bits of byte 21 of the file and the 4 bytes after it.
    auto* streamInfo = reinterpret_cast<unsigned char*>(bytes.data()) + 8;
    streamInfo[13] = static_cast<unsigned char>((streamInfo[13] & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i)
        streamInfo[14 + i] = static_cast<unsigned char>(total >> (24 - 8 * i));
    WriteBytes(path, bytes);
}

/// Sets the granule position (the stream's length) on the last page of an Ogg file, with the
/// page's checksum made to match, as an encoder that miscounted would write it.
inline void SetLastOggGranule(const std::string& path, std::int64_t granule) {
    std::vector<char> bytes = ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t start = text.rfind("OggS");
    if (start == std::string::npos || bytes.size() - start < 27)
        throw std::runtime_error(path + " is no Ogg file");
    auto* page = reinterpret_cast<unsigned char*>(bytes.data()) + start;
    for (int i = 0; i < 8; ++i)
        page[6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(granule) >> (8 * i));
    for (int i = 0; i < 4; ++i)
        page[22 + i] = 0;
    // Ogg's CRC-32: polynomial 0x04c11db7, most significant bit first, no final inversion.
    std::uint32_t crc = 0;
    for (std::size_t i = start; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i)
        page[22 + i] = static_cast<unsigned char>(crc >> (8 * i));
    WriteBytes(path, bytes);
}

/// The process's resident memory, bytes.
inline long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

/// Every frame of a file as libsndfile decodes it, read to its end (for comparisons).
inline std::vector<float> DecodeWhole(const std::string& path, int& channels) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    channels = info.channels;
    std::vector<float> all;
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t read;
    while ((read = sf_readf_float(file, block.data(), 4096)) > 0)
        all.insert(all.end(), block.begin(), block.begin() + read * info.channels);
    sf_close(file);
    return all;
}

} // namespace bl::testing
