#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

#include <algorithm>
#include <cassert>

namespace bl {
namespace {
World* g_world = nullptr;
}

World& World::Current() {
    assert(g_world && "no world exists");
    return *g_world;
}
World* World::TryCurrent() { return g_world; }

World::World(std::uint32_t seed) : random_(seed), scenes_(*this), previous_(g_world) {
    g_world = this;
    live_.reserve(1024);
    pendingStart_.reserve(256);
    startingNow_.reserve(256);
}

World::~World() {
    // Objects go first so that their components can still unregister from the systems.
    std::vector<GameObject*> roots = roots_;
    for (GameObject* root : roots)
        if (root)
            DestroyImmediate(root);
    FlushDestroyed();
    objects_.clear();
    while (!systems_.empty())
        systems_.pop_back();
    if (g_world == this)
        g_world = previous_;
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
    return std::make_unique<GameObject>(name);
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
        if (root->IsDestroyed() || !root->ActiveInHierarchy() || root->Name() != rootName || !IsInLoadedScene(*root))
            continue;
        if (slash == std::string_view::npos)
            return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1)))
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
    c.liveSlot_ = static_cast<int>(live_.size());
    live_.push_back(&c);
}

void World::ComponentLeftLive(Component& c) {
    c.live_ = false;
    if (c.liveSlot_ >= 0 && c.liveSlot_ < static_cast<int>(live_.size()) && live_[c.liveSlot_] == &c) {
        live_[c.liveSlot_] = nullptr;
        liveHoles_ = true;
    }
    c.liveSlot_ = -1;
}

void World::CompactLive() {
    if (!liveHoles_)
        return;
    std::size_t write = 0;
    for (std::size_t read = 0; read < live_.size(); ++read) {
        if (Component* c = live_[read]) {
            c->liveSlot_ = static_cast<int>(write);
            live_[write++] = c;
        }
    }
    live_.resize(write);
    liveHoles_ = false;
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
    if (!component || component->destroyed_)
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

void World::FinishDestroy(GameObject& object) {
    // Disable everything below first, then run the destroy hooks, parents before children.
    object.activeSelf_ = false;
    object.destroyed_ = false; // let the refresh see the change
    object.RefreshActiveInHierarchy(false);
    object.destroyed_ = true;
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* current = stack.back();
        stack.pop_back();
        subtree.push_back(current);
        const auto& children = current->transform_->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetGameObject());
    }
    for (GameObject* current : subtree) {
        for (auto& component : current->components_) {
            if (component.get() == current->transform_)
                continue;
            sequences_.StopAllOwnedBy(component->Id());
            if (component->live_)
                DeactivateComponent(*component, true);
            if (component->created_) {
                component->created_ = false;
                component->OnDestroy();
            }
        }
    }
    if (Transform* parent = object.transform_->Parent()) {
        auto& siblings = parent->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object.transform_), siblings.end());
        object.transform_->parent_ = nullptr;
    }
    for (GameObject* current : subtree) {
        current->inWorld_ = false;
        auto root = std::find(roots_.begin(), roots_.end(), current);
        if (root != roots_.end())
            roots_.erase(root);
    }
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [&](const std::unique_ptr<GameObject>& p) {
                                      return std::find(subtree.begin(), subtree.end(), p.get()) != subtree.end();
                                  }),
                   objects_.end());
}

void World::FlushDestroyed() {
    // Destroy hooks may destroy more; keep going until both queues are empty.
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
        for (GameObject* object : objects) {
            // A descendant queued on its own may already have gone with its ancestor.
            bool stillOwned = std::any_of(objects_.begin(), objects_.end(),
                                          [&](const std::unique_ptr<GameObject>& p) { return p.get() == object; });
            if (stillOwned)
                FinishDestroy(*object);
        }
    }
}

void World::UnloadSceneObjects(int sceneId) {
    std::vector<GameObject*> roots;
    RootsOf(sceneId, roots);
    for (GameObject* root : roots)
        Destroy(root);
    FlushDestroyed();
}

// ---- the frame ----

void World::Step(float unscaledDeltaTime) {
    Clock& c = clock_;
    ++c.frameCount;
    c.unscaledDeltaTime = unscaledDeltaTime;
    c.unscaledTime += unscaledDeltaTime;
    c.deltaTime = std::min(unscaledDeltaTime, c.maximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    sequences_.SetClock(c.frameCount, c.time);
    Trace::SetClock(c.frameCount, c.time);

    // 1. Fixed steps. A small tolerance keeps a frame time equal to the fixed step at one step.
    fixedAccumulator_ += c.deltaTime;
    const float frameDelta = c.deltaTime;
    while (c.fixedDeltaTime > 0 && fixedAccumulator_ >= c.fixedDeltaTime - 1e-6f) {
        fixedAccumulator_ -= c.fixedDeltaTime;
        c.inFixedStep = true;
        c.deltaTime = c.fixedDeltaTime;
        const std::size_t count = live_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Component* component = live_[i]; component && component->started_ && !component->destroyed_)
                component->OnFixedUpdate();
        for (auto& entry : systems_)
            entry.system->FixedStep(c.fixedDeltaTime);
        c.inFixedStep = false;
        c.deltaTime = frameDelta;
    }
    if (fixedAccumulator_ < 0)
        fixedAccumulator_ = 0;

    // 2–3. Input and tracking, then interaction.
    for (auto& entry : systems_)
        entry.system->Input();
    for (auto& entry : systems_)
        entry.system->Interaction();

    // 4. Starts, then updates. Components made live during the loop wait for the next frame.
    RunPendingStarts();
    {
        const std::size_t count = live_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Component* component = live_[i]; component && component->started_ && !component->destroyed_)
                component->OnUpdate();
    }

    // 5. Timed sequences.
    sequences_.ResumeDue(c.frameCount, c.time);

    // 6. Animation.
    for (auto& entry : systems_)
        entry.system->Animation();

    // 7. Late updates.
    {
        const std::size_t count = live_.size();
        for (std::size_t i = 0; i < count; ++i)
            if (Component* component = live_[i]; component && component->started_ && !component->destroyed_)
                component->OnLateUpdate();
    }

    // 8. Audio and rendering.
    for (auto& entry : systems_)
        entry.system->Present();

    // 9. End of frame.
    for (auto& entry : systems_)
        entry.system->EndFrame();
    FlushDestroyed();
    scenes_.PerformPendingLoad();
    CompactLive();
}

void World::StepFrames(int frames, float deltaTime) {
    for (int i = 0; i < frames; ++i)
        Step(deltaTime);
}

} // namespace bl
