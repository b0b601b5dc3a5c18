#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/RenderDevice.h"

namespace bl {

/// What a device did in a frame, or in all frames so far.
struct RenderDeviceCounts {
    int meshUploads = 0;
    int materialUploads = 0;
    int transformUploads = 0;
    int viewsDrawn = 0;
    /// Items with a mesh handed to the views, summed over the views (before any culling).
    int itemsDrawn = 0;
    int renderersReleased = 0;
    int meshesReleased = 0;
    int materialsReleased = 0;
    /// With NoneRenderDevice::Work::Draws, summed over the views: the objects inside each view,
    /// those culled, and the draw calls a backend would make (instanced batches).
    int itemsVisible = 0;
    int itemsCulled = 0;
    int drawCalls = 0;
};

/// The device of headless runs: draws nothing. By default it does nothing at all and wants no
/// frames, so a headless run pays nothing for rendering. Asked to, it counts what it would upload,
/// draw and release (so tests can see that only what changed is uploaded), and also culls, sorts
/// and batches each view as a drawing backend would (so the backend-independent share of a frame
/// can be measured and its draws counted).
class NoneRenderDevice final : public RenderDevice {
public:
    enum class Work {
        /// Wants no frames.
        Nothing,
        /// Counts uploads, views, items and releases.
        Counts,
        /// Counts, and builds each view's draw list.
        Draws,
    };
    explicit NoneRenderDevice(Work work = Work::Counts) : work_(work) {}

    /// "none".
    std::string_view Name() const override { return "none"; }
    bool WantsFrames() const override { return work_ != Work::Nothing; }

    /// The counts of the frame rendered last (all zero before the first).
    const RenderDeviceCounts& LastFrame() const { return lastFrame_; }
    /// The counts summed over every frame so far.
    const RenderDeviceCounts& Total() const { return total_; }
    /// Frames rendered so far.
    std::uint64_t FrameCount() const { return frames_; }
    /// The draw list of the view drawn last (with Work::Draws).
    const DrawList& Draws() const { return draws_; }

protected:
    void BeginFrame(const RenderFrame& frame) override;
    void UploadMesh(const Mesh& mesh) override;
    void UploadMaterial(const Material& material) override;
    void UploadTransform(const RenderItem& item) override;
    void ItemChanged(const RenderFrame& frame, const RenderItem& item) override;
    void DrawView(const RenderFrame& frame, const RenderView& view) override;
    void ReleaseRenderer(ObjectId renderer) override;
    void ReleaseMesh(ObjectId mesh) override;
    void ReleaseMaterial(ObjectId material) override;
    void EndFrame(const RenderFrame& frame) override;

private:
    /// A small handle per mesh or material (0 for none), given on first sight.
    std::uint32_t HandleOf(std::unordered_map<std::uint64_t, std::uint32_t>& handles, ObjectId id);

    Work work_;
    RenderDeviceCounts lastFrame_;
    RenderDeviceCounts current_;
    RenderDeviceCounts total_;
    std::uint64_t frames_ = 0;
    DrawList draws_;
    std::unordered_map<std::uint64_t, std::uint32_t> meshHandles_, materialHandles_;
    std::uint32_t nextHandle_ = 1;
};

} // namespace bl
