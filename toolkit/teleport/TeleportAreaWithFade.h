#pragma once
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"
#include "engine/xr/TeleportationArea.h"
#include "toolkit/actions/FadeCanvas.h"
#include "toolkit/teleport/FadingTeleportTarget.h"

namespace bl {

/// A teleport area that hides the jump: on its teleport trigger it fades the view to opaque with
/// the fade canvas's quick fade, lets the area's own handling teleport the player to the aimed
/// point while the view is covered, and fades back. The other notifications reach the area's
/// handling at once. A missing fade canvas is searched for again at each teleport.
class TeleportAreaWithFade : public FadingTeleportTarget<TeleportationArea> {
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
    FadeCanvas* ResolveFadeCanvas() override { return TryResolveFadeCanvas() ? fadeCanvas.Get() : nullptr; }
    const char* FadingTypeName() const override { return "TeleportAreaWithFade"; }
};

} // namespace bl
