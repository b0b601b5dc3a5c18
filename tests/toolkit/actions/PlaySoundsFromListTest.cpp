/*
 * Walks an action through a list of clips by step, by index and at random, and reads which clip
 * the source plays. The index starts at 0 and is moved by a call before the clip is played, so the
 * first NextClip plays the second clip. The tests also cover indices outside the list and a list
 * with no clips.
 */
#include "toolkit/actions/PlaySoundsFromList.h"

#include "SoundActionRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace bl;
using bl::testing::SilentClip;
using bl::testing::SoundActionRig;
using bl::testing::TestWorld;

namespace {
using Rig = SoundActionRig<PlaySoundsFromList>;

void ThreeClips(PlaySoundsFromList& a) {
    a.audioClips = {SilentClip("A"), SilentClip("B"), SilentClip("C")};
}
} // namespace

TEST(PlaySoundsFromList, StepsForwardAndBackThroughTheList) {
    struct Case {
        const char* name;
        // Holding the call in the table lets one loop drive both directions.
        std::function<void(PlaySoundsFromList&)> call;
        std::vector<std::string> played;
        std::vector<int> indices;
    };
    // With three clips, stepping on gives 1, 2, 3 % 3 = 0, then 1. Stepping back gives -1, -2, -3
    // % 3 = 0, then -1, and the absolute values 1, 2, 0, 1 select B, C, A, B, the same order as
    // stepping on.
    const Case cases[] = {
        {"next", [](PlaySoundsFromList& a) { a.NextClip(); }, {"B", "C", "A", "B"}, {1, 2, 0, 1}},
        // Truncated remainder: the index goes negative and the absolute value is played.
        {"previous", [](PlaySoundsFromList& a) { a.PreviousClip(); }, {"B", "C", "A", "B"}, {-1, -2, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Rig rig(w, ThreeClips);
        w.Step();
        for (std::size_t i = 0; i < c.played.size(); ++i) {
            c.call(rig.action);
            EXPECT_EQ(rig.Playing(), c.played[i]) << "call " << i + 1;
            EXPECT_EQ(rig.action.Index(), c.indices[i]) << "call " << i + 1;
        }
    }
}

TEST(PlaySoundsFromList, PlayAtIndexHoldsTheIndexToTheList) {
    struct Case {
        int value;
        const char* played;
    };
    // Values below 0 are held to the first clip and values above 2 to the last; they do not wrap
    // round.
    const Case cases[] = {{-4, "A"}, {0, "A"}, {1, "B"}, {2, "C"}, {99, "C"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TestWorld w;
        Rig rig(w, ThreeClips);
        w.Step();
        rig.action.PlayAtIndex(c.value);
        EXPECT_EQ(rig.Playing(), c.played);
    }
}

TEST(PlaySoundsFromList, PlaysFromTheStartPausesStopsAndPicksAtRandom) {
    TestWorld w;
    Rig rig(w, ThreeClips);
    w.Step();
    rig.action.PlayCurrentClip();
    // Gives the playback position time to leave zero, so the restart below can be seen.
    w.StepSeconds(0.5);
    rig.action.PlayCurrentClip();
    EXPECT_EQ(rig.source.Time(), 0.0f) << "a replay starts from the beginning";
    rig.action.PauseClip();
    EXPECT_TRUE(rig.source.IsPaused());
    rig.action.StopClip();
    EXPECT_FALSE(rig.source.IsPlaying());

    // If each clip is equally likely, the chance that 60 draws miss one of the three is far below
    // one in a billion.
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        rig.action.RandomClip();
        picked.insert(rig.Playing());
        EXPECT_GE(rig.action.Index(), 0);
        EXPECT_LE(rig.action.Index(), 2);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"A", "B", "C"}));
}

TEST(PlaySoundsFromList, AnEmptyListDoesNothingAndTheLoopFlagIsLeftAlone) {
    TestWorld w;
    // The clip list stays empty. Stepping takes a remainder by the list's size, which C++ leaves
    // undefined for zero, so the calls below must return before that.
    Rig rig(w, [](PlaySoundsFromList& a) { a.shouldLoop = true; });
    w.Step();
    rig.action.NextClip();
    rig.action.PreviousClip();
    rig.action.RandomClip();
    rig.action.PlayAtIndex(2);
    rig.action.PlayCurrentClip();
    EXPECT_FALSE(rig.source.IsPlaying());
    // Even PlayAtIndex(2) leaves the index untouched when there is nothing to play.
    EXPECT_EQ(rig.action.Index(), 0);
    EXPECT_FALSE(rig.source.loop) << "the loop flag is an editing-time setting";
}
