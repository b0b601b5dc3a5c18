/*
 * Converts colours by way of the six sectors of the colour wheel: ToHsv finds the sector from the
 * largest channel and FromHsv rebuilds the channels from it, so a colour without negative channels
 * comes back the same apart from rounding and alpha.
 */
#include "toolkit/actions/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace bl::color_space {

Hsv ToHsv(const Color& color) {
    const float r = color.r, g = color.g, b = color.b;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    const float range = high - low;
    Hsv out;
    out.value = high;
    out.saturation = high > 0.0f ? range / high : 0.0f;
    // A grey has no hue: returning here leaves it 0 and avoids a division by zero below.
    if (range <= 0.0f)
        return out;
    float hue = 0.0f;
    if (high == r)
        hue = (g - b) / range;
    else if (high == g)
        hue = 2.0f + (b - r) / range;
    else
        hue = 4.0f + (r - g) / range;
    hue /= 6.0f;
    // Reds with more blue than green come out negative: (1, 0, 0.5) gives −0.5, then −0.083, which
    // wraps to 0.917.
    if (hue < 0.0f)
        hue += 1.0f;
    out.hue = hue;
    return out;
}

Color FromHsv(const Hsv& hsv) {
    const float v = hsv.value;
    const float s = hsv.saturation;
    // Hue 1 is the same colour as hue 0: one turn of the wheel.
    float sector = hsv.hue * 6.0f;
    sector -= 6.0f * std::floor(sector / 6.0f);
    // A hue a hair below 0 can round to exactly 6 here; sector 5 with fraction 1 gives the same
    // colour as hue 0.
    const int whole = std::min(static_cast<int>(sector), 5);
    const float fraction = sector - static_cast<float>(whole);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * fraction);
    const float t = v * (1.0f - s * (1.0f - fraction));
    switch (whole) {
    case 0:
        return {v, t, p, 1.0f};
    case 1:
        return {q, v, p, 1.0f};
    case 2:
        return {p, v, t, 1.0f};
    case 3:
        return {p, q, v, 1.0f};
    case 4:
        return {t, p, v, 1.0f};
    default:
        return {v, p, q, 1.0f};
    }
}

} // namespace bl::color_space
