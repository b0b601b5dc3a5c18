#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/xr/TeleportationAnchor.h"
#include "toolkit/actions/FadeCanvas.h"

namespace bl {

/// A teleport anchor that hides the jump: on its teleport trigger it fades the view to opaque
/// with the fade canvas's quick fade, lets the anchor's own handling teleport the player while
/// the view is covered, and fades back. The other notifications reach the anchor's handling at
/// once. Without a fade canvas at creation it logs an error at each teleport and jumps unfaded.
class TeleportAnchorWithFade : public TeleportationAnchor {
public:
    /// The fade canvas used around the teleport: the first one on an active object at creation.
    FadeCanvas* GetFadeCanvas() const { return fadeCanvas_.Get(); }

    /// The anchor's creation handling, then the search for the fade canvas.
    void OnCreate() override;

    static void Reflect(TypeBuilder<TeleportAnchorWithFade>& type);

protected:
    void OnSelectEntered(const SelectEnterEventArgs& args) override;
    void OnSelectExited(const SelectExitEventArgs& args) override;
    void OnActivated(const ActivateEventArgs& args) override;
    void OnDeactivated(const DeactivateEventArgs& args) override;

private:
    /// Fades in, runs `action(args)` (the anchor's handling, which teleports), fades out.
    template <class Action, class Args> Sequence FadeSequence(Action action, Args args);

    Ref<FadeCanvas> fadeCanvas_;
};

} // namespace bl
