/*
 * Checks that keyboard and mouse state keeps two things apart: whether a key or button is down
 * now, and which presses and releases have happened since ClearEdges() was last called.
 */
#include "engine/input/DesktopInput.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(DesktopInputState, RecordsEveryPressAndReleaseUntilTheyAreCleared) {
    DesktopInputState state;
    auto pressed = [&](DesktopKey key) { return state.keysPressed[static_cast<int>(key)]; };
    auto released = [&](DesktopKey key) { return state.keysReleased[static_cast<int>(key)]; };
    state.SetKey(DesktopKey::G, true);
    state.SetKey(DesktopKey::G, false);
    EXPECT_FALSE(state.Key(DesktopKey::G));
    // The key is up again by now, so only these recorded edges still show that the tap took place.
    EXPECT_TRUE(pressed(DesktopKey::G) && released(DesktopKey::G)) << "a tap between two reads";
    EXPECT_FALSE(pressed(DesktopKey::W));
    state.ClearEdges();
    EXPECT_FALSE(pressed(DesktopKey::G) || released(DesktopKey::G));

    state.SetKey(DesktopKey::W, true);
    // Clearing removes the press but leaves the key down, which is why the repeat that follows
    // adds no new press.
    state.ClearEdges();
    state.SetKey(DesktopKey::W, true); // a repeat of a held key
    EXPECT_FALSE(pressed(DesktopKey::W));
    EXPECT_TRUE(state.Key(DesktopKey::W));

    state.SetButton(DesktopMouseButton::Left, true);
    EXPECT_TRUE(state.Button(DesktopMouseButton::Left));
    EXPECT_TRUE(state.buttonsPressed[static_cast<int>(DesktopMouseButton::Left)]);
    EXPECT_FALSE(state.buttonsReleased[static_cast<int>(DesktopMouseButton::Left)]);
    state.SetButton(DesktopMouseButton::Left, false);
    EXPECT_TRUE(state.buttonsReleased[static_cast<int>(DesktopMouseButton::Left)]);
}
