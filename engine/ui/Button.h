#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"

#include <vector>

namespace bl {

class World;

/// A button of a user interface: pointers (a hand's ray, a touching hand) hover and press it, and
/// a completed press clicks it, raising `onClick`. Its image shows its state by colour. The
/// button's rectangle is its object's RectTransform; the pointers that work it live in
/// engine/xr (XRUIInputModule), and they reach only buttons on enabled world-space canvases.
///
/// Enabled buttons are listed in their world's registry, All(world), in the order they were enabled.
class Button final : public Component {
public:
    /// What the button shows, from its flags: disabled wins over pressed, pressed over hovered.
    enum class ButtonState { Normal, Hovered, Pressed, Disabled };

    /// = true. Whether pointers can press and click it; when false it shows disabledColor.
    bool interactable = true;
    /// = none: the Image on the button's own object, found when it is created. The image tinted
    /// by the state colours.
    Ref<Image> targetGraphic;
    /// = opaque white. Colour at rest.
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    /// = (0.96, 0.96, 0.96, 1). Colour while a pointer is over it.
    Color hoveredColor{0.96f, 0.96f, 0.96f, 1.0f};
    /// = (0.78, 0.78, 0.78, 1). Colour while a pointer holds it down.
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    /// = (0.78, 0.78, 0.78, 0.5). Colour while not interactable.
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// Raised when the button is clicked: a press released over it, or a touch that begins on it.
    CallbackList<> onClick;

    /// The state shown now.
    ButtonState State() const;
    bool IsHovered() const { return hoverCount_ > 0; }
    bool IsPressed() const { return pressCount_ > 0; }
    /// Sets `interactable` and shows the new state's colour at once.
    void SetInteractable(bool value);

    /// Pointer notifications, each from one pointer: hover begins and ends, press begins and ends.
    /// Several pointers may hover or press at once; ends without a begin are ignored.
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerDown();
    void OnPointerUp();
    /// Raises `onClick` when the button is interactable, enabled and on an active object;
    /// otherwise does nothing.
    void Click();

    /// Every enabled button on an active object, oldest first.
    static const std::vector<Ref<Button>>& All(World& world);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Button>& type);

private:
    void ApplyStateColor();

    int hoverCount_ = 0;
    int pressCount_ = 0;
};

} // namespace bl
