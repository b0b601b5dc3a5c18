/*
 * Maps asset names to files below one folder and keeps each loaded asset under its type and
 * normalised name. A load checks the name, looks in the cache, picks a loader by extension, checks
 * that the file exists and only then calls the loader. Failures are not cached, so the next load
 * of that name tries again.
 */
#include "engine/core/AssetCache.h"

#include <cctype>
#include <filesystem>

namespace bl {
namespace fs = std::filesystem;

void AssetCache::SetFolder(std::string folder) {
    if (folder == folder_)
        return;
    folder_ = std::move(folder);
    // Cache keys hold type and name but not the folder, so old entries would answer for the new
    // one.
    cache_.clear();
}

std::string AssetCache::Normalise(std::string_view name) {
    // A zero byte would end the name early for the file system, which would then read another
    // file than the one the name (and its extension) says.
    if (name.empty() || name.find('\0') != std::string_view::npos)
        return {};
    // Works on the text alone. Normalising moves any ".." that is left to the front, so testing
    // the first component is enough: "a/../b.wav" becomes "b.wav", while "a/../../b.wav" becomes
    // "../b.wav" and is refused.
    const fs::path relative = fs::path(name).lexically_normal();
    if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory() ||
        *relative.begin() == ".." || relative == ".")
        return {};
    return relative.generic_string();
}

bool AssetCache::Resolve(std::string_view name, std::string& file, std::string& error) const {
    const std::string relative = Normalise(name);
    if (relative.empty()) {
        if (name.empty()) {
            error = "an empty name names no asset";
        } else {
            error.assign(1, '\'');
            error.append(name);
            error.append("' is not a path below the assets folder (absolute paths and '..' are refused)");
        }
        return false;
    }
    file = (fs::path(folder_) / relative).string();
    return true;
}

void AssetCache::AddLoaderFor(std::type_index type, std::unique_ptr<AssetLoaderBase> loader,
                              std::vector<std::string> extensions) {
    // Extension lists are compared as given, order included: {".png", ".jpg"} and {".jpg", ".png"}
    // make two entries.
    std::vector<LoaderEntry>& entries = loaders_[type];
    for (LoaderEntry& entry : entries)
        if (entry.extensions == extensions) {
            entry.loader = std::move(loader);
            return;
        }
    entries.push_back({std::move(loader), std::move(extensions)});
}

const std::vector<AssetCache::LoaderEntry>& AssetCache::LoadersOf(std::type_index type) const {
    // Static, so the returned reference stays valid for a type without loaders.
    static const std::vector<LoaderEntry> none;
    auto found = loaders_.find(type);
    return found == loaders_.end() ? none : found->second;
}

std::shared_ptr<const void> AssetCache::FindAny(std::type_index type, std::string_view name) const {
    const std::string relative = Normalise(name);
    if (relative.empty())
        return nullptr;
    auto found = cache_.find(std::pair(type, relative));
    return found == cache_.end() ? nullptr : found->second;
}

void AssetCache::InsertAny(std::type_index type, std::string_view name, std::shared_ptr<const void> asset) {
    const std::string relative = Normalise(name);
    // Replaces an asset already held under the name; a refused name or a null asset is dropped
    // without a message.
    if (!relative.empty() && asset)
        cache_[std::pair(type, relative)] = std::move(asset);
}

std::shared_ptr<const void> AssetCache::LoadAny(std::type_index type, std::string_view name, std::string& error) {
    // "file#part" names a part of a file (an animation of a model): the file decides the loader
    // and must exist; the loader is handed the whole name.
    std::string file;
    // For "hero.glb#walk" this resolves "hero.glb", while the cache key below keeps the part, so
    // each part is cached separately.
    if (!Resolve(name.substr(0, name.find('#')), file, error))
        return nullptr;
    const std::string relative = Normalise(name);
    auto key = std::pair(type, relative);
    // Looked up before the loader and the file are, so an inserted asset needs neither.
    if (auto found = cache_.find(key); found != cache_.end())
        return found->second;

    // Extensions match whatever their case: "ROOM.PNG" is a PNG file too.
    std::string extension = fs::path(relative.substr(0, relative.find('#'))).extension().string();
    // Only the name's extension is lowered; loaders must register theirs in lower case, with the
    // dot.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A loader without extensions is just the fallback: a match replaces it wherever it stands in
    // the list, and of several matching entries the last wins.
    AssetLoaderBase* chosen = nullptr;
    for (const LoaderEntry& entry : LoadersOf(type)) {
        if (entry.extensions.empty() && !chosen)
            chosen = entry.loader.get();
        for (const std::string& wanted : entry.extensions)
            if (wanted == extension) {
                chosen = entry.loader.get();
                break;
            }
    }
    if (!chosen) {
        error = "no loader reads '" + relative + "' (is the library that reads such files part of the program?)";
        return nullptr;
    }
    // With an error code, a failing file system query returns false instead of throwing, and is
    // reported as not found.
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) {
        error = "'" + relative.substr(0, relative.find('#')) + "' not found in the assets folder '" +
                folder_ + "'";
        return nullptr;
    }
    // Counted before the call, so loads that fail count too.
    ++reads_;
    std::shared_ptr<const void> asset = chosen->LoadAny(relative, file, error);
    if (!asset) {
        if (error.empty())
            error = "cannot load '" + relative + "'";
        return nullptr;
    }
    cache_.emplace(std::move(key), asset);
    return asset;
}

} // namespace bl
