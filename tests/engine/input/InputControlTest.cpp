/*
 * Checks the two helpers that keep short presses from being lost between steps. OnOffRange turns
 * an on/off input into the lowest and highest value it took, and ReadButton compares such a range
 * with a press point to find the edges.
 */
#include "engine/input/InputControl.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(ReadButton, CountsAPressOrReleaseThatCameAndWentBetweenTwoSteps) {
    struct Case {
        const char* name;
        bool wasDown;
        float magnitude;
        InputControlRange range;
        bool down, pressed, released, held;
    };
    const Case cases[] = {
        {"resting", false, 0.0f, {0.0f, 0.2f}, false, false, false, false},
        {"pressed", false, 1.0f, {0.0f, 1.0f}, true, true, false, true},
        {"held", true, 0.8f, {0.6f, 1.0f}, true, false, false, true},
        {"released", true, 0.0f, {0.0f, 1.0f}, false, false, true, false},
        // Down and up again before the step: both edges, and held for this one frame.
        {"pressed and released in between", false, 0.0f, {0.0f, 1.0f}, false, true, true, true},
        {"released and pressed again in between", true, 1.0f, {0.1f, 1.0f}, true, true, true, true},
        {"below the press point all along", false, 0.4f, {0.0f, 0.49f}, false, false, false, false},
    };
    for (const Case& c : cases) {
        // With a press point of 0.5, a button that was up, reads 0 now and peaked at 1 was pressed
        // and released in between: down is false, but held is true for this step.
        const ButtonChange change = ReadButton(c.wasDown, c.magnitude, c.range, 0.5f);
        EXPECT_EQ(change.down, c.down) << c.name;
        EXPECT_EQ(change.pressed, c.pressed) << c.name;
        EXPECT_EQ(change.released, c.released) << c.name;
        EXPECT_EQ(change.held, c.held) << c.name;
    }
}

TEST(OnOffRange, SpansBothStatesWhenTheInputWentTheOtherWayAndBack) {
    struct Case {
        bool before, now, wentAndCameBack;
        float lowest, highest;
    };
    // Equal states before and now give a single value, 0 or 1, unless the input went the other way
    // and back; then the range spans both.
    const Case cases[] = {
        {false, false, false, 0, 0}, {true, true, false, 1, 1},  {false, true, false, 0, 1},
        {true, false, false, 0, 1},  {false, false, true, 0, 1}, {true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        const InputControlRange range = OnOffRange(c.before, c.now, c.wentAndCameBack);
        EXPECT_EQ(range.lowest, c.lowest) << c.before << c.now << c.wentAndCameBack;
        EXPECT_EQ(range.highest, c.highest) << c.before << c.now << c.wentAndCameBack;
    }
}
