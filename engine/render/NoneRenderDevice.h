#pragma once
#include "engine/render/RenderDevice.h"

namespace bl {

/// What a device did in a frame, or in all frames so far.
struct RenderDeviceCounts {
    int meshUploads = 0;
    int materialUploads = 0;
    int transformUploads = 0;
    int viewsDrawn = 0;
    /// Items drawn, summed over the views.
    int itemsDrawn = 0;
    int renderersReleased = 0;
    int meshesReleased = 0;
    int materialsReleased = 0;
};

/// The device of headless runs: draws nothing and only counts what it would upload, draw and
/// release, so tests can see that only what changed is uploaded.
class NoneRenderDevice final : public RenderDevice {
public:
    /// "none".
    std::string_view Name() const override { return "none"; }

    /// The counts of the frame rendered last (all zero before the first).
    const RenderDeviceCounts& LastFrame() const { return lastFrame_; }
    /// The counts summed over every frame so far.
    const RenderDeviceCounts& Total() const { return total_; }
    /// Frames rendered so far.
    std::uint64_t FrameCount() const { return frames_; }

protected:
    void BeginFrame(const RenderFrame& frame) override;
    void UploadMesh(const Mesh& mesh) override;
    void UploadMaterial(const Material& material) override;
    void UploadTransform(const RenderItem& item) override;
    void DrawView(const RenderFrame& frame, const RenderView& view) override;
    void ReleaseRenderer(ObjectId renderer) override;
    void ReleaseMesh(ObjectId mesh) override;
    void ReleaseMaterial(ObjectId material) override;
    void EndFrame(const RenderFrame& frame) override;

private:
    RenderDeviceCounts lastFrame_;
    RenderDeviceCounts current_;
    RenderDeviceCounts total_;
    std::uint64_t frames_ = 0;
};

} // namespace bl
