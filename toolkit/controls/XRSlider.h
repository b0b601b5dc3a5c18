#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// A physical slider: a hand grabs it and pulls the handle along a straight track from `start`
/// (value 0) to `end` (value 1). The value is relative to the grab: it moves by the hand's
/// displacement along the track since the grab began, so grabbing never makes the handle jump.
/// The component itself never moves; only `handle` is placed on the track, in world space.
///
/// It follows the latest interactor to select it; when any selection ends it stops following,
/// and stays put until a new grab begins even if another interactor still selects it.
class XRSlider : public XRBaseInteractable {
public:
    /// Raised with the slider's value.
    struct ValueChangeEvent : CallbackList<float> {};

    /// = none. The visual handle placed on the track.
    Ref<Transform> handle;
    /// = none. World position of value 0.
    Ref<Transform> start;
    /// = none. World position of value 1.
    Ref<Transform> end;
    /// = 0, 0..1. Value applied at start (reported unchanged even outside 0..1).
    float defaultValue = 0.0f;
    /// Raised once at start with defaultValue, then every frame while grabbed, changed or not.
    ValueChangeEvent OnValueChange;

    /// The current value; 0 to 1 once a hand has moved the slider. 0 until start.
    float Value() const { return value_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    /// Follows the grabbing hand in the Dynamic phase, after the base processing.
    void ProcessInteractable(UpdatePhase phase) override;

    static void Reflect(TypeBuilder<XRSlider>& type);

private:
    void StartGrab(const SelectEnterEventArgs& args);
    void EndGrab(const SelectExitEventArgs& args);
    float FindPullValue() const;
    void ApplyValue(float value);
    void SetHandlePosition(float blend);

    float value_ = 0.0f;
    Ref<XRBaseInteractor> selectInteractor_;
    /// World position of the interactor when the grab began.
    Vector3 selectPosition_{0.0f};
    /// Value when the grab began.
    float startingValue_ = 0.0f;
};

} // namespace bl
