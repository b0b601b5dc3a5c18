#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <string>

namespace bl {

/// A text label of a user interface.
class Text final : public Component {
public:
    /// = "". What the label shows.
    std::string text;
    /// = (0.2, 0.2, 0.2, 1), a dark grey.
    Color color{0.2f, 0.2f, 0.2f, 1.0f};

    static void Reflect(TypeBuilder<Text>& type) {
        type.Field("text", &Text::text).Field("color", &Text::color);
    }
};

} // namespace bl
