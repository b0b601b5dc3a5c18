#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

#include <string>

namespace bl {

class MainMenuIntroSequence;

/// The component behind the menu scene's buttons: it switches between the main panel (play,
/// settings, quit) and the settings panel, flips the three comfort settings and shows each one
/// on a label as "Enabled" or "Disabled", quits the application, and starts the game, through
/// the intro when one is set or by loading the gameplay scene at once. Its operations are bound
/// to the buttons' click hooks in the scene. At most one per object.
class MainMenuController final : public Component {
public:
    static constexpr const char* DefaultGameplaySceneName = "EscapeRoom";

    /// = none. The panel with the main buttons (play, settings, quit). Optional.
    Ref<GameObject> mainButtonsPanel;
    /// = none. The panel with the three setting toggles. Optional.
    Ref<GameObject> settingsPanel;
    /// = "EscapeRoom". The scene Play loads.
    std::string gameplaySceneName = DefaultGameplaySceneName;
    /// = none. When set, Play runs the intro before the load; when none, Play loads at once.
    Ref<MainMenuIntroSequence> introSequence;
    /// = none. Labels showing each setting's state, any component on the label's object. Optional.
    Ref<Component> snapTurningLabel;
    Ref<Component> distanceGrabLabel;
    Ref<Component> headClipFadeLabel;
    Ref<Component> captionsLabel;

    /// Shows the main panel and hides the settings panel.
    void ShowMainButtons();
    /// Hides the main panel and shows the settings panel.
    void ShowSettings();
    /// Starts the game: checks the scene name and that the scene can be loaded (logging an error
    /// and changing nothing otherwise), then hands it to the intro or loads it at the end of the frame.
    void Play();
    /// Asks the application to quit; the settings are already saved at every change.
    void Quit();
    /// Flip one setting in the settings store; the labels follow through its change notification.
    void ToggleSnapTurning();
    void ToggleDistanceGrab();
    void ToggleHeadClipFade();
    void ToggleCaptions();
    /// Writes each setting's state to its label, in the order above.
    void RefreshLabels();

    /// "Enabled" or "Disabled".
    static std::string FormatToggleState(bool enabled);
    /// Writes `value` into `target`'s text, else into the first component of its object that has
    /// one; does nothing without a target or a text.
    static void SetText(Component* target, const std::string& value);
    /// Writes `value` into the component's public, writable string field named "text"; false when
    /// it has none.
    static bool TrySetTextValue(Component* target, const std::string& value);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<MainMenuController>& type);
};

} // namespace bl
