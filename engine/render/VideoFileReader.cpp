#include "engine/render/VideoFileReader.h"

#include "engine/core/SharedLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/avutil.h>
}

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

namespace bl::video {
namespace {

// FFmpeg's functions that the reader calls, each with the library that holds it. They are looked
// up at the first read rather than linked: FFmpeg's libraries bring some 130 codec, network and
// GPU libraries with them, which cost every start of the program a third of its time to map and
// bind although only a scene with a video needs them.
#define BLACKLIGHT_LIBAV_FUNCTIONS(F)                                                                                  \
    F(util, av_strerror)                                                                                               \
    F(util, av_dict_set)                                                                                               \
    F(util, av_dict_free)                                                                                              \
    F(util, av_frame_alloc)                                                                                            \
    F(util, av_frame_free)                                                                                             \
    F(util, av_log_set_level)                                                                                          \
    F(util, av_match_list)                                                                                             \
    F(codec, av_packet_alloc)                                                                                          \
    F(codec, av_packet_free)                                                                                           \
    F(codec, av_packet_unref)                                                                                          \
    F(codec, avcodec_alloc_context3)                                                                                   \
    F(codec, avcodec_free_context)                                                                                     \
    F(codec, avcodec_parameters_to_context)                                                                            \
    F(codec, avcodec_open2)                                                                                            \
    F(codec, avcodec_send_packet)                                                                                      \
    F(codec, avcodec_receive_frame)                                                                                    \
    F(format, avio_open2)                                                                                              \
    F(format, avio_closep)                                                                                             \
    F(format, av_probe_input_buffer2)                                                                                  \
    F(format, avformat_alloc_context)                                                                                  \
    F(format, avformat_open_input)                                                                                     \
    F(format, avformat_close_input)                                                                                    \
    F(format, avformat_find_stream_info)                                                                               \
    F(format, av_find_best_stream)                                                                                     \
    F(format, av_guess_frame_rate)                                                                                     \
    F(format, av_read_frame)

#define BLACKLIGHT_STRINGIFY(x) #x
#define BLACKLIGHT_SONAME(library, major) "lib" #library ".so." BLACKLIGHT_STRINGIFY(major)

/// FFmpeg's libraries, opened once, and the addresses of the functions the reader calls.
struct Libav {
    SharedLibrary util, codec, format;
#define BLACKLIGHT_LIBAV_SLOT(library, name) decltype(&::name) name = nullptr;
    BLACKLIGHT_LIBAV_FUNCTIONS(BLACKLIGHT_LIBAV_SLOT)
#undef BLACKLIGHT_LIBAV_SLOT
    /// Why the libraries could not be used, or "" once they are.
    std::string error;

    Libav() {
        // The major versions of the headers this file was compiled against: the only ones whose
        // functions match these declarations.
        if (!util.Open(BLACKLIGHT_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), error) ||
            !codec.Open(BLACKLIGHT_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), error) ||
            !format.Open(BLACKLIGHT_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), error))
            return;
#define BLACKLIGHT_LIBAV_BIND(library, name)                                                                           \
    if (!library.Bind(name, #name, error))                                                                             \
        return;
        BLACKLIGHT_LIBAV_FUNCTIONS(BLACKLIGHT_LIBAV_BIND)
#undef BLACKLIGHT_LIBAV_BIND
        // libav prints its own raw lines ("[matroska,webm @ 0x...] File ended prematurely")
        // before the engine's error; every failure here is reported with its reason, so libav
        // stays quiet.
        av_log_set_level(AV_LOG_QUIET);
    }
};

#undef BLACKLIGHT_SONAME
#undef BLACKLIGHT_STRINGIFY
#undef BLACKLIGHT_LIBAV_FUNCTIONS

/// The libraries, opened at the first call; their error says which one is missing.
const Libav& Av() {
    static const Libav libav;
    return libav;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    Av().av_strerror(code, text, sizeof text);
    return text;
}

/// What FFmpeg's interrupt callback checks during every blocking read: past the deadline it
/// answers "stop", and the call under way fails with AVERROR_EXIT.
struct Deadline {
    std::chrono::steady_clock::time_point at;
    std::chrono::milliseconds budget{0};
    bool passed = false;

    void Start(std::chrono::milliseconds length) {
        budget = length;
        at = std::chrono::steady_clock::now() + length;
    }
    std::string Reason(const char* what) const {
        return std::string(what) + " took longer than " + std::to_string(budget.count()) + " ms";
    }
};

int Interrupted(void* opaque) {
    Deadline& deadline = *static_cast<Deadline*>(opaque);
    if (std::chrono::steady_clock::now() >= deadline.at)
        deadline.passed = true;
    return deadline.passed ? 1 : 0;
}

struct IoCloser {
    void operator()(AVIOContext* io) const { Av().avio_closep(&io); }
};
struct FormatCloser {
    void operator()(AVFormatContext* context) const { Av().avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { Av().avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { Av().av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { Av().av_frame_free(&frame); }
};

/// Options that keep FFmpeg to the file protocol, and a demuxer to VideoContainers, for every
/// file it opens on this file's behalf.
AVDictionary* Whitelists(bool containers) {
    AVDictionary* options = nullptr;
    Av().av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (containers)
        Av().av_dict_set(&options, "format_whitelist", VideoContainers, 0);
    return options;
}

/// Feeds packets of `stream` to the decoder until it gives a frame or the file ends; each read
/// gets `readTime`.
bool DecodeFirstFrame(AVFormatContext& format, int stream, AVCodecContext& decoder, Deadline& deadline,
                      std::chrono::milliseconds readTime, std::string& error) {
    std::unique_ptr<AVPacket, PacketFreer> packet(Av().av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(Av().av_frame_alloc());
    if (!packet || !frame) {
        error = "out of memory";
        return false;
    }
    bool flushing = false;
    while (true) {
        if (!flushing) {
            deadline.Start(readTime);
            const int read = Av().av_read_frame(&format, packet.get());
            if (read < 0 && deadline.passed) {
                error = deadline.Reason("reading a packet");
                return false;
            }
            if (read < 0) {
                flushing = true;
                Av().avcodec_send_packet(&decoder, nullptr);
            } else {
                const bool ours = packet->stream_index == stream;
                const int sent = ours ? Av().avcodec_send_packet(&decoder, packet.get()) : 0;
                Av().av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    error = "cannot decode its video: " + AvError(sent);
                    return false;
                }
            }
        }
        const int received = Av().avcodec_receive_frame(&decoder, frame.get());
        if (received == 0)
            return true;
        if (received == AVERROR_EOF || (flushing && received == AVERROR(EAGAIN))) {
            error = "its video stream holds no picture that decodes";
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            error = "cannot decode its video: " + AvError(received);
            return false;
        }
    }
}

} // namespace

bool ReadVideoFile(const std::string& file, VideoClip::Description& out, std::string& error,
                   const ReadLimits& limits) {
    if (const Libav& libav = Av(); !libav.error.empty()) {
        error = "videos cannot be read here: " + libav.error;
        return false;
    }
    // A pipe or a device could block the open or never end.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) {
        error = "it is not a regular file";
        return false;
    }
    Deadline deadline;
    deadline.Start(limits.openTime);
    const AVIOInterruptCB interrupt{&Interrupted, &deadline};
    // The protocol is named outright, so that a file name that reads like a URL stays a file.
    const std::string url = "file:" + file;

    AVDictionary* ioOptions = Whitelists(false);
    AVIOContext* openedIo = nullptr;
    const int ioCode = Av().avio_open2(&openedIo, url.c_str(), AVIO_FLAG_READ, &interrupt, &ioOptions);
    Av().av_dict_free(&ioOptions);
    if (ioCode < 0) {
        error = "cannot open it: " + AvError(ioCode);
        return false;
    }
    std::unique_ptr<AVIOContext, IoCloser> io(openedIo);
    // The container is recognised before any demuxer runs, so that a playlist or a script, which
    // would open further files (itself among them), is refused by name whatever the file is called.
    const AVInputFormat* container = nullptr;
    if (int code = Av().av_probe_input_buffer2(io.get(), &container, url.c_str(), nullptr, 0,
                                          static_cast<unsigned>(limits.probeBytes));
        code < 0) {
        error = deadline.passed ? deadline.Reason("opening it")
                                : "cannot open it as a video file: " + AvError(code);
        return false;
    }
    if (Av().av_match_list(container->name, VideoContainers, ',') <= 0) {
        error = std::string("its container is '") + container->name + "', not WebM";
        return false;
    }

    AVFormatContext* opened = Av().avformat_alloc_context();
    if (!opened) {
        error = "out of memory";
        return false;
    }
    // FFmpeg leaves a context's own reader open at close: `io` closes it, after `format`.
    opened->pb = io.get();
    opened->interrupt_callback = interrupt;
    opened->probesize = limits.probeBytes;
    AVDictionary* options = Whitelists(true);
    const int openCode = Av().avformat_open_input(&opened, url.c_str(), container, &options);
    Av().av_dict_free(&options);
    if (openCode < 0) {
        error = deadline.passed ? deadline.Reason("opening it")
                                : "cannot open it as a video file: " + AvError(openCode);
        return false;
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (int code = Av().avformat_find_stream_info(format.get(), nullptr); code < 0) {
        error = deadline.passed ? deadline.Reason("reading its streams")
                                : "cannot read its streams: " + AvError(code);
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = Av().av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) {
        error = stream == AVERROR_DECODER_NOT_FOUND ? "no decoder on this machine for its video stream"
                                                    : "it holds no video stream";
        return false;
    }
    const AVStream& video = *format->streams[stream];
    std::unique_ptr<AVCodecContext, CodecFreer> decoder(Av().avcodec_alloc_context3(codec));
    if (!decoder || Av().avcodec_parameters_to_context(decoder.get(), video.codecpar) < 0 ||
        Av().avcodec_open2(decoder.get(), codec, nullptr) < 0) {
        error = "cannot open a decoder for its video stream";
        return false;
    }

    const AVRational rate = Av().av_guess_frame_rate(format.get(), const_cast<AVStream*>(&video), nullptr);
    out.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (video.duration != AV_NOPTS_VALUE && video.duration > 0)
        out.length = static_cast<double>(video.duration) * av_q2d(video.time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        out.length = static_cast<double>(format->duration) / AV_TIME_BASE;
    else
        out.length = 0.0;
    out.frameCount = video.nb_frames > 0 ? video.nb_frames
                                         : static_cast<long long>(std::llround(out.length * out.frameRate));
    out.width = video.codecpar->width;
    out.height = video.codecpar->height;
    if (out.frameRate <= 0.0 || out.length <= 0.0) {
        error = "its video stream gives no frame rate or no length";
        return false;
    }
    return DecodeFirstFrame(*format, stream, *decoder, deadline, limits.readTime, error);
}

} // namespace bl::video
