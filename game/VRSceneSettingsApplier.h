#pragma once
#include "engine/core/Scene.h"

namespace bl {

/// The start-up entry that keeps the comfort settings applied to every scene: snap-turn providers
/// and head-clip fades are enabled from their settings in every scene, and near-far interactors
/// get far casting from the distance-grab setting in "EscapeRoom" only. Static: it lives as two
/// subscriptions, one to the current world's scene-loaded notification and one to
/// VRGameSettings::SettingsChanged. Main thread only; logs nothing.
class VRSceneSettingsApplier {
public:
    VRSceneSettingsApplier() = delete;

    /// The gameplay scene, compared exactly (case-sensitive).
    static constexpr const char* EscapeRoomSceneName = "EscapeRoom";

    /// Start-up hook, run once per world after its first scene has loaded: reloads the settings,
    /// subscribes both handlers (removing any earlier subscription first, so they stay single
    /// when run again) and applies to the active scene. The scene-loaded subscription belongs to
    /// the current world, so each new world (a new run of the application) gets its own.
    static void Initialize();
    /// Scene-loaded handler: applies to the scene just loaded; the mode is ignored.
    static void OnSceneLoaded(Scene scene, LoadSceneMode mode);
    /// SettingsChanged handler: applies to the current world's active scene (none: nothing).
    static void ApplyActiveSceneSettings();
    /// Applies the settings to the components whose objects belong to `scene`, inactive objects
    /// and disabled components included. An invalid or unloaded scene is skipped.
    static void ApplySceneSettings(Scene scene);
};

} // namespace bl
