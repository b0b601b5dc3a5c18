/*
 * Checks that PlayQuickSound fires overlapping one-shots whose pitch strays from 1 by no more than
 * the variance, without leaving that pitch on the source or touching its main clip. Each variance
 * gets a fresh world and rig, so the shot count starts from zero.
 */
#include "toolkit/actions/PlayQuickSound.h"

#include "SoundActionRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::SilentClip;
using bl::testing::SoundActionRig;
using bl::testing::TestWorld;

TEST(PlayQuickSound, PlaysOneShotsAtARandomPitchWithinTheVarianceAndResetsThePitch) {
    for (float variance : {0.0f, 0.2f, 1.0f}) {
        SCOPED_TRACE(variance);
        TestWorld w;
        SoundActionRig<PlayQuickSound> rig(w, [&](PlayQuickSound& a) {
            a.sound = SilentClip("click", 5);
            a.volume = 0.6f;
            a.randomPitchVariance = variance;
        });
        w.Step();
        // Both start outside the widest band tested (0 to 2), so the first shot replaces them.
        float lowest = 10, highest = -10;
        for (int i = 0; i < 40; ++i) {
            rig.action.Play();
            EXPECT_FLOAT_EQ(rig.source.pitch, 1.0f) << "the source's pitch is back at once";
            const AudioVoice& shot = rig.source.OneShots().back();
            lowest = std::min(lowest, shot.pitch);
            highest = std::max(highest, shot.pitch);
            EXPECT_FLOAT_EQ(shot.volumeScale, 0.6f);
            EXPECT_EQ(shot.clip->Path(), "click");
        }
        EXPECT_EQ(rig.source.OneShots().size(), 40u) << "calls overlap";
        EXPECT_GE(lowest, 1.0f - variance);
        EXPECT_LE(highest, 1.0f + variance);
        if (variance > 0) {
            // The allowed band is twice the variance wide: for 0.2 it runs from 0.8 to 1.2, and
            // the 40 shots must span more than half of it.
            EXPECT_GT(highest - lowest, variance) << "the pitch does vary";
        }
        EXPECT_EQ(rig.source.clip, nullptr) << "one-shots leave the main clip alone";
    }
}
