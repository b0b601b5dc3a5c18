// Clip and controller files: each input is read as both; each read ends in a clip or controller,
// or in one error that names the file.
#include "FuzzSupport.h"

#include "engine/animation/AnimationClip.h"
#include "engine/core/AssetCache.h"
#include "engine/animation/AnimatorController.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

void ExpectNamed(bool loaded, const std::string& error, const std::string& path) {
    // Refusals are not logged; BLACKLIGHT_FUZZ_LOG=1 shows them when replaying an input.
    if (!loaded && std::getenv("BLACKLIGHT_FUZZ_LOG"))
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!loaded && !error.starts_with(path)) {
        std::fprintf(stderr, "refusal that does not name %s: %s\n", path.c_str(), error.c_str());
        std::abort();
    }
}

} // namespace

bl::AssetCache& Assets() {
    // Controllers name clips below the assets folder; the game's own ones resolve there.
    static bl::AssetCache* assets = [] {
        auto* made = new bl::AssetCache();
        made->SetFolder(BLACKLIGHT_FUZZ_ASSETS);
        made->AddLoaderFunction<bl::AnimationClip>(&bl::AnimationClip::Read, {".json"});
        return made;
    }();
    return *assets;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Assets();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::string clipPath = "animation/fuzz.clip.json";
    auto clip = bl::AnimationClip::Parse(text, clipPath, error);
    ExpectNamed(clip != nullptr, error, clipPath);
    bl::fuzz::CheckRefused(clip != nullptr, "the clip");
    // Besides times in and past the clip, the ones that speeds multiplied past the float range give.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const float extremes[] = {std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, 3e38f, -3e38f};
    if (clip)
        for (std::size_t track = 0; track < clip->Tracks().size(); ++track) {
            clip->Sample(track, 0.0f);
            clip->Sample(track, clip->Length() * 0.5f);
            clip->Sample(track, clip->Length() * 3.5f);
            for (float time : extremes) {
                clip->Sample(track, time);
                clip->Tracks()[track].Sample(time);
            }
        }

    error.clear();
    const std::string controllerPath = "animation/fuzz.controller.json";
    auto controller = bl::AnimatorController::Parse(Assets(), text, controllerPath, error);
    ExpectNamed(controller != nullptr, error, controllerPath);
    bl::fuzz::CheckRefused(controller != nullptr, "the controller");
    return 0;
}
