#pragma once
#include "engine/core/CallbackList.h"

namespace bl {

/// The player's three comfort settings for the whole process, kept in the persistent key-value
/// store as integers (1 on, 0 off; any non-zero stored value reads as on). A fresh installation
/// has snap turning off, distance grab off and the head-clip fade on, and writes nothing until
/// the first change. Static: no instances. Main thread only.
class VRGameSettings {
public:
    VRGameSettings() = delete;

    static constexpr const char* SnapTurningKey = "vr_settings.snap_turning";
    static constexpr const char* DistanceGrabKey = "vr_settings.distance_grab";
    static constexpr const char* HeadClipFadeKey = "vr_settings.head_clip_fade";

    /// Raised once after every effective change, after the values are on disk, inside the
    /// setter. Subscribe with Add and unsubscribe with Remove; a callback added twice runs twice.
    static inline CallbackList<> SettingsChanged;

    /// Snap turning (default off); loads the store first if needed.
    static bool SnapTurningEnabled();
    /// Distance grab, far grabbing with the hand's ray (default off); loads the store first if needed.
    static bool DistanceGrabEnabled();
    /// Head-clip fade (default on); loads the store first if needed.
    static bool HeadClipFadeEnabled();

    /// Reads the three settings from the store, every time it is called. Raises nothing.
    static void Load();

    /// Setters: a value equal to the current one does nothing; otherwise all three settings are
    /// written and flushed, then SettingsChanged is raised.
    static void SetSnapTurningEnabled(bool enabled);
    static void SetDistanceGrabEnabled(bool enabled);
    static void SetHeadClipFadeEnabled(bool enabled);

    /// For tests only: returns the class to its state at process start (not loaded, every
    /// setting false, no subscribers). The store's file is not touched.
    static void ResetToProcessStartForTesting();

private:
    static void EnsureLoaded();
    static void SaveInternal();
    static void Set(bool& setting, bool enabled);

    static inline bool loaded = false;
    static inline bool snapTurningEnabled = false;
    static inline bool distanceGrabEnabled = false;
    static inline bool headClipFadeEnabled = false;
};

} // namespace bl
