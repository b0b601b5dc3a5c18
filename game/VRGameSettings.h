#pragma once
#include "engine/core/CallbackList.h"

namespace bl {

class KeyValueStore;
class World;

/// The player's three comfort settings and the caption setting beside them, kept in the world's persistent key-value store as
/// integers (1 on, 0 off; any non-zero stored value reads as on). A fresh installation has snap
/// turning off, distance grab off, the head-clip fade and captions on, and writes nothing until the first
/// change. A world service: reach it with VRGameSettings::Of(world). Main thread only.
class VRGameSettings {
public:
    explicit VRGameSettings(World& world);

    /// The settings of `world`'s store.
    static VRGameSettings& Of(World& world);

    static constexpr const char* SnapTurningKey = "vr_settings.snap_turning";
    static constexpr const char* DistanceGrabKey = "vr_settings.distance_grab";
    static constexpr const char* HeadClipFadeKey = "vr_settings.head_clip_fade";
    static constexpr const char* CaptionsKey = "vr_settings.captions";
    /// The desktop window's mouse look: pixels of mouse travel for a full turn.
    static constexpr const char* MouseLookPixelsPerTurnKey = "desktop.mouse_look_pixels_per_turn";
    static constexpr int DefaultMouseLookPixelsPerTurn = 800;
    static constexpr int MinMouseLookPixelsPerTurn = 100;
    static constexpr int MaxMouseLookPixelsPerTurn = 20000;

    /// Raised once after every effective change, after the values are on disk, inside the
    /// setter. Subscribe with Add and unsubscribe with Remove; a callback added twice runs twice.
    /// Only this world's components hear it.
    CallbackList<> SettingsChanged;

    /// Snap turning (default off); loads the store first if needed.
    bool SnapTurningEnabled();
    /// Distance grab, far grabbing with the hand's ray (default off); loads the store first if needed.
    bool DistanceGrabEnabled();
    /// Head-clip fade (default on); loads the store first if needed.
    bool HeadClipFadeEnabled();
    /// Captions of what is said and heard (default on); loads the store first if needed.
    bool CaptionsEnabled();

    /// Mouse look sensitivity of the desktop window, pixels per full turn (default 800; a stored
    /// value out of 100..20000 reads as the nearest bound). Read from the store at every call.
    int MouseLookPixelsPerTurn();
    /// Stores the sensitivity (clamped to 100..20000) and flushes, then raises SettingsChanged;
    /// an equal value does nothing. The comfort settings are not written by it.
    void SetMouseLookPixelsPerTurn(int pixels);

    /// Reads the settings from the store, every time it is called. Raises nothing.
    void Load();

    /// Setters: a value equal to the current one does nothing; otherwise all the settings are
    /// written and flushed, then SettingsChanged is raised.
    void SetSnapTurningEnabled(bool enabled);
    void SetDistanceGrabEnabled(bool enabled);
    void SetHeadClipFadeEnabled(bool enabled);
    void SetCaptionsEnabled(bool enabled);

private:
    void EnsureLoaded();
    void SaveInternal();
    void Set(bool& setting, bool enabled);

    KeyValueStore& store_;
    bool loaded_ = false;
    bool snapTurningEnabled_ = false;
    bool distanceGrabEnabled_ = false;
    bool headClipFadeEnabled_ = false;
    bool captionsEnabled_ = false;
};

} // namespace bl
