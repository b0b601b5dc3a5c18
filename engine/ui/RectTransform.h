#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace bl {

/// The placement of a user-interface element within its canvas, kept beside the object's
/// transform: the anchored position (relative to the element's anchors, with depth) is its own;
/// rotation and scale are the transform's local ones. The element's rectangle is centred on its
/// object's origin and lies in the object's local x-y plane, in canvas units (the canvas object's
/// scale turns them into metres).
class RectTransform final : public Component {
public:
    /// = (0, 0, 0). Position relative to the anchors; z is the depth.
    Vector3 anchoredPosition3D{0.0f};
    /// = 100, canvas units, at least 0. Width of the element's rectangle (along local x).
    float width = 100.0f;
    /// = 100, canvas units, at least 0. Height of the element's rectangle (along local y).
    float height = 100.0f;

    Quaternion LocalRotation() const { return GetTransform().LocalRotation(); }
    void SetLocalRotation(const Quaternion& rotation) { GetTransform().SetLocalRotation(rotation); }
    Vector3 LocalScale() const { return GetTransform().LocalScale(); }
    void SetLocalScale(const Vector3& scale) { GetTransform().SetLocalScale(scale); }

    /// Whether a point in the object's local space lies within the rectangle (edges included),
    /// ignoring its depth.
    bool ContainsLocalPoint(const Vector3& local) const {
        return std::abs(local.x) <= width * 0.5f && std::abs(local.y) <= height * 0.5f;
    }

    static void Reflect(TypeBuilder<RectTransform>& type) {
        type.Field("anchoredPosition3D", &RectTransform::anchoredPosition3D)
            .Field("width", &RectTransform::width, {.limit = FieldLimit::Min(0)})
            .Field("height", &RectTransform::height, {.limit = FieldLimit::Min(0)})
            .SinglePerObject();
    }
};

} // namespace bl
