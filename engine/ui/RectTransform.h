#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace bl {

/// The placement of a user-interface element within its canvas, kept beside the object's
/// transform: the anchored position (relative to the element's anchors, with depth) is its own;
/// rotation and scale are the transform's local ones.
class RectTransform final : public Component {
public:
    /// = (0, 0, 0). Position relative to the anchors; z is the depth.
    Vector3 anchoredPosition3D{0.0f};

    Quaternion LocalRotation() const { return GetTransform().LocalRotation(); }
    void SetLocalRotation(const Quaternion& rotation) { GetTransform().SetLocalRotation(rotation); }
    Vector3 LocalScale() const { return GetTransform().LocalScale(); }
    void SetLocalScale(const Vector3& scale) { GetTransform().SetLocalScale(scale); }

    static void Reflect(TypeBuilder<RectTransform>& type) {
        type.Field("anchoredPosition3D", &RectTransform::anchoredPosition3D).SinglePerObject();
    }
};

} // namespace bl
