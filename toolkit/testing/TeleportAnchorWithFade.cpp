/*
 * Puts a fade around the base anchor's teleport. Each of the four interaction handlers wraps its
 * base call in a lambda and compares teleportTrigger with its own event: on a match, the lambda
 * and a copy of the event arguments go to FadeSequence; otherwise the lambda runs at once.
 * FadeSequence starts the fade-in, waits for its routine, runs the lambda and then starts the
 * fade-out. The canvas reference it uses is filled once, in OnCreate.
 */
#include "toolkit/testing/TeleportAnchorWithFade.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace bl {

void TeleportAnchorWithFade::OnCreate() {
    TeleportationAnchor::OnCreate();
    fadeCanvas_ = World::Current().FindFirstOfType<FadeCanvas>();
}

// Both parameters are taken by value because the handler returns while the fade is still running:
// its args reference may be gone by then, whereas these copies live in the coroutine's frame.
template <class Action, class Args> Sequence TeleportAnchorWithFade::FadeSequence(Action action, Args args) {
    FadeCanvas* fade = fadeCanvas_.Get();
    if (!fade) {
        Log::Error("TeleportAnchorWithFade on '" + ObjectName() +
                       "' could not find a FadeCanvas. Teleport will continue without fade.",
                   this);
        action(args);
        co_return;
    }
    fade->QuickFadeIn();
    // The action has to stay after this wait, or the jump would show while the view is still
    // fading.
    co_await fade->CurrentRoutine();
    action(args);
    // The canvas may have gone while the view was covered; the teleport has happened either way.
    if (FadeCanvas* still = fadeCanvas_.Get())
        still->QuickFadeOut();
}

// Each handler names the anchor's own handling with a qualified call, so the sequence reaches
// the framework's teleport and not this override again.
void TeleportAnchorWithFade::OnSelectEntered(const SelectEnterEventArgs& args) {
    auto action = [this](const SelectEnterEventArgs& a) { TeleportationAnchor::OnSelectEntered(a); };
    if (teleportTrigger == TeleportTrigger::OnSelectEntered)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAnchorWithFade::OnSelectExited(const SelectExitEventArgs& args) {
    auto action = [this](const SelectExitEventArgs& a) { TeleportationAnchor::OnSelectExited(a); };
    // With teleportTrigger at OnSelectExited, select entry takes its own else branch and this
    // handler starts the fade.
    if (teleportTrigger == TeleportTrigger::OnSelectExited)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAnchorWithFade::OnActivated(const ActivateEventArgs& args) {
    auto action = [this](const ActivateEventArgs& a) { TeleportationAnchor::OnActivated(a); };
    if (teleportTrigger == TeleportTrigger::OnActivated)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAnchorWithFade::OnDeactivated(const DeactivateEventArgs& args) {
    auto action = [this](const DeactivateEventArgs& a) { TeleportationAnchor::OnDeactivated(a); };
    if (teleportTrigger == TeleportTrigger::OnDeactivated)
        StartSequence(FadeSequence(action, args));
    else
        action(args);
}

void TeleportAnchorWithFade::Reflect(TypeBuilder<TeleportAnchorWithFade>& type) {
    ReflectTeleportTarget(type);
    type.Field("teleportAnchorTransform", &TeleportationAnchor::teleportAnchorTransform,
               {.group = "Teleport"})
        .State("fadeCanvas", &TeleportAnchorWithFade::GetFadeCanvas);
}

} // namespace bl
