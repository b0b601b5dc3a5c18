#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// A rotary knob with end stops. While held, each frame it turns its visual part about the up
/// axis by the hand's twist since the previous frame, held between `minimum` and `maximum`
/// degrees, and reports a value from 0 at the minimum to 1 at the maximum. The stops keep no
/// memory: twisting back turns the knob back at once.
///
/// It follows the latest interactor to select it; when any selection ends it stops following,
/// and stays put until a new grab begins even if another interactor still selects it.
class XRKnob : public XRBaseInteractable {
public:
    /// Raised with the knob's value.
    struct ValueChangeEvent : CallbackList<float> {};

    /// = none. The visual part, turned about its up axis (its local Euler yaw is set).
    Ref<Transform> knobTransform;
    /// = -90, degrees, -180..0. Lowest angle.
    float minimum = -90.0f;
    /// = 90, degrees, 0..180. Highest angle.
    float maximum = 90.0f;
    /// = 0, 0..1. Value applied at start: the turn minimum + (maximum - minimum) × value is added
    /// on top of the placed rotation.
    float defaultValue = 0.0f;
    /// Raised once at start, then every processed frame while held, turned or not.
    ValueChangeEvent OnValueChange;

    /// 0 at minimum to 1 at maximum (0 when they are equal).
    float Value() const { return value_; }
    /// The turn asked for in the latest processed frame of a grab, degrees, before the stops.
    float Angle() const { return angle_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    /// Turns with the holding hand in the Dynamic phase, after the base processing.
    void ProcessInteractable(UpdatePhase phase) override;

    static void Reflect(TypeBuilder<XRKnob>& type);

private:
    void StartTurn(const SelectEnterEventArgs& args);
    void EndTurn(const SelectExitEventArgs& args);
    float FindRotationValue() const;
    float ApplyRotation(float angle);
    float ClampAngle(float angle) const;
    void SetValue(float rotation);

    float value_ = 0.0f;
    float angle_ = 0.0f;
    Ref<XRBaseInteractor> selectInteractor_;
    /// World rotation of the interactor at the previous processed frame.
    Quaternion selectRotation_{1, 0, 0, 0};
};

} // namespace bl
