/*
 * Reads Bullet's contact points into sorted records, groups them by pair key, and turns the
 * difference from the pairs touching before into enter, stay and exit calls on components.
 * CollectContacts comes first, BuildReports second and Deliver last, because reports carry index
 * ranges into contacts_, which the next collection clears. Collecting and building each have a
 * full and an incremental form; readAll_, set while collecting, makes both use the same one.
 * pairs_ and counts_ carry over between steps and must stay sorted by key, since both are binary
 * searched.
 */
#include "engine/physics/ContactReporter.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BulletConversions.h"

#include <algorithm>

namespace bl::physics {

namespace {

/// Solid colliders closer than this count as touching (metres).
constexpr float ContactOffset = 0.01f;

/// Calls `call` on each enabled component of an active object; tolerates hooks that add, destroy
/// or disable components meanwhile.
template <class F> void Notify(GameObject* object, F&& call) {
    if (!object || object->IsDestroyed() || !object->ActiveInHierarchy())
        return;
    // Size and element are read again each round, because a hook that adds a component may grow
    // the list while it is being walked.
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        // An earlier component's hook may have destroyed or deactivated the object itself.
        if (object->IsDestroyed() || !object->ActiveInHierarchy())
            return;
        Component* component = object->Components()[i].get();
        if (!component->IsDestroyed() && component->Enabled())
            call(*component);
    }
}

} // namespace

ContactReporter::ContactReporter(PhysicsState& state) : state_(state) {
    pairs_.reserve(64);
    nextPairs_.reserve(64);
    contacts_.reserve(256);
    reports_.reserve(64);
    counts_.reserve(64);
    changedKeys_.reserve(64);
    collision_.contacts.reserve(16);
}

// The lower slot sits from bit 33 up, the higher from bit 1, the trigger flag in bit 0: slots 2
// and 5 as a trigger give (2 << 33) + 10 + 1. Sorting by key therefore sorts by lower slot, then
// higher. Both slots must be non-negative and lo < hi, so hi is at least 1 and no real key equals
// 0, the dispatcher's mark for a point that does not count.
std::uint64_t ContactReporter::PairKey(int lo, int hi, bool trigger) {
    return (static_cast<std::uint64_t>(lo) << 33) | (static_cast<std::uint64_t>(hi) << 1) |
           (trigger ? 1u : 0u);
}

// An object's own user index names its collider directly; otherwise the second index names a body,
// and `part` picks among its solids. With solids {4, 9}, part 1 gives 9, while a part outside the
// list, such as -1, falls back to 4. The result is -1 when nothing can be named.
int ContactReporter::ColliderOfContact(const btCollisionObject* object, int part) const {
    if (object->getUserIndex() >= 0)
        return object->getUserIndex();
    const int body = object->getUserIndex2();
    if (body < 0 || body >= static_cast<int>(state_.bodies.size()))
        return -1;
    const std::vector<int>& solids = state_.bodies[body].solids;
    if (solids.empty())
        return -1;
    return part >= 0 && part < static_cast<int>(solids.size()) ? solids[part] : solids[0];
}

bool ContactReporter::ReadPoint(const btPersistentManifold& manifold, int index, ManifoldContact& out) const {
    const btManifoldPoint& point = manifold.getContactPoint(index);
    int a = ColliderOfContact(manifold.getBody0(), point.m_index0);
    int b = ColliderOfContact(manifold.getBody1(), point.m_index1);
    // Must come before the records are indexed below, since -1 is no valid slot. Two parts that
    // resolve to the same collider make no pair.
    if (a < 0 || b < 0 || a == b)
        return false;
    const bool trigger = state_.colliders[a].trigger || state_.colliders[b].trigger;
    // At a distance of 0.005 a solid pair counts as touching, but a trigger pair does not: it
    // needs contact or overlap.
    if (point.getDistance() > (trigger ? 0.0f : ContactOffset))
        return false;
    if (!trigger && !state_.IsDynamic(a) && !state_.IsDynamic(b))
        return false;
    // The manifold's normal points from its second object towards its first.
    Vector3 normal = FromBullet(point.m_normalWorldOnB);
    // Slots are put in ascending order so that a pair has one key whichever way Bullet lists it.
    // With slots 7 and 3 the normal points from 3 towards 7; after the swap a is 3 and b is 7, so
    // it is negated to keep pointing from b towards a.
    if (a > b) {
        std::swap(a, b);
        normal = -normal;
    }
    out.key = PairKey(a, b, trigger);
    // Bullet's order: manifolds by index, then their points.
    out.order = manifold.m_index1a * MANIFOLD_CACHE_SIZE + index;
    out.a = a;
    out.b = b;
    out.trigger = trigger;
    // The midpoint of the two surface points, which is the same whichever side comes first.
    out.point = (FromBullet(point.getPositionWorldOnA()) + FromBullet(point.getPositionWorldOnB())) * 0.5f;
    out.normal = normal;
    out.separation = point.getDistance();
    return true;
}

void ContactReporter::CollectContacts() {
    contacts_.clear();
    readAll_ = state_.structureVersion != seenStructure_;
    if (readAll_)
        CollectAll();
    else
        CollectTouched();
    // Brings each pair's points together in one run, which the contact ranges and the searches by
    // key rely on. std::sort is not stable, so `order` breaks the ties.
    std::sort(contacts_.begin(), contacts_.end(), [](const ManifoldContact& x, const ManifoldContact& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });
    // After a full read contacts_ holds every counted point, so the run lengths are the counts:
    // keys 10, 10, 14 give {10, 2} and {14, 1}, already sorted. The incremental read adjusts
    // counts_ itself.
    if (readAll_) {
        counts_.clear();
        for (const ManifoldContact& contact : contacts_)
            if (counts_.empty() || counts_.back().key != contact.key)
                counts_.push_back({contact.key, 1});
            else
                ++counts_.back().count;
        seenStructure_ = state_.structureVersion;
    }
}

void ContactReporter::CollectAll() {
    ContactDispatcher& dispatcher = state_.dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        ContactDispatcher::Entry& entry = dispatcher.EntryOf(manifold);
        entry.keys.fill(0);
        // Cleared together with the touched list below: MarkTouched skips a manifold whose flag is
        // set, so a flag left behind would keep it off the list from then on.
        entry.touched = false;
        for (int j = 0; j < manifold.getNumContacts(); ++j) {
            ManifoldContact contact;
            if (ReadPoint(manifold, j, contact)) {
                // Remembered so that a later incremental read, or the manifold's release, can take
                // back exactly what was counted here.
                entry.keys[j] = contact.key;
                contacts_.push_back(contact);
            }
        }
    }
    // These changes are already covered by the full read. Left in place, the released keys would
    // be subtracted next step from counts that never included them.
    dispatcher.Touched().clear();
    dispatcher.ReleasedKeys().clear();
}

// Takes back what each changed manifold counted before, then counts its present points. If a
// manifold goes from two points of a key to three, the count drops by 2 and rises by 3; the key is
// listed as changed, and BuildChangedReports decides whether the pair began, went on or ended.
void ContactReporter::CollectTouched() {
    ContactDispatcher& dispatcher = state_.dispatcher;
    changedKeys_.clear();
    for (std::uint64_t key : dispatcher.ReleasedKeys()) {
        AddCount(key, -1);
        changedKeys_.push_back(key);
    }
    dispatcher.ReleasedKeys().clear();
    for (btPersistentManifold* manifold : dispatcher.Touched()) {
        if (!manifold)
            continue; // released since
        ContactDispatcher::Entry& entry = dispatcher.EntryOf(*manifold);
        entry.touched = false;
        for (std::uint64_t& key : entry.keys)
            if (key) {
                AddCount(key, -1);
                changedKeys_.push_back(key);
                // Zeroed so that a point that no longer counts is not subtracted again next time.
                key = 0;
            }
        for (int j = 0; j < manifold->getNumContacts(); ++j) {
            ManifoldContact contact;
            if (ReadPoint(*manifold, j, contact)) {
                entry.keys[j] = contact.key;
                AddCount(contact.key, 1);
                changedKeys_.push_back(contact.key);
                contacts_.push_back(contact);
            }
        }
    }
    dispatcher.Touched().clear();
    // Sorted for the walk in key order in BuildChangedReports. Repeats must go, because pairs_ is
    // updated only after that walk and a key seen twice would be reported twice.
    std::sort(changedKeys_.begin(), changedKeys_.end());
    changedKeys_.erase(std::unique(changedKeys_.begin(), changedKeys_.end()), changedKeys_.end());
}

// Keeps counts_ sorted and free of zero counts: the last point of a key erases its entry, and a
// new key is inserted at its place in the order. Taking from a key that is not listed does
// nothing.
void ContactReporter::AddCount(std::uint64_t key, int delta) {
    auto it = std::lower_bound(counts_.begin(), counts_.end(), key,
                               [](const KeyCount& entry, std::uint64_t k) { return entry.key < k; });
    if (it != counts_.end() && it->key == key) {
        it->count += delta;
        if (it->count <= 0)
            counts_.erase(it);
    } else if (delta > 0) {
        counts_.insert(it, {key, delta});
    }
}

int ContactReporter::CountOf(std::uint64_t key) const {
    auto it = std::lower_bound(counts_.begin(), counts_.end(), key,
                               [](const KeyCount& entry, std::uint64_t k) { return entry.key < k; });
    return it != counts_.end() && it->key == key ? it->count : 0;
}

ContactReporter::TouchingPair ContactReporter::MakePair(const ManifoldContact& first, int contactBegin,
                                                        int contactCount) const {
    TouchingPair pair;
    pair.key = first.key;
    pair.a = first.a;
    pair.b = first.b;
    pair.trigger = first.trigger;
    // The refs go along with the slots so that Deliver can check that each slot still belongs to
    // the same collider.
    pair.refA = state_.colliders[first.a].ref;
    pair.refB = state_.colliders[first.b].ref;
    pair.contactBegin = contactBegin;
    pair.contactCount = contactCount;
    return pair;
}

void ContactReporter::BuildReports() {
    if (readAll_)
        BuildAllReports();
    else
        BuildChangedReports();
}

// Makes one pair of each run of equal keys, then merges the old and new lists, both sorted. Old
// keys {10, 15} against new {15, 20} give Exit 10, Stay 15 and Enter 20; 15 is odd and so a
// trigger pair.
void ContactReporter::BuildAllReports() {
    nextPairs_.clear();
    for (std::size_t i = 0; i < contacts_.size();) {
        std::size_t end = i;
        while (end < contacts_.size() && contacts_[end].key == contacts_[i].key)
            ++end;
        nextPairs_.push_back(MakePair(contacts_[i], static_cast<int>(i), static_cast<int>(end - i)));
        i = end;
    }
    reports_.clear();
    std::size_t oldIndex = 0, newIndex = 0;
    while (oldIndex < pairs_.size() || newIndex < nextPairs_.size()) {
        if (newIndex >= nextPairs_.size() ||
            (oldIndex < pairs_.size() && pairs_[oldIndex].key < nextPairs_[newIndex].key)) {
            // The old pair's contact range refers to an earlier step's contacts_; Deliver reads no
            // contacts for an exit.
            reports_.push_back({Phase::Exit, pairs_[oldIndex++]});
        } else if (oldIndex >= pairs_.size() || nextPairs_[newIndex].key < pairs_[oldIndex].key) {
            reports_.push_back({Phase::Enter, nextPairs_[newIndex++]});
        } else {
            // Solid pairs that go on touching get no report, as Dispatch has no call for them.
            if (nextPairs_[newIndex].trigger)
                reports_.push_back({Phase::Stay, nextPairs_[newIndex]});
            ++oldIndex;
            ++newIndex;
        }
    }
    pairs_.swap(nextPairs_);
    CountTriggerPairs();
}

void ContactReporter::BuildChangedReports() {
    // The same reports as comparing every pair, in the same key order: pairs whose count did not
    // change went on touching (or not), and only trigger pairs report going on.
    reports_.clear();
    auto byKey = [](const TouchingPair& pair, std::uint64_t key) { return pair.key < key; };
    std::size_t changed = 0;
    auto reportChange = [&](std::uint64_t key) {
        auto old = std::lower_bound(pairs_.begin(), pairs_.end(), key, byKey);
        const bool was = old != pairs_.end() && old->key == key;
        const bool now = CountOf(key) > 0;
        if (was && !now) {
            reports_.push_back({Phase::Exit, *old});
        } else if (now && !was) {
            // A pair that was not touching has its points in manifolds read this step, so its
            // whole run is found in contacts_.
            auto first = std::lower_bound(
                contacts_.begin(), contacts_.end(), key,
                [](const ManifoldContact& contact, std::uint64_t k) { return contact.key < k; });
            auto last = first;
            while (last != contacts_.end() && last->key == key)
                ++last;
            if (first == last)
                return; // counted by no contact read this step: cannot begin now
            reports_.push_back({Phase::Enter, MakePair(*first, static_cast<int>(first - contacts_.begin()),
                                                       static_cast<int>(last - first))});
        } else if (was && now && old->trigger) {
            // The old record's contact range is out of date by now, but Deliver reads contacts
            // only for solid pairs.
            reports_.push_back({Phase::Stay, *old});
        }
    };
    // Trigger pairs that go on touching report each step; a room of resting solids has none to
    // look for.
    for (std::size_t i = 0; triggerPairs_ > 0 && i < pairs_.size(); ++i) {
        const TouchingPair& pair = pairs_[i];
        if (!pair.trigger)
            continue;
        // Changed keys below this pair go first, to keep the reports in key order. With changed
        // keys 6 and 11 and trigger pairs 9 and 11, key 6 is handled first, 9 reports Stay, and 11
        // goes through reportChange, since it may have ended.
        while (changed < changedKeys_.size() && changedKeys_[changed] < pair.key)
            reportChange(changedKeys_[changed++]);
        if (changed < changedKeys_.size() && changedKeys_[changed] == pair.key)
            reportChange(changedKeys_[changed++]);
        else
            reports_.push_back({Phase::Stay, pair});
    }
    // The keys after the last trigger pair, or all of them when there is no trigger pair.
    while (changed < changedKeys_.size())
        reportChange(changedKeys_[changed++]);
    // Bring the touching pairs up to date with what was reported.
    for (const PairReport& report : reports_) {
        // Done only now because the walk above holds positions in pairs_. An exit's key is sure to
        // be found, since its report was copied from there and each key is reported at most once.
        auto at = std::lower_bound(pairs_.begin(), pairs_.end(), report.pair.key, byKey);
        if (report.phase == Phase::Exit) {
            pairs_.erase(at);
            triggerPairs_ -= report.pair.trigger ? 1 : 0;
        } else if (report.phase == Phase::Enter) {
            pairs_.insert(at, report.pair);
            triggerPairs_ += report.pair.trigger ? 1 : 0;
        }
    }
}

// A full recount for when pairs_ was replaced or pruned. The number must be right, as zero makes
// BuildChangedReports skip the search for lasting trigger pairs.
void ContactReporter::CountTriggerPairs() {
    triggerPairs_ = static_cast<int>(
        std::count_if(pairs_.begin(), pairs_.end(), [](const TouchingPair& pair) { return pair.trigger; }));
}

// Overwrites every field, since Deliver reuses one record for report after report.
void ContactReporter::Describe(Collision& out, Collider& other, Rigidbody* otherBody,
                               const Vector3& relativeVelocity) {
    out.collider = &other;
    out.rigidbody = otherBody;
    out.gameObject = &other.GetGameObject();
    out.relativeVelocity = relativeVelocity;
    out.contacts.clear();
}

void ContactReporter::Dispatch(Phase phase, bool trigger, Collider& self, GameObject* bodyObject,
                               Collider& other, const Collision* collision) {
    Ref<GameObject> selfObject(&self.GetGameObject());
    // Left null when the body's object is the collider's own, so that its components do not hear
    // the report twice. Refs are used because a hook on the first receiver may destroy the second.
    Ref<GameObject> bodyRef(bodyObject != &self.GetGameObject() ? bodyObject : nullptr);
    Ref<Collider> otherRef(&other);
    for (int receiverIndex = 0; receiverIndex < 2; ++receiverIndex) {
        GameObject* receiver = receiverIndex == 0 ? selfObject.Get() : bodyRef.Get();
        if (!receiver)
            continue;
        Notify(receiver, [&](Component& component) {
            // A hook may have destroyed the other side; its memory lives to the end of the
            // frame, but it no longer takes part (its exit comes when it leaves).
            if (!otherRef && phase != Phase::Exit)
                return;
            // Trigger hooks get the other collider itself; `collision` is dereferenced only for
            // solid pairs and must not be null then.
            if (trigger) {
                if (phase == Phase::Enter)
                    component.OnTriggerEnter(other);
                else if (phase == Phase::Stay)
                    component.OnTriggerStay(other);
                else
                    component.OnTriggerExit(other);
            } else if (phase == Phase::Enter) {
                component.OnCollisionEnter(*collision);
            } else if (phase == Phase::Exit) {
                component.OnCollisionExit(*collision);
            }
        });
    }
}

void ContactReporter::Deliver() {
    for (std::size_t i = 0; i < reports_.size(); ++i) {
        const PairReport report = reports_[i];
        for (int side = 0; side < 2; ++side) {
            // Looked up again for each side, because the hooks of the first side may have ended
            // the pair before the second hears of it.
            Collider* a = report.pair.refA.Get();
            Collider* b = report.pair.refB.Get();
            // A hook may have ended the pair already (its exit went out then).
            if (!state_.Registered(a, report.pair.a) || !state_.Registered(b, report.pair.b))
                break;
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            const int selfSlot = side == 0 ? report.pair.a : report.pair.b;
            const int otherSlot = side == 0 ? report.pair.b : report.pair.a;
            if (!report.pair.trigger) {
                // Velocity is this side's minus the other's, so the two sides get opposite signs:
                // 3 against 1 along an axis reads 2 on one side and -2 on the other.
                Describe(collision_, *other, state_.RigidbodyOf(otherSlot),
                         state_.ContactVelocityOf(selfSlot) - state_.ContactVelocityOf(otherSlot));
                if (report.phase != Phase::Exit)
                    for (int c = report.pair.contactBegin;
                         c < report.pair.contactBegin + report.pair.contactCount; ++c) {
                        const ManifoldContact& contact = contacts_[c];
                        // The stored normal points from b towards a, which suits side 0, where a
                        // is the receiver. Side 1 gets it negated, so that it again points towards
                        // the receiver.
                        collision_.contacts.push_back({contact.point,
                                                       side == 0 ? contact.normal : -contact.normal, self,
                                                       other, contact.separation});
                    }
            }
            // A hook may end other pairs from in here; EndPairsOf fills a record of its own, so
            // collision_ stays intact for the components still to be called.
            Dispatch(report.phase, report.pair.trigger, *self, state_.BodyObjectOf(selfSlot), *other,
                     &collision_);
        }
    }
}

// Removes the pairs before any exit goes out, so a hook that ends pairs in turn cannot find them
// again. The caller gets copies, which stay valid if pairs_ changes meanwhile. Every pair is
// checked because the slot may be on either side, and the removal keeps the key order.
std::vector<ContactReporter::TouchingPair> ContactReporter::TakePairsOf(int colliderSlot) {
    std::vector<TouchingPair> ended;
    for (const TouchingPair& pair : pairs_)
        if (pair.a == colliderSlot || pair.b == colliderSlot)
            ended.push_back(pair);
    std::erase_if(
        pairs_, [colliderSlot](const TouchingPair& p) { return p.a == colliderSlot || p.b == colliderSlot; });
    CountTriggerPairs();
    return ended;
}

} // namespace bl::physics
