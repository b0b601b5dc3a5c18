#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// When FollowRotation is called, copies the chosen world Euler angles of `targetTransform` onto
/// its object; the other axes keep the object's angles from creation.
class MatchRotation : public Component {
public:
    /// = false. Copy the x angle ("Match x rotation").
    bool matchX = false;
    /// = false. Copy the y angle ("Match y rotation").
    bool matchY = false;
    /// = false. Copy the z angle ("Match z rotation").
    bool matchZ = false;
    /// = none. The transform to copy from ("The transform this object will match"); nothing
    /// happens without one.
    Ref<Transform> targetTransform;

    /// Copies the chosen angles once.
    void FollowRotation();

    void OnCreate() override;

    static void Reflect(TypeBuilder<MatchRotation>& type);

private:
    Vector3 originalRotation_{0.0f};
};

} // namespace bl
