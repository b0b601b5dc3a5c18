/*
 * Counts the pointers hovering over and pressing a button, derives its state from those counts and
 * the interactable flag, and tints the target image to match. The state itself is not stored, so
 * each method that changes a count or the flag calls ApplyStateColor afterwards. Enabling lists
 * the button in its world's registry; disabling takes it out and forgets its pointers.
 */
#include "engine/ui/Button.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace bl {
const std::vector<Ref<Button>>& Button::All(World& world) {
    return world.Service<ComponentRegistry<Button>>().All();
}

Button::ButtonState Button::State() const {
    if (!interactable)
        return ButtonState::Disabled;
    // With two pointers hovering and one of them pressing, this gives Pressed; when the press
    // ends, the hover count is still 2 and the state falls back to Hovered.
    if (pressCount_ > 0)
        return ButtonState::Pressed;
    if (hoverCount_ > 0)
        return ButtonState::Hovered;
    return ButtonState::Normal;
}

void Button::SetInteractable(bool value) {
    // The counts are left alone, so a button made interactable again under a resting pointer shows
    // as hovered at once. Writing the field directly would leave the old colour until the next
    // change.
    interactable = value;
    ApplyStateColor();
}

void Button::OnPointerEnter() {
    ++hoverCount_;
    ApplyStateColor();
}

void Button::OnPointerExit() {
    // An exit can arrive after OnDisable has zeroed the count. Without the floor it would fall to
    // -1, and the next enter would only bring it to 0, showing no hover.
    hoverCount_ = std::max(hoverCount_ - 1, 0);
    ApplyStateColor();
}

void Button::OnPointerDown() {
    ++pressCount_;
    ApplyStateColor();
}

void Button::OnPointerUp() {
    pressCount_ = std::max(pressCount_ - 1, 0);
    ApplyStateColor();
}

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled())
        return;
    onClick.Invoke();
}

void Button::OnCreate() {
    // An image assigned beforehand is kept; the lookup only fills an empty reference.
    if (!targetGraphic)
        targetGraphic = GetGameObject().GetComponent<Image>();
}

void Button::OnEnable() {
    GetWorld().Service<ComponentRegistry<Button>>().Add(*this);
    ApplyStateColor();
}

void Button::OnDisable() {
    GetWorld().Service<ComponentRegistry<Button>>().Remove(*this);
    // A pointer that was over a hidden button never tells it that it left; it starts clean when
    // it comes back.
    hoverCount_ = 0;
    pressCount_ = 0;
    // With both counts at zero this leaves the resting or disabled colour, not a stale hover or
    // press tint.
    ApplyStateColor();
}

void Button::ApplyStateColor() {
    Image* image = targetGraphic.Get();
    // A button without an image still counts pointers and clicks; it just shows no colour.
    if (!image)
        return;
    switch (State()) {
    case ButtonState::Normal:
        image->color = normalColor;
        break;
    case ButtonState::Hovered:
        image->color = hoveredColor;
        break;
    case ButtonState::Pressed:
        image->color = pressedColor;
        break;
    case ButtonState::Disabled:
        image->color = disabledColor;
        break;
    }
}

void Button::Reflect(TypeBuilder<Button>& type) {
    // The numbers listed for State follow the declaration order of ButtonState, so a change to
    // that enum has to be repeated here.
    type.Field("interactable", &Button::interactable, {.group = "Interaction"})
        .Field("targetGraphic", &Button::targetGraphic, {.group = "Transition"})
        .Field("normalColor", &Button::normalColor, {.group = "Transition"})
        .Field("hoveredColor", &Button::hoveredColor, {.group = "Transition"})
        .Field("pressedColor", &Button::pressedColor, {.group = "Transition"})
        .Field("disabledColor", &Button::disabledColor, {.group = "Transition"})
        .Field("onClick", &Button::onClick, {.group = "Events"})
        .State("State", &Button::State, {{"Normal", 0}, {"Hovered", 1}, {"Pressed", 2}, {"Disabled", 3}})
        .Operation("SetInteractable", &Button::SetInteractable)
        .Operation("Click", &Button::Click)
        .Raises("onClick")
        .SinglePerObject();
}

} // namespace bl
