#pragma once
#include "engine/core/Component.h"
#include "engine/input/InputControl.h"

namespace bl {

template <class T> class TypeBuilder;

/// A hand controller object: names its hand and sends haptic impulses to it.
class XRController : public Component {
public:
    /// = Right. The controller's hand.
    Handedness handedness = Handedness::Right;

    /// Sends an impulse of `amplitude` (0..1) for `duration` seconds to the hand's device; false
    /// without a hand.
    bool SendHapticImpulse(float amplitude, float duration);

    static void Reflect(TypeBuilder<XRController>& type);
};

} // namespace bl
