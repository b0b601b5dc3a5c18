#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// A two-axis stick. While grabbed, the hand's displacement since the grab (in the joystick's
/// local space) tilts the stick by up to 30 degrees per axis: forward-back (local z) tilts about
/// x, left-right (local x) about z. It reports -1..1 per axis every grabbed frame and springs
/// upright, reporting 0, when let go. `leverType` limits it to one axis or none. Nothing is
/// raised before the first grab.
///
/// It follows the latest interactor to select it; when any selection ends it stops following,
/// and stays put until a new grab begins even if another interactor still selects it.
class XRJoystick : public XRBaseInteractable {
public:
    /// Raised with one axis value.
    struct ValueChangeEvent : CallbackList<float> {};
    /// Which axes move.
    enum class JoystickType { None = 0, Both = 1, FrontBack = 2, LeftRight = 3 };

    /// Fixed tilt limits, degrees.
    static constexpr int minRotation = -30;
    static constexpr int maxRotation = 30;

    /// = 0.1, metres. Hand displacement that would tilt the stick 45 degrees; smaller is more
    /// sensitive.
    float rateOfChange = 0.1f;
    /// = Both. Which axes move.
    JoystickType leverType = JoystickType::Both;
    /// = none. The stick, whose local rotation is set.
    Ref<Transform> handle;
    /// Raised with the left-right value, before OnYValueChange.
    ValueChangeEvent OnXValueChange;
    /// Raised with the front-back value.
    ValueChangeEvent OnYValueChange;

    /// Left-right (x) and front-back (y) values, each -1..1.
    Vector2 Value() const { return value_; }

    void OnEnable() override;
    void OnDisable() override;
    /// Tilts with the holding hand in the Dynamic phase, after the base processing.
    void ProcessInteractable(UpdatePhase phase) override;

    static void Reflect(TypeBuilder<XRJoystick>& type);

private:
    void StartGrab(const SelectEnterEventArgs& args);
    void EndGrab(const SelectExitEventArgs& args);
    Vector3 ConvertToLocal(const Vector3& worldPosition) const;
    Vector3 FindJoystickRotation(const Vector3& worldPosition) const;
    void ApplyRotation(const Vector3& rotation);
    void ResetRotation();
    void SetValue(const Vector3& rotation);
    Vector2 CalculateValue(const Vector3& rotation) const;
    float Normalize(float angle) const;
    float GetRotationDifference(float yRelative, float xRelative) const;

    Vector2 value_{0.0f};
    Ref<XRBaseInteractor> selectInteractor_;
    /// The interactor's position in the joystick's local space when the grab began.
    Vector3 initialPosition_{0.0f};
    /// The tilt applied last while held (Euler degrees); zero when free.
    Vector3 rotation_{0.0f};
};

} // namespace bl
