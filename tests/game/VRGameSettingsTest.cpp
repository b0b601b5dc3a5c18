/*
 * Checks three on/off settings that are kept in memory and saved as integers in a key-value store.
 * A first read or write loads the store, a setter that really changes a value writes the keys,
 * flushes them to the file and then raises SettingsChanged. Both the settings and the store are
 * static state shared by the whole process, so the fixture gives each test its own file and resets
 * the settings before and after it.
 */
#include "game/VRGameSettings.h"

#include "engine/core/KeyValueStore.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;

/// A fresh process for each test: the settings as at start and the store on an empty
/// prefs.json in a new temporary folder.
class VRGameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and the folder name is read from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "blacklight-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        UseFreshFile("prefs.json");
    }
    void TearDown() override {
        // Some tests leave subscriptions behind, including lambdas that refer to their local
        // variables, and count on this reset to drop them. The store is then taken off the file
        // before the folder is deleted, and the error code overload keeps a failed deletion from
        // throwing.
        VRGameSettings::ResetToProcessStartForTesting();
        KeyValueStore::SetFilePath("");
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    /// Starts over on a new file, optionally with contents, as a new run of the application.
    void UseFreshFile(const std::string& name, const std::string& contents = {}) {
        file = folder / name;
        // With no contents no file is created, which lets a test check that nothing was saved.
        // Otherwise the temporary stream closes at the end of the statement, so the text is on
        // disk before the store is given the path.
        if (!contents.empty())
            std::ofstream(file) << contents;
        KeyValueStore::SetFilePath(file.string());
        // Without this, settings that were already loaded would keep the values of the previous
        // file.
        VRGameSettings::ResetToProcessStartForTesting();
    }
    // Parsing with exceptions off turns a missing or broken file into a discarded value, so the
    // comparison in the test fails instead of throwing.
    nlohmann::json FileJson() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }

    fs::path folder;
    fs::path file;
};

using Setter = void (*)(bool);
using Getter = bool (*)();

// Function pointers let one loop run the same checks on each setting. freshValue is what the
// getter returns when nothing is stored.
struct SettingCase {
    const char* name;
    Setter set;
    Getter get;
    bool freshValue;
};
const SettingCase settings[] = {
    {"snap turning", &VRGameSettings::SetSnapTurningEnabled, &VRGameSettings::SnapTurningEnabled, false},
    {"distance grab", &VRGameSettings::SetDistanceGrabEnabled, &VRGameSettings::DistanceGrabEnabled, false},
    {"head-clip fade", &VRGameSettings::SetHeadClipFadeEnabled, &VRGameSettings::HeadClipFadeEnabled, true},
};

// The fixture does not clear this counter, so each test that uses it sets it to zero first.
// CountRaise is a plain function so that the same pointer can be passed to both Add and Remove.
int raises = 0;
void CountRaise() {
    ++raises;
}

TEST_F(VRGameSettingsTest, FreshInstallationReadsDefaultsAndWritesNothing) {
    // The counters are not assumed to start at zero, so the tests compare them with a reading
    // taken beforehand.
    auto writes = KeyValueStore::WriteCount();
    auto flushes = KeyValueStore::FlushCount();
    for (const SettingCase& setting : settings)
        EXPECT_EQ(setting.get(), setting.freshValue) << setting.name;
    EXPECT_EQ(KeyValueStore::KeyCount(), 0u);
    EXPECT_EQ(KeyValueStore::WriteCount(), writes);
    EXPECT_EQ(KeyValueStore::FlushCount(), flushes);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(VRGameSettingsTest, UnchangedValueWritesAndRaisesNothing) {
    raises = 0;
    VRGameSettings::SettingsChanged.Add(&CountRaise);
    for (const SettingCase& setting : settings) {
        SCOPED_TRACE(setting.name);
        auto writes = KeyValueStore::WriteCount();
        auto flushes = KeyValueStore::FlushCount();
        // The setter is the first use after the reset for the first setting, so it must know the
        // current value before it can tell that nothing changed.
        setting.set(setting.freshValue);
        EXPECT_EQ(KeyValueStore::WriteCount(), writes);
        EXPECT_EQ(KeyValueStore::FlushCount(), flushes);
        EXPECT_EQ(raises, 0);
    }
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(VRGameSettingsTest, ChangeWritesAllKeysAndFlushesBeforeOneRaise) {
    // Each case moves one setting away from its default and lists the whole file expected
    // afterwards, with the other two at their defaults.
    struct Case {
        Setter set;
        bool value;
        nlohmann::json expectedFile;
    };
    const Case cases[] = {
        {&VRGameSettings::SetSnapTurningEnabled,
         true,
         {{"vr_settings.snap_turning", 1},
          {"vr_settings.distance_grab", 0},
          {"vr_settings.head_clip_fade", 1}}},
        {&VRGameSettings::SetDistanceGrabEnabled,
         true,
         {{"vr_settings.snap_turning", 0},
          {"vr_settings.distance_grab", 1},
          {"vr_settings.head_clip_fade", 1}}},
        {&VRGameSettings::SetHeadClipFadeEnabled,
         false,
         {{"vr_settings.snap_turning", 0},
          {"vr_settings.distance_grab", 0},
          {"vr_settings.head_clip_fade", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFile.dump());
        // The distance from the start of the array is the case index, giving prefs-0.json,
        // prefs-1.json and so on, so no case sees the values of the one before.
        UseFreshFile("prefs-" + std::to_string(&c - cases) + ".json");
        std::vector<nlohmann::json> seenOnDisk;
        // Reads the file from inside the callback. It finds the new values only if the flush came
        // before the raise.
        VRGameSettings::SettingsChanged.Add([&] { seenOnDisk.push_back(FileJson()); });
        auto writes = KeyValueStore::WriteCount();
        auto flushes = KeyValueStore::FlushCount();

        c.set(c.value);

        // One changed setting still writes all three keys, followed by a single flush.
        EXPECT_EQ(KeyValueStore::WriteCount(), writes + 3);
        EXPECT_EQ(KeyValueStore::FlushCount(), flushes + 1);
        ASSERT_EQ(seenOnDisk.size(), 1u);
        EXPECT_EQ(seenOnDisk[0], c.expectedFile);
    }
}

TEST_F(VRGameSettingsTest, StoredNonZeroReadsEnabledAndIsWrittenBackAsOne) {
    UseFreshFile("odd.json", R"({"vr_settings.snap_turning": 5, "vr_settings.distance_grab": -2,
                                 "vr_settings.head_clip_fade": 0})");
    EXPECT_TRUE(VRGameSettings::SnapTurningEnabled());
    EXPECT_TRUE(VRGameSettings::DistanceGrabEnabled());
    EXPECT_FALSE(VRGameSettings::HeadClipFadeEnabled());

    // Only a real change causes a write, and that write covers all keys, so the stored 5 and -2
    // both become 1.
    VRGameSettings::SetHeadClipFadeEnabled(true);
    EXPECT_EQ(FileJson(), nlohmann::json({{"vr_settings.snap_turning", 1},
                                          {"vr_settings.distance_grab", 1},
                                          {"vr_settings.head_clip_fade", 1}}));
}

TEST_F(VRGameSettingsTest, FirstUseLoadsTheStore) {
    // A property read before any Load sees the stored values.
    UseFreshFile("read.json", R"({"vr_settings.distance_grab": 1})");
    EXPECT_TRUE(VRGameSettings::DistanceGrabEnabled());

    // A setter before any Load keeps the other stored values instead of the defaults.
    UseFreshFile("write.json", R"({"vr_settings.head_clip_fade": 0})");
    VRGameSettings::SetSnapTurningEnabled(true);
    // The default here is true, so a setter that skipped loading would have answered true and
    // saved 1 over the stored 0.
    EXPECT_FALSE(VRGameSettings::HeadClipFadeEnabled());
    EXPECT_EQ(FileJson()["vr_settings.head_clip_fade"], 0);
}

TEST_F(VRGameSettingsTest, SecondLoadRereadsWithoutRaising) {
    raises = 0;
    VRGameSettings::SettingsChanged.Add(&CountRaise);
    VRGameSettings::Load();
    EXPECT_FALSE(VRGameSettings::SnapTurningEnabled());

    // Writes to the store directly, behind the back of the settings. The getters keep answering
    // from memory until Load runs again.
    KeyValueStore::SetInt(VRGameSettings::SnapTurningKey, 1);
    KeyValueStore::SetInt(VRGameSettings::HeadClipFadeKey, 0);
    EXPECT_FALSE(VRGameSettings::SnapTurningEnabled());
    VRGameSettings::Load();
    EXPECT_TRUE(VRGameSettings::SnapTurningEnabled());
    EXPECT_FALSE(VRGameSettings::HeadClipFadeEnabled());
    EXPECT_EQ(raises, 0);
}

TEST_F(VRGameSettingsTest, DuplicateSubscriptionRunsOncePerSubscription) {
    raises = 0;
    VRGameSettings::SettingsChanged.Add(&CountRaise);
    VRGameSettings::SettingsChanged.Add(&CountRaise);
    VRGameSettings::SetSnapTurningEnabled(true);
    EXPECT_EQ(raises, 2);

    // Removes one of the two equal subscriptions, so the next change adds one call: 2 + 1 = 3. The
    // later pair of removals takes out the last one and then finds nothing.
    VRGameSettings::SettingsChanged.Remove(&CountRaise);
    VRGameSettings::SetSnapTurningEnabled(false);
    EXPECT_EQ(raises, 3);

    VRGameSettings::SettingsChanged.Remove(&CountRaise);
    VRGameSettings::SettingsChanged.Remove(&CountRaise); // not subscribed any more: nothing
    VRGameSettings::SetSnapTurningEnabled(true);
    EXPECT_EQ(raises, 3);
}

TEST_F(VRGameSettingsTest, SubscriptionChangesDuringRaiseApplyToLaterRaises) {
    std::vector<std::string> calls;
    CallbackKey late{};
    CallbackKey removed{};
    // Limits the changes to the first raise; otherwise the second would subscribe another "late"
    // callback.
    bool first = true;
    VRGameSettings::SettingsChanged.Add([&] {
        calls.push_back("changer");
        if (!first)
            return;
        first = false;
        late = VRGameSettings::SettingsChanged.Add([&] { calls.push_back("late"); });
        VRGameSettings::SettingsChanged.Remove(removed);
    });
    // The first callback captures this key by reference, so it can be filled in here, after that
    // callback was added but before anything is raised.
    removed = VRGameSettings::SettingsChanged.Add([&] { calls.push_back("removed"); });

    VRGameSettings::SetDistanceGrabEnabled(true);
    // A raise runs the subscriptions that existed when it began: "removed" is still called
    // although it was just taken out, and "late" has to wait.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "removed"}));

    calls.clear();
    // Switches back to false because setting true again would be no change and raise nothing.
    VRGameSettings::SetDistanceGrabEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "late"}));
}

} // namespace
} // namespace bl
