#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cassert>

namespace bl {
World::World(std::uint32_t seed) : random_(seed), ownTrace_(this), scenes_(*this) {
    for (auto& list : hookLists_)
        list.reserve(1024);
    pendingStart_.reserve(256);
    startingNow_.reserve(256);
    systems_.reserve(16);
}

World::World(const PluginList& plugins, std::uint32_t seed) : World(seed) {
    // Every plugin's systems now, so that the order of the phases is SystemOrder and nothing
    // else; the order of installation breaks ties.
    for (const Plugin* plugin : plugins)
        if (plugin)
            Install(*plugin);
}

void World::UseTrace(Trace& trace) {
    trace_ = &trace;
    trace.SetWorld(this);
}

void World::Install(const Plugin& plugin) {
    if (std::find(installed_.begin(), installed_.end(), &plugin) != installed_.end())
        return;
    installed_.push_back(&plugin);
    if (plugin.registerTypes)
        TypeRegistry::Get().RegisterOnce(plugin.name, plugin.registerTypes);
    if (plugin.install)
        plugin.install(*this);
}

WorldSystem* World::FindSystemByType(std::type_index type) const {
    for (const auto& entry : systems_)
        if (entry.type == type)
            return entry.system.get();
    return nullptr;
}

void World::InsertSystem(SystemEntry entry) {
    auto at = std::upper_bound(systems_.begin(), systems_.end(), entry.order,
                               [](int order, const SystemEntry& e) { return order < e.order; });
    systems_.insert(at, std::move(entry));
}

void World::WarnDeferred(bool& warned, const char* call, const char* instead) {
    if (warned)
        return;
    warned = true;
    Log::Warning(std::string(call) + " was called inside a frame, where freeing at once could pull memory from "
                 "under its caller: it is deferred to the end of the frame. Call " + instead + " instead.");
}

World::~World() {
    // Objects go first so that their components can still unregister from the systems. Each root
    // goes in turn, its destroy hooks running before the next root's as if it were destroyed on
    // its own. Destroy hooks may destroy other roots or make new ones, so walk the live list by
    // index (new roots join its end) until a walk finds no root left. The memory of them all is
    // freed once at the end: freeing after each root would scan every object once per root.
    for (bool destroyedAny = true; destroyedAny;) {
        destroyedAny = false;
        for (std::size_t i = 0; i < roots_.size(); ++i) {
            if (roots_[i]->destroyed_)
                continue;
            destroyedAny = true;
            Destroy(roots_[i]);
            FlushDestroyed(/*free=*/false);
        }
    }
    FlushDestroyed();
    roots_.clear(); // before the memory goes: systems going next may still walk the roots
    objects_.clear();
    // Services after the objects, whose destroy hooks may still unregister from them.
    while (!services_.empty())
        services_.pop_back();
    while (!systems_.empty())
        systems_.pop_back();
}

GameObject& World::CreateObject(const std::string& name, Scene scene) {
    if (!scene.IsValid())
        scene = scenes_.ActiveScene();
    if (!scene.IsValid())
        scene = scenes_.CreateScene("Untitled");
    auto object = std::make_unique<GameObject>(name);
    GameObject& result = *object;
    result.world_ = this;
    result.inWorld_ = true;
    result.sceneId_ = scene.id;
    objects_.push_back(std::move(object));
    roots_.push_back(&result);
    result.RefreshActiveInHierarchy(true);
    return result;
}

std::unique_ptr<GameObject> World::CreateDetachedObject(const std::string& name) {
    auto object = std::make_unique<GameObject>(name);
    object->world_ = this;
    return object;
}

void World::Adopt(std::vector<std::unique_ptr<GameObject>> objects, Scene scene) {
    std::vector<GameObject*> newRoots;
    for (auto& object : objects) {
        object->world_ = this;
        object->inWorld_ = true;
        if (!object->GetTransform().Parent()) {
            object->sceneId_ = scene.id;
            newRoots.push_back(object.get());
            roots_.push_back(object.get());
        }
        objects_.push_back(std::move(object));
    }
    for (GameObject* root : newRoots)
        if (!root->IsDestroyed())
            root->RefreshActiveInHierarchy(true);
}

void World::KeepAcrossLoads(GameObject& object) {
    GameObject& root = object.GetTransform().Root().GetGameObject();
    root.sceneId_ = scenes_.PersistentScene().id;
}

bool World::IsInLoadedScene(const GameObject& root) const {
    const SceneManager::Record* record = scenes_.Find(root.sceneId_);
    return record && record->loaded;
}

void World::RootsChanged(GameObject& object, bool isRoot) {
    auto it = std::find(roots_.begin(), roots_.end(), &object);
    if (isRoot && it == roots_.end())
        roots_.push_back(&object);
    else if (!isRoot && it != roots_.end())
        roots_.erase(it);
}

void World::RootsOf(int sceneId, std::vector<GameObject*>& out) const {
    for (GameObject* root : roots_)
        if (root->sceneId_ == sceneId && !root->IsDestroyed())
            out.push_back(root);
}

GameObject* World::FindWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    ForEachObject(
        [&](GameObject& object) {
            if (!found && object.Tag() == tag)
                found = &object;
        },
        false);
    return found;
}

void World::FindAllWithTag(const std::string& tag, std::vector<GameObject*>& out) const {
    ForEachObject(
        [&](GameObject& object) {
            if (object.Tag() == tag)
                out.push_back(&object);
        },
        false);
}

GameObject* World::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (root->IsDestroyed() || !root->ActiveInHierarchy() || root->Name() != rootName ||
            !IsInLoadedScene(*root))
            continue;
        if (slash == std::string_view::npos)
            return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1));
            t && t->GetGameObject().ActiveInHierarchy())
            return &t->GetGameObject();
    }
    return nullptr;
}

// ---- lifecycle ----

void World::ActivateComponent(Component& c) {
    if (c.destroyed_ || &c == c.gameObject_->transform_)
        return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    if (c.enabled_ && !c.live_ && !c.destroyed_ && c.gameObject_->ActiveInHierarchy()) {
        ComponentBecameLive(c);
        if (!c.started_)
            pendingStart_.push_back(Ref<Component>(&c));
        c.OnEnable();
    }
}

void World::DeactivateComponent(Component& c, bool endSequences) {
    if (c.live_) {
        ComponentLeftLive(c);
        c.OnDisable();
    }
    if (endSequences)
        sequences_.StopAllOwnedBy(c.Id());
}

void World::ComponentBecameLive(Component& c) {
    c.live_ = true;
    AddToHookLists(c);
}

void World::ComponentLeftLive(Component& c) {
    c.live_ = false;
    RemoveFromHookLists(c);
    c.pausedHooks_ = 0;
}

void World::AddToHookLists(Component& c, std::uint8_t hooks) {
    const int wanted = c.frameHooks_ & hooks & ~c.pausedHooks_;
    for (int list = 0; list < 3; ++list) {
        if (!(wanted & (1 << list)))
            continue;
        c.hookSlots_[list] = static_cast<int>(hookLists_[list].size());
        hookLists_[list].push_back(&c);
    }
}

void World::RemoveFromHookLists(Component& c, std::uint8_t hooks) {
    for (int list = 0; list < 3; ++list) {
        if (!(hooks & (1 << list)))
            continue;
        const int slot = c.hookSlots_[list];
        auto& entries = hookLists_[list];
        if (slot >= 0 && slot < static_cast<int>(entries.size()) && entries[slot] == &c) {
            entries[slot] = nullptr;
            hookHoles_[list] = true;
        }
        c.hookSlots_[list] = -1;
    }
}

void World::CompactLive() {
    for (int list = 0; list < 3; ++list) {
        if (!hookHoles_[list])
            continue;
        auto& entries = hookLists_[list];
        std::size_t write = 0;
        for (std::size_t read = 0; read < entries.size(); ++read) {
            if (Component* c = entries[read]) {
                c->hookSlots_[list] = static_cast<int>(write);
                entries[write++] = c;
            }
        }
        entries.resize(write);
        hookHoles_[list] = false;
    }
}

void World::RunPendingStarts() {
    // Components enabled by another's start also start this frame.
    while (!pendingStart_.empty()) {
        startingNow_.swap(pendingStart_);
        for (const Ref<Component>& ref : startingNow_) {
            Component* c = ref.Get();
            if (!c || c->started_ || !c->live_)
                continue;
            c->started_ = true;
            c->OnStart();
        }
        startingNow_.clear();
    }
}

// ---- destruction ----

void World::MarkDestroyed(GameObject& object) {
    object.destroyed_ = true;
    for (auto& component : object.components_) {
        component->destroyed_ = true;
        component->Retire();
    }
    object.Retire();
    for (Transform* child : object.transform_->Children())
        MarkDestroyed(child->GetGameObject());
}

void World::Destroy(Object* object) {
    if (!object)
        return;
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) {
        if (gameObject->destroyed_)
            return;
        MarkDestroyed(*gameObject);
        destroyQueue_.push_back(gameObject);
        return;
    }
    auto* component = dynamic_cast<Component*>(object);
    if (!component) {
        object->DestroyRequested(false); // an asset: it releases itself
        return;
    }
    if (component->destroyed_)
        return;
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("A Transform cannot be destroyed on its own; destroy its game object instead", component);
        return;
    }
    component->destroyed_ = true;
    component->Retire();
    componentDestroyQueue_.push_back(component);
}

void World::DestroyImmediate(Object* object) {
    if (!object)
        return;
    if (!dynamic_cast<GameObject*>(object) && !dynamic_cast<Component*>(object)) {
        object->DestroyRequested(true);
        return;
    }
    if (frameDepth_ > 0) {
        WarnDeferred(warnedDestroyImmediate_, "DestroyImmediate", "Destroy");
        Destroy(object);
        return;
    }
    Destroy(object);
    FlushDestroyed();
}

void World::FinishDestroy(Component& c) {
    DeactivateComponent(c, true);
    if (c.created_)
        c.OnDestroy();
    GameObject& owner = *c.gameObject_;
    auto& list = owner.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end())
        list.erase(it);
}

void World::RunDestroyHooks(GameObject& object) {
    // Disable everything below first, then run the destroy hooks, parents before children.
    object.activeSelf_ = false;
    object.destroyed_ = false; // let the refresh see the change
    object.RefreshActiveInHierarchy(false);
    object.destroyed_ = true;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        // Indices: a destroy hook may add a component to its dying object.
        for (std::size_t i = 0; i < current->components_.size(); ++i) {
            Component* component = current->components_[i].get();
            if (component == current->transform_)
                continue;
            sequences_.StopAllOwnedBy(component->Id());
            if (component->live_)
                DeactivateComponent(*component, true);
            if (component->created_) {
                component->created_ = false;
                component->OnDestroy();
            }
        }
        const auto& children = current->transform_->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetGameObject());
    }
}

void World::Release(GameObject& object, std::vector<Transform*>& parents) {
    if (!object.inWorld_)
        return; // went with an ancestor of the same batch
    // A parent that stays loses its children once per batch (ReleaseBatch), not one erase per
    // child, which would cost the square of its children.
    if (Transform* parent = object.transform_->Parent())
        parents.push_back(parent);
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        current->inWorld_ = false;
        for (Transform* child : current->transform_->Children())
            if (child->GetGameObject().inWorld_) // one released before with its own subtree
                stack.push_back(&child->GetGameObject());
    }
}

void World::ReleaseBatch(const std::vector<GameObject*>& objects) {
    std::vector<Transform*> parents;
    for (GameObject* object : objects)
        Release(*object, parents);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (Transform* parent : parents) {
        if (!parent->GetGameObject().inWorld_)
            continue; // went in the same batch, with its whole subtree
        std::erase_if(parent->children_, [](Transform* child) {
            if (child->GetGameObject().inWorld_)
                return false;
            child->parent_ = nullptr;
            return true;
        });
    }
}

void World::FlushDestroyed(bool free) {
    // Destroy hooks may destroy more; keep going until both queues are empty. Within one batch
    // every hook runs before any object is freed, so hooks may still reach (but no longer
    // resolve references to) the other objects going with them. A hook's DestroyImmediate joins
    // the queues instead of starting a flush of its own. The released objects are freed once at
    // the end, one pass over the world however many batches the hooks made.
    ++frameDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{frameDepth_};
    bool released = false;
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Component*> components;
        components.swap(componentDestroyQueue_);
        for (Component* c : components) {
            // Skip components whose object is being destroyed as well: the object takes them.
            if (c->gameObject_->destroyed_)
                continue;
            FinishDestroy(*c);
        }
        std::vector<GameObject*> objects;
        objects.swap(destroyQueue_);
        for (GameObject* object : objects)
            if (object->inWorld_)
                RunDestroyHooks(*object);
        if (objects.empty())
            continue;
        ReleaseBatch(objects);
        released = true;
    }
    if (!released || !free)
        return;
    std::erase_if(roots_, [](GameObject* root) { return !root->inWorld_ && root->destroyed_; });
    std::erase_if(objects_,
                  [](const std::unique_ptr<GameObject>& p) { return !p->inWorld_ && p->destroyed_; });
}

void World::UnloadSceneObjects(int sceneId) {
    // Disable and destroy hooks may make objects in the scene being unloaded; take those too.
    std::vector<GameObject*> roots;
    for (int pass = 0; pass < 16; ++pass) {
        roots.clear();
        RootsOf(sceneId, roots);
        if (roots.empty())
            return;
        for (GameObject* root : roots)
            Destroy(root);
        FlushDestroyed();
    }
}

void World::DestroyAfter(Object* object, double seconds) {
    if (!object)
        return;
    scheduledDestroys_.push_back({Ref<Object>(object), clock_.time + seconds});
}

void World::RunScheduledDestroys() {
    if (scheduledDestroys_.empty())
        return;
    // Game time sums float frame steps; a wait counts as over this close to its end, as the timed
    // sequences' waits do.
    constexpr double Tolerance = 1e-5;
    const double now = clock_.time;
    // By index: a destroy hook may schedule another destruction.
    for (std::size_t i = 0; i < scheduledDestroys_.size();) {
        if (scheduledDestroys_[i].time - Tolerance <= now) {
            Object* target = scheduledDestroys_[i].target.Get();
            scheduledDestroys_.erase(scheduledDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (target)
                Destroy(target);
        } else {
            ++i;
        }
    }
}

// ---- the frame ----

template <void (Component::*Hook)(const Clock&)> void World::RunHook(int list) {
    // By index and up to the size at the start: hooks may make components live (they wait for
    // the next walk) or take them off (their slot reads null).
    const std::size_t count = hookLists_[list].size();
    for (std::size_t i = 0; i < count; ++i)
        if (Component* component = hookLists_[list][i]; component && component->started_ && !component->destroyed_)
            (component->*Hook)(clock_);
}

void World::Step(float unscaledDeltaTime, double displayTime) {
    Clock& c = clock_;
    ++c.frameCount;
    c.unscaledDeltaTime = unscaledDeltaTime;
    c.unscaledTime += unscaledDeltaTime;
    c.displayTime = displayTime >= 0.0 ? displayTime : c.unscaledTime;
    // The cap applies to the scaled step, so a slow frame never asks for more than
    // maximumDeltaTime of fixed steps whatever the time scale.
    c.deltaTime = std::min(unscaledDeltaTime * c.timeScale, c.maximumDeltaTime);
    c.time += c.deltaTime;
    sequences_.SetClock(c.frameCount, c.time);
    trace_->SetClock(c.frameCount, c.time);
    ++frameDepth_;

    // 1. Starts first, so that nothing of the frame reaches a component before its start: a
    // hand that grips a control on the control's first live frame finds it set up.
    RunPendingStarts();

    // 2. Fixed steps. A small tolerance keeps a frame time equal to the fixed step at one step.
    fixedAccumulator_ += c.deltaTime;
    const float frameDelta = c.deltaTime;
    while (c.fixedDeltaTime > 0 && fixedAccumulator_ >= c.fixedDeltaTime - 1e-6f) {
        fixedAccumulator_ -= c.fixedDeltaTime;
        c.inFixedStep = true;
        c.deltaTime = c.fixedDeltaTime;
        RunHook<&Component::OnFixedUpdate>(0);
        for (std::size_t i = 0; i < systems_.size(); ++i)
            systems_[i].system->FixedStep(c.fixedDeltaTime);
        c.inFixedStep = false;
        c.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ < 0)
        fixedAccumulator_ = 0;

    // 3–4. Input and tracking, then interaction.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Input();
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Interaction();

    // 5. Updates. Components made live during the walk start at the head of the next frame.
    RunHook<&Component::OnUpdate>(1);

    // 6. Timed sequences.
    sequences_.ResumeDue(c.frameCount, c.time);
    RunScheduledDestroys();

    // 7. Animation.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Animation();

    // 8. Late updates.
    RunHook<&Component::OnLateUpdate>(2);

    // 9. Audio and rendering.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->Present();

    // 10. End of frame.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        systems_[i].system->EndFrame();
    FlushDestroyed();
    --frameDepth_;
    // Outside the frame's depth: the load unloads the old scene and builds the new one itself.
    scenes_.PerformPendingLoad();
    CompactLive();
}

void World::StepFrames(int frames, float deltaTime) {
    for (int i = 0; i < frames; ++i)
        Step(deltaTime);
}

} // namespace bl
