/*
 * Runs the program for two seconds per case, once without a settings file and once with one
 * written beforehand, and checks which comfort components end up enabled. A callback samples the
 * components and the head position after each frame, and the last sample is compared with the
 * case's expectations. The trace then shows whether the head-clip fade was active.
 */
#include "engine/core/World.h"
#include "engine/xr/SnapTurnProvider.h"
#include "game/XRHeadClipFade.h"
#include "scenarios/ScenarioRun.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace bl;
using bl::testing::ScenarioRun;

TEST(MainMenuStartup, TheStartupHookAppliesTheStoredComfortSettings) {
    // The scene file enables both components: what the run shows is the settings' doing.
    struct Case {
        const char* what;
        const char* prefs; // nullptr: no settings file yet
        bool snapTurning;
        bool headClipFade;
    };
    // The two cases expect opposite values for both settings, so a startup that ignored the file
    // would fail one of them.
    const Case cases[] = {
        {"a fresh settings file", nullptr, false, true},
        {"stored settings", R"({ "vr_settings.snap_turning": 1, "vr_settings.head_clip_fade": 0 })", true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioRun run;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the run starts.
        if (c.prefs)
            std::ofstream(run.options.prefs) << c.prefs;
        run.options.seconds = 2.0;
        int frames = 0;
        // Start at the opposite of what is expected: if the callback never finds both components,
        // the checks fail instead of passing on defaults.
        bool turning = !c.snapTurning, fading = !c.headClipFade;
        Vector3 head{0.0f};
        ASSERT_EQ(run.Run([&](World& world) {
            ++frames;
            const auto* turn = world.FindFirstOfType<SnapTurnProvider>(true);
            const auto* fade = world.FindFirstOfType<XRHeadClipFade>(true);
            if (!turn || !fade)
                return;
            turning = turn->Enabled();
            fading = fade->Enabled();
            head = fade->GetTransform().Position();
        }),
                  0);
        // 2 s at 72 frames per second.
        EXPECT_EQ(frames, 144);
        EXPECT_EQ(turning, c.snapTurning);
        EXPECT_EQ(fading, c.headClipFade);
        EXPECT_TRUE(run.Logs("error").empty()) << run.Logs("error").front();
        EXPECT_TRUE(run.Logs("warning").empty()) << run.Logs("warning").front();

        // The player stands: the head is at standing height and the view never fades.
        EXPECT_NEAR(head.y, 1.6f, 1e-4f);
        const auto alpha = run.States("XRHeadClipFade", "CurrentAlpha");
        if (c.headClipFade) {
            ASSERT_EQ(alpha.size(), 1u) << "written once, unchanged after";
            EXPECT_EQ(alpha[0]["value"], 0.0);
            EXPECT_EQ(alpha[0]["object"], "Player/Camera Offset/Main Camera");
        } else {
            EXPECT_TRUE(alpha.empty()) << "a disabled fade is not followed";
        }
    }
}
