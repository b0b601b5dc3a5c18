#pragma once

namespace bl {

/// The running program as game code sees it. Main thread only.
class Application {
public:
    Application() = delete;

    /// Asks the program to end: the host finishes the frame in which this was called and then
    /// stops, and the program exits with code 0. Calling it again changes nothing.
    static void Quit();
    /// Whether Quit was called since the last ClearQuitRequest.
    static bool IsQuitRequested();
    /// Forgets a quit request; a host calls it before it runs a world.
    static void ClearQuitRequest();

private:
    static inline bool quitRequested_ = false;
};

} // namespace bl
