#include "engine/xr/XRInteractionSystem.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/xr/XRInteractionManager.h"

#include <algorithm>

namespace bl {

XRInteractionSystem::XRInteractionSystem(World& world) : WorldSystem(world) {
    // Interactors read the input system's frame state and query physics: make both exist before
    // any phase runs, so that no system is added to the world in the middle of its system loop.
    world.System<InputSystem>();
    world.System<PhysicsWorld>();
    managers_.reserve(4);
}

void XRInteractionSystem::Register(XRInteractionManager& manager) {
    if (std::find(managers_.begin(), managers_.end(), &manager) == managers_.end())
        managers_.push_back(&manager);
}

void XRInteractionSystem::Unregister(XRInteractionManager& manager) {
    auto it = std::find(managers_.begin(), managers_.end(), &manager);
    if (it == managers_.end())
        return;
    if (iterating_)
        *it = nullptr;
    else
        managers_.erase(it);
}

void XRInteractionSystem::Run(UpdatePhase phase) {
    const bool outer = !iterating_;
    iterating_ = true;
    for (std::size_t i = 0; i < managers_.size(); ++i)
        if (XRInteractionManager* manager = managers_[i])
            manager->ProcessFrame(phase);
    if (outer) {
        iterating_ = false;
        std::erase(managers_, nullptr);
    }
}

void XRInteractionSystem::FixedStep(float) {
    Run(UpdatePhase::Fixed);
}
void XRInteractionSystem::Interaction() {
    Run(UpdatePhase::Dynamic);
}

void XRInteractionSystem::Present() {
    Run(UpdatePhase::Late);
    Run(UpdatePhase::OnBeforeRender);
}

} // namespace bl
