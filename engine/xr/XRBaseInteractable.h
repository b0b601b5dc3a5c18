#pragma once
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/xr/XRInteractionEvents.h"
#include "engine/xr/XRInteractionManager.h"

#include <vector>

namespace bl {

/// Something the player can hover, select and activate with an interactor. It registers with an
/// interaction manager while enabled (the one set in `interactionManager`, else the first in the
/// loaded scenes, else a new "XR Interaction Manager" object); disabling it ends its hovers and
/// selections (their exit events carry isCanceled).
///
/// The manager changes the state (the Is…/Interactors… queries) first and then calls the
/// notification handlers below, each of which raises its event hook. Subclasses override a
/// handler to act on a notification; calling the base raises the hook.
class XRBaseInteractable : public Component {
public:
    XRBaseInteractable() = default;
    ~XRBaseInteractable() override;

    /// = none. The manager to register with; filled in on enable when none.
    Ref<XRInteractionManager> interactionManager;
    /// = empty. Colliders through which interactors touch or point at this; when empty at
    /// creation, every collider on the object and its descendants (inactive ones included).
    std::vector<Ref<Collider>> colliders;
    /// = all layers. Interaction layers this takes part in.
    InteractionLayerMask interactionLayers = AllInteractionLayers;
    /// = Single. Whether several interactors may select this at once.
    InteractableSelectMode selectMode = InteractableSelectMode::Single;

    /// Raised when an interactor starts or stops hovering this.
    HoverEnterEvent hoverEntered;
    HoverExitEvent hoverExited;
    /// Raised when this goes from selected by none to selected by one, before selectEntered.
    SelectEnterEvent firstSelectEntered;
    /// Raised for every interactor that starts selecting this.
    SelectEnterEvent selectEntered;
    /// Raised for every interactor that stops selecting this.
    SelectExitEvent selectExited;
    /// Raised when the last selecting interactor lets go, after selectExited.
    SelectExitEvent lastSelectExited;
    /// Raised when a selecting interactor's activate input is pressed and released.
    ActivateEvent activated;
    DeactivateEvent deactivated;

    /// Whether an interactor that still exists hovers or selects this.
    bool IsHovered() const;
    bool IsSelected() const;
    /// Interactors hovering or selecting this, oldest first. An entry reads as none from the
    /// moment its interactor is destroyed until the manager drops it (by the end of that frame).
    const std::vector<Ref<XRBaseInteractor>>& InteractorsHovering() const { return interactorsHovering_; }
    const std::vector<Ref<XRBaseInteractor>>& InteractorsSelecting() const { return interactorsSelecting_; }
    /// The existing interactor that has been selecting this longest, or nullptr.
    XRBaseInteractor* FirstInteractorSelecting() const;
    bool IsHoveredBy(const XRBaseInteractor& interactor) const;
    bool IsSelectedBy(const XRBaseInteractor& interactor) const;
    /// The manager this is registered with while enabled, or nullptr.
    XRInteractionManager* RegisteredManager() const { return registeredManager_.Get(); }

    /// Whether `interactor` may hover this; subclasses may refuse. The manager also requires
    /// both to be enabled and to share an interaction layer.
    virtual bool IsHoverableBy(XRBaseInteractor& interactor);
    /// Whether `interactor` may select this (checked when a selection starts and every frame
    /// while it lasts); subclasses may refuse.
    virtual bool IsSelectableBy(XRBaseInteractor& interactor);
    /// Runs once per update phase per frame while registered (Fixed at each fixed step) and
    /// WantsProcessing().
    virtual void ProcessInteractable(UpdatePhase phase);
    /// Whether ProcessInteractable has work to do; a type that answers false at times tells the
    /// manager when the answer changes (ProcessingChanged). Default true.
    virtual bool WantsProcessing() const { return true; }
    /// Squared distance from a world point to the nearest of this's colliders (to its position
    /// without colliders); interactors rank their targets with it.
    virtual float DistanceSquaredTo(const Vector3& worldPoint) const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<XRBaseInteractable>& type);
    /// Declares the fields and hooks of the base on a derived type; a derived type's Reflect
    /// calls it first.
    template <class T> static void ReflectInteractable(TypeBuilder<T>& type);

protected:
    friend class XRInteractionManager;
    friend class XRInteractionSystem;

    // Notification handlers, called by the manager after the state has changed.
    virtual void OnHoverEntered(const HoverEnterEventArgs& args);
    virtual void OnHoverExited(const HoverExitEventArgs& args);
    virtual void OnFirstSelectEntered(const SelectEnterEventArgs& args);
    virtual void OnSelectEntered(const SelectEnterEventArgs& args);
    virtual void OnSelectExited(const SelectExitEventArgs& args);
    virtual void OnLastSelectExited(const SelectExitEventArgs& args);
    virtual void OnActivated(const ActivateEventArgs& args);
    virtual void OnDeactivated(const DeactivateEventArgs& args);

private:
    void CollectColliders();
    /// Registers with `interactionManager`, or with the scene's manager when that is none.
    void RegisterWithManager();

    /// Keys of the colliders registered with the manager (so they can be taken out again).
    std::vector<std::uint64_t> colliderKeys_;
    std::vector<Ref<XRBaseInteractor>> interactorsHovering_;
    std::vector<Ref<XRBaseInteractor>> interactorsSelecting_;
    Ref<XRInteractionManager> registeredManager_;
};

template <class T> void XRBaseInteractable::ReflectInteractable(TypeBuilder<T>& type) {
    using B = XRBaseInteractable;
    type.Field("interactionManager", static_cast<Ref<XRInteractionManager> T::*>(&B::interactionManager),
               {.group = "Interaction"})
        .Field("colliders", static_cast<std::vector<Ref<Collider>> T::*>(&B::colliders),
               {.group = "Interaction"})
        .LayerMaskField("interactionLayers", static_cast<InteractionLayerMask T::*>(&B::interactionLayers),
                        {.group = "Interaction"})
        .EnumField("selectMode", static_cast<InteractableSelectMode T::*>(&B::selectMode),
                   {{"Single", 0}, {"Multiple", 1}}, {.group = "Interaction"})
        .Field("hoverEntered", static_cast<HoverEnterEvent T::*>(&B::hoverEntered),
               {.group = "Interactable Events"})
        .Field("hoverExited", static_cast<HoverExitEvent T::*>(&B::hoverExited),
               {.group = "Interactable Events"})
        .Field("firstSelectEntered", static_cast<SelectEnterEvent T::*>(&B::firstSelectEntered),
               {.group = "Interactable Events"})
        .Field("selectEntered", static_cast<SelectEnterEvent T::*>(&B::selectEntered),
               {.group = "Interactable Events"})
        .Field("selectExited", static_cast<SelectExitEvent T::*>(&B::selectExited),
               {.group = "Interactable Events"})
        .Field("lastSelectExited", static_cast<SelectExitEvent T::*>(&B::lastSelectExited),
               {.group = "Interactable Events"})
        .Field("activated", static_cast<ActivateEvent T::*>(&B::activated), {.group = "Interactable Events"})
        .Field("deactivated", static_cast<DeactivateEvent T::*>(&B::deactivated),
               {.group = "Interactable Events"});
}

} // namespace bl
