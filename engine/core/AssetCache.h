#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace bl {

/// Reads one kind of asset from its files. Each format has one loader; the cache calls it at
/// most once per file and keeps what it returns.
class AssetLoaderBase {
public:
    virtual ~AssetLoaderBase() = default;
    /// Reads `file`, an existing regular file inside the assets folder; `name` is the asset's
    /// name as scenes write it (its path below the folder), which the asset keeps. Returns null
    /// with the reason in `error` when the file is faulty: nothing of it is kept then.
    virtual std::shared_ptr<const void> LoadAny(const std::string& name, const std::string& file,
                                                std::string& error) = 0;
};

/// A loader of assets of type T.
template <class T> class AssetLoader : public AssetLoaderBase {
public:
    virtual std::shared_ptr<const T> Load(const std::string& name, const std::string& file, std::string& error) = 0;
    std::shared_ptr<const void> LoadAny(const std::string& name, const std::string& file,
                                        std::string& error) final {
        return Load(name, file, error);
    }
};

/// A loader made from a function, for formats whose reading is one call.
template <class T, class F> class FunctionAssetLoader final : public AssetLoader<T> {
public:
    explicit FunctionAssetLoader(F read) : read_(std::move(read)) {}
    std::shared_ptr<const T> Load(const std::string& name, const std::string& file, std::string& error) override {
        return read_(name, file, error);
    }

private:
    F read_;
};

/// A world's assets: one loader per format, one cache of what is loaded, one path rule.
///
/// Path rule: an asset is named by its path below the assets folder ("audio/door.ogg"); a name
/// that is empty, absolute or climbs out of the folder ("..") is refused, so a scene can only
/// name the game's own data. Lifetime: a loaded asset stays cached until the world goes (or
/// Clear), so a scene loaded again decodes nothing; components share it through shared
/// pointers, which keep it alive past Clear. Threading: the world's thread only.
class AssetCache {
public:
    AssetCache() = default;
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    /// = "assets". The folder names resolve in. Changing it empties the cache, so an asset of
    /// the old folder is never handed out for a name in the new one.
    void SetFolder(std::string folder);
    const std::string& Folder() const { return folder_; }

    /// The file `name` stands for inside the folder; false with the reason when the name is
    /// refused by the path rule (the file need not exist).
    bool Resolve(std::string_view name, std::string& file, std::string& error) const;
    /// `name` normalised ("audio/./a.wav" reads "audio/a.wav"); empty when the path rule refuses it.
    static std::string Normalise(std::string_view name);

    /// Sets the loader of T's files; `extensions` (".glb", ".png") limit it to those files, and a
    /// loader without any takes the rest. A later loader for the same type and extensions
    /// replaces the earlier one.
    template <class T> void AddLoader(std::unique_ptr<AssetLoader<T>> loader, std::vector<std::string> extensions = {}) {
        AddLoaderFor(std::type_index(typeid(T)), std::move(loader), std::move(extensions));
    }
    /// Sets a loader that is one function: `read(name, file, error)` → shared_ptr<const T>.
    template <class T, class F> void AddLoaderFunction(F read, std::vector<std::string> extensions = {}) {
        AddLoader<T>(std::make_unique<FunctionAssetLoader<T, F>>(std::move(read)), std::move(extensions));
    }
    template <class T> bool HasLoader() const { return !LoadersOf(std::type_index(typeid(T))).empty(); }

    /// The asset `name` of type T: from the cache, or read by T's loader and kept. Null with the
    /// reason in `error` when the name is refused, the file is missing or faulty, or no loader
    /// reads T's files.
    template <class T> std::shared_ptr<const T> Load(std::string_view name, std::string& error) {
        return std::static_pointer_cast<const T>(LoadAny(std::type_index(typeid(T)), name, error));
    }
    /// The asset if it is loaded already, else null; reads nothing.
    template <class T> std::shared_ptr<const T> Find(std::string_view name) const {
        return std::static_pointer_cast<const T>(FindAny(std::type_index(typeid(T)), name));
    }
    /// Keeps an asset made in code under `name`, so later loads of that name return it.
    template <class T> void Insert(std::string_view name, std::shared_ptr<const T> asset) {
        InsertAny(std::type_index(typeid(T)), name, std::move(asset));
    }

    /// Assets held.
    std::size_t Count() const { return cache_.size(); }
    /// Loads that called a loader (cache misses that read a file), since the world was made.
    std::size_t Reads() const { return reads_; }
    /// Drops every cached asset (the loaders stay).
    void Clear() { cache_.clear(); }

private:
    struct LoaderEntry {
        std::unique_ptr<AssetLoaderBase> loader;
        std::vector<std::string> extensions;
    };
    void AddLoaderFor(std::type_index type, std::unique_ptr<AssetLoaderBase> loader, std::vector<std::string> extensions);
    const std::vector<LoaderEntry>& LoadersOf(std::type_index type) const;
    std::shared_ptr<const void> LoadAny(std::type_index type, std::string_view name, std::string& error);
    std::shared_ptr<const void> FindAny(std::type_index type, std::string_view name) const;
    void InsertAny(std::type_index type, std::string_view name, std::shared_ptr<const void> asset);

    std::string folder_ = "assets";
    std::map<std::type_index, std::vector<LoaderEntry>> loaders_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>, std::less<>> cache_;
    std::size_t reads_ = 0;
};

} // namespace bl
