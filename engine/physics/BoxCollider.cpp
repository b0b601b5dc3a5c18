#include "engine/physics/BoxCollider.h"

namespace bl {

Bounds BoxCollider::LocalBounds() const {
    return {center, glm::abs(size) * 0.5f};
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    ReflectCommon(type);
    type.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
}

} // namespace bl
