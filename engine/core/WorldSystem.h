#pragma once

namespace bl {

class World;

/// An engine service that takes part in the frame (physics, input, interaction, animation,
/// audio, rendering). Systems are called in the order they were added to the world; each
/// overrides the phases it works in.
class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    /// Once per fixed step, after the components' fixed updates: step and report.
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    /// Frame step 2: read input and tracking.
    virtual void Input() {}
    /// Frame step 3: hover and select changes, then interactable processing.
    virtual void Interaction() {}
    /// Frame step 6: pose skeletons.
    virtual void Animation() {}
    /// Frame step 8: mirror the scene's state to devices.
    virtual void Present() {}
    /// Frame step 9, before deferred destruction.
    virtual void EndFrame() {}

protected:
    World& world_;
};

} // namespace bl
