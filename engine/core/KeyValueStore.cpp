#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace bl {
namespace {

void WarnRead(const std::string& path, const std::string& problem) {
    Log::Warning("Preferences file '" + path + "' " + problem +
                 "; its settings read as missing and the file is replaced on the next save");
}

/// Largest settings file read: the game keeps a handful of integers, and a file of megabytes is
/// none that Save wrote, so it reads as missing rather than as megabytes of keys in memory.
constexpr std::uintmax_t MaxFileBytes = 1u << 20;

void ReadFile(const std::string& path, std::map<std::string, int, std::less<>>& values) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found)
        return;
    if (error) {
        WarnRead(path, "cannot be read (" + error.message() + ")");
        return;
    }
    if (status.type() != std::filesystem::file_type::regular) {
        WarnRead(path, "is not a regular file");
        return;
    }
    if (const std::uintmax_t size = std::filesystem::file_size(path, error); !error && size > MaxFileBytes) {
        WarnRead(path, "is " + std::to_string(size) + " bytes long (at most " + std::to_string(MaxFileBytes) +
                           " are read)");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        WarnRead(path, "cannot be opened (" + std::string(std::strerror(errno)) + ")");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        WarnRead(path, "cannot be read");
        return;
    }

    const std::string content = text.str();
    // The parser takes a NUL byte for the end of the text, so a value followed by one and junk
    // would read as valid; no JSON text holds a raw NUL.
    if (content.find('\0') != std::string::npos) {
        WarnRead(path, "is not valid JSON (it holds a NUL byte)");
        return;
    }
    nlohmann::json document = nlohmann::json::parse(content, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        WarnRead(path, "is not valid JSON");
        return;
    }
    if (!document.is_object()) {
        WarnRead(path, "does not hold a JSON object");
        return;
    }
    std::string ignored;
    for (const auto& [key, value] : document.items()) {
        bool fits = false;
        if (value.is_number_integer()) {
            if (value.is_number_unsigned())
                fits =
                    value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
            else {
                auto number = value.get<std::int64_t>();
                fits = number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
            }
        }
        if (fits)
            values[key] = value.get<int>();
        else
            ignored += (ignored.empty() ? "'" : ", '") + key + "'";
    }
    if (!ignored.empty())
        Log::Warning("Preferences file '" + path + "' has values that are not integers, ignored: " + ignored +
                     "; the file is replaced on the next save");
}

std::string ErrnoText(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

bool WriteAll(int descriptor, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(descriptor, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Never opens the existing file for writing: the new contents go to a temporary file that
// replaces it by rename, so the old file stays whole until the new one is complete on disk.
bool ReplaceFile(const std::filesystem::path& named, const std::string& text, std::string& error) {
    // A settings file that is a symbolic link (kept in a dotfiles folder, say) is saved through
    // the link: the new file replaces the link's target, and the link stays.
    std::filesystem::path path = named;
    std::error_code linkError;
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(path, linkError); ++hops) {
        std::filesystem::path target = std::filesystem::read_symlink(path, linkError);
        if (linkError)
            break;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    std::filesystem::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (folderError) {
        error = "cannot create its folder (" + folderError.message() + ")";
        return false;
    }

    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        error = ErrnoText("cannot create a temporary file");
        return false;
    }
    bool ok = WriteAll(descriptor, text);
    if (!ok)
        error = ErrnoText("cannot write");
    if (ok && ::fsync(descriptor) != 0) {
        ok = false;
        error = ErrnoText("cannot sync");
    }
    if (::close(descriptor) != 0 && ok) {
        ok = false;
        error = ErrnoText("cannot close");
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = ErrnoText("cannot replace the file");
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }

    // Makes the rename itself durable; some file systems cannot sync folders, and the data is
    // already safe under one of the two names, so a failure here is not reported.
    int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return true;
}

} // namespace

const std::string& KeyValueStore::ResolvedPath() {
    if (path_.empty())
        path_ = DefaultFilePath();
    return path_;
}

void KeyValueStore::EnsureRead() {
    if (!read_) {
        read_ = true;
        ReadFile(ResolvedPath(), values_);
    }
}

int KeyValueStore::GetInt(const std::string& key, int fallback) {
    EnsureRead();
    auto found = values_.find(key);
    return found == values_.end() ? fallback : found->second;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    EnsureRead();
    ++writes_;
    values_[key] = value;
}

bool KeyValueStore::HasKey(const std::string& key) {
    EnsureRead();
    return values_.count(key) > 0;
}

std::size_t KeyValueStore::KeyCount() {
    EnsureRead();
    return values_.size();
}

void KeyValueStore::DeleteKey(const std::string& key) {
    EnsureRead();
    values_.erase(key);
}

void KeyValueStore::Save() {
    EnsureRead();
    ++flushes_;
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_)
        document[key] = value;
    std::string error;
    // Keys come from code and may hold bytes that are not UTF-8; the library would throw on them.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (ReplaceFile(ResolvedPath(), text + "\n", error)) {
        saveFailure_.clear();
        return;
    }
    if (error != saveFailure_)
        Log::Warning("Preferences file '" + ResolvedPath() + "' could not be saved: " + error +
                     "; the settings stay in memory");
    saveFailure_ = error;
}

void KeyValueStore::SetFilePath(const std::string& path) {
    path_ = path;
    read_ = false;
    values_.clear();
    saveFailure_.clear();
}

std::string KeyValueStore::FilePath() {
    return ResolvedPath();
}

std::string KeyValueStore::DefaultFilePath() {
    // Relative values are invalid for these variables and are ignored, as desktops do.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return std::string(configHome) + "/blacklight/prefs.json";
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && variable[0] != '\0')
        home = variable;
    else if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir)
        home = account->pw_dir;
    if (home.empty())
        return ".config/blacklight/prefs.json";
    return home + "/.config/blacklight/prefs.json";
}

} // namespace bl
