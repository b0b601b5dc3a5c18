/*
 * Drives ParseOptions through two tables, one of argument lists it must accept and one of lists it
 * must refuse, and then checks how ResolveAssetsFolder ranks its sources. An accepted row hands
 * the filled Options to its own check function; a refused row looks for a piece of text in the
 * error string. Rows share no state, since options and error are made anew for each one. The
 * folder test changes the process environment and puts it back at the end.
 */
#include "app/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bl::app;

TEST(Options, ParsesEveryOptionInBothForms) {
    struct Case {
        std::vector<std::string> arguments;
        // The lambdas in the table capture nothing, so they convert to this plain function pointer
        // and judge a row by the Options passed in.
        void (*check)(const Options&);
    };
    const Case cases[] = {
        {{},
         [](const Options& o) {
             EXPECT_FALSE(o.headless);
             EXPECT_FALSE(o.xr);
             EXPECT_EQ(o.scene, "MainMenu");
             EXPECT_EQ(o.seed, 1u);
             EXPECT_FLOAT_EQ(o.fixedDeltaTime, 1.0f / 72.0f);
             EXPECT_EQ(o.FrameCount(), 360); // 5 s at 1/72 s
         }},
        {{"--headless", "--seconds", "2", "--fixed-dt", "0.1"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_FLOAT_EQ(o.fixedDeltaTime, 0.1f);
             // The float nearest 0.1 lies slightly above it, so 2 / 0.1f worked out in double
             // precision is just under 20. Truncating that would give 19. The next row sets the
             // other mark: 0.5 / 0.3 is about 1.67 and must give 2 frames.
             EXPECT_EQ(o.FrameCount(), 20);
         }},
        {{"--seconds=0.5", "--fixed-dt=0.3"}, [](const Options& o) { EXPECT_EQ(o.FrameCount(), 2); }},
        {{"--frames", "7"}, [](const Options& o) { EXPECT_EQ(o.FrameCount(), 7); }},
        {{"--frames=0"}, [](const Options& o) { EXPECT_EQ(o.FrameCount(), 0); }},
        {{"--scene", "EscapeRoom", "--seed", "4294967295"},
         [](const Options& o) {
             EXPECT_EQ(o.scene, "EscapeRoom");
             // 4294967295 is 2^32 - 1, the largest seed accepted; the table of refusals holds the
             // next number up.
             EXPECT_EQ(o.seed, 4294967295u);
         }},
        {{"--prefs", "p.json", "--trace=t.jsonl", "--assets", "/a"},
         [](const Options& o) {
             EXPECT_EQ(o.prefs, "p.json");
             EXPECT_EQ(o.trace, "t.jsonl");
             EXPECT_EQ(o.assets, "/a");
             // An option that was not given leaves its string empty, which is how an absent replay
             // is told from a named one.
             EXPECT_EQ(o.replay, "");
         }},
        {{"--replay", "r.jsonl"}, [](const Options& o) { EXPECT_EQ(o.replay, "r.jsonl"); }},
        {{"--replay=assets/replays/r.jsonl"},
         [](const Options& o) { EXPECT_EQ(o.replay, "assets/replays/r.jsonl"); }},
        {{"--record", "take.jsonl", "--replay", "r.jsonl"},
         [](const Options& o) {
             EXPECT_EQ(o.record, "take.jsonl");
             EXPECT_EQ(o.replay, "r.jsonl");
         }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        // The ends of the ranges: the shortest step for the longest run is 1e10 frames.
        {{"--seconds", "1000000", "--fixed-dt", "0.0001"},
         [](const Options& o) { EXPECT_NEAR(static_cast<double>(o.FrameCount()), 1e10, 1e3); }},
        {{"--seconds", "1", "--fixed-dt", "0.3333333333"},
         [](const Options& o) { EXPECT_EQ(o.FrameCount(), 3); }},
        {{"--xr", "--seconds", "3"},
         [](const Options& o) {
             EXPECT_TRUE(o.xr);
             EXPECT_FALSE(o.headless);
         }},
        {{"--xr"}, [](const Options& o) { EXPECT_EQ(o.xrGraphics, "auto"); }},
        {{"--xr", "--xr-graphics", "vulkan"}, [](const Options& o) { EXPECT_EQ(o.xrGraphics, "vulkan"); }},
        {{"--xr", "--xr-graphics=opengl"}, [](const Options& o) { EXPECT_EQ(o.xrGraphics, "opengl"); }},
        {{"--xr", "--headless", "--fixed-dt", "0.05"},
         [](const Options& o) {
             EXPECT_TRUE(o.xr && o.headless);
             // --fixed-dt goes with --xr here because --headless is present too; the same pair
             // without --headless is refused in the next test.
             EXPECT_FLOAT_EQ(o.fixedDeltaTime, 0.05f);
         }},
        {{"--beats", "--headless"},
         [](const Options& o) {
             EXPECT_TRUE(o.beats);
             EXPECT_FALSE(o.help);
         }},
        {{"--headless"}, [](const Options& o) { EXPECT_FALSE(o.beats); }},
        {{"--report", "r.html", "--replay=x.jsonl"},
         [](const Options& o) {
             EXPECT_EQ(o.report, "r.html");
             EXPECT_EQ(o.replay, "x.jsonl");
         }},
        {{"--scene-schema"}, [](const Options& o) { EXPECT_TRUE(o.sceneSchema && o.check.empty()); }},
        {{"--check=assets/scenes/EscapeRoom.json"},
         [](const Options& o) { EXPECT_EQ(o.check, "assets/scenes/EscapeRoom.json"); }},
    };
    for (const Case& c : cases) {
        // Prints the whole argument list with any failure below, including those raised inside the
        // check function, whose own line would not name the row.
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        Options options;
        std::string error;
        // A refusal ends the test here, so no check function judges options from a parse that
        // failed.
        ASSERT_TRUE(ParseOptions(c.arguments, options, error)) << error;
        c.check(options);
    }
}

// The rows near a limit sit just past it: 0.34 is above 1/3, 0.00005 is half the smallest step and
// 4294967296 is one more than the largest seed. Two groups show how a missing value is told from a
// bad one: '--scene --headless' must report a missing value, whereas '--seconds -1' must take -1
// as the value and refuse it for its range.
TEST(Options, RejectsBadArgumentsWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        // A part of the message, not all of it: the longer rows pin the full range and the quoted
        // input, the shorter ones just the option's name.
        const char* reason;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"headless"}, "unknown option 'headless'"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--scene", "--headless"}, "--scene needs a value"},
        {{"--trace="}, "--trace needs a value"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", "--headless"}, "--replay needs a value"},
        {{"--record"}, "--record needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--xr=1"}, "--xr takes no value"},
        {{"--xr", "--fixed-dt", "0.1"}, "leave out --fixed-dt"},
        {{"--xr", "--headless", "--screenshot", "s.png"}, "--screenshot needs the window"},
        {{"--xr", "--xr-graphics", "metal"}, "--xr-graphics takes auto, vulkan or opengl, not 'metal'"},
        {{"--xr", "--xr-graphics"}, "--xr-graphics needs a value"},
        {{"--xr-graphics", "vulkan"}, "--xr-graphics is for a headset run: add --xr"},
        {{"--xr", "--headless", "--xr-graphics", "opengl"}, "leave out --xr-graphics"},
        {{"--beats=1"}, "--beats takes no value"},
        {{"--seconds", "five"}, "--seconds takes"},
        {{"--seconds", "-1"}, "--seconds takes"},
        {{"--seconds", "inf"}, "--seconds takes"},
        {{"--frames", "2.5"}, "--frames takes"},
        {{"--frames", "-3"}, "--frames takes"},
        {{"--fixed-dt", "0"}, "--fixed-dt takes"},
        // Each names its range.
        {{"--seconds", "1e99"}, "--seconds takes a number of seconds from 0 to 1000000, not '1e99'"},
        {{"--seconds", "3e7"}, "--seconds takes a number of seconds from 0 to 1000000"},
        {{"--fixed-dt", "1e-46"}, "--fixed-dt takes a frame time in seconds from 0.0001 to 1/3, not '1e-46'"},
        {{"--fixed-dt", "0.00005"}, "from 0.0001 to 1/3"},
        {{"--fixed-dt", "1"}, "from 0.0001 to 1/3"},
        {{"--fixed-dt", "0.34"}, "from 0.0001 to 1/3"},
        {{"--frames", "99999999999"}, "--frames takes a whole number of frames from 0 to 2147483647"},
        {{"-h=1"}, "unknown option '-h=1'"},
        {{"--seed", "-1"}, "--seed takes"},
        {{"--seed", "4294967296"}, "--seed takes"},
        {{"--seconds", "1", "--frames", "2"}, "not both"},
        {{"--report"}, "--report needs a value"},
        {{"--check", "--headless"}, "--check needs a value"},
        {{"--scene-schema=yes"}, "--scene-schema takes no value"},
        {{"--scene-schema", "--check", "s.json"}, "not both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        Options options;
        std::string error;
        // EXPECT rather than ASSERT, so one wrongly accepted row still lets the remaining rows
        // run.
        EXPECT_FALSE(ParseOptions(c.arguments, options, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(Options, AssetsFolderPrefersTheOptionThenTheEnvironment) {
    const char* saved = std::getenv("BLACKLIGHT_ASSETS");
    // Copied at once, because the pointer from getenv may no longer hold the old text after the
    // setenv and unsetenv calls below.
    const std::string restore = saved ? saved : "";
    ::setenv("BLACKLIGHT_ASSETS", "/from/environment", 1);
    // The environment variable is set at this point, so this shows that the option wins over it
    // and not merely that it works alone.
    EXPECT_EQ(ResolveAssetsFolder("/from/option"), "/from/option");
    EXPECT_EQ(ResolveAssetsFolder(""), "/from/environment");
    ::unsetenv("BLACKLIGHT_ASSETS");
    // Without either, the source tree's folder compiled into the program (it exists in a build).
    EXPECT_TRUE(ResolveAssetsFolder("").ends_with("/assets")) << ResolveAssetsFolder("");
    // Just the null test of the old pointer is used here; the text comes from the copy. A variable
    // that was unset at the start needs nothing more, as unsetenv has already run, and one that
    // was set but empty is set to empty again.
    if (saved)
        ::setenv("BLACKLIGHT_ASSETS", restore.c_str(), 1);
}
