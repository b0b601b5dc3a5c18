#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

#include <string>

namespace bl {

/// Where a label's lines sit within its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A text label of a user interface. Its text is public under the name "text", so code that
/// knows only a component can write a label by that name through the type registry.
class Text final : public Component {
public:
    /// = "". What the label shows.
    std::string text;
    /// = (0.2, 0.2, 0.2, 1), a dark grey.
    Color color{0.2f, 0.2f, 0.2f, 1.0f};
    /// = 14, canvas units, at least 1. Height of a line of text.
    int fontSize = 14;
    /// = UpperLeft. Placement of the lines within the element's rectangle.
    TextAnchor alignment = TextAnchor::UpperLeft;

    static void Reflect(TypeBuilder<Text>& type) {
        type.Field("text", &Text::text, {.state = true})
            .Field("color", &Text::color)
            .Field("fontSize", &Text::fontSize, {.limit = FieldLimit::Min(1)})
            .EnumField("alignment", &Text::alignment,
                       {{"UpperLeft", 0},
                        {"UpperCenter", 1},
                        {"UpperRight", 2},
                        {"MiddleLeft", 3},
                        {"MiddleCenter", 4},
                        {"MiddleRight", 5},
                        {"LowerLeft", 6},
                        {"LowerCenter", 7},
                        {"LowerRight", 8}});
    }
};

} // namespace bl
