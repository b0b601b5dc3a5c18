#pragma once
#include "engine/core/WorldSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderFrame.h"

#include <memory>
#include <vector>

namespace bl {

class Camera;
class Light;
class Renderer;

/// The world's rendering state: the live cameras, renderers and lights (components add
/// themselves when enabled and leave when disabled or destroyed, so no frame searches the scene),
/// and the device that shows them. In the Present phase it describes the frame (views per camera
/// eye, items with their mesh, materials, transform and change versions, lights) and hands it to
/// the device. The items are kept from frame to frame: each frame only compares every renderer's
/// versions with the ones kept and updates, and tells the device, what differs. A device that
/// wants no frames (the none device of headless runs) gets none, and nothing is collected for it.
/// Steady-state frames allocate nothing.
///
/// Made from the world alone; reached through World::System<RenderSystem>(). It must outlive the
/// components (the world destroys its objects before its systems).
class RenderSystem final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Render;
    /// Starts with the none device.
    explicit RenderSystem(World& world);
    ~RenderSystem() override;

    /// Adding what is already there, or removing what is not, does nothing.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    void AddLight(Light& light);
    void RemoveLight(Light& light);

    /// Live components, each list in the order they were enabled.
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    const std::vector<Renderer*>& Renderers() const;
    const std::vector<Light*>& Lights() const { return lights_; }

    /// The device frames go to.
    RenderDevice& Device() { return *device_; }
    /// Replaces the device (the none device that wants no frames when null); the new one uploads
    /// everything on its first frame.
    void SetDevice(std::unique_ptr<RenderDevice> device);

    /// Describes the frame and has the device render it.
    void Present() override;

private:
    void BuildFrame();
    /// Compares each item with its renderer and records what changed; false when a renderer's
    /// number of material slots changed (the slots are laid out again, and the pass repeated).
    bool PollItems();
    /// Gives each item room for its renderer's material slots, keeping what they held.
    void LayOutMaterials();
    bool IsListed(const Renderer& renderer) const;
    /// Closes the gaps that removed renderers left, keeping the order.
    void CompactRenderers() const;

    std::unique_ptr<RenderDevice> device_;
    std::vector<Camera*> cameras_;
    // Removing a renderer leaves a gap (null) that the next read closes: a scene that unloads
    // thousands of renderers at once then costs one pass instead of one per renderer. The items
    // run in parallel with the renderers, gaps included.
    mutable std::vector<Renderer*> renderers_;
    mutable std::vector<RenderItem> items_;
    mutable bool rendererGaps_ = false;
    /// Renderers came or went since the material slots were laid out.
    mutable bool relayout_ = true;
    std::vector<Light*> lights_;
    // The frame's storage, kept from frame to frame so that steady frames reuse its capacity.
    std::vector<RenderView> views_;
    std::vector<RenderMaterialSlot> materials_, laidOut_;
    std::vector<RenderLight> frameLights_;
    std::vector<std::uint32_t> changed_;
    std::vector<ObjectId> removed_;
    /// The next frame handed out does not follow the last one the device saw.
    bool restart_ = true;
    RenderFrame frame_;
};

} // namespace bl
