#pragma once
#include "engine/core/WorldSystem.h"
#include "engine/xr/XRInteractionEvents.h"

#include <vector>

namespace bl {

class XRInteractionManager;

/// Drives the world's interaction managers through the frame: the Fixed phase at each fixed
/// step, the Dynamic phase at frame step 3, and the Late and OnBeforeRender phases after the
/// late updates (at presentation).
class XRInteractionSystem final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Interaction;
    explicit XRInteractionSystem(World& world);

    void FixedStep(float fixedDeltaTime) override;
    void Interaction() override;
    void Present() override;

    void Register(XRInteractionManager& manager);
    void Unregister(XRInteractionManager& manager);

private:
    void Run(UpdatePhase phase);

    std::vector<XRInteractionManager*> managers_;
    bool iterating_ = false;
};

} // namespace bl
