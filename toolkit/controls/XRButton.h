#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInteractable.h"

namespace bl {

/// A push button worked by touch, never grabbed: an interactor hovering it (a hand touching its
/// collider) pushes the cap down its local up axis by moving down. It is pressed once the cap is
/// past the middle of its travel, and released when the cap comes back to the middle or above, or
/// when the hover ends (the cap then returns to rest at once). The cap's placement at start is its
/// rest height.
///
/// It follows the latest interactor to hover it; when any hover ends it stops following, and
/// stays at rest until a new hover begins even if another interactor still hovers it.
class XRButton : public XRBaseInteractable {
public:
    /// = none. The cap, moved along its parent's local y.
    Ref<Transform> buttonTransform;
    /// = 0.1, metres. The cap's travel.
    float pressDistance = 0.1f;
    /// Raised when the button becomes pressed.
    CallbackList<> OnPress;
    /// Raised when it stops being pressed.
    CallbackList<> OnRelease;

    /// Whether the button was last reported pressed.
    bool IsPressed() const { return previousPress_; }
    /// Local heights of the cap fully pressed and at rest, set at start.
    float MinHeight() const { return yMin_; }
    float MaxHeight() const { return yMax_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    /// Refuses every interactor: the button cannot be selected.
    bool IsSelectableBy(XRBaseInteractor& interactor) override;
    /// Follows the hovering hand in the Dynamic phase.
    void ProcessInteractable(UpdatePhase phase) override;

    static void Reflect(TypeBuilder<XRButton>& type);

private:
    void StartPress(const HoverEnterEventArgs& args);
    void EndPress(const HoverExitEventArgs& args);
    void SetMinMax();
    float FindButtonHeight() const;
    float GetLocalYPosition(const Vector3& worldPosition) const;
    void SetButtonPosition(float height);
    void CheckPress();
    bool InPosition() const;
    void ApplyHeight(float height);

    float yMin_ = 0.0f;
    float yMax_ = 0.0f;
    Ref<XRBaseInteractor> hoverInteractor_;
    /// The interactor's local height when its hover began.
    float hoverHeight_ = 0.0f;
    /// The cap's local height when that hover began.
    float startHeight_ = 0.0f;
    bool previousPress_ = false;
};

} // namespace bl
