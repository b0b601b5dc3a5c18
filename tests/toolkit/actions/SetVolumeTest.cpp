/*
 * Checks that the volume actions change the audio source's volume in steps of 0.1 or to a given
 * value, and keep it between 0 and 1.
 */
#include "toolkit/actions/SetVolume.h"

#include "SoundActionRig.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::SoundActionRig;
using bl::testing::TestWorld;

TEST(SetVolume, SetsRaisesAndLowersTheVolumeWithinZeroToOne) {
    struct Case {
        const char* name;
        float start;
        int raises, lowers;
        float expected;
    };
    // From 0.25 three steps down go 0.15, 0.05 and then stop at 0 instead of -0.05.
    const Case cases[] = {
        {"raise at 1", 1.0f, 1, 0, 1.0f},
        {"lower three times from 0.25", 0.25f, 0, 3, 0.0f},
        {"raise twice from 0.5", 0.5f, 2, 0, 0.7f},
        {"lower once from 0.5", 0.5f, 0, 1, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        SoundActionRig<SetVolume> rig(w);
        rig.source.volume = c.start;
        for (int i = 0; i < c.raises; ++i)
            rig.action.IncreaseVolume();
        for (int i = 0; i < c.lowers; ++i)
            rig.action.DecreaseVolume();
        // Repeated float steps of 0.1 gather rounding error, hence the tolerance.
        EXPECT_NEAR(rig.source.volume, c.expected, 1e-6f);
    }
    TestWorld w;
    SoundActionRig<SetVolume> rig(w);
    // Covers a value in range, one above and one below.
    for (float value : {0.3f, 1.5f, -2.0f}) {
        rig.action.SetAudioVolume(value);
        EXPECT_FLOAT_EQ(rig.source.volume, std::clamp(value, 0.0f, 1.0f));
    }
}
