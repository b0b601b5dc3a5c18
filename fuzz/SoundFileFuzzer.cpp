// Sound files as the asset loader reads them: any bytes end in a clip whose shape is sane and
// whose samples or stream read out, or in one refusal that names the clip; never a crash, a leak
// or memory sized from what a header claims.
#include "FuzzSupport.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"
#include "engine/audio/SoundDecoder.h"

#include <cstdio>
#include <cstdlib>

namespace {

const std::string Name = "audio/fuzz.snd";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

/// Reads a few blocks of the clip's stream from `start`, looping over its end.
void Stream(const std::shared_ptr<const bl::AudioClip>& clip, long long start) {
    bl::AudioStream stream(clip, start, true);
    bl::AudioStream::Block block;
    for (int blocks = 0; blocks < 6;) {
        if (!stream.Front(block)) {
            if (!stream.Fill())
                Fail("a looping stream ran out");
            continue;
        }
        if (block.frames == 0 || block.frames > bl::AudioStream::BlockFrames)
            Fail("a block of no frames or of more than a block");
        stream.Pop();
        ++blocks;
    }
}

void Check(const std::shared_ptr<const bl::AudioClip>& clip) {
    if (clip->Channels() < 1 || clip->Channels() > bl::SoundDecoder::MaxChannels || clip->Frequency() < 1 ||
        clip->Frequency() > bl::SoundDecoder::MaxFrequency || clip->FrameCount() == 0)
        Fail("a clip of no sound or of an impossible shape");
    if (clip->Streamed()) {
        Stream(clip, static_cast<long long>(clip->FrameCount() / 2));
        return;
    }
    if (clip->Samples().size() != clip->FrameCount() * static_cast<std::size_t>(clip->Channels()))
        Fail("samples that do not fill the clip's length");
    if (clip->Samples().size() * sizeof(float) > bl::AudioClip::MaxDecodedBytes)
        Fail("a decoded clip past the size that is streamed instead");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = bl::fuzz::ScratchFolder() + "/fuzz.snd";
    bl::fuzz::WriteWholeFile(file, data, size);
    std::string error;
    auto clip = bl::AudioClip::Read(Name, file, error);
    bl::fuzz::CheckRefused(clip != nullptr, "the sound");
    if (!clip) {
        if (std::getenv("BLACKLIGHT_FUZZ_LOG"))
            std::fprintf(stderr, "%s\n", error.c_str());
        if (error.find("'" + Name + "'") == std::string::npos)
            Fail(("a refusal that does not name the clip: " + error).c_str());
        return 0;
    }
    Check(clip);
    // The same file streamed, as a long sound would be.
    if (!clip->Streamed()) {
        auto streamed = bl::AudioClip::Read(Name, file, error, 0.0);
        if (!streamed || streamed->FrameCount() != clip->FrameCount())
            Fail("the file reads otherwise when streamed");
        Stream(streamed, 0);
    }
    return 0;
}
