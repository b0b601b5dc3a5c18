/*
 * Keeps one process-wide folder and joins checked relative paths onto it.
 */
#include "engine/core/AssetsFolder.h"

#include <filesystem>

namespace bl {
namespace {
std::string& Folder() {
    static std::string folder = "assets";
    return folder;
}
} // namespace

const std::string& AssetsFolder() {
    return Folder();
}

void SetAssetsFolder(std::string folder) {
    Folder() = std::move(folder);
}

std::string AssetPath(const std::string& relativePath) {
    namespace fs = std::filesystem;
    // Folding first leaves a leading ".." only on paths that climb out: "a/../b" passes as "b",
    // while "a/../../b" becomes "../b" and is refused.
    const fs::path relative = fs::path(relativePath).lexically_normal();
    if (relativePath.empty() || relative.is_absolute() || relative.has_root_name() ||
        (!relative.empty() && *relative.begin() == ".."))
        return {};
    return (fs::path(Folder()) / relative).string();
}

} // namespace bl
