#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// Fires copies of a template: each Fire makes one at `startPoint` and, when the copy has a rigid
/// body, pushes it once along the start point's forward direction.
class LaunchProjectile : public Component {
public:
    /// = "". Name of the template file of the projectile ("The projectile that's created").
    std::string projectileTemplate;
    /// = none. Where each projectile is made, and the direction it is pushed; none means this
    /// object's own transform.
    Ref<Transform> startPoint;
    /// = 1. Size of the push, newtons over one physics step ("The speed at which the projectile is
    /// launched").
    float launchSpeed = 1.0f;

    /// Makes one projectile; nothing when the template cannot be built (the loader logs why).
    void Fire();
    /// The copy made by the last Fire, none before.
    GameObject* LastProjectile() const { return lastProjectile_.Get(); }

    static void Reflect(TypeBuilder<LaunchProjectile>& type);

private:
    Ref<GameObject> lastProjectile_;
};

} // namespace bl
