#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// A two-position switch. While held, the handle points towards the hand within the lever's local
/// y-z plane (never below its horizontal plane); when let go it snaps fully on (hand in front of
/// the pivot, local z > 0) or fully off, and raises the matching hook. The value changes only on
/// release.
///
/// It follows the latest interactor to select it; when any selection ends it stops following,
/// and stays put until a new grab begins even if another interactor still selects it.
class XRLever : public XRBaseInteractable {
public:
    /// = none. The lever arm, aimed by setting its forward direction.
    Ref<Transform> handle;
    /// = false. Value applied at start.
    bool defaultValue = false;
    /// Raised whenever the lever is set on (also when it already was, and once at start if on).
    CallbackList<> OnLeverActivate;
    /// Raised whenever the lever is set off (also when it already was, and once at start if off).
    CallbackList<> OnLeverDeactivate;

    /// Whether the lever is on. False until start.
    bool Value() const { return value_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    /// Aims the handle at the holding hand in the Dynamic phase, after the base processing.
    void ProcessInteractable(UpdatePhase phase) override;

    static void Reflect(TypeBuilder<XRLever>& type);

private:
    void StartGrab(const SelectEnterEventArgs& args);
    void EndGrab(const SelectExitEventArgs& args);
    void ApplyValue(const SelectExitEventArgs& args);
    Vector3 GetLookDirection() const;
    bool InOnPosition(const Vector3& interactorPosition) const;
    void FindSnapDirection(bool isOn);
    void SetValue(bool isOn);

    bool value_ = false;
    Ref<XRBaseInteractor> selectInteractor_;
};

} // namespace bl
