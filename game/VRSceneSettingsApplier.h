#pragma once
#include "engine/core/Scene.h"

namespace bl {

class World;

/// Keeps the comfort settings applied to every scene of one world: snap-turn providers and
/// head-clip fades are enabled from their settings in every scene, and near-far interactors get
/// far casting from the distance-grab setting in "EscapeRoom" only. A world service, started by
/// the game plugin's start-up hook; it listens to its own world's scene loads and settings
/// changes only. Main thread only; logs nothing.
class VRSceneSettingsApplier {
public:
    explicit VRSceneSettingsApplier(World& world) : world_(world) {}
    ~VRSceneSettingsApplier();
    VRSceneSettingsApplier(const VRSceneSettingsApplier&) = delete;
    VRSceneSettingsApplier& operator=(const VRSceneSettingsApplier&) = delete;

    /// The gameplay scene, compared exactly (case-sensitive).
    static constexpr const char* EscapeRoomSceneName = "EscapeRoom";

    /// Start-up hook, run once per world after its first scene has loaded: starts the world's
    /// applier.
    static void Initialize(World& world);
    /// Reloads the settings, subscribes to the world's scene loads and settings changes (once,
    /// however often it is called) and applies to the active scene.
    void Start();
    /// Scene-loaded handler: applies to the scene just loaded; the mode is ignored.
    void OnSceneLoaded(Scene scene, LoadSceneMode mode);
    /// SettingsChanged handler: applies to the world's active scene (none: nothing).
    void ApplyActiveSceneSettings();
    /// Applies the settings to the components whose objects belong to `scene`, inactive objects
    /// and disabled components included. An invalid or unloaded scene is skipped.
    void ApplySceneSettings(Scene scene);

private:
    World& world_;
    bool subscribed_ = false;
};

} // namespace bl
