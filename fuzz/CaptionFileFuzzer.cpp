// Caption files as a clip's loader reads them: any bytes end in a track whose lines are sane
// (in order, each ending after it starts, with words of a bounded length), or in one refusal
// that names the file; never a crash, a leak or a deep recursion.
#include "FuzzSupport.h"

#include "engine/audio/CaptionTrack.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string Name = "audio/fuzz.captions.json";

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto track = bl::CaptionTrack::Parse(Name, text, error);
    bl::fuzz::CheckRefused(track != nullptr, "the caption file");
    if (!track) {
        if (std::getenv("BLACKLIGHT_FUZZ_LOG"))
            std::fprintf(stderr, "%s\n", error.c_str());
        if (error.find("caption file '" + Name + "'") == std::string::npos)
            Fail(("a refusal that does not name the file: " + error).c_str());
        return 0;
    }
    const auto& lines = track->Captions();
    if (lines.size() > bl::CaptionTrack::MaxCaptions)
        Fail("more lines than a track holds");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!(lines[i].start >= 0) || !(lines[i].end > lines[i].start))
            Fail("a line that ends before it starts");
        if (i > 0 && lines[i].start < lines[i - 1].start)
            Fail("lines out of order");
        if (lines[i].text.empty() || lines[i].text.size() > bl::CaptionTrack::MaxTextBytes)
            Fail("a line without words or with too many");
    }
    return 0;
}
