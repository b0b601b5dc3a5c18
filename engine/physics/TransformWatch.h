#pragma once
#include <vector>

namespace bl {
class Transform;
}

namespace bl::physics {

/// A transform the physics world listens to, with the colliders and the body on its object.
struct TransformWatch {
    Transform* transform = nullptr;
    std::vector<int> colliders;
    int body = -1;
    /// Waiting in the list of moved transforms.
    bool moved = false;
};

} // namespace bl::physics
