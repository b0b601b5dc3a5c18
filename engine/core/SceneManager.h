#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Scene.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bl {

class World;

/// The scenes of a world: the registry of scenes built into the application (name → file), the
/// active scene, loading by name (performed at the end of the frame) and the scene-loaded
/// notification, delivered after the new objects exist and are enabled and before they start.
class SceneManager {
public:
    /// Builds a scene's objects from a file, detached from the world; false with a message on
    /// failure, in which case nothing of the scene exists.
    using SceneBuilder =
        std::function<bool(World&, const std::string& path,
                           std::vector<std::unique_ptr<class GameObject>>& objects, std::string& error)>;

    explicit SceneManager(World& world);

    /// Registers every "*.json" file of a folder as a built-in scene named after the file.
    void RegisterSceneFolder(const std::string& folder);
    void RegisterScene(const std::string& name, const std::string& path);
    /// Whether a scene of that exact name is built into the application.
    bool CanLoad(const std::string& name) const;
    void SetBuilder(SceneBuilder builder) { builder_ = std::move(builder); }

    Scene ActiveScene() const { return Scene{activeId_, &world_}; }
    /// The scene that objects kept across loads belong to.
    Scene PersistentScene();
    /// Makes an empty loaded scene (for code-built scenes and tests) and, if no scene is active
    /// yet, activates it.
    Scene CreateScene(const std::string& name);
    void SetActiveScene(Scene scene);

    /// Asks for the scene to replace the current one at the end of this frame. False (and an
    /// error logged) when no such scene is built in.
    bool LoadScene(const std::string& name);
    /// Loads now, replacing the current scene; used for the first scene and by the frame's end.
    /// On failure the current scene stays and `error` says why. Inside a frame, a hook or another
    /// load it asks for the load at the end of the frame instead (LoadScene), with one warning.
    bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
    /// Performs a requested load; called by the world at the end of the frame.
    void PerformPendingLoad();
    bool HasPendingLoad() const { return pending_.has_value(); }

    /// Called with (scene, mode) after each load.
    CallbackList<Scene, LoadSceneMode> sceneLoaded;

    /// Routines run once, right after the world's first scene has loaded (plugins add theirs).
    /// Adding a routine that is already there does nothing.
    void AddStartupHook(void (*hook)(World&));

    // Scene record access for Scene's methods.
    struct Record {
        int id = 0;
        std::string name;
        std::string path;
        bool loaded = false;
    };
    const Record* Find(int id) const;

private:
    Record& NewRecord(const std::string& name, const std::string& path);
    void UnloadScene(int id);
    /// Why `name` cannot load: the file looked for in each scene folder and the scenes there are.
    std::string NotBuiltIn(const std::string& name) const;

    World& world_;
    std::map<std::string, std::string> builtIn_;
    std::vector<std::string> folders_;
    // A deque keeps records in place, so names read through Scene handles stay valid while
    // later scenes are made.
    std::deque<Record> records_;
    int activeId_ = 0;
    int persistentId_ = 0;
    std::optional<std::string> pending_;
    SceneBuilder builder_;
    bool startupDone_ = false;
    std::vector<void (*)(World&)> startupHooks_;
};

} // namespace bl
