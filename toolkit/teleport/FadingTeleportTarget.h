#pragma once
#include "engine/core/Log.h"
#include "engine/core/Sequence.h"
#include "engine/xr/BaseTeleportationInteractable.h"
#include "toolkit/actions/FadeCanvas.h"

#include <string>

namespace bl {

/// What a teleport target that hides the jump shares (the anchor and the area with a fade): on
/// its teleport trigger it fades the view to opaque with the fade canvas's quick fade, lets the
/// target's own handling (`Target`, an anchor or an area of the interaction framework) teleport
/// the player while the view is covered, and fades back. The other notifications reach the
/// target's handling at once. A derived type says how it finds its fade canvas.
template <class Target> class FadingTeleportTarget : public Target {
protected:
    /// The fade canvas to use now, or null to teleport unfaded (with an error).
    virtual FadeCanvas* ResolveFadeCanvas() = 0;
    /// The type's name, for the error without a fade canvas.
    virtual const char* FadingTypeName() const = 0;

    void OnSelectEntered(const SelectEnterEventArgs& args) override {
        Handle(Target::TeleportTrigger::OnSelectEntered, args, [this](const SelectEnterEventArgs& a) { Target::OnSelectEntered(a); });
    }
    void OnSelectExited(const SelectExitEventArgs& args) override {
        Handle(Target::TeleportTrigger::OnSelectExited, args, [this](const SelectExitEventArgs& a) { Target::OnSelectExited(a); });
    }
    void OnActivated(const ActivateEventArgs& args) override {
        Handle(Target::TeleportTrigger::OnActivated, args, [this](const ActivateEventArgs& a) { Target::OnActivated(a); });
    }
    void OnDeactivated(const DeactivateEventArgs& args) override {
        Handle(Target::TeleportTrigger::OnDeactivated, args, [this](const DeactivateEventArgs& a) { Target::OnDeactivated(a); });
    }

private:
    // Each handler names the target's own handling with a qualified call, so the sequence
    // reaches the framework's teleport and not the override again.
    template <class Args, class Action> void Handle(typename Target::TeleportTrigger trigger, const Args& args, Action action) {
        if (this->teleportTrigger == trigger)
            this->StartSequence(FadeSequence(action, args));
        else
            action(args);
    }

    /// Fades in, runs `action(args)` (the target's handling, which teleports), fades out.
    template <class Action, class Args> Sequence FadeSequence(Action action, Args args) {
        FadeCanvas* fade = ResolveFadeCanvas();
        if (!fade) {
            Log::Error(std::string(FadingTypeName()) + " on '" + this->ObjectName() +
                           "' could not find a FadeCanvas. Teleport will continue without fade.",
                       this);
            action(args);
            co_return;
        }
        const Ref<FadeCanvas> canvas(fade);
        fade->QuickFadeIn();
        if (FadeCanvas* covering = canvas.Get(); covering && covering->CurrentRoutine().IsRunning())
            co_await covering->CurrentRoutine();
        action(args);
        // The canvas may have gone while the view was covered; the teleport has happened either way.
        if (FadeCanvas* still = canvas.Get())
            still->QuickFadeOut();
    }
};

} // namespace bl
