// Video files as a scene names them: any bytes under a .webm name end in a clip or in one error
// that names the file, and none makes the reader open another file (a playlist among the seeds
// names this very file, others name a real clip beside it).
#include "FuzzSupport.h"

#include "engine/render/VideoClip.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

const std::string clipPath = "video/fuzz.webm";
/// Reports every file opened in the scratch video folder.
int watch = -1;

/// Aborts when anything but the input itself was opened since the last call.
void CheckOnlyTheInputWasOpened() {
    alignas(inotify_event) char buffer[4096];
    while (true) {
        const ssize_t length = ::read(watch, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const std::string name = event->len > 0 ? event->name : "";
            if (name != "fuzz.webm") {
                std::fprintf(stderr, "the reader opened another file: video/%s\n", name.c_str());
                std::abort();
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // FFmpeg's own complaints about each refused input would slow the run to the terminal's
    // speed; BLACKLIGHT_FUZZ_LOG=1 shows them.
    if (!std::getenv("BLACKLIGHT_FUZZ_LOG"))
        av_log_set_level(AV_LOG_QUIET);
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(bl::fuzz::ScratchFolder()) / "video";
    fs::create_directories(folder);
    // A real clip for playlists and scripts to point at.
    fs::copy_file(fs::path(BLACKLIGHT_FUZZ_ASSETS) / "video" / "test-pattern.webm", folder / "clip.mkv",
                  fs::copy_options::overwrite_existing);
    watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_OPEN) < 0) {
        std::perror("inotify");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bl::fuzz::WriteWholeFile(bl::fuzz::ScratchFolder() + "/" + clipPath, data, size);
    std::string error;
    const auto clip = bl::VideoClip::Read(clipPath, bl::fuzz::ScratchFolder() + "/" + clipPath, error);
    CheckOnlyTheInputWasOpened();
    if (!clip && std::getenv("BLACKLIGHT_FUZZ_LOG"))
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!clip && error.find("'" + clipPath + "'") == std::string::npos) {
        std::fprintf(stderr, "a refusal that does not name %s: %s\n", clipPath.c_str(), error.c_str());
        std::abort();
    }
    if (clip && !(clip->Length() > 0 && clip->FrameRate() > 0)) {
        std::fprintf(stderr, "a clip without a length or a frame rate\n");
        std::abort();
    }
    bl::fuzz::CheckRefused(clip != nullptr, "the video clip");
    return 0;
}
