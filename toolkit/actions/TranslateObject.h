#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Moves its object by float amounts along its own axes, sets single local coordinates, and
/// returns it to the pose it had at start.
class TranslateObject : public Component {
public:
    /// Moves the object `amount` metres along its right direction.
    void TranslateX(float amount);
    /// Along its up direction.
    void TranslateY(float amount);
    /// Along its forward direction.
    void TranslateZ(float amount);
    /// Sets the local x, keeping y and z.
    void SetLocalXPosition(float value);
    void SetLocalYPosition(float value);
    void SetLocalZPosition(float value);
    /// Puts back the world position and rotation from start, in one step.
    void ResetToStartingPosition();

    void OnStart() override;

    static void Reflect(TypeBuilder<TranslateObject>& type);

private:
    Vector3 startPos_{0.0f};
    Quaternion startRot_{1, 0, 0, 0};
};

} // namespace bl
