/*
 * Opens a GLFW window with an OpenGL 3.3 core context and gathers its keyboard, mouse button and
 * wheel events into a snapshot that is read once per frame. Open stores the new object as the
 * window's user pointer, and the static callbacks use that pointer to find the object and update
 * input_ and wheel_. PollEvents lets those callbacks run; ReadDesktopInput then hands over what
 * they gathered and resets the part that belongs to one read. Events therefore have to be polled
 * before the read that should see them.
 */
#include "engine/render/gl/OpenGlWindow.h"

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include <cstdlib>

namespace bl {
namespace {

// GLFW calls such as glfwInit report only that they failed; the reason arrives through the error
// callback and waits here until Open puts it in its message.
std::string lastGlfwError;

void RecordError(int /*code*/, const char* description) {
    // Copied into a string because GLFW keeps the text valid only until its next error. A null
    // must not be assigned to a std::string, hence the fallback.
    lastGlfwError = description ? description : "unknown error";
}

struct KeyBinding {
    DesktopKey key;
    int glfwKey;
};
// OnKey searches this table, so a key without a row here never reaches input_. Escape has no row:
// OnKey turns it into a close request instead.
constexpr KeyBinding Keys[] = {
    {DesktopKey::W, GLFW_KEY_W},         {DesktopKey::A, GLFW_KEY_A},
    {DesktopKey::S, GLFW_KEY_S},         {DesktopKey::D, GLFW_KEY_D},
    {DesktopKey::Q, GLFW_KEY_Q},         {DesktopKey::E, GLFW_KEY_E},
    {DesktopKey::Tab, GLFW_KEY_TAB},     {DesktopKey::G, GLFW_KEY_G},
    {DesktopKey::Space, GLFW_KEY_SPACE}, {DesktopKey::B, GLFW_KEY_B},
    {DesktopKey::M, GLFW_KEY_M},         {DesktopKey::T, GLFW_KEY_T},
    {DesktopKey::R, GLFW_KEY_R},         {DesktopKey::Left, GLFW_KEY_LEFT},
    {DesktopKey::Right, GLFW_KEY_RIGHT}, {DesktopKey::Up, GLFW_KEY_UP},
    {DesktopKey::Down, GLFW_KEY_DOWN},   {DesktopKey::LeftShift, GLFW_KEY_LEFT_SHIFT},
    {DesktopKey::F1, GLFW_KEY_F1},
};

} // namespace

bool OpenGlWindow::DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as absent: DISPLAY="" with
    // WAYLAND_DISPLAY="wayland-0" gives true, both empty gives false.
    return (x11 && *x11) || (wayland && *wayland);
}

std::unique_ptr<OpenGlWindow> OpenGlWindow::Open(const OpenGlWindowSettings& settings, std::string& error) {
    // GLFW allows this before glfwInit, and it has to come first for the reason of a failed
    // glfwInit to be recorded.
    glfwSetErrorCallback(RecordError);
    if (!DisplayAvailable()) {
        error = "no display to open a window on (DISPLAY is not set); run with --headless, or under xvfb-run";
        return nullptr;
    }
    // GLFW is set up once per process and never torn down: setting it up again after tearing it
    // down loses the display connection under some X servers, and tearing it down unloads the
    // OpenGL driver, whose own still-held memory then reads as leaked to a leak checker.
    static bool initialised = false;
    if (!initialised) {
        if (!glfwInit()) {
            error = "cannot open a window: " + lastGlfwError;
            return nullptr;
        }
        // Set only after success, so a later Open tries again when this one failed.
        initialised = true;
    }
    // Hints stay in force from one window to the next; the reset keeps those of an earlier window
    // out of this one.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    // macOS gives a core context of this version only when it is forward compatible.
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, settings.visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    GLFWwindow* window =
        glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
    if (!window) {
        error = "cannot open an OpenGL 3.3 window: " + lastGlfwError;
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    // The swap interval applies to the current context, so the context has to be made current
    // first.
    glfwSwapInterval(settings.verticalSync ? 1 : 0);
    auto opened = std::unique_ptr<OpenGlWindow>(new OpenGlWindow(window));
    // The raw address stays valid when the unique_ptr is moved, since the object itself stays
    // where it is on the heap. It is set before the callbacks are installed, so they find it from
    // their first event.
    glfwSetWindowUserPointer(window, opened.get());
    glfwSetScrollCallback(window, &OpenGlWindow::OnScroll);
    glfwSetKeyCallback(window, &OpenGlWindow::OnKey);
    glfwSetMouseButtonCallback(window, &OpenGlWindow::OnMouseButton);
    return opened;
}

OpenGlWindow::~OpenGlWindow() {
    // Takes the context down with the window but leaves GLFW initialised, so Open can be called
    // again afterwards.
    glfwDestroyWindow(window_);
}

void OpenGlWindow::OnScroll(GLFWwindow* window, double /*x*/, double y) {
    // Offsets add up until the next read: two notches up and one down between reads give 1.
    if (auto* self = static_cast<OpenGlWindow*>(glfwGetWindowUserPointer(window)))
        self->wheel_ += static_cast<float>(y);
}

void OpenGlWindow::OnKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    auto* self = static_cast<OpenGlWindow*>(glfwGetWindowUserPointer(window));
    // A repeat must not get through: it is not GLFW_PRESS, so the SetKey call below would record a
    // held key as released.
    if (!self || action == GLFW_REPEAT)
        return;
    // Only raises the window's close flag. The window stays usable until the owner sees
    // ShouldClose and destroys it.
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS)
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    for (const KeyBinding& binding : Keys)
        if (binding.glfwKey == key)
            self->input_.SetKey(binding.key, action == GLFW_PRESS);
}

void OpenGlWindow::OnMouseButton(GLFWwindow* window, int button, int action, int /*mods*/) {
    auto* self = static_cast<OpenGlWindow*>(glfwGetWindowUserPointer(window));
    if (!self)
        return;
    // GLFW reports only press and release for mouse buttons, so whatever is not a press is a
    // release. Buttons other than the three below are ignored.
    const bool down = action == GLFW_PRESS;
    if (button == GLFW_MOUSE_BUTTON_LEFT)
        self->input_.SetButton(DesktopMouseButton::Left, down);
    else if (button == GLFW_MOUSE_BUTTON_RIGHT)
        self->input_.SetButton(DesktopMouseButton::Right, down);
    else if (button == GLFW_MOUSE_BUTTON_MIDDLE)
        self->input_.SetButton(DesktopMouseButton::Middle, down);
}

void OpenGlWindow::PollEvents() {
    glfwPollEvents();
}

void OpenGlWindow::SwapBuffers() {
    glfwSwapBuffers(window_);
}

bool OpenGlWindow::ShouldClose() const {
    return glfwWindowShouldClose(window_);
}

void OpenGlWindow::RequestClose() {
    glfwSetWindowShouldClose(window_, GLFW_TRUE);
}

void OpenGlWindow::SetTitle(const char* title) {
    glfwSetWindowTitle(window_, title);
}

int OpenGlWindow::FramebufferWidth() const {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    // A minimised window can report a size of 0; returning 1 keeps aspect ratios and buffer sizes
    // computed from it valid.
    return width > 0 ? width : 1;
}

int OpenGlWindow::FramebufferHeight() const {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    return height > 0 ? height : 1;
}

DesktopInputState OpenGlWindow::ReadDesktopInput() {
    // Copied before the edges are cleared, so the snapshot still carries the presses and releases
    // since the last read while input_ starts gathering anew.
    DesktopInputState state = input_;
    input_.ClearEdges();
    double x = 0, y = 0;
    glfwGetCursorPos(window_, &x, &y);
    state.cursor = Vector2(static_cast<float>(x), static_cast<float>(y));
    int width = 0, height = 0;
    // The cursor position is in screen coordinates, as is this window size. The framebuffer size
    // is in pixels and can differ on a scaled display, so it would not match the cursor.
    glfwGetWindowSize(window_, &width, &height);
    state.windowSize =
        Vector2(static_cast<float>(width > 0 ? width : 1), static_cast<float>(height > 0 ? height : 1));
    state.focused = glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
    state.wheel = wheel_;
    // Each scroll is handed out once: a second read without new events gets 0.
    wheel_ = 0.0f;
    return state;
}

} // namespace bl
