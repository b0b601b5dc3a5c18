#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace bl {
namespace {

std::vector<Ref<Button>>& Registry() {
    static std::vector<Ref<Button>> buttons;
    return buttons;
}

} // namespace

const std::vector<Ref<Button>>& Button::All() {
    return Registry();
}

Button::ButtonState Button::State() const {
    if (!interactable)
        return ButtonState::Disabled;
    if (pressCount_ > 0)
        return ButtonState::Pressed;
    if (hoverCount_ > 0)
        return ButtonState::Hovered;
    return ButtonState::Normal;
}

void Button::SetInteractable(bool value) {
    interactable = value;
    ApplyStateColor();
}

void Button::OnPointerEnter() {
    ++hoverCount_;
    ApplyStateColor();
}

void Button::OnPointerExit() {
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
    if (!targetGraphic)
        targetGraphic = GetGameObject().GetComponent<Image>();
}

void Button::OnEnable() {
    auto& buttons = Registry();
    // Registries outlive worlds: drop entries whose buttons went with theirs.
    std::erase_if(buttons, [](const Ref<Button>& entry) { return !entry; });
    buttons.emplace_back(this);
    ApplyStateColor();
}

void Button::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Button>& entry) { return !entry || entry.Get() == this; });
    // A pointer that was over a hidden button never tells it that it left; it starts clean when
    // it comes back.
    hoverCount_ = 0;
    pressCount_ = 0;
    ApplyStateColor();
}

void Button::ApplyStateColor() {
    Image* image = targetGraphic.Get();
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
    type.Field("interactable", &Button::interactable, {.group = "Interaction"})
        .Field("targetGraphic", &Button::targetGraphic, {.group = "Transition"})
        .Field("normalColor", &Button::normalColor, {.group = "Transition"})
        .Field("hoveredColor", &Button::hoveredColor, {.group = "Transition"})
        .Field("pressedColor", &Button::pressedColor, {.group = "Transition"})
        .Field("disabledColor", &Button::disabledColor, {.group = "Transition"})
        .Field("onClick", &Button::onClick, {.group = "Events"})
        .State("State", &Button::State)
        .Operation("SetInteractable", &Button::SetInteractable)
        .Operation("Click", &Button::Click)
        .Raises("onClick")
        .SinglePerObject();
}

} // namespace bl
