/*
 * Checks the frame rate and milliseconds that DisplayFPS averages, and the text and colour it
 * shows for them. The average moves with each frame but the text is rewritten only at an interval,
 * so tests step long enough for both before comparing settled values.
 */
#include "toolkit/readouts/DisplayFPS.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

namespace {

const Color Green(0, 1, 0, 1);
const Color Yellow(1, 0.92156863f, 0.015686275f, 1);
const Color Red(1, 0, 0, 1);

// The members are initialised in declaration order, and text is read from fps, so fps must stay
// first.
struct Readout {
    DisplayFPS& fps;
    Text& text;
    explicit Readout(TestWorld& w) : fps(Make(w)), text(*fps.TextOutput()) {}
    static DisplayFPS& Make(TestWorld& w) {
        GameObject& panel = w.Create("FPS Panel");
        GameObject& label = w.CreateChild(panel, "Label");
        // The Text goes onto the child before DisplayFPS is added; no one assigns it, and the
        // constructor above dereferences what TextOutput returns.
        label.AddComponent<Text>();
        return panel.AddComponent<DisplayFPS>();
    }
};

} // namespace

TEST(DisplayFPS, SettlesOnASteadyRateWithItsColour) {
    struct Case {
        float rate;
        int shown;
        const char* milliseconds;
        Color color;
    };
    // Green starts at 72. At 71.9 the rate is cut to 71 and turns yellow, though 1000 / 71.9 still
    // reads 13.9 ms.
    const Case cases[] = {
        {72, 72, "13.9", Green},  {90, 90, "11.1", Green},
        {60, 60, "16.7", Yellow}, {50, 50, "20.0", Yellow},
        {45, 45, "22.2", Red},    {71.9f, 71, "13.9", Yellow}, // truncated, not rounded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // A new world for each case keeps one rate from leaking into the next average.
        TestWorld w;
        w.frameTime = 1.0f / c.rate;
        Readout readout(w);
        w.StepSeconds(5);
        EXPECT_EQ(readout.fps.FramesPerSecond(), c.shown);
        EXPECT_EQ(readout.text.text.substr(0, readout.text.text.find('\n')),
                  "FPS:" + std::to_string(c.shown));
        EXPECT_EQ(readout.text.text.substr(readout.text.text.find('\n') + 1),
                  std::string("MS:") + c.milliseconds);
        EXPECT_EQ(readout.text.color, c.color);
    }
}

TEST(DisplayFPS, TheFirstRefreshRunsAtStartBeforeAnyFrameIsAveraged) {
    TestWorld w;
    Readout readout(w);
    w.Step();
    EXPECT_EQ(readout.text.text, "FPS:0\nMS:.0");
    EXPECT_EQ(readout.text.color, Red);
    // The next refresh waits its interval even though the average moves every frame.
    w.Step(20);
    // These 21 frames last about 0.29 s at 72 frames per second, less than the refresh interval;
    // the further 0.5 s below goes past it.
    EXPECT_EQ(readout.text.text, "FPS:0\nMS:.0");
    // An average frame time still climbing from 0 is too short, so its reciprocal is too high.
    EXPECT_GT(readout.fps.FramesPerSecond(), 72) << "the average starts from 0 and overstates the rate";
    w.StepSeconds(0.5);
    EXPECT_NE(readout.text.text, "FPS:0\nMS:.0");
}

TEST(DisplayFPS, AveragesTheRealFrameTimeNotTheScaledOne) {
    TestWorld w;
    w.world().GetClock().timeScale = 0.25f;
    Readout readout(w);
    w.StepSeconds(2); // two seconds of game time are eight real ones
    // Averaging scaled time would see frames a quarter as long and report 288.
    EXPECT_EQ(readout.fps.FramesPerSecond(), 72);
    EXPECT_NEAR(readout.fps.Milliseconds(), 1000.0f / 72, 0.01f);
}

TEST(DisplayFPS, FormatsMillisecondsWithOneRoundedDigitAndNoLeadingZero) {
    struct Case {
        float value;
        const char* text;
    };
    // Rounding comes before the leading zero is dropped: 0.96 becomes 1.0 and keeps its digit,
    // while 0.46 becomes .5.
    const Case cases[] = {{13.888f, "13.9"}, {0.46f, ".5"},     {0.0f, ".0"},   {0.04f, ".0"},
                          {0.96f, "1.0"},    {100.0f, "100.0"}, {9.96f, "10.0"}};
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFPS::FormatMilliseconds(c.value), c.text) << c.value;
}
