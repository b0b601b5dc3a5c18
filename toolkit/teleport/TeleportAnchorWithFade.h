#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/xr/TeleportationAnchor.h"
#include "toolkit/actions/FadeCanvas.h"
#include "toolkit/teleport/FadingTeleportTarget.h"

namespace bl {

/// A teleport anchor that hides the jump: on its teleport trigger it fades the view to opaque
/// with the fade canvas's quick fade, lets the anchor's own handling teleport the player while
/// the view is covered, and fades back. The other notifications reach the anchor's handling at
/// once. Without a fade canvas at creation it logs an error at each teleport and jumps unfaded.
class TeleportAnchorWithFade : public FadingTeleportTarget<TeleportationAnchor> {
public:
    /// The fade canvas used around the teleport: the first one on an active object at creation.
    FadeCanvas* GetFadeCanvas() const { return fadeCanvas_.Get(); }

    /// The anchor's creation handling, then the search for the fade canvas.
    void OnCreate() override;

    static void Reflect(TypeBuilder<TeleportAnchorWithFade>& type);

protected:
    FadeCanvas* ResolveFadeCanvas() override { return fadeCanvas_.Get(); }
    const char* FadingTypeName() const override { return "TeleportAnchorWithFade"; }

private:
    Ref<FadeCanvas> fadeCanvas_;
};

} // namespace bl
