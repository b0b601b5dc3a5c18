/*
 * Decides which interactor hovers, selects and activates which interactable, and keeps the lists
 * of both sides in step. ProcessFrame drives it: interactors are preprocessed, the Dynamic phase
 * then works out hover, select and activate changes, and last both kinds are processed. Ends asked
 * for by a frame, a caller or a cancellation all go through EndHover and EndSelect. Handlers run
 * in the middle of these calls and may disable or destroy either side or the manager, so state is
 * checked again after them. While iterating_ is above zero, unregistering leaves holes in the
 * registry, which Compact removes once the outermost walk ends.
 */
#include "engine/xr/XRInteractionManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRBaseInteractor.h"
#include "engine/xr/XRInteractionSystem.h"

#include <algorithm>

namespace bl {
namespace {

// Entries are matched by id, not by resolving them: an object that is being destroyed no longer
// resolves but must still find (and drop) its entries.
template <class T> std::size_t IndexOf(const std::vector<Ref<T>>& list, ObjectId id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Id() == id)
            return i;
    // The list's size stands for "not found", so a result must be compared with it before it is
    // used as an index.
    return list.size();
}

template <class T> bool Holds(const std::vector<Ref<T>>& list, ObjectId id) {
    return IndexOf(list, id) < list.size();
}

template <class T> bool EraseId(std::vector<Ref<T>>& list, ObjectId id) {
    const std::size_t index = IndexOf(list, id);
    if (index == list.size())
        return false;
    // Erasing shifts the later entries down instead of swapping, so a list stays in the order its
    // entries were added. The newest-first walks and the takeover from the front depend on that.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool Usable(const Component& component) {
    return !component.IsDestroyed() && component.IsActiveAndEnabled();
}

/// Sets the object being unregistered for the length of a scope (unregistrations nest when a
/// handler disables something else).
class LeavingScope {
public:
    LeavingScope(const Object*& slot, const Object* object) : slot_(slot), previous_(slot) { slot_ = object; }
    // When a handler of A's unregistration disables B, the slot names B for that time and then A
    // again. Without the restore, an A that is no longer alive would miss the rest of its own
    // exits.
    ~LeavingScope() { slot_ = previous_; }
    LeavingScope(const LeavingScope&) = delete;
    LeavingScope& operator=(const LeavingScope&) = delete;

private:
    const Object*& slot_;
    const Object* previous_;
};

} // namespace

// Reserves room up front so that the lists need not reallocate until they outgrow it; the numbers
// are not limits.
XRInteractionManager::XRInteractionManager() {
    interactors_.reserve(16);
    interactables_.reserve(256);
    interactableProcessing_.reserve(256);
    colliderOwners_.reserve(512);
    unannounced_.reserve(8);
    targetScratch_.reserve(64);
}

XRInteractionManager::~XRInteractionManager() = default;

// Returns the manager the interaction system knows of, and makes a new object with one only when
// there is none. The new object goes to the scene of `near`, except when that is the persistent
// scene and another valid scene is active.
XRInteractionManager& XRInteractionManager::FindOrCreate(const Component& near) {
    World& world = near.GetWorld();
    // Every manager announces itself to the interaction system when it is put on an object, so
    // the search costs the managers, not the objects of the scenes (each interactable of a
    // scene being loaded asks).
    if (auto* system = world.FindSystem<XRInteractionSystem>())
        if (XRInteractionManager* found = system->FindManager())
            return *found;
    Scene scene = near.GetGameObject().GetScene();
    SceneManager& scenes = world.Scenes();
    // A manager made for a kept hand would be kept too and outlive the scene it serves, while
    // the next scene brings its own: the hand and that scene's interactables would never meet.
    if (scene != scenes.ActiveScene() && scenes.ActiveScene().IsValid() && scene == scenes.PersistentScene())
        scene = scenes.ActiveScene();
    GameObject& object = world.CreateObject("XR Interaction Manager", scene);
    return object.AddComponent<XRInteractionManager>();
}

// The index fills the upper 32 bits and the generation the lower ones: index 3 with generation 5
// gives 12884901893. An index used again with another generation thus gets a different key, so a
// stale key does not match the new object.
std::uint64_t XRInteractionManager::KeyOf(ObjectId id) {
    return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

std::uint64_t XRInteractionManager::KeyOf(const Object& object) {
    return KeyOf(object.Id());
}

// An object being destroyed no longer counts as alive but must still hear its own exits, which is
// why the one in leaving_ is let through. None is accepted and hears nothing.
bool XRInteractionManager::Hears(const Object* object) const {
    return object && (object->IsAlive() || object == leaving_);
}

// A pair is listed from the moment it is entered in both lists until the interactable is about to
// be told. The `select` flag keeps a hover and a selection of the same two objects apart.
bool XRInteractionManager::IsUnannounced(ObjectId interactor, ObjectId interactable, bool select) const {
    return std::any_of(unannounced_.begin(), unannounced_.end(), [&](const Unannounced& entry) {
        return entry.interactor == interactor && entry.interactable == interactable && entry.select == select;
    });
}

// True means that the interactable had not yet been told of the start. The end functions then
// withhold the exit from it, so it never hears an exit without an enter.
bool XRInteractionManager::TakeUnannounced(ObjectId interactor, ObjectId interactable, bool select) {
    auto it = std::find_if(unannounced_.begin(), unannounced_.end(), [&](const Unannounced& entry) {
        return entry.interactor == interactor && entry.interactable == interactable && entry.select == select;
    });
    if (it == unannounced_.end())
        return false;
    unannounced_.erase(it);
    return true;
}

// ---- registration ----

void XRInteractionManager::RegisterInteractor(XRBaseInteractor& interactor) {
    if (!Holds(interactors_, interactor.Id()))
        interactors_.emplace_back(&interactor);
}

void XRInteractionManager::UnregisterInteractor(XRBaseInteractor& interactor) {
    if (!Holds(interactors_, interactor.Id()))
        return;
    {
        // The scope closes before the registry is edited, so only the cancel handlers run with
        // this object marked as leaving.
        LeavingScope leaving(leaving_, &interactor);
        CancelAll(interactor);
    }
    interactor.validTargets_.clear();
    // Looked up again: the cancel handlers may have changed the registry.
    const std::size_t index = IndexOf(interactors_, interactor.Id());
    if (index == interactors_.size())
        return;
    // During a walk the entry is only emptied, as erasing would shift the later ones and make the
    // walk skip one. Compact drops the hole afterwards.
    if (iterating_ > 0) {
        interactors_[index].Reset();
        holes_ = true;
    } else {
        interactors_.erase(interactors_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void XRInteractionManager::RegisterInteractable(XRBaseInteractable& interactable) {
    // A set answers whether it is here: a search of the list would make loading a scene of many
    // interactables quadratic.
    if (!interactableKeys_.insert(KeyOf(interactable)).second)
        return;
    interactables_.emplace_back(&interactable);
    // This list runs parallel to interactables_: the same index means the same object, so the two
    // must grow, shrink and move together. The byte is a copy of WantsProcessing, kept current by
    // ProcessingChanged.
    interactableProcessing_.push_back(interactable.WantsProcessing() ? 1 : 0);
    interactable.colliderKeys_.clear();
    for (const Ref<Collider>& ref : interactable.colliders) {
        Collider* collider = ref.Get();
        if (!collider)
            continue;
        std::uint64_t key = KeyOf(*collider);
        // emplace leaves an existing entry alone, so the first interactable to register a collider
        // keeps it.
        auto [it, inserted] = colliderOwners_.emplace(key, Ref<XRBaseInteractable>(&interactable));
        if (!inserted) {
            XRBaseInteractable* owner = it->second.Get();
            if (!owner) {
                // The owner went without taking its key back: the collider is free.
                it->second = &interactable;
            } else {
                // A collider listed twice by the same interactable gets here too, and is passed
                // over without a warning.
                if (owner != &interactable)
                    Log::Warning(std::string(interactable.TypeName()) + " on '" + interactable.ObjectName() +
                                     "' shares the collider '" + collider->ObjectName() + "' with '" +
                                     owner->ObjectName() + "'; the collider stays with '" +
                                     owner->ObjectName() + "'",
                                 &interactable);
                continue;
            }
        }
        // Only keys this interactable really owns are noted, so unregistering it cannot take a
        // shared collider from the other one.
        interactable.colliderKeys_.push_back(key);
    }
}

void XRInteractionManager::UnregisterInteractable(XRBaseInteractable& interactable) {
    if (!interactableKeys_.contains(KeyOf(interactable)))
        return;
    {
        LeavingScope leaving(leaving_, &interactable);
        CancelAll(interactable);
    }
    // The owner is compared by id because a key may have passed to another interactable once this
    // one stopped resolving; that entry has to stay.
    for (std::uint64_t key : interactable.colliderKeys_)
        if (auto it = colliderOwners_.find(key);
            it != colliderOwners_.end() && it->second.Id() == interactable.Id())
            colliderOwners_.erase(it);
    interactable.colliderKeys_.clear();
    // Takes the object out of the target lists, which ProcessInteractorChanges may be walking
    // right now, so that no hover or selection starts from an old entry.
    for (const Ref<XRBaseInteractor>& entry : interactors_)
        if (XRBaseInteractor* interactor = entry.Get())
            EraseId(interactor->validTargets_, interactable.Id());
    // Searched only now, since a cancel handler may have unregistered the same object already. In
    // that case its key and entry have been dealt with.
    const std::size_t index = IndexOf(interactables_, interactable.Id());
    if (index == interactables_.size())
        return;
    interactableKeys_.erase(KeyOf(interactable));
    // The processing byte stays behind with the hole, so the two lists keep the same length until
    // Compact removes both.
    if (iterating_ > 0) {
        interactables_[index].Reset();
        holes_ = true;
    } else {
        interactables_.erase(interactables_.begin() + static_cast<std::ptrdiff_t>(index));
        interactableProcessing_.erase(interactableProcessing_.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

// Must be called whenever the answer of WantsProcessing changes, because ProcessFrame reads only
// the stored byte. An interactable that is not in the list is ignored; registering reads the
// answer afresh.
void XRInteractionManager::ProcessingChanged(XRBaseInteractable& interactable) {
    const std::size_t index = IndexOf(interactables_, interactable.Id());
    if (index < interactables_.size())
        interactableProcessing_[index] = interactable.WantsProcessing() ? 1 : 0;
}

// A destroyed object can keep its entry until the next Compact, so being listed is not enough.
bool XRInteractionManager::IsRegistered(const XRBaseInteractor& interactor) const {
    return interactor.IsAlive() && Holds(interactors_, interactor.Id());
}

bool XRInteractionManager::IsRegistered(const XRBaseInteractable& interactable) const {
    return interactable.IsAlive() && interactableKeys_.contains(KeyOf(interactable));
}

// Counts entries that still resolve; the list's size would include holes and destroyed objects.
std::size_t XRInteractionManager::InteractorCount() const {
    return static_cast<std::size_t>(
        std::count_if(interactors_.begin(), interactors_.end(),
                      [](const Ref<XRBaseInteractor>& entry) { return bool(entry); }));
}

std::size_t XRInteractionManager::InteractableCount() const {
    return static_cast<std::size_t>(
        std::count_if(interactables_.begin(), interactables_.end(),
                      [](const Ref<XRBaseInteractable>& entry) { return bool(entry); }));
}

// Gives none both for a collider nobody registered and for one whose owner has been destroyed.
XRBaseInteractable* XRInteractionManager::InteractableForCollider(const Collider& collider) const {
    auto it = colliderOwners_.find(KeyOf(collider));
    return it == colliderOwners_.end() ? nullptr : it->second.Get();
}

void XRInteractionManager::Compact() {
    // Entries reset while iterating and entries of destroyed objects alike.
    std::erase_if(interactors_, [](const Ref<XRBaseInteractor>& entry) { return !entry; });
    // Moves the surviving entries down in place and in order, each with its processing byte. With
    // entries A, a hole and C, C moves from index 2 to 1 and both lists shrink to two. It must not
    // run during a walk, whose indices would then point at other objects.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < interactables_.size(); ++i) {
        if (!interactables_[i]) {
            // A destroyed one's entry still carries its id (a reset one's was taken out already).
            if (interactables_[i].Id() != ObjectId{})
                interactableKeys_.erase(KeyOf(interactables_[i].Id()));
            continue;
        }
        interactables_[kept] = interactables_[i];
        interactableProcessing_[kept] = interactableProcessing_[i];
        ++kept;
    }
    interactables_.resize(kept);
    interactableProcessing_.resize(kept);
    holes_ = false;
}

void XRInteractionManager::OnAttach() {
    GetWorld().System<XRInteractionSystem>().Attached(*this);
}

void XRInteractionManager::OnEnable() {
    GetWorld().System<XRInteractionSystem>().Register(*this);
}

void XRInteractionManager::OnDisable() {
    if (auto* system = GetWorld().FindSystem<XRInteractionSystem>())
        system->Unregister(*this);
    // Nothing is processed while disabled, so nothing may stay hovered or selected. Both sides
    // are walked: an interactor destroyed with this manager cannot be reached, but the
    // interactables it held can, and the other way round.
    ++iterating_;
    // Walks by index because a handler may register something and make the vector reallocate. The
    // raised iterating_ keeps unregistrations from shifting entries meanwhile.
    for (std::size_t i = 0; i < interactors_.size(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i].Get())
            CancelAll(*interactor);
    for (std::size_t i = 0; i < interactables_.size(); ++i)
        if (XRBaseInteractable* interactable = interactables_[i].Get())
            CancelAll(*interactable);
    --iterating_;
    // When a handler disables the manager in the middle of ProcessFrame, iterating_ is still above
    // zero here and the outer call does the compacting.
    if (iterating_ == 0 && holes_)
        Compact();
}

// Hands the registered objects that still name this manager to the system as orphans; those that
// have moved to another manager are left as they are. The reference is reset first, so the system
// gets them without a manager.
void XRInteractionManager::OnDestroy() {
    auto* system = GetWorld().FindSystem<XRInteractionSystem>();
    for (const Ref<XRBaseInteractor>& entry : interactors_)
        if (XRBaseInteractor* interactor = entry.Get();
            interactor && interactor->registeredManager_.Id() == Id()) {
            interactor->registeredManager_.Reset();
            interactor->validTargets_.clear();
            if (system)
                system->Orphaned(*interactor);
        }
    for (const Ref<XRBaseInteractable>& entry : interactables_)
        if (XRBaseInteractable* interactable = entry.Get();
            interactable && interactable->registeredManager_.Id() == Id()) {
            interactable->registeredManager_.Reset();
            interactable->colliderKeys_.clear();
            if (system)
                system->Orphaned(*interactable);
        }
    // This may happen inside a handler of a running walk. The loops there compare their index with
    // the current size, so they end once the lists are empty.
    interactors_.clear();
    interactables_.clear();
    interactableProcessing_.clear();
    interactableKeys_.clear();
    colliderOwners_.clear();
    unannounced_.clear();
}

// ---- rules ----

bool XRInteractionManager::PairAllowed(XRBaseInteractor& interactor, XRBaseInteractable& interactable) const {
    // A destroyed manager resolves to none, so it allows nothing any more.
    return Usable(interactor) && Usable(interactable) && interactor.registeredManager_ == this &&
           interactable.registeredManager_ == this &&
           (interactor.interactionLayers & interactable.interactionLayers) != 0;
}

// The shared conditions come first, so neither side is asked about a pair that is disabled,
// registered elsewhere or without a common layer. Layers 0b0011 and 0b0110 share 0b0010 and pass;
// 0b0001 and 0b0110 share none. After that both sides must agree.
bool XRInteractionManager::CanHover(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    return PairAllowed(interactor, interactable) && interactable.IsHoverableBy(interactor) &&
           interactor.CanHover(interactable);
}

bool XRInteractionManager::CanSelect(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    return PairAllowed(interactor, interactable) && interactable.IsSelectableBy(interactor) &&
           interactor.CanSelect(interactable);
}

// ---- changes ----

void XRInteractionManager::SelectEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    // Selecting the same pair again does nothing, so an interactable is never entered twice in an
    // interactor's list.
    if (interactor.IsSelecting(interactable) || !CanSelect(interactor, interactable))
        return;
    if (interactable.selectMode == InteractableSelectMode::Single) {
        // Each exit may run handlers; bound the loop by the selectors there were.
        for (std::size_t guard = interactable.interactorsSelecting_.size();
             guard > 0 && !interactable.interactorsSelecting_.empty(); --guard) {
            // A copy is needed, since EndSelect erases this very entry before it runs the
            // handlers.
            const Ref<XRBaseInteractor> other = interactable.interactorsSelecting_.front();
            EndSelect(other.Get(), other.Id(), &interactable, interactable.Id(), false);
        }
        // The exit handlers may have let another interactor select the object or made this pair
        // invalid. The takeover is then given up, although the earlier selection has already
        // ended.
        if (interactable.IsSelected() || !CanSelect(interactor, interactable))
            return;
    }
    // Has to be read before the new entry is added, after which IsSelected would be true in either
    // case.
    const bool first = !interactable.IsSelected();
    interactor.interactablesSelected_.emplace_back(&interactable);
    interactable.interactorsSelecting_.emplace_back(&interactor);
    // Both lists and this note are complete before the first handler runs, so a handler that asks
    // sees the finished selection and one that ends it is recognised.
    unannounced_.push_back({interactor.Id(), interactable.Id(), true});

    SelectEnterEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactor.OnSelectEntered(args);

    if (!IsUnannounced(interactor.Id(), interactable.Id(), true))
        return; // ended inside the interactor's handler: the interactable hears of neither
    // Either side or this manager destroyed inside the handler: the selection stays unannounced,
    // so that its end, when the destroyed one goes, is not announced either.
    if (!IsAlive() || !interactor.IsAlive() || !interactable.IsAlive())
        return;
    // The note goes before the interactable is called. If its first hook ends the selection,
    // EndSelect then finds it announced and sends the matching exit.
    TakeUnannounced(interactor.Id(), interactable.Id(), true);
    if (first && interactable.IsSelectedBy(interactor))
        interactable.OnFirstSelectEntered(args);
    // Asked again because the first-select hook may have ended the selection or destroyed one of
    // the three.
    if (IsAlive() && interactor.IsAlive() && interactable.IsAlive() && interactable.IsSelectedBy(interactor))
        interactable.OnSelectEntered(args);
}

void XRInteractionManager::SelectExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    EndSelect(&interactor, interactor.Id(), &interactable, interactable.Id(), false);
}

// The ids come separately from the pointers because a destroyed side arrives as none while its
// entry can still be found by id. The entries are erased before any handler runs, so handlers see
// the state after the exit, and a repeated call from one of them finds nothing to end.
void XRInteractionManager::EndSelect(XRBaseInteractor* interactor, ObjectId interactorId,
                                     XRBaseInteractable* interactable, ObjectId interactableId,
                                     bool canceled) {
    const bool inInteractor = interactor && EraseId(interactor->interactablesSelected_, interactableId);
    const bool inInteractable = interactable && EraseId(interactable->interactorsSelecting_, interactorId);
    // The interactor's list says whether the selection exists; without the interactor, the
    // interactable's. A leftover entry on the other side is dropped quietly.
    if (interactor ? !inInteractor : !inInteractable)
        return;
    const bool announced = !TakeUnannounced(interactorId, interactableId, true);
    // Counted over every entry, destroyed ones too: the last exit is the one that empties the
    // list, so a destroyed selector's leftover entry cannot raise it a second time.
    const bool last = interactable && interactable->interactorsSelecting_.empty();

    SelectExitEventArgs args;
    args.interactorObject = interactor;
    args.interactableObject = interactable;
    args.manager = this;
    args.isCanceled = canceled;
    // The interactor is told even when the interactable is not, since its own enter handler has
    // already been called.
    if (Hears(interactor))
        interactor->OnSelectExited(args);
    if (!announced || !Hears(interactable))
        return;
    interactable->OnSelectExited(args);
    // An exit handler may have started a new selection; the object is then held again and the last
    // exit is not raised.
    if (last && Hears(interactable) && !interactable->IsSelected())
        interactable->OnLastSelectExited(args);
}

// Follows the same steps as SelectEnter, but without a takeover: several interactors may hover one
// interactable, and there is no separate hook for the first.
void XRInteractionManager::HoverEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (interactor.IsHovering(interactable) || !CanHover(interactor, interactable))
        return;
    interactor.interactablesHovered_.emplace_back(&interactable);
    interactable.interactorsHovering_.emplace_back(&interactor);
    unannounced_.push_back({interactor.Id(), interactable.Id(), false});
    HoverEnterEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactor.OnHoverEntered(args);
    // As for selections: ended or destroyed inside the handler, the interactable hears of neither.
    if (!IsUnannounced(interactor.Id(), interactable.Id(), false) || !IsAlive() || !interactor.IsAlive() ||
        !interactable.IsAlive())
        return;
    TakeUnannounced(interactor.Id(), interactable.Id(), false);
    if (interactable.IsHoveredBy(interactor))
        interactable.OnHoverEntered(args);
}

void XRInteractionManager::HoverExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    EndHover(&interactor, interactor.Id(), &interactable, interactable.Id(), false);
}

void XRInteractionManager::EndHover(XRBaseInteractor* interactor, ObjectId interactorId,
                                    XRBaseInteractable* interactable, ObjectId interactableId,
                                    bool canceled) {
    // Follows the order of EndSelect: both entries go first, then the interactor hears, then the
    // interactable if it had been told of the start.
    const bool inInteractor = interactor && EraseId(interactor->interactablesHovered_, interactableId);
    const bool inInteractable = interactable && EraseId(interactable->interactorsHovering_, interactorId);
    if (interactor ? !inInteractor : !inInteractable)
        return;
    const bool announced = !TakeUnannounced(interactorId, interactableId, false);
    HoverExitEventArgs args;
    args.interactorObject = interactor;
    args.interactableObject = interactable;
    args.manager = this;
    args.isCanceled = canceled;
    if (Hears(interactor))
        interactor->OnHoverExited(args);
    if (announced && Hears(interactable))
        interactable->OnHoverExited(args);
}

// Changes no list; it only passes the signal on. The selection is checked for each call because
// the handler of an earlier one may have ended it.
void XRInteractionManager::ActivateEnter(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (!interactor.IsAlive() || !interactor.IsSelecting(interactable))
        return;
    ActivateEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactable.OnActivated(args);
}

void XRInteractionManager::ActivateExit(XRBaseInteractor& interactor, XRBaseInteractable& interactable) {
    if (!interactor.IsAlive() || !interactor.IsSelecting(interactable))
        return;
    DeactivateEventArgs args;
    args.interactorObject = &interactor;
    args.interactableObject = &interactable;
    args.manager = this;
    interactable.OnDeactivated(args);
}

// Ends selections before hovers, each marked as cancelled. The guard is the count at the start:
// with two selections at most two are ended, so a handler that selects again on every exit cannot
// keep the loop going.
void XRInteractionManager::CancelAll(XRBaseInteractor& interactor) {
    // Handlers may change the lists: take the last entry until none is left (bounded). An entry
    // whose interactable is gone is dropped with only the interactor told.
    for (std::size_t guard = interactor.interactablesSelected_.size();
         guard > 0 && !interactor.interactablesSelected_.empty(); --guard) {
        const Ref<XRBaseInteractable> entry = interactor.interactablesSelected_.back();
        EndSelect(&interactor, interactor.Id(), entry.Get(), entry.Id(), true);
    }
    for (std::size_t guard = interactor.interactablesHovered_.size();
         guard > 0 && !interactor.interactablesHovered_.empty(); --guard) {
        const Ref<XRBaseInteractable> entry = interactor.interactablesHovered_.back();
        EndHover(&interactor, interactor.Id(), entry.Get(), entry.Id(), true);
    }
}

// The same from the other side. A destroyed interactor is passed as none with its id, and
// EndSelect and EndHover then go by the interactable's own list.
void XRInteractionManager::CancelAll(XRBaseInteractable& interactable) {
    for (std::size_t guard = interactable.interactorsSelecting_.size();
         guard > 0 && !interactable.interactorsSelecting_.empty(); --guard) {
        const Ref<XRBaseInteractor> entry = interactable.interactorsSelecting_.back();
        EndSelect(entry.Get(), entry.Id(), &interactable, interactable.Id(), true);
    }
    for (std::size_t guard = interactable.interactorsHovering_.size();
         guard > 0 && !interactable.interactorsHovering_.empty(); --guard) {
        const Ref<XRBaseInteractor> entry = interactable.interactorsHovering_.back();
        EndHover(entry.Get(), entry.Id(), &interactable, interactable.Id(), true);
    }
}

// ---- the frame ----

void XRInteractionManager::ProcessInteractorChanges(XRBaseInteractor& interactor) {
    // Handlers below may destroy or disable the interactor or this manager: stop at once then.
    auto gone = [&] { return !IsAlive() || !Usable(interactor); };

    // The scratch list is a member so that its memory is reused. Its raw pointers become
    // references before any handler below can destroy a target, and the order is kept, which
    // decides what is selected first.
    targetScratch_.clear();
    interactor.GetValidTargets(targetScratch_);
    interactor.validTargets_.clear();
    for (XRBaseInteractable* target : targetScratch_)
        if (target && target->registeredManager_ == this && PairAllowed(interactor, *target))
            interactor.validTargets_.emplace_back(target);
    targetScratch_.clear();

    // Ended selections and hovers first, newest first. A destroyed interactable's entry ends as
    // cancelled.
    for (std::size_t i = interactor.interactablesSelected_.size(); i-- > 0;) {
        if (gone())
            return;
        // A handler may have removed several entries at once; the index then counts down until it
        // is within the list again.
        if (i >= interactor.interactablesSelected_.size())
            continue;
        // Copied because ending the selection erases the entry, while its id is still needed for
        // the call.
        const Ref<XRBaseInteractable> entry = interactor.interactablesSelected_[i];
        XRBaseInteractable* selected = entry.Get();
        if (!selected)
            EndSelect(&interactor, interactor.Id(), nullptr, entry.Id(), true);
        else if (!interactor.IsSelectActive() || !CanSelect(interactor, *selected))
            EndSelect(&interactor, interactor.Id(), selected, entry.Id(), false);
    }
    // Unlike a selection, a hover also needs its target among the valid ones, so a held object may
    // leave the reach of the hand without being dropped.
    for (std::size_t i = interactor.interactablesHovered_.size(); i-- > 0;) {
        if (gone())
            return;
        if (i >= interactor.interactablesHovered_.size())
            continue;
        const Ref<XRBaseInteractable> entry = interactor.interactablesHovered_[i];
        XRBaseInteractable* hovered = entry.Get();
        if (!hovered)
            EndHover(&interactor, interactor.Id(), nullptr, entry.Id(), true);
        else if (!interactor.IsHoverActive() || !Holds(interactor.validTargets_, entry.Id()) ||
                 !CanHover(interactor, *hovered))
            EndHover(&interactor, interactor.Id(), hovered, entry.Id(), false);
    }

    if (gone())
        return;
    // Hovers start before a selection is tried, so a newly reached target hears of the hover first
    // and can be selected in the same pass.
    if (interactor.IsHoverActive())
        for (std::size_t i = 0; i < interactor.validTargets_.size(); ++i) {
            if (gone())
                return;
            if (XRBaseInteractable* target = interactor.validTargets_[i].Get();
                target && !interactor.IsHovering(*target))
                HoverEnter(interactor, *target);
        }

    if (gone())
        return;
    // Tries the first selectable target in list order, and only while nothing is held. The break
    // follows the attempt even if no selection came of it, so there is at most one attempt per
    // pass.
    if (interactor.IsSelectActive() && interactor.CanStartSelection() && !interactor.HasSelection())
        for (std::size_t i = 0; i < interactor.validTargets_.size(); ++i)
            if (XRBaseInteractable* target = interactor.validTargets_[i].Get();
                target && CanSelect(interactor, *target)) {
                SelectEnter(interactor, *target);
                break;
            }

    if (gone())
        return;
    // If both signals are given at once, activation wins and no deactivation is sent in this pass.
    const bool activate = interactor.ShouldActivate();
    if (!activate && !interactor.ShouldDeactivate())
        return;
    for (std::size_t i = 0; i < interactor.interactablesSelected_.size(); ++i) {
        if (gone())
            return;
        XRBaseInteractable* selected = interactor.interactablesSelected_[i].Get();
        if (!selected)
            continue;
        if (activate)
            ActivateEnter(interactor, *selected);
        else
            ActivateExit(interactor, *selected);
    }
}

void XRInteractionManager::ProcessFrame(UpdatePhase phase) {
    if (!IsAlive())
        return;
    ++iterating_;
    // Interactors and interactables registered during the phase take part from the next one.
    const std::size_t interactorCount = interactors_.size();
    // All interactors are preprocessed before the first one's changes are worked out, so no
    // interactor acts while a later one still has its state from before the phase.
    for (std::size_t i = 0; i < interactorCount && i < interactors_.size() && IsAlive(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i].Get(); interactor && Usable(*interactor))
            interactor->PreprocessInteractor(phase);
    if (phase == UpdatePhase::Dynamic)
        for (std::size_t i = 0; i < interactorCount && i < interactors_.size() && IsAlive(); ++i)
            if (XRBaseInteractor* interactor = interactors_[i].Get(); interactor && Usable(*interactor))
                ProcessInteractorChanges(*interactor);
    for (std::size_t i = 0; i < interactorCount && i < interactors_.size() && IsAlive(); ++i)
        if (XRBaseInteractor* interactor = interactors_[i].Get(); interactor && Usable(*interactor))
            interactor->ProcessInteractor(phase);
    const std::size_t interactableCount = interactables_.size();
    // Only those that have work to do are called: an idle grab item (most of a room's) costs
    // one byte read here. Only a call can destroy this manager, so it is checked before each.
    for (std::size_t i = 0; i < interactableCount && i < interactables_.size(); ++i) {
        // Read at the moment of the visit: an object grabbed by the changes above has had its byte
        // set through ProcessingChanged and so already follows the hand in this same Dynamic
        // phase.
        if (!interactableProcessing_[i])
            continue;
        if (!IsAlive())
            break;
        if (XRBaseInteractable* interactable = interactables_[i].Get(); interactable && Usable(*interactable))
            interactable->ProcessInteractable(phase);
    }
    --iterating_;
    // Only the outermost walk may compact. A nested OnDisable raises iterating_ to 2 and brings it
    // back to 1, leaving its holes to this check.
    if (iterating_ == 0 && holes_)
        Compact();
}

void XRInteractionManager::Reflect(TypeBuilder<XRInteractionManager>& type) {
    type.SinglePerObject();
}

} // namespace bl
