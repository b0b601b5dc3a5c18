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
/// the device. Steady-state frames allocate nothing.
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
    /// Replaces the device (the none device when null); the new one uploads everything on its
    /// first frame.
    void SetDevice(std::unique_ptr<RenderDevice> device);

    /// Describes the frame and has the device render it.
    void Present() override;

private:
    void BuildFrame();
    bool IsListed(const Renderer& renderer) const;
    /// Closes the gaps that removed renderers left, keeping the order.
    void CompactRenderers() const;

    std::unique_ptr<RenderDevice> device_;
    std::vector<Camera*> cameras_;
    // Removing a renderer leaves a gap (null) that the next read closes: a scene that unloads
    // thousands of renderers at once then costs one pass instead of one per renderer.
    mutable std::vector<Renderer*> renderers_;
    mutable bool rendererGaps_ = false;
    std::vector<Light*> lights_;
    // The frame's storage, kept from frame to frame so that steady frames reuse its capacity.
    std::vector<RenderView> views_;
    std::vector<RenderItem> items_;
    std::vector<RenderMaterialSlot> materials_;
    std::vector<RenderLight> frameLights_;
    RenderFrame frame_;
};

} // namespace bl
