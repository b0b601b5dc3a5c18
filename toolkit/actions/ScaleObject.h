#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Scales the object it is handed (an interactable from an interaction event, or any object),
/// not its own: ApplyTargetScale remembers that object's scale and sets `targetScale`;
/// ResetScale puts the remembered scale back.
class ScaleObject : public Component {
public:
    /// = (1, 1, 1). Local scale applied by ApplyTargetScale.
    Vector3 targetScale{1.0f};

    /// Remembers the object's local scale, then sets it to `targetScale`.
    void ApplyTargetScale(Object* interactable);
    /// Sets the object's local scale to the remembered one, then forgets it (back to (1, 1, 1)).
    void ResetScale(Object* interactable);
    /// The scale ResetScale restores.
    Vector3 OriginalScale() const { return originalScale_; }

    static void Reflect(TypeBuilder<ScaleObject>& type);

private:
    Vector3 originalScale_{1.0f};
};

} // namespace bl
