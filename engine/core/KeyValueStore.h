#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace bl {

/// The platform's persistent store of named integers, kept in a JSON file; each world owns one
/// (World::Store).
///
/// The file is read lazily on the first access after start or after SetFilePath, so a path set
/// from the command line comes first. Writes stay in memory until Save, which replaces the file
/// atomically (temporary file in the same folder, synced, renamed over the file, folder synced):
/// a crash or failure mid-save leaves the previous file as it was.
///
/// A missing file reads as no keys, silently. A file that cannot be read, is not JSON or is not
/// a JSON object reads as no keys; in an object, entries whose values are not integers in the
/// range of int are ignored and the integer entries kept. Either case logs one warning naming
/// the file, and the file is left untouched until the next Save replaces it. Main thread only.
class KeyValueStore {
public:
    /// The stored value of `key`, or `fallback` when the key is missing.
    int GetInt(const std::string& key, int fallback);
    /// Sets `key` in memory; persisted by the next Save.
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key);
    /// Number of keys held.
    std::size_t KeyCount();
    /// Removes `key` in memory (nothing if missing); persisted by the next Save.
    void DeleteKey(const std::string& key);
    /// Writes every key to the file now. On failure logs one warning naming the file and the
    /// reason and keeps the values in memory, so a later Save can still persist them; further
    /// failures for the same reason log nothing until a save succeeds or the path changes.
    void Save();

    /// Switches to another file: drops the values held (unsaved changes included) and reads the
    /// new file on the next access. An empty path selects DefaultFilePath().
    void SetFilePath(const std::string& path);
    /// The file in use.
    std::string FilePath();
    /// $XDG_CONFIG_HOME/blacklight/prefs.json when that variable holds an absolute path, else
    /// $HOME/.config/blacklight/prefs.json (the account's home folder when HOME is unset).
    static std::string DefaultFilePath();

    /// Save calls since the store was made, failed ones included.
    std::uint64_t FlushCount() const { return flushes_; }
    /// SetInt calls since the store was made.
    std::uint64_t WriteCount() const { return writes_; }

private:
    const std::string& ResolvedPath();
    void EnsureRead();

    /// Empty until first needed, then the resolved file; fixed from then on so that a later
    /// change of the environment never splits reads and writes across two files.
    std::string path_;
    bool read_ = false;
    std::map<std::string, int, std::less<>> values_;
    /// Why the last save failed; empty after a success. A save that fails again for the same
    /// reason stays silent, so a player changing several settings on a full disk is told once.
    std::string saveFailure_;
    std::uint64_t flushes_ = 0;
    std::uint64_t writes_ = 0;
};

} // namespace bl
