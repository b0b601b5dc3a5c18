/*
 * Puts KeyValueStore through reads, changes and saves on real files and checks the file's content,
 * the values read back and the warnings logged. The store's state outlives a test, so the fixture
 * gives each test its own folder and file path first. Setting a path drops the values held, the
 * next access reads the file, and Save writes the values back; a test that needs a fresh read sets
 * the path again. The last test changes environment variables instead and restores them through a
 * scoped guard.
 */
#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"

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

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sorted, because directory iteration has no defined order and the tests compare whole lists.
std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Points the store at prefs.json in a fresh temporary folder and captures the log.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-kvs-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / "prefs.json";
        KeyValueStore::SetFilePath(file.string());
    }
    void TearDown() override {
        // The store is pointed elsewhere before the folder it was using is deleted.
        KeyValueStore::SetFilePath("");
        // With an error code, remove_all reports a file system error there instead of throwing out
        // of the teardown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Matches by part of the text: only warnings that name this test's file count.
    int Warnings() const { return log.Count(LogLevel::Warning, file.string()); }

    fs::path folder;
    fs::path file;
    CapturingLogSink log;
};

TEST_F(KeyValueStoreTest, RoundTripsThroughTheFile) {
    // Written after the path was set: reading waits for the first access.
    WriteText(file, R"({"kept": 12})");
    EXPECT_EQ(KeyValueStore::GetInt("kept", 0), 12);

    // Counts are compared as differences, so whatever ran before does not matter.
    auto writes = KeyValueStore::WriteCount();
    auto flushes = KeyValueStore::FlushCount();
    KeyValueStore::SetInt("negative", -7);
    KeyValueStore::SetInt("largest", INT_MAX);
    KeyValueStore::SetInt("smallest", INT_MIN);
    KeyValueStore::SetInt("gone", 3);
    KeyValueStore::DeleteKey("gone");
    KeyValueStore::DeleteKey("never there");
    // The four SetInt calls count; the two deletes do not, whether the key was there or not.
    EXPECT_EQ(KeyValueStore::WriteCount(), writes + 4);
    EXPECT_FALSE(KeyValueStore::HasKey("gone"));
    KeyValueStore::Save();
    EXPECT_EQ(KeyValueStore::FlushCount(), flushes + 1);

    EXPECT_EQ(nlohmann::json::parse(ReadText(file)),
              nlohmann::json({{"kept", 12}, {"negative", -7}, {"largest", INT_MAX}, {"smallest", INT_MIN}}));

    // Switching files drops the values held; coming back reads them from disk.
    KeyValueStore::SetFilePath((folder / "other.json").string());
    EXPECT_EQ(KeyValueStore::KeyCount(), 0u);
    KeyValueStore::SetFilePath(file.string());
    // "kept" plus the three extreme values; "gone" was deleted before the save and never reached
    // the file.
    EXPECT_EQ(KeyValueStore::KeyCount(), 4u);
    EXPECT_EQ(KeyValueStore::GetInt("negative", 0), -7);
    EXPECT_EQ(KeyValueStore::GetInt("largest", 0), INT_MAX);
    EXPECT_EQ(KeyValueStore::GetInt("smallest", 0), INT_MIN);
    EXPECT_EQ(KeyValueStore::GetInt("gone", 55), 55);
    EXPECT_EQ(log.Messages().size(), 0u);
}

TEST_F(KeyValueStoreTest, SavesKeysThatAreNotUtf8WithReplacementCharacters) {
    KeyValueStore::SetInt("volume", 4);
    // The byte FF cannot occur in UTF-8, and the JSON library's default is to throw when it writes
    // such a string. The save must put U+FFFD (EF BF BD) in its place and keep the other keys.
    KeyValueStore::SetInt("level\xFF", 2);
    KeyValueStore::Save();
    EXPECT_EQ(log.Messages().size(), 0u);
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)),
              nlohmann::json({{"volume", 4}, {"level\xEF\xBF\xBD", 2}}));
}

TEST_F(KeyValueStoreTest, MissingFileReadsEmptyWithoutWarningOrFile) {
    EXPECT_EQ(KeyValueStore::GetInt("any", 9), 9);
    EXPECT_FALSE(KeyValueStore::HasKey("any"));
    EXPECT_EQ(KeyValueStore::KeyCount(), 0u);
    EXPECT_EQ(log.Messages().size(), 0u);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(KeyValueStoreTest, SaveCreatesMissingFolders) {
    fs::path nested = folder / "a" / "b" / "prefs.json";
    KeyValueStore::SetFilePath(nested.string());
    KeyValueStore::SetInt("x", 1);
    KeyValueStore::Save();
    EXPECT_EQ(nlohmann::json::parse(ReadText(nested)), nlohmann::json({{"x", 1}}));
}

TEST_F(KeyValueStoreTest, CorruptFileWarnsOnceAndStaysUntilSave) {
    struct Case {
        std::string content;
        // The entries that must survive reading; an empty object when the content as a whole is
        // unusable.
        nlohmann::json kept;
    };
    using namespace std::string_literals;
    // In the last case only "a" and "g" are integers that fit an int: 99999999999 is beyond
    // INT_MAX, and 1.5, true, null and the string are dropped rather than converted. The s suffix
    // keeps the bytes after an embedded NUL, which a plain literal would lose on conversion to a
    // string.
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
        // The path is the same in every case, but setting it again makes the store forget the
        // previous case and read the new content.
        KeyValueStore::SetFilePath(file.string());

        EXPECT_EQ(KeyValueStore::KeyCount(), c.kept.size());
        for (const auto& [key, value] : c.kept.items())
            EXPECT_EQ(KeyValueStore::GetInt(key, 1000), value.get<int>());
        // Absent in most cases and a string in the last, so the default comes back either way.
        EXPECT_EQ(KeyValueStore::GetInt("b", 1000), 1000);
        KeyValueStore::SetInt("new", 5);
        EXPECT_EQ(Warnings(), 1);
        // Neither reading a bad file nor SetInt touches the disk; the user's content stays until
        // Save replaces it.
        EXPECT_EQ(ReadText(file), c.content);

        KeyValueStore::Save();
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
    KeyValueStore::SetInt("a", 2);
    KeyValueStore::Save();
    // The new data arrived under a new file renamed over the name, so the link still shows the old
    // data.
    EXPECT_EQ(ReadText(folder / "old"), R"({"a": 1})");
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json({{"a", 2}}));
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"old", "prefs.json"}));
}

TEST_F(KeyValueStoreTest, FailedSaveLeavesTargetAndKeepsValues) {
    // A folder in the file's place cannot be replaced by a renamed file, even for root.
    fs::create_directory(file);
    WriteText(file / "inside", "untouched");
    KeyValueStore::SetInt("a", 4);
    KeyValueStore::Save();

    EXPECT_EQ(log.Count(LogLevel::Warning, "'" + file.string() + "' could not be saved"), 1);
    EXPECT_EQ(ReadText(file / "inside"), "untouched");
    // The temporary file of the failed save must not stay behind.
    EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"prefs.json"}));
    EXPECT_EQ(KeyValueStore::GetInt("a", 0), 4);

    fs::remove_all(file);
    // No SetInt comes before this save: the value from the failed one is still waiting to be
    // written and goes out once the obstacle is gone.
    KeyValueStore::Save();
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)), nlohmann::json({{"a", 4}}));
    EXPECT_EQ(log.Count(LogLevel::Warning, "could not be saved"), 1);
}

/// Sets or unsets an environment variable for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string before Apply runs, since setenv may invalidate the pointer getenv
        // returned.
        if (const char* old = std::getenv(name))
            old_ = old;
        Apply(value);
    }
    // A variable that was unset before is unset again, not left as an empty string.
    ~ScopedEnvironment() { Apply(old_); }

private:
    void Apply(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(KeyValueStoreTest, DefaultFilePathFollowsConfigHomeThenHome) {
    struct Case {
        std::optional<std::string> configHome;
        std::optional<std::string> home;
        std::string expected;
    };
    // Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative, it gives way to .config
    // under HOME.
    const Case cases[] = {
        {"/cfg", "/home/p", "/cfg/blacklight/prefs.json"},
        {std::nullopt, "/home/p", "/home/p/.config/blacklight/prefs.json"},
        {"", "/home/p", "/home/p/.config/blacklight/prefs.json"},
        {"relative/cfg", "/home/p", "/home/p/.config/blacklight/prefs.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnvironment configHome("XDG_CONFIG_HOME", c.configHome);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(KeyValueStore::DefaultFilePath(), c.expected);
    }

    ScopedEnvironment configHome("XDG_CONFIG_HOME", "/cfg");
    KeyValueStore::SetFilePath("");
    EXPECT_EQ(KeyValueStore::FilePath(), "/cfg/blacklight/prefs.json");
    KeyValueStore::SetFilePath("");
}

} // namespace
} // namespace bl
