#pragma once
#include "engine/core/Reflection.h"
#include "engine/xr/XRDirectInteractor.h"
#include "engine/xr/XRRayInteractor.h"

namespace bl {

/// Switches a hand between touching (its direct interactor) and pointing (the ray interactor on
/// this object). It starts in touch mode and will not switch to the ray while the hand touches
/// something, unless forced.
class ToggleRay : public Component {
public:
    /// = false. "Switch even if an object is selected".
    bool forceToggle = false;
    /// = none. "The direct interactor that's switched to".
    Ref<XRDirectInteractor> directInteractor;

    /// Switches to the ray, unless the direct interactor has a target and `forceToggle` is off.
    void ActivateRay();
    /// Switches back to touch; nothing when not switched.
    void DeactivateRay();
    /// True while the ray is in use.
    bool IsSwitched() const { return isSwitched_; }

    /// Finds the ray interactor and switches to touch.
    void OnCreate() override;

    static void Reflect(TypeBuilder<ToggleRay>& type);

private:
    void SwitchInteractors(bool value);
    bool TouchingObject() const;

    Ref<XRRayInteractor> rayInteractor_;
    bool isSwitched_ = false;
};

} // namespace bl
