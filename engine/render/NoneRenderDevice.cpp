/*
 * Counts a frame's device calls instead of carrying them out. BeginFrame zeroes the running
 * counts, the calls in between add to them, and EndFrame publishes them as the last frame and adds
 * them to the totals. A call is therefore counted only between those two.
 */
#include "engine/render/NoneRenderDevice.h"

namespace bl {

void NoneRenderDevice::BeginFrame(const RenderFrame&) {
    current_ = {};
}

void NoneRenderDevice::UploadMesh(const Mesh&) {
    ++current_.meshUploads;
}

void NoneRenderDevice::UploadMaterial(const Material&) {
    ++current_.materialUploads;
}

void NoneRenderDevice::UploadTransform(const RenderItem&) {
    ++current_.transformUploads;
}

void NoneRenderDevice::DrawView(const RenderFrame& frame, const RenderView&) {
    ++current_.viewsDrawn;
    // Runs once per view, so 5 items of which 1 has no mesh count 8 over two views.
    for (const RenderItem& item : frame.items)
        if (item.mesh)
            ++current_.itemsDrawn;
}

void NoneRenderDevice::ReleaseRenderer(ObjectId) {
    ++current_.renderersReleased;
}

void NoneRenderDevice::ReleaseMesh(ObjectId) {
    ++current_.meshesReleased;
}

void NoneRenderDevice::ReleaseMaterial(ObjectId) {
    ++current_.materialsReleased;
}

void NoneRenderDevice::EndFrame(const RenderFrame&) {
    lastFrame_ = current_;
    // Summed field by field: a counter added to RenderDeviceCounts needs its own line here to
    // reach the totals.
    total_.meshUploads += current_.meshUploads;
    total_.materialUploads += current_.materialUploads;
    total_.transformUploads += current_.transformUploads;
    total_.viewsDrawn += current_.viewsDrawn;
    total_.itemsDrawn += current_.itemsDrawn;
    total_.renderersReleased += current_.renderersReleased;
    total_.meshesReleased += current_.meshesReleased;
    total_.materialsReleased += current_.materialsReleased;
    ++frames_;
}

} // namespace bl
