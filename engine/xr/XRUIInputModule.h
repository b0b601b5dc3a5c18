#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/xr/XRBaseInputInteractor.h"

#include <vector>

namespace bl {

/// Lets the hands work the buttons of world-space canvases, once per frame in the updates (after
/// the interaction step, so the hands' inputs and poses are this frame's):
/// - a ray interactor (XRRayInteractor, or a NearFarInteractor with far casting on) points along
///   its forward direction and hovers the nearest button its ray meets, unless its own physics
///   ray hit something nearer; pressing its activate (trigger) or select (grip) input presses the
///   button, and releasing it over the same button clicks it;
/// - a NearFarInteractor whose touch sphere reaches a button hovers and presses it, and clicks it
///   once as the touch begins, the way a physical key does; a touch wins over the same hand's ray.
/// A hand that holds an interactable works no buttons. A press that began off a button never
/// clicks one. One module per scene is enough; it allocates nothing per frame in steady state.
class XRUIInputModule final : public Component {
public:
    /// = true. Whether rays point at buttons.
    bool enableRays = true;
    /// = true. Whether touching hands press buttons.
    bool enableTouch = true;

    /// The button a hand's pointer is over now, or nullptr.
    Button* HoveredBy(const XRBaseInputInteractor& interactor) const;

    void OnDisable() override;
    void OnUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<XRUIInputModule>& type);

private:
    struct Pointer {
        Ref<XRBaseInputInteractor> interactor;
        Ref<Button> hovered;
        Ref<Button> pressed;
        bool wasDown = false;
        bool touching = false;
        bool seen = false;
    };

    Pointer& PointerFor(XRBaseInputInteractor& interactor);
    void UpdatePointer(Pointer& pointer, XRBaseInputInteractor& interactor);
    static void SetHovered(Pointer& pointer, Button* button);
    static void Release(Pointer& pointer);

    std::vector<Pointer> pointers_;
    std::vector<XRBaseInputInteractor*> interactors_;
};

} // namespace bl
