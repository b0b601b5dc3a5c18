// A curve set in a scene file drives the motion it tunes: a copy of the escape room whose lock
// sets its key-turn curve, played through the whole story, turns the key along that curve.
#include "ScenarioRun.h"

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/SocketDoorLock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace bl::testing {
namespace {

namespace fs = std::filesystem;

/// A copy of the assets folder (links to the source tree's folders) whose EscapeRoom scene gives
/// the lock `curve` as its key-turn curve.
fs::path AssetsWithLockCurve(const fs::path& folder, const nlohmann::json& curve) {
    const fs::path source = ScenarioRun::SourceFile("assets");
    const fs::path assets = folder / "assets";
    fs::create_directories(assets / "scenes");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.path().filename() != "scenes")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(source / "scenes"))
        fs::copy_file(entry.path(), assets / "scenes" / entry.path().filename());

    nlohmann::json room;
    std::ifstream(assets / "scenes" / "EscapeRoom.json") >> room;
    bool set = false;
    std::function<void(nlohmann::json&)> visit = [&](nlohmann::json& objects) {
        for (auto& object : objects) {
            if (object.contains("components"))
                for (auto& component : object["components"])
                    if (component["type"] == "SocketDoorLock") {
                        component["fields"]["keyTurnCurve"] = curve;
                        set = true;
                    }
            if (object.contains("children"))
                visit(object["children"]);
        }
    };
    visit(room["objects"]);
    EXPECT_TRUE(set) << "the room has no SocketDoorLock";
    std::ofstream(assets / "scenes" / "EscapeRoom.json") << room.dump(1);
    return assets;
}

TEST(SceneCurve, TheRoomsLockTurnsItsKeyAlongTheCurveItsSceneSets) {
    ScenarioRun run;
    // Full turn at a fifth of the time, then held: far from the default ease in and out, which
    // is at 10 % of the turn there.
    run.options.assets = AssetsWithLockCurve(run.folder, {{0, 0}, {0.2, 1}, {1, 1}}).string();
    run.options.replay = ScenarioRun::SourceFile("assets/replays/full-story.jsonl");
    run.options.seconds = 40.0;

    // The turn's progress (0..1 of the full angle) at each frame of the turn.
    std::vector<float> progress;
    float fullAngle = 0.0f;
    Quaternion rest = math::Identity();
    run.Run([&](World& world) {
        SocketDoorLock* lock = world.FindFirstOfType<SocketDoorLock>();
        if (!lock || !lock->keyTurnPivot)
            return;
        fullAngle = lock->unlockedTurnAngle;
        if (lock->IsTurning())
            progress.push_back(math::Angle(rest, lock->keyTurnPivot->LocalRotation()) / fullAngle);
        else if (!lock->IsUnlocked())
            rest = lock->keyTurnPivot->LocalRotation();
    });

    ASSERT_GT(fullAngle, 0.0f);
    // 0.35 s at 72 frames per second: about 25 frames of turning.
    ASSERT_GE(progress.size(), 20u);
    const std::size_t fifth = progress.size() / 5;
    // Linear on the way up: a tenth of the turn's time in, half the angle (within a frame's step).
    EXPECT_NEAR(progress[fifth / 2], 0.5f, 0.15f);
    // From a fifth of the time on, the key stands at its full angle.
    for (std::size_t i = fifth + 1; i < progress.size(); ++i)
        EXPECT_NEAR(progress[i], 1.0f, 1e-3f) << "frame " << i << " of the turn";
    // The lock opened the door all the same.
    bool unlocked = false;
    for (const auto& state : run.States("SocketDoorLock", "IsUnlocked"))
        unlocked = unlocked || state["value"] == true;
    EXPECT_TRUE(unlocked);
}

TEST(SceneCurve, ARoomWithAFaultyCurveIsRefusedNamingTheField) {
    const nlohmann::json faulty[] = {
        nlohmann::json::array(),                 // no keys
        {{0, 0}, {0, 1}},                        // times that do not ascend
        "bouncy",                                // no such preset
        {{0, "half"}},                           // a key that is not numbers
    };
    for (const nlohmann::json& curve : faulty) {
        SCOPED_TRACE(curve.dump());
        ScenarioRun run;
        run.options.assets = AssetsWithLockCurve(run.folder, curve).string();
        run.options.scene = "EscapeRoom";
        run.options.frames = 1;
        EXPECT_EQ(run.Run(), 1);
        bool named = false;
        for (const std::string& text : run.Logs("error"))
            named = named || (text.find("EscapeRoom.json") != std::string::npos &&
                              text.find("SocketDoorLock") != std::string::npos &&
                              text.find("keyTurnCurve") != std::string::npos);
        EXPECT_TRUE(named) << "no error names the file, the component and the field";
    }
}

} // namespace
} // namespace bl::testing
