#pragma once
#include "engine/core/AssetCache.h"
#include "engine/core/GameObject.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Plugin.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SequenceScheduler.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/WorldSystem.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace bl {

/// The running game: its objects, scenes, clock, random source, timed sequences, systems and the
/// services its components share (settings store, asset cache, trace, registries). A component
/// reaches its world through its object (Component::GetWorld); nothing is process-wide, so two
/// worlds in one process share only what they are given.
///
/// A frame (Step) runs: starts of components that became live since the last starts; fixed
/// steps (fixed updates, then each system's FixedStep); input; interaction; updates; timed
/// sequences; animation; late updates; presentation; end of frame (deferred destruction, then a
/// requested scene load). A host (engine/core/Host.h) calls Step and owns the pacing.
class World {
public:
    /// A bare world: no plugins, so no systems until a caller adds them (small tests).
    explicit World(std::uint32_t seed = 1);
    /// A world built from `plugins`, in order: their component types are registered (once per
    /// process), then each adds its systems, services and scene-load hooks to this world.
    explicit World(const PluginList& plugins, std::uint32_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// Runs a plugin's registration on this world (its types once per process, its systems and
    /// hooks here). Installing a plugin again does nothing.
    void Install(const Plugin& plugin);

    Clock& GetClock() { return clock_; }
    const Clock& GetClock() const { return clock_; }
    Random& Rng() { return random_; }
    SceneManager& Scenes() { return scenes_; }
    SequenceScheduler& Sequences() { return sequences_; }
    /// This world's trace (off until opened): its own, or the one a program handed it.
    Trace& GetTrace() { return *trace_; }
    /// Records into `trace` from now on instead of the world's own. The program keeps its trace
    /// open past the world, so that the world's last messages reach it and its file can be
    /// checked after the world has gone; `trace` must outlive the world.
    void UseTrace(Trace& trace);
    /// This world's persistent key-value store (the player's settings file).
    KeyValueStore& Store() { return store_; }
    /// This world's asset cache: every file a scene names is loaded through it, once.
    AssetCache& Assets() { return assets_; }

    /// The world's service of type T (a registry, the game's settings), made as T(World&) on
    /// first use and destroyed with the world, after its objects. Services take no part in the
    /// frame (systems do), so the order they are made in never changes what a frame does.
    template <class T> T& Service() {
        if (T* found = FindService<T>())
            return *found;
        auto holder = std::make_unique<ServiceHolder<T>>(*this);
        T& result = holder->value;
        services_.push_back({std::type_index(typeid(T)), std::move(holder)});
        return result;
    }
    template <class T> T* FindService() const {
        for (const auto& entry : services_)
            if (entry.type == std::type_index(typeid(T)))
                return &static_cast<ServiceHolder<T>*>(entry.holder.get())->value;
        return nullptr;
    }

    /// Makes an active, empty object at the root of `scene` (the active scene when invalid).
    GameObject& CreateObject(const std::string& name, Scene scene = {});
    /// Makes an object of this world that takes no part in the frame until Adopt (scene
    /// building); its components can reach the world's services while their fields are set.
    std::unique_ptr<GameObject> CreateDetachedObject(const std::string& name);
    /// Takes detached objects (roots and their descendants, in any order) into `scene` and
    /// activates the roots in order. Runs the new components' OnCreate and OnEnable.
    void Adopt(std::vector<std::unique_ptr<GameObject>> objects, Scene scene);

    /// Destroys an object or component at the end of the frame; from now on it reads as none.
    /// Destroying an object destroys its descendants. A transform cannot be destroyed alone.
    void Destroy(Object* object);
    /// Destroys at once, running OnDisable and OnDestroy now. Inside a frame (a component hook,
    /// a physics report, an interaction event, a timed sequence, a scene-loaded listener) it takes
    /// the deferred path of Destroy instead, with one warning per world naming Destroy, because
    /// the caller may still be using what would be freed.
    void DestroyImmediate(Object* object);
    /// Destroys `object` `seconds` of game time from now, on the first frame at or after that time
    /// (right after the frame's timed sequences), whatever happens to it meanwhile: deactivating
    /// it, which ends its own sequences, does not cancel it. An object already gone is skipped.
    void DestroyAfter(Object* object, double seconds);
    /// Moves a root object (and its descendants) to the scene kept across loads.
    void KeepAcrossLoads(GameObject& object);

    /// Runs one frame with `unscaledDeltaTime` seconds of real time. `displayTime` is when the
    /// frame will be shown, in seconds on the host's clock (an XR runtime's predicted display
    /// time); input sources receive it. A negative value means the world's unscaled time.
    void Step(float unscaledDeltaTime, double displayTime = -1.0);
    /// Runs `frames` frames at a fixed frame time.
    void StepFrames(int frames, float deltaTime);

    /// The world's system of type T. The plugins a world is built from add their systems when it
    /// is constructed, so this is a lookup; a bare world (one without plugins, as in small tests)
    /// makes T here, at its place in SystemOrder, so that the order of the phases never depends
    /// on which caller asked first.
    template <class T> T& System() {
        if (T* found = FindSystem<T>())
            return *found;
        return AddSystem<T>();
    }
    /// The system of type T if it exists.
    template <class T> T* FindSystem() const {
        for (auto& entry : systems_)
            if (entry.type == std::type_index(typeid(T)))
                return static_cast<T*>(entry.system.get());
        return nullptr;
    }
    /// Makes a system of type T (T(World&, args...)) at its place in SystemOrder; an existing one
    /// of that type is returned instead.
    template <class T, class... Args> T& AddSystem(Args&&... args) {
        if (T* found = FindSystem<T>())
            return *found;
        auto system = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& result = *system;
        InsertSystem({std::type_index(typeid(T)), SystemOrderOf<T>(), std::move(system)});
        return result;
    }
    /// The systems in the order their phases run.
    template <class F> void ForEachSystem(F&& visit) const {
        for (const auto& entry : systems_)
            visit(*entry.system);
    }

    /// Asks the program to end: the host finishes the frame in which this was called and then
    /// stops, and the program exits with code 0. Calling it again changes nothing.
    void RequestQuit() { quitRequested_ = true; }
    /// Whether RequestQuit was called.
    bool QuitRequested() const { return quitRequested_; }

    /// True from the beginning of Step to its end, and while a scene loads or destruction is
    /// flushed: the times when freeing an object at once could pull memory from under a caller.
    bool InsideFrame() const { return frameDepth_ > 0; }

    /// Every object of the loaded scenes, depth first from the roots in creation order.
    template <class F> void ForEachObject(F&& visit, bool includeInactive = true) const {
        for (GameObject* root : roots_)
            if (!root->IsDestroyed() && IsInLoadedScene(*root))
                VisitTree(*root, visit, includeInactive);
    }
    /// The first component of type T in the loaded scenes (on active objects and enabled unless
    /// `includeInactive`), or nullptr.
    template <class T> T* FindFirstOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject(
            [&](GameObject& object) {
                if (found)
                    return;
                for (const auto& component : object.Components())
                    if (auto* typed = dynamic_cast<T*>(component.get());
                        typed && !component->IsDestroyed() && (includeInactive || component->Enabled())) {
                        found = typed;
                        return;
                    }
            },
            includeInactive);
        return found;
    }
    /// Appends every component of type T in the loaded scenes; with `includeInactive`, also those
    /// on inactive objects and disabled ones.
    template <class T> void FindAllOfType(std::vector<T*>& out, bool includeInactive = false) const {
        ForEachObject(
            [&](GameObject& object) {
                for (const auto& component : object.Components())
                    if (auto* typed = dynamic_cast<T*>(component.get());
                        typed && !component->IsDestroyed() && (includeInactive || component->Enabled()))
                        out.push_back(typed);
            },
            includeInactive);
    }
    /// The first active object with that tag, or nullptr.
    GameObject* FindWithTag(const std::string& tag) const;
    void FindAllWithTag(const std::string& tag, std::vector<GameObject*>& out) const;
    /// An active root object or path "root/child/…" in the loaded scenes, or nullptr.
    GameObject* Find(std::string_view path) const;

    /// Root objects of a scene, in creation order.
    void RootsOf(int sceneId, std::vector<GameObject*>& out) const;
    std::size_t ObjectCount() const { return objects_.size(); }
    /// Live components the world calls for one frame hook (a ComponentHookBits value), holes of
    /// this frame included until its end.
    std::size_t ComponentsWithHook(ComponentHookBits hook) const {
        return hookLists_[hook == FixedUpdateHook ? 0 : hook == UpdateHook ? 1 : 2].size();
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class SceneManager;

    struct ServiceBase {
        virtual ~ServiceBase() = default;
    };
    template <class T> struct ServiceHolder final : ServiceBase {
        explicit ServiceHolder(World& world) : value(world) {}
        T value;
    };
    struct ServiceEntry {
        std::type_index type;
        std::unique_ptr<ServiceBase> holder;
    };
    struct SystemEntry {
        std::type_index type;
        int order;
        std::unique_ptr<WorldSystem> system;
    };
    void InsertSystem(SystemEntry entry);
    WorldSystem* FindSystemByType(std::type_index type) const;
    /// Calls `hook` on every live, started component of one per-hook list (index 0 fixed update,
    /// 1 update, 2 late update). Components made live during the walk wait for the next one.
    template <void (Component::*Hook)(const Clock&)> void RunHook(int list);
    /// Puts the component on the lists of those of `hooks` that it has and has not paused.
    void AddToHookLists(Component& component, std::uint8_t hooks = AllFrameHooks);
    void RemoveFromHookLists(Component& component, std::uint8_t hooks = AllFrameHooks);
    /// Logs one warning per world that `call` inside a frame was made deferred.
    void WarnDeferred(bool& warned, const char* call, const char* instead);

    template <class F> static void VisitTree(GameObject& object, F& visit, bool includeInactive) {
        if (!includeInactive && !object.ActiveInHierarchy())
            return;
        visit(object);
        for (Transform* child : object.GetTransform().Children())
            if (!child->GetGameObject().IsDestroyed())
                VisitTree(child->GetGameObject(), visit, includeInactive);
    }
    bool IsInLoadedScene(const GameObject& root) const;

    // Lifecycle plumbing used by GameObject and Component.
    void ComponentBecameLive(Component& component);
    void ComponentLeftLive(Component& component);
    void ActivateComponent(Component& component);
    void DeactivateComponent(Component& component, bool endSequences);
    void RootsChanged(GameObject& object, bool isRoot);
    void MarkDestroyed(GameObject& object);
    void RunDestroyHooks(GameObject& object);
    /// Takes a destroyed object and its descendants out of the world; its parent, when it has
    /// one, joins `parents` to lose its released children.
    void Release(GameObject& object, std::vector<Transform*>& parents);
    void ReleaseBatch(const std::vector<GameObject*>& objects);
    void FinishDestroy(Component& component);
    void RunPendingStarts();
    /// Runs the destroy hooks of everything queued and releases it; with `free`, frees what was
    /// released (the teardown frees once, after the last root).
    void FlushDestroyed(bool free = true);
    void CompactLive();
    void UnloadSceneObjects(int sceneId);

    Clock clock_;
    Random random_;
    Trace ownTrace_;
    Trace* trace_ = &ownTrace_;
    KeyValueStore store_;
    AssetCache assets_;
    std::vector<ServiceEntry> services_;
    std::vector<const Plugin*> installed_;
    SequenceScheduler sequences_;
    SceneManager scenes_;
    std::vector<SystemEntry> systems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    /// Live components per frame hook (fixed update, update, late update); holes are null.
    std::vector<Component*> hookLists_[3];
    bool hookHoles_[3] = {false, false, false};
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startingNow_;
    std::vector<GameObject*> destroyQueue_;
    struct ScheduledDestroy {
        Ref<Object> target;
        double time = 0;
    };
    std::vector<ScheduledDestroy> scheduledDestroys_;
    void RunScheduledDestroys();
    std::vector<Component*> componentDestroyQueue_;
    float fixedAccumulator_ = 0;
    int frameDepth_ = 0;
    bool warnedDestroyImmediate_ = false;
    bool warnedLoadSceneNow_ = false;
    bool quitRequested_ = false;
};

} // namespace bl
