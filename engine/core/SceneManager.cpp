/*
 * Resolves scene handles and carries scene loads from request to finished swap. A handle holds
 * only an id and a world pointer, so each query looks its record up again. LoadScene just stores a
 * name; PerformPendingLoad later passes it to LoadSceneNow, which builds the new objects, unloads
 * the active scene and hands the objects to the world. Records are appended and not erased, which
 * lets an id double as a position in `records_`.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

#include <algorithm>
#include <filesystem>

namespace bl {
namespace {
const char* ToString(LoadSceneMode mode) {
    return mode == LoadSceneMode::Single ? "single" : "additive";
}
} // namespace

// ---- Scene handle ----

bool Scene::IsValid() const {
    // Stays true after the scene is unloaded, because unloading only clears the record's `loaded`
    // flag; use IsLoaded to ask whether its objects are there.
    return world && world->Scenes().Find(id) != nullptr;
}

bool Scene::IsLoaded() const {
    const SceneManager::Record* record = world ? world->Scenes().Find(id) : nullptr;
    return record && record->loaded;
}

const std::string& Scene::Name() const {
    // The result is a reference, so an unknown id needs a string that outlives the call.
    static const std::string none;
    const SceneManager::Record* record = world ? world->Scenes().Find(id) : nullptr;
    return record ? record->name : none;
}

const std::string& Scene::Path() const {
    static const std::string none;
    const SceneManager::Record* record = world ? world->Scenes().Find(id) : nullptr;
    return record ? record->path : none;
}

void Scene::GetRootObjects(std::vector<GameObject*>& out) const {
    if (world && IsLoaded())
        world->RootsOf(id, out);
}

// ---- SceneManager ----

SceneManager::SceneManager(World& world) : world_(world) {}

void SceneManager::AddStartupHook(void (*hook)(World&)) {
    // Null and repeated hooks are dropped. A hook added once the startup run is over is stored but
    // not called.
    if (hook && std::find(startupHooks_.begin(), startupHooks_.end(), hook) == startupHooks_.end())
        startupHooks_.push_back(hook);
}

void SceneManager::RegisterSceneFolder(const std::string& folder) {
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(folder);
    // With an error code, a folder that can't be opened gives an end iterator instead of an
    // exception: the loop is skipped and the reason is logged below. Subfolders are not searched.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            RegisterScene(entry.path().stem().string(), entry.path().string());
    if (error)
        Log::Error("Scene folder '" + folder + "' could not be read: " + error.message());
}

void SceneManager::RegisterScene(const std::string& name, const std::string& path) {
    // A name registered twice keeps the later path, so with two folders holding the same file name
    // the last one registered wins.
    builtIn_[name] = path;
}

bool SceneManager::CanLoad(const std::string& name) const {
    return builtIn_.count(name) > 0;
}

std::string SceneManager::NotBuiltIn(const std::string& name) const {
    // A misspelt name or a wrong assets folder: say where the file was looked for and which
    // names would have worked.
    std::string text = "Scene '" + name + "' cannot be loaded: it is not built into the application (";
    if (folders_.empty())
        text += "no scene folder is registered";
    // For scene "X" and folders "a" and "b" this reads: no file 'a/X.json' nor 'b/X.json', with
    // the platform's separator.
    for (std::size_t i = 0; i < folders_.size(); ++i)
        text += (i == 0 ? "no file '" : " nor '") +
                (std::filesystem::path(folders_[i]) / (name + ".json")).string() + "'";
    if (builtIn_.empty()) {
        text += "; there are no scenes)";
        return text;
    }
    text += "; the scenes are ";
    for (auto scene = builtIn_.begin(); scene != builtIn_.end(); ++scene)
        text += (scene == builtIn_.begin() ? "" : ", ") + scene->first;
    return text + ")";
}

const SceneManager::Record* SceneManager::Find(int id) const {
    // Ids start at 1 and 0 means no scene. With three records, id 3 reads index 2 and id 4 gives
    // nullptr.
    if (id <= 0 || id > static_cast<int>(records_.size()))
        return nullptr;
    return &records_[static_cast<std::size_t>(id - 1)];
}

SceneManager::Record& SceneManager::NewRecord(const std::string& name, const std::string& path) {
    Record record;
    record.id = static_cast<int>(records_.size()) + 1;
    record.name = name;
    record.path = path;
    records_.push_back(record);
    return records_.back();
}

Scene SceneManager::PersistentScene() {
    // Made on first use and shared by later calls; unlike CreateScene, it does not become the
    // active scene.
    if (persistentId_ == 0) {
        Record& record = NewRecord("KeptAcrossLoads", "");
        record.loaded = true;
        persistentId_ = record.id;
    }
    return Scene{persistentId_, &world_};
}

Scene SceneManager::CreateScene(const std::string& name) {
    Record& record = NewRecord(name, "");
    record.loaded = true;
    Scene scene{record.id, &world_};
    if (activeId_ == 0)
        activeId_ = scene.id;
    return scene;
}

void SceneManager::SetActiveScene(Scene scene) {
    if (scene.IsLoaded())
        activeId_ = scene.id;
}

bool SceneManager::LoadScene(const std::string& name) {
    if (!CanLoad(name)) {
        Log::Error(NotBuiltIn(name));
        return false;
    }
    // A later request in the same frame replaces this one, while a refused name leaves an earlier
    // request standing.
    pending_ = name;
    return true;
}

void SceneManager::PerformPendingLoad() {
    if (!pending_)
        return;
    // The request is taken out before loading, so one made during the load, for example by a
    // sceneLoaded callback, survives for the next call. A failed load is not retried.
    std::string name = *pending_;
    pending_.reset();
    std::string error;
    if (!LoadSceneNow(name, &error))
        Log::Error(error);
}

bool SceneManager::LoadSceneNow(const std::string& name, std::string* errorOut) {
    auto fail = [&](const std::string& message) {
        if (errorOut)
            *errorOut = message;
        return false;
    };
    auto path = builtIn_.find(name);
    if (path == builtIn_.end())
        return fail(NotBuiltIn(name));
    if (!builder_)
        return fail("Scene '" + name + "' cannot be loaded: no scene builder is set");
    // Unloading from inside a frame, a hook or a load would free objects whose code is running.
    if (world_.frameDepth_ > 0) {
        world_.WarnDeferred(world_.warnedLoadSceneNow_, "LoadSceneNow", "LoadScene");
        pending_ = name;
        // True here means only that the request was stored; a build failure shows up later, in the
        // log.
        return true;
    }
    // Makes any LoadSceneNow called by the builder, a callback or a startup hook take the deferred
    // branch above. Leave lowers the depth again on every way out, failures included.
    ++world_.frameDepth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{world_.frameDepth_};

    // Build everything detached first: a scene that fails to load leaves the current one running.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    if (!builder_(world_, path->second, objects, error))
        return fail(error);

    // Reached only once the build has succeeded. The persistent scene is spared even when it is
    // the active one, since its objects must outlive loads.
    if (activeId_ != 0 && activeId_ != persistentId_)
        UnloadScene(activeId_);
    Record& record = NewRecord(name, path->second);
    record.loaded = true;
    Scene scene{record.id, &world_};
    // Set before Adopt, so code running there or in sceneLoaded already gets the new scene from
    // ActiveScene.
    activeId_ = scene.id;
    world_.Adopt(std::move(objects), scene);
    if (world_.GetTrace().Enabled())
        world_.GetTrace().Emit("scene_loaded", {{"scene", name}, {"mode", ToString(LoadSceneMode::Single)}});
    sceneLoaded.Invoke(scene, LoadSceneMode::Single);
    // A failed first load returns earlier, which leaves the startup hooks waiting for the first
    // load that succeeds.
    if (!startupDone_) {
        startupDone_ = true;
        for (auto hook : startupHooks_)
            hook(world_);
    }
    return true;
}

void SceneManager::UnloadScene(int id) {
    // The record still counts as loaded while its objects are removed, and it keeps its name
    // afterwards for the trace event and for old handles.
    world_.UnloadSceneObjects(id);
    if (id > 0 && id <= static_cast<int>(records_.size()))
        records_[static_cast<std::size_t>(id - 1)].loaded = false;
    if (world_.GetTrace().Enabled())
        if (const Record* record = Find(id))
            world_.GetTrace().Emit("scene_unloaded", {{"scene", record->name}});
}

} // namespace bl
