#pragma once
#include "engine/core/Component.h"
#include "engine/xr/XRInteractionEvents.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bl {

class Collider;
template <class T> class TypeBuilder;

/// Runs the interactions of the interactors and interactables registered with it. A scene
/// normally has one, on an object of its own; interactors and interactables find it (or make
/// one) when they are enabled. When it is destroyed (its scene unloaded), those of its
/// interactors and interactables that live on (kept across loads) register with the next scene's
/// manager at the next interaction step (the new scene's first frame).
///
/// Each frame at step 3 (Dynamic phase), for each interactor in registration order: its
/// preprocessing and valid targets; ended selections (select input let go, or the pair no longer
/// allowed) and ended hovers (no longer a valid target) exit; then every valid target it may hover
/// is hover-entered, and, when it may start a selection and selects nothing, the first valid
/// target it may select is select-entered; then activation from its activate input. After all
/// interactors, every interactor's and interactable's processing runs for the phase. The Fixed
/// phase runs at each fixed step and the Late and OnBeforeRender phases after the late updates;
/// they only process.
///
/// Events of one change run in this order: the interactor's event, then the interactable's
/// (first-select before select; last-select-exited after select-exited). A handler may start or
/// end other interactions at once (nested); when a selection or hover ends before the
/// interactable heard of its start, the interactable hears of neither.
///
/// Everything kept between frames is a weak reference: a destroyed interactor, interactable or
/// manager reads as none from the moment of its destruction. A handler may destroy either side
/// or the manager; from then on the destroyed ones hear no more events (the rest of the frame
/// skips them), and their interactions end, cancelled, when they go at the end of the frame. The
/// surviving side hears of that end, with the destroyed side reading as none.
class XRInteractionManager : public Component {
public:
    XRInteractionManager();
    ~XRInteractionManager() override;

    /// The manager for a component: the first enabled one in the loaded scenes, else a new object
    /// "XR Interaction Manager" carrying one, in the component's scene (in the active scene for a
    /// component kept across loads, so that the manager goes with the scene it serves).
    static XRInteractionManager& FindOrCreate(const Component& near);

    /// Starts a selection now (ending other selections of a single-select interactable first).
    /// Nothing when either side is not registered here, they share no interaction layer, the
    /// interactable refuses it or it already exists.
    void SelectEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    /// Ends a selection now; nothing when it does not exist.
    void SelectExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    void HoverEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    void HoverExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    /// Activates or deactivates a selected interactable for its selecting interactor.
    void ActivateEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    void ActivateExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable);

    /// Whether an interactor may hover or select an interactable now: both registered here and
    /// enabled, sharing a layer, and neither side refusing.
    bool CanHover(XRBaseInteractor& interactor, XRBaseInteractable& interactable);
    bool CanSelect(XRBaseInteractor& interactor, XRBaseInteractable& interactable);

    /// The registered interactable that owns a collider, or nullptr.
    XRBaseInteractable* InteractableForCollider(const Collider& collider) const;
    bool IsRegistered(const XRBaseInteractor& interactor) const;
    bool IsRegistered(const XRBaseInteractable& interactable) const;
    std::size_t InteractorCount() const;
    /// The registered interactors in registration order; an entry reads as none from its
    /// interactor's destruction or unregistration until the list is compacted.
    const std::vector<Ref<XRBaseInteractor>>& Interactors() const { return interactors_; }
    std::size_t InteractableCount() const;

    /// Runs one update phase (the interaction system calls this).
    void ProcessFrame(UpdatePhase phase);

    // Registration; interactors and interactables call these when enabled and disabled.
    void RegisterInteractor(XRBaseInteractor& interactor);
    void UnregisterInteractor(XRBaseInteractor& interactor);
    void RegisterInteractable(XRBaseInteractable& interactable);
    void UnregisterInteractable(XRBaseInteractable& interactable);
    /// A registered interactable's WantsProcessing() changed.
    void ProcessingChanged(XRBaseInteractable& interactable);

    /// Announces itself to the world's interaction system, which finds managers without a walk.
    void OnAttach() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Hands the interactors and interactables that outlive this to the interaction system, which
    /// registers them with the next manager.
    void OnDestroy() override;
    static void Reflect(TypeBuilder<XRInteractionManager>& type);

private:
    void ProcessInteractorChanges(XRBaseInteractor& interactor);
    // The ends of a selection or hover. Either side may be nullptr when it has been destroyed
    // (its id still finds its entries); only sides that may still hear get their handlers called.
    void EndSelect(XRBaseInteractor* interactor, ObjectId interactorId, XRBaseInteractable* interactable,
                   ObjectId interactableId, bool canceled);
    void EndHover(XRBaseInteractor* interactor, ObjectId interactorId, XRBaseInteractable* interactable,
                  ObjectId interactableId, bool canceled);
    void CancelAll(XRBaseInteractor& interactor);
    void CancelAll(XRBaseInteractable& interactable);
    bool PairAllowed(XRBaseInteractor& interactor, XRBaseInteractable& interactable) const;
    /// Whether an object may still be told of an event: it exists, or it is the one being
    /// unregistered right now (it hears its own interactions end while it is disabled or goes).
    bool Hears(const Object* object) const;
    void Compact();
    static std::uint64_t KeyOf(const Object& object);
    static std::uint64_t KeyOf(ObjectId id);

    std::vector<Ref<XRBaseInteractor>> interactors_;
    std::vector<Ref<XRBaseInteractable>> interactables_;
    /// Beside each entry of interactables_: whether its ProcessInteractable is called.
    std::vector<std::uint8_t> interactableProcessing_;
    /// The ids of interactables_'s entries (holes excluded).
    std::unordered_set<std::uint64_t> interactableKeys_;
    std::unordered_map<std::uint64_t, Ref<XRBaseInteractable>> colliderOwners_;
    /// Selections and hovers whose interactable has not yet been told of their start.
    struct Unannounced {
        ObjectId interactor;
        ObjectId interactable;
        bool select;
    };
    /// Takes the entry of a pair out of the unannounced list; false when it was announced.
    bool TakeUnannounced(ObjectId interactor, ObjectId interactable, bool select);
    bool IsUnannounced(ObjectId interactor, ObjectId interactable, bool select) const;
    std::vector<Unannounced> unannounced_;
    /// What an interactor's target search fills in; emptied again before any event is raised.
    std::vector<XRBaseInteractable*> targetScratch_;
    /// The interactor or interactable whose unregistration is running.
    const Object* leaving_ = nullptr;
    /// Depth of loops over the registries; removals inside leave holes compacted afterwards.
    int iterating_ = 0;
    bool holes_ = false;
};

} // namespace bl
