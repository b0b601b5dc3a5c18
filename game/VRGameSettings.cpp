/*
 * Keeps three on/off settings in static memory, filled from the key-value store at first use and
 * written back on each change. Getters and setters both go through EnsureLoaded, so callers need
 * not load first.
 */
#include "game/VRGameSettings.h"

#include "engine/core/KeyValueStore.h"

namespace bl {

bool VRGameSettings::SnapTurningEnabled() {
    EnsureLoaded();
    return snapTurningEnabled;
}

bool VRGameSettings::DistanceGrabEnabled() {
    EnsureLoaded();
    return distanceGrabEnabled;
}

bool VRGameSettings::HeadClipFadeEnabled() {
    EnsureLoaded();
    return headClipFadeEnabled;
}

void VRGameSettings::Load() {
    snapTurningEnabled = KeyValueStore::GetInt(SnapTurningKey, 0) != 0;
    distanceGrabEnabled = KeyValueStore::GetInt(DistanceGrabKey, 0) != 0;
    // The member's initial false is only a placeholder: a missing key reads as 1, so the fade
    // starts on.
    headClipFadeEnabled = KeyValueStore::GetInt(HeadClipFadeKey, 1) != 0;
    loaded = true;
}

void VRGameSettings::SetSnapTurningEnabled(bool enabled) {
    Set(snapTurningEnabled, enabled);
}

void VRGameSettings::SetDistanceGrabEnabled(bool enabled) {
    Set(distanceGrabEnabled, enabled);
}

void VRGameSettings::SetHeadClipFadeEnabled(bool enabled) {
    Set(headClipFadeEnabled, enabled);
}

void VRGameSettings::ResetToProcessStartForTesting() {
    loaded = false;
    snapTurningEnabled = false;
    distanceGrabEnabled = false;
    headClipFadeEnabled = false;
    SettingsChanged.Clear();
}

void VRGameSettings::EnsureLoaded() {
    if (!loaded)
        Load();
}

void VRGameSettings::SaveInternal() {
    KeyValueStore::SetInt(SnapTurningKey, snapTurningEnabled ? 1 : 0);
    KeyValueStore::SetInt(DistanceGrabKey, distanceGrabEnabled ? 1 : 0);
    KeyValueStore::SetInt(HeadClipFadeKey, headClipFadeEnabled ? 1 : 0);
    KeyValueStore::Save();
}

void VRGameSettings::Set(bool& setting, bool enabled) {
    // Must come before the comparison, which would otherwise test against a placeholder.
    // SaveInternal writes all three settings, so an unloaded change would also overwrite the other
    // two stored values with false.
    EnsureLoaded();
    if (setting == enabled)
        return;
    setting = enabled;
    SaveInternal();
    // Saved first: a subscriber that reads the store or the file sees the new value.
    if (!SettingsChanged.Empty())
        SettingsChanged.Invoke();
}

} // namespace bl
