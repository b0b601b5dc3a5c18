/*
 * Converts each interaction event into the argument a scene binding passes on: its interactable,
 * as a plain Object reference. The interactor and manager are not passed.
 */
#include "engine/xr/XRInteractionEvents.h"

#include "engine/xr/XRBaseInteractable.h"

namespace bl {
namespace {
OperationArgument InteractableOf(const BaseInteractionEventArgs& args) {
    // The cast to the base needs the full interactable type, hence the include above.
    return Ref<Object>(static_cast<Object*>(args.interactableObject.Get()));
}
} // namespace

// One overload per event type, all with the same result, so a new event type needs its own.
OperationArgument ToArgument(const HoverEnterEventArgs& args) {
    return InteractableOf(args);
}
OperationArgument ToArgument(const HoverExitEventArgs& args) {
    return InteractableOf(args);
}
OperationArgument ToArgument(const SelectEnterEventArgs& args) {
    return InteractableOf(args);
}
OperationArgument ToArgument(const SelectExitEventArgs& args) {
    return InteractableOf(args);
}
OperationArgument ToArgument(const ActivateEventArgs& args) {
    return InteractableOf(args);
}
OperationArgument ToArgument(const DeactivateEventArgs& args) {
    return InteractableOf(args);
}

} // namespace bl
