#pragma once
#include "engine/core/Reflection.h"
#include "engine/xr/XRBaseInputInteractor.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractionManager.h"

namespace bl {

/// Puts an object straight into its object's hand (a tool handed to the player) and takes it
/// away again, through the hand's interaction manager.
class ManuallySelectObject : public Component {
public:
    /// = none. "What object are we selecting?"
    Ref<XRBaseInteractable> interactable;

    /// Activates the interactable's object, switches the hand to press-and-release selection and
    /// has the manager make the hand select it.
    void ManuallySelect();
    /// Has the manager end that selection, restores the hand's selection mode and deactivates the
    /// interactable's object.
    void ManuallyDeselect();

    void OnCreate() override;

    static void Reflect(TypeBuilder<ManuallySelectObject>& type);

private:
    /// The manager the hand works with now (the one remembered on creation when it still exists).
    XRInteractionManager* Manager() const;

    Ref<XRBaseInputInteractor> interactor_;
    Ref<XRInteractionManager> interactionManager_;
    InputTriggerType originalTriggerType_ = InputTriggerType::State;
};

} // namespace bl
