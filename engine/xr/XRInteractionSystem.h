#pragma once
#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"
#include "engine/xr/XRInteractionEvents.h"
#include "engine/xr/XRInteractionVisuals.h"

#include <vector>

namespace bl {

class XRInteractionManager;

/// Drives the world's interaction managers through the frame: the Fixed phase at each fixed
/// step, the Dynamic phase at frame step 4, and the Late and OnBeforeRender phases after the
/// late updates (at presentation).
///
/// It also re-homes interactors and interactables whose manager was destroyed while they live on
/// (a rig kept across loads): at the head of the next interaction step, each of them still
/// enabled registers with the manager of the loaded scenes (made when there is none).
class XRInteractionSystem final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Interaction;
    explicit XRInteractionSystem(World& world);

    void FixedStep(float fixedDeltaTime) override;
    void Interaction() override;
    void Present() override;

    void Register(XRInteractionManager& manager);
    void Unregister(XRInteractionManager& manager);
    /// Every manager put on an object of this world, active or not, in the order they came.
    void Attached(XRInteractionManager& manager);
    /// The manager a walk of the loaded scenes meets first: enabled on an object active in the
    /// hierarchy, else enabled on an object active itself (a scene further down the file being
    /// activated), else nullptr. With one candidate, as a world usually has, it costs no walk.
    XRInteractionManager* FindManager();

    /// A manager going away hands over those of its interactors and interactables that outlive
    /// it; they register again at the next interaction step.
    void Orphaned(XRBaseInteractor& interactor);
    void Orphaned(XRBaseInteractable& interactable);
    /// Registers every orphan that is still enabled with a manager now.
    void RehomeOrphans();
    /// The hover, socket and ray visuals, placed after each frame's late interactions.
    const XRInteractionVisuals& Visuals() const { return visuals_; }

private:
    void Run(UpdatePhase phase);

    std::vector<Ref<XRInteractionManager>> managers_;
    std::vector<Ref<XRInteractionManager>> attached_;
    std::vector<Ref<XRBaseInteractor>> orphanInteractors_;
    std::vector<Ref<XRBaseInteractable>> orphanInteractables_;
    /// Swapped with the orphan lists while re-homing, so that registering cannot change them.
    std::vector<Ref<XRBaseInteractor>> rehomingInteractors_;
    std::vector<Ref<XRBaseInteractable>> rehomingInteractables_;
    bool iterating_ = false;
    XRInteractionVisuals visuals_;
};

} // namespace bl
