#pragma once
#include "engine/input/DesktopInput.h"

#include <memory>
#include <string>

struct GLFWwindow;

namespace bl {

/// What a window is opened with.
struct OpenGlWindowSettings {
    /// = 1280 x 720, pixels. Size of the drawing area.
    int width = 1280;
    int height = 720;
    /// = "Blacklight".
    std::string title = "Blacklight";
    /// = true. A hidden window still draws (tests and screenshots read it back).
    bool visible = true;
    /// = true. Whether presenting waits for the display's refresh.
    bool verticalSync = true;
};

/// A GLFW window with an OpenGL 3.3 core context, current on the thread that opened it. It
/// gathers keyboard and mouse for the desktop simulator. One window per process at a time.
class OpenGlWindow final : public DesktopInput {
public:
    /// Opens a window, or returns null with a one-line reason (no display, no OpenGL 3.3) in
    /// `error`.
    static std::unique_ptr<OpenGlWindow> Open(const OpenGlWindowSettings& settings, std::string& error);
    /// Whether a display is there to open windows on (DISPLAY or WAYLAND_DISPLAY is set).
    static bool DisplayAvailable();
    ~OpenGlWindow() override;
    OpenGlWindow(const OpenGlWindow&) = delete;
    OpenGlWindow& operator=(const OpenGlWindow&) = delete;

    /// Handles the window system's events (input, resizes, close requests).
    void PollEvents();
    /// Shows the frame drawn since the last call.
    void SwapBuffers();
    /// Whether the user asked to close the window (its close button, or Esc).
    bool ShouldClose() const;
    void RequestClose();
    void SetTitle(const char* title);
    /// Size of the drawing area in pixels (at least 1 x 1).
    int FramebufferWidth() const;
    int FramebufferHeight() const;

    DesktopInputState ReadDesktopInput() override;

private:
    explicit OpenGlWindow(GLFWwindow* window) : window_(window) {}
    static void OnScroll(GLFWwindow* window, double x, double y);
    static void OnKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void OnMouseButton(GLFWwindow* window, int button, int action, int mods);

    GLFWwindow* window_ = nullptr;
    float wheel_ = 0.0f;
    /// Keys and buttons as the window's input events left them, with every press and release
    /// since the last read: polling the keys' state at each frame would lose a tap between two.
    DesktopInputState input_;
};

} // namespace bl
