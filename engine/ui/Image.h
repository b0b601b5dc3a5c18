#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace bl {

/// A flat coloured rectangle of a user interface (a panel's background, a button's face),
/// filling its element's rectangle.
class Image final : public Component {
public:
    /// = opaque white. The colour drawn; a button tints it by its state.
    Color color{1.0f, 1.0f, 1.0f, 1.0f};

    static void Reflect(TypeBuilder<Image>& type) { type.Field("color", &Image::color).SinglePerObject(); }
};

} // namespace bl
