/*
 * Runs VRGameSettings against a real World and a JSON prefs file on disk, and checks what is read,
 * what is written and who is notified. The fixture gives each test a temporary folder and a world
 * whose store points into it, and UseFreshFile replaces file and world together to act as a
 * restart. The tests compare the store's write and flush counters before and after a call and
 * parse the file itself, so a needless write shows up as well as a missing one.
 */
#include "game/VRGameSettings.h"

#include "engine/core/KeyValueStore.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bl {
namespace {

namespace fs = std::filesystem;

/// A fresh world for each test, so the settings are as at start, with its store on an empty
/// prefs.json in a new temporary folder.
class VRGameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "blacklight-settings-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs the string's own
        // writable buffer; afterwards pattern holds the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        UseFreshFile("prefs.json");
    }
    void TearDown() override {
        // The world goes before its folder, so its store is no longer in use when the files are
        // deleted.
        world.reset();
        std::error_code ignored;
        // The error_code overload reports a failure instead of throwing, so a failed cleanup does
        // not fail the test.
        fs::remove_all(folder, ignored);
    }
    /// Starts over on a new file, optionally with contents, as a new run of the application: a
    /// new world, whose settings have not been read yet.
    void UseFreshFile(const std::string& name, const std::string& contents = {}) {
        file = folder / name;
        // Without contents no file is created, which lets tests check that none appears. The
        // temporary stream closes at the end of its statement, so the text is on disk before the
        // store gets the path.
        if (!contents.empty())
            std::ofstream(file) << contents;
        world = std::make_unique<World>();
        world->Store().SetFilePath(file.string());
    }
    VRGameSettings& Settings() { return VRGameSettings::Of(*world); }
    KeyValueStore& Store() { return world->Store(); }
    // Parsing with exceptions off turns a missing or broken file into a discarded value, which
    // equals no expected object, so the comparison fails rather than throws.
    nlohmann::json FileJson() const {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str(), nullptr, false);
    }

    fs::path folder;
    fs::path file;
    std::unique_ptr<World> world;
};

using Setter = void (VRGameSettings::*)(bool);
using Getter = bool (VRGameSettings::*)();

// Member pointers let one loop put every boolean setting through the same checks.
struct SettingCase {
    const char* name;
    Setter set;
    Getter get;
    // What the getter returns when the store has no key for the setting.
    bool freshValue;
};
const SettingCase settings[] = {
    {"snap turning", &VRGameSettings::SetSnapTurningEnabled, &VRGameSettings::SnapTurningEnabled, false},
    {"distance grab", &VRGameSettings::SetDistanceGrabEnabled, &VRGameSettings::DistanceGrabEnabled, false},
    {"head-clip fade", &VRGameSettings::SetHeadClipFadeEnabled, &VRGameSettings::HeadClipFadeEnabled, true},
    {"captions", &VRGameSettings::SetCaptionsEnabled, &VRGameSettings::CaptionsEnabled, true},
};

// At file scope because CountRaise captures nothing. It keeps its value between tests, so each
// test that uses it sets it to zero first.
int raises = 0;
// A plain function, so that the same address can be passed to Remove later.
void CountRaise() {
    ++raises;
}

TEST_F(VRGameSettingsTest, FreshInstallationReadsDefaultsAndWritesNothing) {
    auto writes = Store().WriteCount();
    auto flushes = Store().FlushCount();
    for (const SettingCase& setting : settings)
        EXPECT_EQ((Settings().*setting.get)(), setting.freshValue) << setting.name;
    // Falling back to a default must not put that default into the store.
    EXPECT_EQ(Store().KeyCount(), 0u);
    EXPECT_EQ(Store().WriteCount(), writes);
    EXPECT_EQ(Store().FlushCount(), flushes);
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(VRGameSettingsTest, UnchangedValueWritesAndRaisesNothing) {
    raises = 0;
    Settings().SettingsChanged.Add(&CountRaise);
    for (const SettingCase& setting : settings) {
        SCOPED_TRACE(setting.name);
        // Taken afresh for each setting, so a failure points to the setter that wrote.
        auto writes = Store().WriteCount();
        auto flushes = Store().FlushCount();
        (Settings().*setting.set)(setting.freshValue);
        EXPECT_EQ(Store().WriteCount(), writes);
        EXPECT_EQ(Store().FlushCount(), flushes);
        EXPECT_EQ(raises, 0);
    }
    EXPECT_FALSE(fs::exists(file));
}

// Each case moves one setting away from its default on a new world, so the other three keys must
// appear with their defaults.
TEST_F(VRGameSettingsTest, ChangeWritesAllKeysAndFlushesBeforeOneRaise) {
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
          {"vr_settings.head_clip_fade", 1},
          {"vr_settings.captions", 1}}},
        {&VRGameSettings::SetDistanceGrabEnabled,
         true,
         {{"vr_settings.snap_turning", 0},
          {"vr_settings.distance_grab", 1},
          {"vr_settings.head_clip_fade", 1},
          {"vr_settings.captions", 1}}},
        {&VRGameSettings::SetHeadClipFadeEnabled,
         false,
         {{"vr_settings.snap_turning", 0},
          {"vr_settings.distance_grab", 0},
          {"vr_settings.head_clip_fade", 0},
          {"vr_settings.captions", 1}}},
        {&VRGameSettings::SetCaptionsEnabled,
         false,
         {{"vr_settings.snap_turning", 0},
          {"vr_settings.distance_grab", 0},
          {"vr_settings.head_clip_fade", 1},
          {"vr_settings.captions", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFile.dump());
        // The reference c points into the array, so the subtraction gives its index: prefs-0.json
        // up to prefs-3.json.
        UseFreshFile("prefs-" + std::to_string(&c - cases) + ".json");
        std::vector<nlohmann::json> seenOnDisk;
        // Reads the file while the raise is running, so what it records proves the flush came
        // first.
        Settings().SettingsChanged.Add([&] { seenOnDisk.push_back(FileJson()); });
        auto writes = Store().WriteCount();
        auto flushes = Store().FlushCount();

        (Settings().*c.set)(c.value);

        // One changed value still writes all four boolean keys, followed by a single flush.
        EXPECT_EQ(Store().WriteCount(), writes + 4);
        EXPECT_EQ(Store().FlushCount(), flushes + 1);
        ASSERT_EQ(seenOnDisk.size(), 1u);
        EXPECT_EQ(seenOnDisk[0], c.expectedFile);
    }
}

TEST_F(VRGameSettingsTest, StoredNonZeroReadsEnabledAndIsWrittenBackAsOne) {
    UseFreshFile("odd.json", R"({"vr_settings.snap_turning": 5, "vr_settings.distance_grab": -2,
                                 "vr_settings.head_clip_fade": 0})");
    EXPECT_TRUE(Settings().SnapTurningEnabled());
    EXPECT_TRUE(Settings().DistanceGrabEnabled());
    EXPECT_FALSE(Settings().HeadClipFadeEnabled());

    // The stored 0 makes this a real change, so every key is written: 5 and -2 become 1, and the
    // absent captions key gets its default 1.
    Settings().SetHeadClipFadeEnabled(true);
    EXPECT_EQ(FileJson(), nlohmann::json({{"vr_settings.snap_turning", 1},
                                          {"vr_settings.distance_grab", 1},
                                          {"vr_settings.head_clip_fade", 1},
                                          {"vr_settings.captions", 1}}));
}

TEST_F(VRGameSettingsTest, FirstUseLoadsTheStore) {
    // A property read before any Load sees the stored values.
    UseFreshFile("read.json", R"({"vr_settings.distance_grab": 1})");
    EXPECT_TRUE(Settings().DistanceGrabEnabled());

    // A setter before any Load keeps the other stored values instead of the defaults.
    UseFreshFile("write.json", R"({"vr_settings.head_clip_fade": 0})");
    // The stored fade is 0 but its default is on, so a setter that skipped loading would write 1
    // over it.
    Settings().SetSnapTurningEnabled(true);
    EXPECT_FALSE(Settings().HeadClipFadeEnabled());
    EXPECT_EQ(FileJson()["vr_settings.head_clip_fade"], 0);
}

TEST_F(VRGameSettingsTest, SecondLoadRereadsWithoutRaising) {
    raises = 0;
    Settings().SettingsChanged.Add(&CountRaise);
    Settings().Load();
    EXPECT_FALSE(Settings().SnapTurningEnabled());

    Store().SetInt(VRGameSettings::SnapTurningKey, 1);
    Store().SetInt(VRGameSettings::HeadClipFadeKey, 0);
    // The settings hold their own copy of the values, so writing to the store directly has no
    // effect until Load.
    EXPECT_FALSE(Settings().SnapTurningEnabled());
    Settings().Load();
    EXPECT_TRUE(Settings().SnapTurningEnabled());
    EXPECT_FALSE(Settings().HeadClipFadeEnabled());
    EXPECT_EQ(raises, 0);
}

TEST_F(VRGameSettingsTest, DuplicateSubscriptionRunsOncePerSubscription) {
    raises = 0;
    Settings().SettingsChanged.Add(&CountRaise);
    Settings().SettingsChanged.Add(&CountRaise);
    Settings().SetSnapTurningEnabled(true);
    EXPECT_EQ(raises, 2);

    Settings().SettingsChanged.Remove(&CountRaise);
    // One Remove took away one of the two equal subscriptions, so this change adds one raise: 2 +
    // 1 = 3.
    Settings().SetSnapTurningEnabled(false);
    EXPECT_EQ(raises, 3);

    Settings().SettingsChanged.Remove(&CountRaise);
    Settings().SettingsChanged.Remove(&CountRaise); // not subscribed any more: nothing
    Settings().SetSnapTurningEnabled(true);
    EXPECT_EQ(raises, 3);
}

TEST_F(VRGameSettingsTest, EachWorldKeepsItsOwnSettingsAndRaisesOnlyToItsSubscribers) {
    int otherRaises = 0;
    // Declared after otherRaises, so the counter outlives the world whose handler refers to it.
    World other;
    other.Store().SetFilePath((folder / "other.json").string());
    VRGameSettings& otherSettings = VRGameSettings::Of(other);
    ASSERT_EQ(&VRGameSettings::Of(other), &otherSettings) << "one service per world";
    ASSERT_NE(&otherSettings, &Settings());
    otherSettings.SettingsChanged.Add([&] { ++otherRaises; });
    raises = 0;
    Settings().SettingsChanged.Add(&CountRaise);

    Settings().SetSnapTurningEnabled(true);
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(otherRaises, 0);
    EXPECT_FALSE(otherSettings.SnapTurningEnabled());
    // Reading a setting in the other world must not create its file.
    EXPECT_FALSE(fs::exists(folder / "other.json"));

    otherSettings.SetHeadClipFadeEnabled(false);
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(otherRaises, 1);
    EXPECT_TRUE(Settings().HeadClipFadeEnabled());
    EXPECT_EQ(FileJson()["vr_settings.head_clip_fade"], 1);
}

TEST_F(VRGameSettingsTest, SubscriptionChangesDuringRaiseApplyToLaterRaises) {
    std::vector<std::string> calls;
    CallbackKey late{};
    // Captured by reference and filled in below, before the first raise needs it.
    CallbackKey removed{};
    // Limits the edits to the first raise; otherwise every raise would add another "late".
    bool first = true;
    Settings().SettingsChanged.Add([&] {
        calls.push_back("changer");
        if (!first)
            return;
        first = false;
        late = Settings().SettingsChanged.Add([&] { calls.push_back("late"); });
        Settings().SettingsChanged.Remove(removed);
    });
    removed = Settings().SettingsChanged.Add([&] { calls.push_back("removed"); });

    Settings().SetDistanceGrabEnabled(true);
    // The raise runs the subscribers it began with: "removed" is still called although it was just
    // taken out, and "late" has to wait for the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "removed"}));

    calls.clear();
    Settings().SetDistanceGrabEnabled(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"changer", "late"}));
}

TEST_F(VRGameSettingsTest, MouseLookSensitivityIsStoredWithTheOtherSettingsAndKeptInRange) {
    EXPECT_EQ(Settings().MouseLookPixelsPerTurn(), 800) << "a full turn in 800 pixels to start";
    // Hides the file-scope counter of the same name.
    int raises = 0;
    Settings().SettingsChanged.Add([&] { ++raises; });
    Settings().SetSnapTurningEnabled(true);
    Settings().SetMouseLookPixelsPerTurn(1200);
    EXPECT_EQ(raises, 2);
    Settings().SetMouseLookPixelsPerTurn(1200);
    EXPECT_EQ(raises, 2) << "an equal value changes nothing";
    // The fifth key appears once the sensitivity has been changed; the boolean cases above expect
    // files without it.
    EXPECT_EQ(FileJson(), nlohmann::json({{"vr_settings.snap_turning", 1},
                                          {"vr_settings.distance_grab", 0},
                                          {"vr_settings.head_clip_fade", 1},
                                          {"vr_settings.captions", 1},
                                          {"desktop.mouse_look_pixels_per_turn", 1200}}));
    // A file edited by hand past the bounds reads as the nearest bound; a setter keeps to them.
    for (const auto& [stored, read] : {std::pair{5, 100}, std::pair{99999, 20000}, std::pair{640, 640}}) {
        UseFreshFile("edited-" + std::to_string(stored) + ".json",
                     "{\"desktop.mouse_look_pixels_per_turn\": " + std::to_string(stored) + "}");
        EXPECT_EQ(Settings().MouseLookPixelsPerTurn(), read) << stored;
    }
    // The last world loaded 640, so 0 is a change, and it is stored as the lower bound 100. The
    // fallback 0 in the next line would reveal a missing key.
    Settings().SetMouseLookPixelsPerTurn(0);
    EXPECT_EQ(Store().GetInt(VRGameSettings::MouseLookPixelsPerTurnKey, 0), 100);
}

} // namespace
} // namespace bl
