/*
 * Handles the menu's button operations and keeps the setting labels in step with the settings
 * store. A toggle only writes to the store; the store's change event then runs `RefreshLabels`,
 * which finds each label's text field through reflection. `Play` validates the scene and passes
 * control to the intro or straight to the scene manager.
 */
#include "game/MainMenuController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/MainMenuIntroSequence.h"
#include "game/VRGameSettings.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace bl {
namespace {

// True for an empty string as well, since `all_of` holds on an empty range. The lambda takes
// `unsigned char` because `isspace` is undefined for negative values.
bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Lets the panels stay optional: an unset reference is skipped.
void SetActiveIfSet(const Ref<GameObject>& object, bool active) {
    if (GameObject* target = object.Get())
        target->SetActive(active);
}

} // namespace

void MainMenuController::OnCreate() {
    VRGameSettings::Of(GetWorld()).Load();
}

// Changes made while the component was disabled raised no call here, so the labels are rewritten
// at once instead of waiting for the next event. The menu also reopens on the main panel, even if
// it was disabled while showing the settings.
void MainMenuController::OnEnable() {
    VRGameSettings::Of(GetWorld()).SettingsChanged.Add(this, &MainMenuController::RefreshLabels);
    RefreshLabels();
    ShowMainButtons();
}

// Pairs with the `Add` in `OnEnable`; without it the store would keep calling a disabled menu, and
// enabling it again would subscribe a second time.
void MainMenuController::OnDisable() {
    VRGameSettings::Of(GetWorld()).SettingsChanged.Remove(this, &MainMenuController::RefreshLabels);
}

void MainMenuController::ShowMainButtons() {
    SetActiveIfSet(mainButtonsPanel, true);
    SetActiveIfSet(settingsPanel, false);
}

void MainMenuController::ShowSettings() {
    SetActiveIfSet(mainButtonsPanel, false);
    SetActiveIfSet(settingsPanel, true);
}

// Both checks come before anything is hidden or loaded, so a wrong scene name leaves the menu
// usable.
void MainMenuController::Play() {
    if (IsBlank(gameplaySceneName)) {
        Log::Error("MainMenuController on '" + ObjectName() + "' has no gameplay scene name configured.",
                   this);
        return;
    }
    SceneManager& scenes = GetWorld().Scenes();
    if (!scenes.CanLoad(gameplaySceneName)) {
        Log::Error("MainMenuController on '" + ObjectName() + "' could not load scene '" + gameplaySceneName +
                       "'. Add it to Build Settings.",
                   this);
        return;
    }
    MainMenuIntroSequence* intro = introSequence.Get();
    if (!intro) {
        scenes.LoadScene(gameplaySceneName);
        return;
    }
    // Both panels are handed over, so the intro hides whichever one is showing.
    intro->Begin(gameplaySceneName, {mainButtonsPanel, settingsPanel});
}

void MainMenuController::Quit() {
    GetWorld().RequestQuit();
}

// The new value is the inverse of what the store holds now, not of what the label shows, so a
// setting changed elsewhere still flips correctly. The other toggles work the same way.
void MainMenuController::ToggleSnapTurning() {
    VRGameSettings::Of(GetWorld()).SetSnapTurningEnabled(!VRGameSettings::Of(GetWorld()).SnapTurningEnabled());
}

void MainMenuController::ToggleDistanceGrab() {
    VRGameSettings::Of(GetWorld()).SetDistanceGrabEnabled(!VRGameSettings::Of(GetWorld()).DistanceGrabEnabled());
}

void MainMenuController::ToggleHeadClipFade() {
    VRGameSettings::Of(GetWorld()).SetHeadClipFadeEnabled(!VRGameSettings::Of(GetWorld()).HeadClipFadeEnabled());
}

void MainMenuController::ToggleCaptions() {
    VRGameSettings::Of(GetWorld()).SetCaptionsEnabled(!VRGameSettings::Of(GetWorld()).CaptionsEnabled());
}

// Unset labels arrive in `SetText` as null and are skipped there, so a menu may show only some of
// the settings.
void MainMenuController::RefreshLabels() {
    SetText(snapTurningLabel.Get(), FormatToggleState(VRGameSettings::Of(GetWorld()).SnapTurningEnabled()));
    SetText(distanceGrabLabel.Get(), FormatToggleState(VRGameSettings::Of(GetWorld()).DistanceGrabEnabled()));
    SetText(headClipFadeLabel.Get(), FormatToggleState(VRGameSettings::Of(GetWorld()).HeadClipFadeEnabled()));
    SetText(captionsLabel.Get(), FormatToggleState(VRGameSettings::Of(GetWorld()).CaptionsEnabled()));
}

std::string MainMenuController::FormatToggleState(bool enabled) {
    return enabled ? "Enabled" : "Disabled";
}

// The given component is tried first, so a label that names its text component directly is written
// without a search. Otherwise the first component that accepts the value ends the search, and
// further texts on the same object stay unchanged.
void MainMenuController::SetText(Component* target, const std::string& value) {
    if (!target)
        return;
    if (TrySetTextValue(target, value))
        return;
    // The label may name the object's transform or another of its components: any component of
    // the same object with a text will do, in the object's component order (transform first).
    for (const auto& component : target->GetGameObject().Components())
        if (!component->IsDestroyed() && TrySetTextValue(component.get(), value))
            return;
}

// Going through the type registry keeps the menu independent of any particular text class: a
// component qualifies by having a string field registered as "text".
bool MainMenuController::TrySetTextValue(Component* target, const std::string& value) {
    if (!target)
        return false;
    const FieldInfo* field = TypeRegistry::Get().FindField(*target, "text", FieldKind::String);
    // A read-only field or one without a setter counts as no text, which lets `SetText` go on to
    // the next component.
    if (!field || field->readOnly || !field->setValue)
        return false;
    std::string error;
    // The setter's own result decides; its error message is dropped, since a failure here only
    // means trying elsewhere.
    return field->setValue(*target, FieldValue(value), error);
}

// The operations are what the scene's buttons are bound to, so a renamed or removed entry must be
// matched in the scene.
void MainMenuController::Reflect(TypeBuilder<MainMenuController>& type) {
    type.Field("mainButtonsPanel", &MainMenuController::mainButtonsPanel, {.group = "Panels"})
        .Field("settingsPanel", &MainMenuController::settingsPanel, {.group = "Panels"})
        .Field("gameplaySceneName", &MainMenuController::gameplaySceneName, {.group = "Scene Loading"})
        .Field("introSequence", &MainMenuController::introSequence, {.group = "Scene Loading"})
        .Field("snapTurningLabel", &MainMenuController::snapTurningLabel,
               {.group = "Optional Setting Labels"})
        .Field("distanceGrabLabel", &MainMenuController::distanceGrabLabel,
               {.group = "Optional Setting Labels"})
        .Field("headClipFadeLabel", &MainMenuController::headClipFadeLabel,
               {.group = "Optional Setting Labels"})
        .Field("captionsLabel", &MainMenuController::captionsLabel, {.group = "Optional Setting Labels"})
        .Operation("ShowMainButtons", &MainMenuController::ShowMainButtons)
        .Operation("ShowSettings", &MainMenuController::ShowSettings)
        .Operation("Play", &MainMenuController::Play)
        .Operation("Quit", &MainMenuController::Quit)
        .Operation("ToggleSnapTurning", &MainMenuController::ToggleSnapTurning)
        .Operation("ToggleDistanceGrab", &MainMenuController::ToggleDistanceGrab)
        .Operation("ToggleHeadClipFade", &MainMenuController::ToggleHeadClipFade)
        .Operation("ToggleCaptions", &MainMenuController::ToggleCaptions)
        .Operation("RefreshLabels", &MainMenuController::RefreshLabels)
        .SinglePerObject();
}

} // namespace bl
