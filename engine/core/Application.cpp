/*
 * Holds one process-wide quit flag; setting it interrupts nothing, so the caller runs on.
 */
#include "engine/core/Application.h"

namespace bl {

void Application::Quit() {
    quitRequested_ = true;
}

bool Application::IsQuitRequested() {
    return quitRequested_;
}

void Application::ClearQuitRequest() {
    quitRequested_ = false;
}

} // namespace bl
