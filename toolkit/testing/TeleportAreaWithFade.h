#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/xr/TeleportationArea.h"
#include "toolkit/actions/FadeCanvas.h"

namespace bl {

/// A teleport area that hides the jump: on its teleport trigger it fades the view to opaque with
/// the fade canvas's quick fade, lets the area's own handling teleport the player to the aimed
/// point while the view is covered, and fades back. The other notifications reach the area's
/// handling at once. A missing fade canvas is searched for again at each teleport.
class TeleportAreaWithFade : public TeleportationArea {
public:
    /// = none. The fade canvas used around the teleport; when none, the first in the loaded
    /// scenes, inactive objects included.
    Ref<FadeCanvas> fadeCanvas;

    /// The area's creation handling, then TryResolveFadeCanvas.
    void OnCreate() override;
    /// Whether a fade canvas is set, searching the loaded scenes (inactive objects included)
    /// when none is.
    bool TryResolveFadeCanvas();

    static void Reflect(TypeBuilder<TeleportAreaWithFade>& type);

protected:
    void OnSelectEntered(const SelectEnterEventArgs& args) override;
    void OnSelectExited(const SelectExitEventArgs& args) override;
    void OnActivated(const ActivateEventArgs& args) override;
    void OnDeactivated(const DeactivateEventArgs& args) override;

private:
    /// Fades in, runs `action(args)` (the area's handling, which teleports), fades out; without
    /// a fade canvas it logs an error and runs the action at once.
    template <class Action, class Args> Sequence FadeSequence(Action action, Args args);
};

} // namespace bl
