/*
 * Runs the base area's teleport between a fade-in and a fade-out. The handler whose event equals
 * teleportTrigger hands its base call, as a lambda, to FadeSequence, and the other handlers make
 * theirs directly. The sequence relies on TryResolveFadeCanvas, which OnCreate also calls, so a
 * canvas missing at creation is searched for again at each triggered teleport.
 */
#include "toolkit/testing/TeleportAreaWithFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace bl {

void TeleportAreaWithFade::OnCreate() {
    TeleportationArea::OnCreate();
    TryResolveFadeCanvas();
}

// A canvas already set, for instance through the reflected field, is kept and no search is made.
// An empty reference triggers a search, and the result is stored for later calls.
bool TeleportAreaWithFade::TryResolveFadeCanvas() {
    if (fadeCanvas)
        return true;
    fadeCanvas = World::Current().FindFirstOfType<FadeCanvas>(true);
    return static_cast<bool>(fadeCanvas);
}

// Args is deduced as a plain value type, so the event data is copied into the coroutine's frame
// and stays valid after the handler has returned.
template <class Action, class Args> Sequence TeleportAreaWithFade::FadeSequence(Action action, Args args) {
    if (!TryResolveFadeCanvas()) {
        Log::Error("TeleportAreaWithFade on '" + ObjectName() +
                       "' could not find a FadeCanvas. Teleport will continue without fade.",
                   this);
        action(args);
        co_return;
    }
    fadeCanvas->QuickFadeIn();
    // Waits only while a fade routine is running; with none, or with the canvas gone, the teleport
    // follows at once.
    if (FadeCanvas* fade = fadeCanvas.Get(); fade && fade->CurrentRoutine().IsRunning())
        co_await fade->CurrentRoutine();
    action(args);
    // The reference is read again because the canvas may have disappeared during the wait or the
    // teleport.
    if (FadeCanvas* fade = fadeCanvas.Get())
        fade->QuickFadeOut();
}

// Each handler names the area's own handling with a qualified call, so the sequence reaches the
// framework's teleport and not this override again.
void TeleportAreaWithFade::OnSelectEntered(const SelectEnterEventArgs& args) {
    auto action = [this](const SelectEnterEventArgs& a) { TeleportationArea::OnSelectEntered(a); };
    if (teleportTrigger == TeleportTrigger::OnSelectEntered)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAreaWithFade::OnSelectExited(const SelectExitEventArgs& args) {
    auto action = [this](const SelectExitEventArgs& a) { TeleportationArea::OnSelectExited(a); };
    if (teleportTrigger == TeleportTrigger::OnSelectExited)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAreaWithFade::OnActivated(const ActivateEventArgs& args) {
    auto action = [this](const ActivateEventArgs& a) { TeleportationArea::OnActivated(a); };
    if (teleportTrigger == TeleportTrigger::OnActivated)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAreaWithFade::OnDeactivated(const DeactivateEventArgs& args) {
    auto action = [this](const DeactivateEventArgs& a) { TeleportationArea::OnDeactivated(a); };
    if (teleportTrigger == TeleportTrigger::OnDeactivated)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAreaWithFade::Reflect(TypeBuilder<TeleportAreaWithFade>& type) {
    ReflectTeleportTarget(type);
    type.Field("fadeCanvas", &TeleportAreaWithFade::fadeCanvas, {.group = "Teleport"});
}

} // namespace bl
