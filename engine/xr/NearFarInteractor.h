#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

/// A hand interactor that touches what is near and, when far casting is on, reaches distant
/// interactables with a ray.
class NearFarInteractor : public Component {
public:
    bool EnableFarCasting() const { return enableFarCasting; }
    void SetEnableFarCasting(bool value) { enableFarCasting = value; }

    /// = true. Whether the interactor may cast a ray to reach distant interactables.
    bool enableFarCasting = true;

    static void Reflect(TypeBuilder<NearFarInteractor>& type) {
        type.Field("enableFarCasting", &NearFarInteractor::enableFarCasting);
    }
};

} // namespace bl
