/*
 * Loads video descriptions through one process-wide cache guarded by a mutex. Load resolves the
 * path, looks in the cache, and only on a miss checks and reads the file; FromDescription bypasses
 * the cache. Clips are shared and constant, so clearing the cache only drops its own references.
 */
#include "engine/render/VideoClip.h"

#include "engine/core/AssetsFolder.h"
#include "engine/render/VideoFileReader.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace bl {
namespace {

struct ClipCache {
    std::mutex mutex;
    /// By the resolved file path, as sound clips are.
    std::map<std::string, std::shared_ptr<const VideoClip>, std::less<>> clips;
};
ClipCache& Cache() {
    static ClipCache cache;
    return cache;
}

} // namespace

VideoClip::VideoClip(std::string path, const Description& description)
    : path_(std::move(path)), description_(description) {}

std::shared_ptr<const VideoClip> VideoClip::Load(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    // The normalised path becomes the clip's Path, while the resolved file is the cache key.
    const std::string relative = fs::path(path).lexically_normal().generic_string();
    const std::string file = AssetPath(path);
    if (file.empty()) {
        error = "video clip path '" + path + "' is not a path below the assets folder";
        return nullptr;
    }
    ClipCache& cache = Cache();
    // Held while the file is read too, so two threads asking for the same clip decode it once.
    std::lock_guard lock(cache.mutex);
    if (auto found = cache.clips.find(file); found != cache.clips.end())
        return found->second;
    // The overload with an error code does not throw; a failed query counts as not found.
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) {
        error = "video clip '" + path + "' not found in the assets folder '" + AssetsFolder() + "'";
        return nullptr;
    }
    Description description;
    std::string reason;
    if (!video::ReadVideoFile(file, description, reason)) {
        error = "cannot decode video clip '" + relative + "': " + reason;
        return nullptr;
    }
    auto clip = std::make_shared<const VideoClip>(relative, description);
    // Only successes are stored, so a failed file is tried again on the next call.
    cache.clips.emplace(file, clip);
    return clip;
}

std::shared_ptr<const VideoClip> VideoClip::FromDescription(std::string name,
                                                            const Description& description) {
    return std::make_shared<const VideoClip>(std::move(name), description);
}

void VideoClip::ClearCache() {
    ClipCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.clips.clear();
}

} // namespace bl
