#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Fades every element of the object and below together.
class CanvasGroup final : public Component {
public:
    /// = 1. Opacity multiplier of the group's elements; drawn clamped to 0..1.
    float alpha = 1.0f;

    static void Reflect(TypeBuilder<CanvasGroup>& type) {
        type.Field("alpha", &CanvasGroup::alpha).SinglePerObject();
    }
};

} // namespace bl
