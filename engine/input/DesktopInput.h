#pragma once
#include "engine/core/Math.h"

#include <array>

namespace bl {

/// The keys the desktop simulator listens to.
enum class DesktopKey {
    W,
    A,
    S,
    D,
    Q,
    E,
    Tab,
    G,
    Space,
    B,
    M,
    T,
    R,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    F1,
    Count
};
inline constexpr int DesktopKeyCount = static_cast<int>(DesktopKey::Count);

/// The mouse buttons the desktop simulator listens to.
enum class DesktopMouseButton { Left, Right, Middle, Count };
inline constexpr int DesktopMouseButtonCount = static_cast<int>(DesktopMouseButton::Count);

/// Keyboard and mouse as of the latest poll of a window's events.
struct DesktopInputState {
    std::array<bool, DesktopKeyCount> keys{};
    std::array<bool, DesktopMouseButtonCount> buttons{};
    /// Keys and buttons that went down, or up, at least once since the previous read: a tap that
    /// came and went between two reads shows here though `keys` no longer holds it.
    std::array<bool, DesktopKeyCount> keysPressed{};
    std::array<bool, DesktopKeyCount> keysReleased{};
    std::array<bool, DesktopMouseButtonCount> buttonsPressed{};
    std::array<bool, DesktopMouseButtonCount> buttonsReleased{};
    /// Cursor position in window pixels, from the top-left corner.
    Vector2 cursor{0.0f};
    /// Wheel steps turned since the previous read (positive away from the user).
    float wheel = 0.0f;
    /// Window size in pixels (at least 1 each).
    Vector2 windowSize{1.0f};
    /// Whether the window has the keyboard focus; without it no key counts.
    bool focused = true;

    bool Key(DesktopKey key) const { return keys[static_cast<int>(key)]; }
    bool Button(DesktopMouseButton button) const { return buttons[static_cast<int>(button)]; }
    /// Records a key or button going down or up as a window's input event tells it (a repeat of
    /// a held key changes nothing).
    void SetKey(DesktopKey key, bool down) {
        Set(keys, keysPressed, keysReleased, static_cast<int>(key), down);
    }
    void SetButton(DesktopMouseButton button, bool down) {
        Set(buttons, buttonsPressed, buttonsReleased, static_cast<int>(button), down);
    }
    /// Forgets the presses and releases, once they were read.
    void ClearEdges() {
        keysPressed.fill(false);
        keysReleased.fill(false);
        buttonsPressed.fill(false);
        buttonsReleased.fill(false);
    }

private:
    template <std::size_t N>
    static void Set(std::array<bool, N>& held, std::array<bool, N>& pressed, std::array<bool, N>& released,
                    int index, bool down) {
        const auto at = static_cast<std::size_t>(index);
        if (held[at] == down)
            return;
        held[at] = down;
        (down ? pressed : released)[at] = true;
    }
};

/// Where the desktop simulator reads keyboard and mouse from: a window backend implements it, so
/// the input layer never depends on a window library.
class DesktopInput {
public:
    virtual ~DesktopInput() = default;
    /// The state as of the last poll; the wheel steps, presses and releases gathered since the
    /// previous call are handed over once and then reset.
    virtual DesktopInputState ReadDesktopInput() = 0;
};

} // namespace bl
