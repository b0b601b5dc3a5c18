/*
 * Caches four on/off settings as bools in front of the world's key-value store, while the
 * mouse-look sensitivity has no cached copy and goes to the store at each read. The getters and
 * setters of the four pass through EnsureLoaded, so whichever is used first pulls in the stored
 * values. Those setters hand their field by reference to Set, which compares, stores, flushes and
 * only then raises SettingsChanged.
 */
#include "game/VRGameSettings.h"

#include "engine/core/KeyValueStore.h"
#include "engine/core/World.h"

#include <algorithm>

namespace bl {

VRGameSettings::VRGameSettings(World& world) : store_(world.Store()) {}

VRGameSettings& VRGameSettings::Of(World& world) {
    return world.Service<VRGameSettings>();
}

bool VRGameSettings::SnapTurningEnabled() {
    EnsureLoaded();
    return snapTurningEnabled_;
}

bool VRGameSettings::DistanceGrabEnabled() {
    EnsureLoaded();
    return distanceGrabEnabled_;
}

bool VRGameSettings::HeadClipFadeEnabled() {
    EnsureLoaded();
    return headClipFadeEnabled_;
}

bool VRGameSettings::CaptionsEnabled() {
    EnsureLoaded();
    return captionsEnabled_;
}

void VRGameSettings::Load() {
    // The second argument is the value for an absent key, so an empty store gives off, off, on,
    // on. The getters load first and therefore do not expose the false initialisers of the fields.
    snapTurningEnabled_ = store_.GetInt(SnapTurningKey, 0) != 0;
    distanceGrabEnabled_ = store_.GetInt(DistanceGrabKey, 0) != 0;
    headClipFadeEnabled_ = store_.GetInt(HeadClipFadeKey, 1) != 0;
    captionsEnabled_ = store_.GetInt(CaptionsKey, 1) != 0;
    loaded_ = true;
}

void VRGameSettings::SetSnapTurningEnabled(bool enabled) {
    Set(snapTurningEnabled_, enabled);
}

void VRGameSettings::SetDistanceGrabEnabled(bool enabled) {
    Set(distanceGrabEnabled_, enabled);
}

void VRGameSettings::SetHeadClipFadeEnabled(bool enabled) {
    Set(headClipFadeEnabled_, enabled);
}

void VRGameSettings::SetCaptionsEnabled(bool enabled) {
    Set(captionsEnabled_, enabled);
}

int VRGameSettings::MouseLookPixelsPerTurn() {
    return std::clamp(store_.GetInt(MouseLookPixelsPerTurnKey, DefaultMouseLookPixelsPerTurn),
                      MinMouseLookPixelsPerTurn, MaxMouseLookPixelsPerTurn);
}

void VRGameSettings::SetMouseLookPixelsPerTurn(int pixels) {
    pixels = std::clamp(pixels, MinMouseLookPixelsPerTurn, MaxMouseLookPixelsPerTurn);
    // The HasKey test is needed because the getter gives the default for an absent key: on a fresh
    // store, setting 800 matches the reading but must still be written.
    if (store_.HasKey(MouseLookPixelsPerTurnKey) && MouseLookPixelsPerTurn() == pixels)
        return;
    store_.SetInt(MouseLookPixelsPerTurnKey, pixels);
    store_.Save();
    if (!SettingsChanged.Empty())
        SettingsChanged.Invoke();
}

void VRGameSettings::EnsureLoaded() {
    if (!loaded_)
        Load();
}

void VRGameSettings::SaveInternal() {
    store_.SetInt(SnapTurningKey, snapTurningEnabled_ ? 1 : 0);
    store_.SetInt(DistanceGrabKey, distanceGrabEnabled_ ? 1 : 0);
    store_.SetInt(HeadClipFadeKey, headClipFadeEnabled_ ? 1 : 0);
    store_.SetInt(CaptionsKey, captionsEnabled_ ? 1 : 0);
    store_.Save();
}

void VRGameSettings::Set(bool& setting, bool enabled) {
    // Loading has to precede the comparison and the save. Otherwise SaveInternal, which writes all
    // four fields, would replace the three untouched stored values with the false initialisers.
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
