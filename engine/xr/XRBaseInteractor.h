#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/xr/XRInteractionEvents.h"
#include "engine/xr/XRInteractionManager.h"

#include <vector>

namespace bl {

class Transform;
template <class T> class TypeBuilder;

/// Something that hovers and selects interactables: a hand, a ray, a socket. It registers with an
/// interaction manager while enabled (the one set in `interactionManager`, else the first in the
/// loaded scenes, else a new one); disabling it ends its hovers and selections.
///
/// Each frame at step 3 the manager asks every interactor for its valid targets, ends the hovers
/// and selections that no longer hold, then starts new hovers (every valid target) and at most
/// one new selection (the first valid target that may be selected). The base interactor finds no
/// targets by itself: it selects only what the manager is asked to select for it.
class XRBaseInteractor : public Component {
public:
    XRBaseInteractor() = default;
    ~XRBaseInteractor() override;

    /// = none. The manager to register with; filled in on enable when none.
    Ref<XRInteractionManager> interactionManager;
    /// = all layers. Interaction layers this interacts with.
    InteractionLayerMask interactionLayers = AllInteractionLayers;
    /// = none. Where selected interactables attach; none means this object's own transform.
    Ref<Transform> attachTransform;

    /// Raised when this starts or stops hovering or selecting an interactable (before the
    /// interactable's own events).
    HoverEnterEvent hoverEntered;
    HoverExitEvent hoverExited;
    SelectEnterEvent selectEntered;
    SelectExitEvent selectExited;

    /// `attachTransform` when set, else this object's transform.
    Transform& GetAttachTransform() const;

    /// Whether this hovers or selects an interactable that still exists.
    bool HasHover() const;
    bool HasSelection() const;
    /// Interactables this hovers or selects, oldest first. An entry reads as none from the moment
    /// its interactable is destroyed until the manager drops it (by the end of that frame).
    const std::vector<Ref<XRBaseInteractable>>& InteractablesHovered() const { return interactablesHovered_; }
    const std::vector<Ref<XRBaseInteractable>>& InteractablesSelected() const {
        return interactablesSelected_;
    }
    /// The existing interactable this has been selecting longest, or nullptr.
    XRBaseInteractable* FirstInteractableSelected() const;
    bool IsHovering(const XRBaseInteractable& interactable) const;
    bool IsSelecting(const XRBaseInteractable& interactable) const;
    /// The targets found at the latest interaction step, best first (registered, enabled
    /// interactables sharing a layer); a target destroyed since reads as none.
    const std::vector<Ref<XRBaseInteractable>>& ValidTargets() const { return validTargets_; }
    /// The manager this is registered with while enabled, or nullptr.
    XRInteractionManager* RegisteredManager() const { return registeredManager_.Get(); }

    /// Fills `targets` with the interactables this could hover or select now, best first. The
    /// base finds none. Must not allocate in steady state (the vector keeps its capacity).
    virtual void GetValidTargets(std::vector<XRBaseInteractable*>& targets);
    /// Whether this hovers at all this frame (= true).
    virtual bool IsHoverActive() const { return true; }
    /// Whether this keeps its selections this frame (= true for the base).
    virtual bool IsSelectActive() const { return true; }
    /// Whether this may start a new selection from its valid targets this frame (= false for the
    /// base, which selects only on request).
    virtual bool CanStartSelection() const { return false; }
    /// Whether this may hover or select a given interactable; subclasses may refuse.
    virtual bool CanHover(XRBaseInteractable& interactable);
    virtual bool CanSelect(XRBaseInteractable& interactable);
    /// Whether the activate input was pressed or released this frame: the manager then activates
    /// or deactivates every selected interactable (= false for the base).
    virtual bool ShouldActivate() const { return false; }
    virtual bool ShouldDeactivate() const { return false; }
    /// Runs once per update phase before the manager's changes of that phase.
    virtual void PreprocessInteractor(UpdatePhase phase);
    /// Runs once per update phase after the manager's changes of that phase.
    virtual void ProcessInteractor(UpdatePhase phase);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<XRBaseInteractor>& type);
    /// Declares the fields and hooks of the base on a derived type.
    template <class T> static void ReflectInteractor(TypeBuilder<T>& type);

protected:
    friend class XRInteractionManager;
    friend class XRInteractionSystem;

    // Notification handlers, called by the manager after the state has changed; the base raises
    // the hook.
    virtual void OnHoverEntered(const HoverEnterEventArgs& args);
    virtual void OnHoverExited(const HoverExitEventArgs& args);
    virtual void OnSelectEntered(const SelectEnterEventArgs& args);
    virtual void OnSelectExited(const SelectExitEventArgs& args);

private:
    /// Registers with `interactionManager`, or with the scene's manager when that is none.
    void RegisterWithManager();

    std::vector<Ref<XRBaseInteractable>> interactablesHovered_;
    std::vector<Ref<XRBaseInteractable>> interactablesSelected_;
    std::vector<Ref<XRBaseInteractable>> validTargets_;
    Ref<XRInteractionManager> registeredManager_;
};

template <class T> void XRBaseInteractor::ReflectInteractor(TypeBuilder<T>& type) {
    using B = XRBaseInteractor;
    type.Field("interactionManager", static_cast<Ref<XRInteractionManager> T::*>(&B::interactionManager),
               {.group = "Interaction"})
        .LayerMaskField("interactionLayers", static_cast<InteractionLayerMask T::*>(&B::interactionLayers),
                        {.group = "Interaction"})
        .Field("attachTransform", static_cast<Ref<Transform> T::*>(&B::attachTransform),
               {.group = "Interaction"})
        .Field("hoverEntered", static_cast<HoverEnterEvent T::*>(&B::hoverEntered),
               {.group = "Interactor Events"})
        .Field("hoverExited", static_cast<HoverExitEvent T::*>(&B::hoverExited),
               {.group = "Interactor Events"})
        .Field("selectEntered", static_cast<SelectEnterEvent T::*>(&B::selectEntered),
               {.group = "Interactor Events"})
        .Field("selectExited", static_cast<SelectExitEvent T::*>(&B::selectExited),
               {.group = "Interactor Events"});
}

} // namespace bl
