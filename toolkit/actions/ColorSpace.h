#pragma once
/// Conversions between red-green-blue colours and hue, saturation and brightness, shared by the
/// colour actions.
#include "engine/core/Math.h"

namespace bl::color_space {

/// Hue (0..1 of the colour wheel, 1 the same as 0), saturation and brightness of a colour. The
/// brightness is the largest channel, so a colour brighter than white keeps a brightness above 1.
struct Hsv {
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;
};

Hsv ToHsv(const Color& color);
/// The opaque colour of `hsv`; channels are not held to 1, so a brightness above 1 stays above.
Color FromHsv(const Hsv& hsv);

} // namespace bl::color_space
