#pragma once
#include <memory>
#include <typeindex>
#include <vector>

namespace bl {

class World;

/// Where a system stands in the world's list, which is also the order in which the world calls
/// each phase. It follows the frame: physics (fixed steps), input, interaction, animation, audio,
/// rendering, then the observers and the stores that take no part in the frame.
enum class SystemOrder : int {
    Physics = 100,
    Input = 200,
    Interaction = 300,
    Animation = 400,
    Audio = 500,
    RenderAssets = 600,
    Render = 610,
    StateTracing = 700,
    Storage = 800,
    /// Systems that name no place (tests, tools) come after all of the engine's, in the order
    /// they were added.
    Unplaced = 1000,
};

/// An engine service that takes part in the frame (physics, input, interaction, animation,
/// audio, rendering). The world makes its systems itself, in SystemOrder, and calls each phase on
/// them in that order; each system overrides the phases it works in. A system class states its
/// place with `static constexpr SystemOrder Order = ...;`.
class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    /// Once per fixed step, after the components' fixed updates: step and report.
    virtual void FixedStep(float /*fixedDeltaTime*/) {}
    /// Frame step 3: read input and tracking.
    virtual void Input() {}
    /// Frame step 4: hover and select changes, then interactable processing.
    virtual void Interaction() {}
    /// Frame step 7: pose skeletons.
    virtual void Animation() {}
    /// Frame step 9: mirror the scene's state to devices.
    virtual void Present() {}
    /// Frame step 10, before deferred destruction.
    virtual void EndFrame() {}

protected:
    World& world_;
};

/// The place of system type T: its `Order` when it states one, else SystemOrder::Unplaced.
template <class T> constexpr int SystemOrderOf() {
    if constexpr (requires { T::Order; })
        return static_cast<int>(T::Order);
    else
        return static_cast<int>(SystemOrder::Unplaced);
}

} // namespace bl
