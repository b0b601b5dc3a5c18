/*
 * Replays a recorded drawer-and-matchbox session in the escape room and checks the sounds it sets
 * off. A callback given to the run counts the teleport anchors holding a fade canvas, while the
 * sound checks read the trace after the run has ended. The trace is flattened into "object clip"
 * strings, so each check is a count of exact matches.
 */
#include "engine/core/World.h"
#include "scenarios/ScenarioRun.h"
#include "toolkit/teleport/TeleportAnchorWithFade.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bl;
using bl::testing::ScenarioRun;

namespace {
/// "object clip" for each one-shot the trace says started, in order.
std::vector<std::string> OneShots(const ScenarioRun& run) {
    std::vector<std::string> started;
    for (const auto& event : run.events)
        if (event["event"] == "audio" && event["action"] == "oneShot")
            started.push_back(event["object"].get<std::string>() + " " + event["clip"].get<std::string>());
    return started;
}
} // namespace

TEST(EscapeRoomFeedbackReplay, TheDrawerAndTheMatchboxSoundAsTheyAreUsed) {
    ScenarioRun run;
    run.options.scene = "EscapeRoom";
    run.options.replay = ScenarioRun::SourceFile("assets/replays/drawer-store.jsonl");
    run.options.seconds = 9.0;
    int anchorsWithCanvas = 0;
    const int exitCode = run.Run([&](World& world) {
        // Once a frame has found a canvas, the count is frozen; otherwise two anchors would add 2
        // on each frame. While it is 0 the search repeats, so both anchors must have their canvas
        // in the same first frame.
        if (anchorsWithCanvas > 0)
            return;
        std::vector<TeleportAnchorWithFade*> anchors;
        world.FindAllOfType(anchors);
        for (const TeleportAnchorWithFade* anchor : anchors)
            anchorsWithCanvas += anchor->GetFadeCanvas() != nullptr;
    });
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
    EXPECT_EQ(anchorsWithCanvas, 2) << "both teleport spots found the view's fade canvas";

    const std::vector<std::string> sounds = OneShots(run);
    auto count = [&](const std::string& what) { return std::count(sounds.begin(), sounds.end(), what); };
    // The replay pulls the top drawer open, drops the matchbox in and pushes the drawer shut.
    EXPECT_EQ(count("Room/Desk/Drawer1 audio/drawer-open.wav"), 1);
    EXPECT_EQ(count("Room/Desk/Drawer1 audio/drawer-close.wav"), 1) << "the drawer starts closed: silent";
    EXPECT_GE(count("Room/Desk/Drawer1 audio/drawer-slide.wav"), 2) << "one as it opens, one as it closes";
    // Counts can't be negative, so a sum of 0 means each of the three clips is absent.
    EXPECT_EQ(count("Room/Desk/Drawer2 audio/drawer-open.wav") +
                  count("Room/Desk/Drawer2 audio/drawer-close.wav") +
                  count("Room/Desk/Drawer2 audio/drawer-slide.wav"),
              0)
        << "the other drawer never moves";
    EXPECT_GE(count("Room/Matchbox audio/grab.wav"), 1);
    // Equality alone would also hold at 0 and 0; the check above rules that out.
    EXPECT_EQ(count("Room/Matchbox audio/grab.wav"), count("Room/Matchbox audio/release.wav"))
        << "each grab of the matchbox ends in a release";
}
