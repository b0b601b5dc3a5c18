#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Turns a number from 0 to 1 (a slider's, a knob's) into a colour of that hue and raises it, so
/// that a float hook can drive any colour operation.
class ConvertValueToHue : public Component {
public:
    /// Raised with a colour.
    struct ColorChangeEvent : CallbackList<Color> {};

    /// = 1, 0..1. Saturation of the colours made.
    float saturation = 1.0f;
    /// = 0.5, 0..1. Brightness of the colours made.
    float value = 0.5f;
    /// Raised by SetHue with the colour made.
    ColorChangeEvent OnColorChange;

    /// Makes the opaque colour of hue `hue` (held to 0..1), `saturation` and `value` and raises
    /// OnColorChange with it.
    void SetHue(float hue);

    static void Reflect(TypeBuilder<ConvertValueToHue>& type);
};

} // namespace bl
