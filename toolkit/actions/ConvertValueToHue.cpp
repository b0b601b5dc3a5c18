/*
 * Builds a colour from an incoming hue and the two stored fields, then passes it straight to the
 * listeners without keeping it.
 */
#include "toolkit/actions/ConvertValueToHue.h"

#include "toolkit/actions/ColorSpace.h"

#include <algorithm>

namespace bl {

void ConvertValueToHue::SetHue(float hue) {
    // Input outside the range is held, not wrapped: 1.4 becomes 1, the same hue as 0.
    const Color color = color_space::FromHsv({std::clamp(hue, 0.0f, 1.0f), saturation, value});
    OnColorChange.Invoke(color);
}

void ConvertValueToHue::Reflect(TypeBuilder<ConvertValueToHue>& type) {
    using C = ConvertValueToHue;
    type.Field("saturation", &C::saturation, {.limit = FieldLimit::Range(0, 1)})
        .Field("value", &C::value, {.limit = FieldLimit::Range(0, 1)})
        .Field("OnColorChange", &C::OnColorChange)
        .Operation("SetHue", &C::SetHue)
        .Raises("OnColorChange");
}

} // namespace bl
