#pragma once
/// The vocabulary shared by interactors, interactables and the interaction manager: update
/// phases, interaction layers, select modes, and the event arguments and hooks.
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"

#include <cstdint>

namespace bl {

class XRBaseInteractor;
class XRBaseInteractable;
class XRInteractionManager;

/// The points of the frame at which the manager processes interactors and interactables.
enum class UpdatePhase {
    /// Each fixed step, after the fixed updates.
    Fixed,
    /// Frame step 3, after hover and select changes: where interactables follow hands.
    Dynamic,
    /// After the late updates.
    Late,
    /// Just before rendering, after Late.
    OnBeforeRender,
};

/// A set of the 32 interaction layers. An interactor and an interactable interact only when
/// their masks share a layer.
using InteractionLayerMask = std::uint32_t;
inline constexpr InteractionLayerMask AllInteractionLayers = 0xFFFFFFFFu;
inline constexpr InteractionLayerMask NoInteractionLayers = 0u;

/// How many interactors may select an interactable at once.
enum class InteractableSelectMode {
    /// One; a second interactor takes the selection over (the first gets select exited).
    Single,
    /// Any number.
    Multiple,
};

/// What every interaction event carries. References read as none if the object is destroyed
/// before a delayed handler reads them.
struct BaseInteractionEventArgs {
    Ref<XRBaseInteractor> interactorObject;
    Ref<XRBaseInteractable> interactableObject;
    Ref<XRInteractionManager> manager;
};
struct HoverEnterEventArgs : BaseInteractionEventArgs {};
struct HoverExitEventArgs : BaseInteractionEventArgs {
    /// The hover ended because one side was disabled or destroyed.
    bool isCanceled = false;
};
struct SelectEnterEventArgs : BaseInteractionEventArgs {};
struct SelectExitEventArgs : BaseInteractionEventArgs {
    /// The selection ended because one side was disabled or destroyed.
    bool isCanceled = false;
};
struct ActivateEventArgs : BaseInteractionEventArgs {};
struct DeactivateEventArgs : BaseInteractionEventArgs {};

/// Event hooks of interactors and interactables. Scene bindings of these hooks pass the
/// interactable of the event to operations that take an object.
struct HoverEnterEvent : CallbackList<const HoverEnterEventArgs&> {};
struct HoverExitEvent : CallbackList<const HoverExitEventArgs&> {};
struct SelectEnterEvent : CallbackList<const SelectEnterEventArgs&> {};
struct SelectExitEvent : CallbackList<const SelectExitEventArgs&> {};
struct ActivateEvent : CallbackList<const ActivateEventArgs&> {};
struct DeactivateEvent : CallbackList<const DeactivateEventArgs&> {};

// Scene hook bindings convert a raised event into its interactable (found by argument lookup).
OperationArgument ToArgument(const HoverEnterEventArgs& args);
OperationArgument ToArgument(const HoverExitEventArgs& args);
OperationArgument ToArgument(const SelectEnterEventArgs& args);
OperationArgument ToArgument(const SelectExitEventArgs& args);
OperationArgument ToArgument(const ActivateEventArgs& args);
OperationArgument ToArgument(const DeactivateEventArgs& args);

} // namespace bl
