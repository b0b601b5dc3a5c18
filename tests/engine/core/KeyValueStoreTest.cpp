/*
 * Runs the settings store against real files in a temporary folder and checks the values it
 * returns, the bytes it leaves on disk and the messages it logs. A typical test changes keys in
 * memory, calls Save and compares the parsed file with the expected JSON. Setting a path drops the
 * values held and the next access reads the file, so tests set the path again to force a fresh
 * read. The folder listing shows temporary files left behind, and the captured log shows how often
 * a problem was reported.
 */
#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace bl {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as stored, NUL bytes included. A file that cannot be opened gives an
// empty text, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the old content. The unnamed stream is destroyed at the end of its statement, so the
// text is flushed and the file closed before the store reads it.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Directory iteration has no specified order, so the names are sorted to be comparable with a
// fixed list.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// A store on prefs.json in a fresh temporary folder, with the log captured.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so it needs a writable string, and
        // `pattern` holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "blacklight-kvs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.json";
        store.SetFilePath(file.string());
    }
    void TearDown() override {
        // With an error code the removal reports a failure instead of throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Counts the warnings that name the settings file, so unrelated warnings do not disturb the
    // result.
    int Warnings() const { return log.Count(LogLevel::Warning, file.string()); }

    fs::path folder;
    fs::path file;
    // Declared before the store, so it is constructed first and destroyed last, and is in place
    // for the store's whole life.
    CapturingLogSink log;
    KeyValueStore store;
};

TEST_F(KeyValueStoreTest, RoundTripsThroughTheFile) {
    // Written after the path was set: reading waits for the first access.
    WriteText(file, R"({"kept": 12})");
    EXPECT_EQ(store.GetInt("kept", 0), 12);

    // The counters are compared with their values at this point, so the test does not depend on
    // what happened before.
    auto writes = store.WriteCount();
    auto flushes = store.FlushCount();
    store.SetInt("negative", -7);
    store.SetInt("largest", INT_MAX);
    store.SetInt("smallest", INT_MIN);
    store.SetInt("gone", 3);
    store.DeleteKey("gone");
    store.DeleteKey("never there");
    // The four SetInt calls count as writes. The two deletes add nothing, whether or not the key
    // existed.
    EXPECT_EQ(store.WriteCount(), writes + 4);
    EXPECT_FALSE(store.HasKey("gone"));
    store.Save();
    EXPECT_EQ(store.FlushCount(), flushes + 1);

    EXPECT_EQ(nlohmann::json::parse(ReadText(file)),
              nlohmann::json({{"kept", 12}, {"negative", -7}, {"largest", INT_MAX}, {"smallest", INT_MIN}}));

    // Switching files drops the values held; coming back reads them from disk.
    store.SetFilePath((folder / "other.json").string());
    // other.json does not exist, so nothing may remain from the first file.
    EXPECT_EQ(store.KeyCount(), 0u);
    store.SetFilePath(file.string());
    // The four keys are "kept" from the original text plus the three numbers saved; "gone" was
    // deleted before the save.
    EXPECT_EQ(store.KeyCount(), 4u);
    EXPECT_EQ(store.GetInt("negative", 0), -7);
    EXPECT_EQ(store.GetInt("largest", 0), INT_MAX);
    EXPECT_EQ(store.GetInt("smallest", 0), INT_MIN);
    EXPECT_EQ(store.GetInt("gone", 55), 55);
    EXPECT_EQ(log.Messages().size(), 0u);
}

TEST_F(KeyValueStoreTest, SavesKeysThatAreNotUtf8WithReplacementCharacters) {
    store.SetInt("volume", 4);
    // The byte FF cannot occur in valid UTF-8, while JSON text must be UTF-8.
    store.SetInt("level\xFF", 2);
    store.Save();
    EXPECT_EQ(log.Messages().size(), 0u);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. One bad byte must neither
    // fail the save nor cost the other key.
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)),
              nlohmann::json({{"volume", 4}, {"level\xEF\xBF\xBD", 2}}));
}

TEST_F(KeyValueStoreTest, MissingFileReadsEmptyWithoutWarningOrFile) {
    EXPECT_EQ(store.GetInt("any", 9), 9);
    EXPECT_FALSE(store.HasKey("any"));
    EXPECT_EQ(store.KeyCount(), 0u);
    EXPECT_EQ(log.Messages().size(), 0u);
    // Reading alone must not create the file.
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeyValueStoreTest, SaveCreatesMissingFolders) {
    // Neither "a" nor "b" exists yet, so the save has to create two levels.
    fs::path nested = folder / "a" / "b" / "prefs.json";
    store.SetFilePath(nested.string());
    store.SetInt("x", 1);
    store.Save();
    EXPECT_EQ(nlohmann::json::parse(ReadText(nested)), nlohmann::json({{"x", 1}}));
}

TEST_F(KeyValueStoreTest, CorruptFileWarnsOnceAndStaysUntilSave) {
    struct Case {
        std::string content;
        // The entries that must survive reading; an empty object where the text as a whole is
        // unusable.
        nlohmann::json kept;
    };
    using namespace std::string_literals;
    // The s suffix on the NUL cases builds the string with its full length; a plain literal would
    // be cut at the first NUL. In the last case the text is valid JSON, and just the integers that
    // fit an int stay: "a" and "g". 99999999999 is above INT_MAX, and the string, fraction,
    // boolean and null are dropped.
    const Case cases[] = {
        {R"({"a": 1,)", nlohmann::json::object()},
        // Every byte of the file counts: a NUL byte does not end the text early.
        {"{\"a\": 1}\0junk"s, nlohmann::json::object()},
        {"{\"a\": 1}\0"s, nlohmann::json::object()},
        {"{\"a\": 1} x", nlohmann::json::object()},
        {"", nlohmann::json::object()},
        {"[1, 2]", nlohmann::json::object()},
        {"42", nlohmann::json::object()},
        {R"({"a": 1, "b": "x", "c": 1.5, "d": true, "e": 99999999999, "f": null, "g": -3})",
         nlohmann::json({{"a", 1}, {"g", -3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        log.Clear();
        WriteText(file, c.content);
        // The path is the same in each round, but setting it again makes the store forget the
        // previous case and read the new content.
        store.SetFilePath(file.string());

        // This first access reads the file, so the warning is logged here; the accesses after it
        // must not repeat it.
        EXPECT_EQ(store.KeyCount(), c.kept.size());
        for (const auto& [key, value] : c.kept.items())
            EXPECT_EQ(store.GetInt(key, 1000), value.get<int>());
        // "b" is absent in most cases and a string in the last one; both give the fallback.
        EXPECT_EQ(store.GetInt("b", 1000), 1000);
        store.SetInt("new", 5);
        EXPECT_EQ(Warnings(), 1);
        // A change in memory leaves the damaged file as it was, so a user can still rescue it
        // until Save.
        EXPECT_EQ(ReadText(file), c.content);

        store.Save();
        nlohmann::json expected = c.kept;
        expected["new"] = 5;
        EXPECT_EQ(nlohmann::json::parse(ReadText(file)), expected);
        EXPECT_EQ(Warnings(), 1);
    }
}

TEST_F(KeyValueStoreTest, SaveNeverWritesIntoTheOldFile) {
    WriteText(file, R"({"a": 1})");
    // A second name for the old file's data: writing in place would change what it shows.
    fs::create_hard_link(file, folder / "old");
    store.SetInt("a", 2);
    store.Save();
    // The old data is still intact under its second name, so the save put a new file in place of
    // the old one.
    EXPECT_EQ(ReadText(folder / "old"), R"({"a": 1})");
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json({{"a", 2}}));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"old", "prefs.json"}));
}

TEST_F(KeyValueStoreTest, FailedSaveLeavesTargetAndKeepsValues) {
    // A folder in the file's place cannot be replaced by a renamed file, even for root.
    fs::create_directory(file);
    // Content inside the folder shows whether the failed save disturbed it.
    WriteText(file / "inside", "untouched");
    store.SetInt("a", 4);
    store.Save();

    EXPECT_EQ(log.Count(LogLevel::Warning, "'" + file.string() + "' could not be saved"), 1);
    EXPECT_EQ(ReadText(file / "inside"), "untouched");
    // The temporary file of the failed save must be gone as well.
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"prefs.json"}));
    EXPECT_EQ(store.GetInt("a", 0), 4);

    // With the obstacle removed, a plain Save writes the value, without setting it again: a failed
    // save does not count the change as stored.
    fs::remove_all(file);
    store.Save();
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json({{"a", 4}}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "could not be saved"), 1);
}

/// Sets or unsets an environment variable for one scope.
class ScopedEnvironment {
public:
    // An empty optional means the variable is unset. The old value is copied into a string before
    // Apply, because changing the environment can invalidate the pointer getenv returned.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        Apply(value);
    }
    // A variable that did not exist before is unset again, not left with an empty value.
    ~ScopedEnvironment() { Apply(old_); }

private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Just the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(KeyValueStoreTest, DefaultFilePathFollowsConfigHomeThenHome) {
    struct Case {
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::string expected;
    };
    // The folder from XDG_CONFIG_HOME wins when it is absolute. When it is unset or relative, the
    // path is built from HOME with .config added.
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/blacklight/prefs.json"},
        {std::nullopt, "/home/p", "/home/p/.config/blacklight/prefs.json"},
        {"", "/home/p", "/home/p/.config/blacklight/prefs.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/blacklight/prefs.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both objects end with the loop round, so the next case starts from the real environment
        // again.
        ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::DefaultFilePath(), c.expected);
    }

    ScopedEnvironment configHome("XDG_CONFIG_HOME", "/cfg");
    store.SetFilePath("");
    EXPECT_EQ(store.FilePath(), "/cfg/blacklight/prefs.json");
    KeyValueStore fresh;
    EXPECT_EQ(fresh.FilePath(), "/cfg/blacklight/prefs.json") << "a new store starts on the default file";
}

TEST_F(KeyValueStoreTest, SavingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
    // A settings file kept elsewhere (a dotfiles folder) and linked into place.
    struct Case {
        const char* name;
        /// Makes the link at `file` and returns the file it finally names.
        fs::path (*link)(const fs::path& folder, const fs::path& file);
    };
    const Case cases[] = {
        {"absolute link",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_directory(folder / "dotfiles");
             // The target does not exist yet, so the link dangles until the test writes the target
             // file.
             fs::create_symlink(folder / "dotfiles" / "prefs.json", file);
             return folder / "dotfiles" / "prefs.json";
         }},
        {"relative link",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_directory(folder / "dotfiles");
             // A relative link is resolved from the folder that holds the link, not from the
             // working directory of the process.
             fs::create_symlink(fs::path("dotfiles") / "prefs.json", file);
             return folder / "dotfiles" / "prefs.json";
         }},
        {"link to a link",
         [](const fs::path& folder, const fs::path& file) {
             fs::create_directories(folder / "dotfiles" / "real");
             // The inner link is relative to "dotfiles" and the outer one is absolute, so
             // following the chain needs both kinds of resolution.
             fs::create_symlink(fs::path("real") / "prefs.json", folder / "dotfiles" / "prefs.json");
             fs::create_symlink(folder / "dotfiles" / "prefs.json", file);
             return folder / "dotfiles" / "real" / "prefs.json";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made. remove_all deletes a symbolic link itself and does
        // not follow it.
        for (const auto& entry : fs::directory_iterator(folder))
            fs::remove_all(entry.path());
        const fs::path target = c.link(folder, file);
        WriteText(target, R"({"a": 1})");
        store.SetFilePath(file.string());
        EXPECT_EQ(store.GetInt("a", 0), 1);
        store.SetInt("a", 2);
        store.Save();

        EXPECT_TRUE(fs::is_symlink(file)) << "the link was replaced by a file";
        EXPECT_EQ(nlohmann::json::parse(ReadText(target)), nlohmann::json({{"a", 2}}));
        // No temporary file left beside the link or the target.
        EXPECT_EQ(FolderEntries(target.parent_path()), (std::vector<std::string>{"prefs.json"}));
        // The link and the real folder are still the sole entries here.
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"dotfiles", "prefs.json"}));
        EXPECT_EQ(log.Messages().size(), 0u);
    }
}

TEST_F(KeyValueStoreTest, TwoWorldsKeepTheirOwnStores) {
    World first, second;
    // The paths are set before the test touches a value, so both stores work in the temporary
    // folder.
    first.Store().SetFilePath(file.string());
    second.Store().SetFilePath((folder / "second.json").string());
    first.Store().SetInt("volume", 3);
    first.Store().Save();

    EXPECT_FALSE(second.Store().HasKey("volume"));
    EXPECT_EQ(second.Store().KeyCount(), 0u);
    // The counters belong to one store: the first world's write and save do not show here.
    EXPECT_EQ(second.Store().WriteCount(), 0u);
    EXPECT_EQ(second.Store().FlushCount(), 0u);
    EXPECT_FALSE(fs::exists(folder / "second.json")) << "the other world saved nothing";
    second.Store().SetInt("volume", 8);
    second.Store().Save();
    // The second world's 8 under the same key must not reach the first world's memory, nor its
    // file.
    EXPECT_EQ(first.Store().GetInt("volume", 0), 3);
    EXPECT_EQ(first.Store().FilePath(), file.string());
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json({{"volume", 3}}));
    EXPECT_EQ(nlohmann::json::parse(ReadText(folder / "second.json")), nlohmann::json({{"volume", 8}}));
}

} // namespace
} // namespace bl
