#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Turns the player rig by a fixed angle for each flick of a thumbstick. The comfort settings
/// enable or disable it.
class SnapTurnProvider : public Component {
public:
    /// = 45. Degrees turned per flick.
    float turnAmount = 45.0f;

    static void Reflect(TypeBuilder<SnapTurnProvider>& type) {
        type.Field("turnAmount", &SnapTurnProvider::turnAmount, {.limit = FieldLimit::Min(0)});
    }
};

} // namespace bl
