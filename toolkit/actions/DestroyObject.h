#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace bl {

/// Destroys its own object `lifeTime` seconds of game time after start (a spawned ball that
/// clears itself away).
class DestroyObject : public Component {
public:
    /// = 5, seconds. Time from start to destruction ("Time before destroying in seconds").
    float lifeTime = 5.0f;

    void OnStart() override;

    static void Reflect(TypeBuilder<DestroyObject>& type);
};

} // namespace bl
