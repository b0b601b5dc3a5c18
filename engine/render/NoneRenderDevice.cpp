/*
 * Stands in for a drawing backend by counting the calls the base device makes during a frame.
 * Counts gather in current_ from BeginFrame on, and EndFrame publishes them as the last frame and
 * adds them to the totals. With Work::Draws, item changes also keep a draw list up to date, which
 * DrawView builds once per view to count visible, culled and batched objects.
 */
#include "engine/render/NoneRenderDevice.h"

#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace bl {
namespace {

std::uint64_t Key(ObjectId id) {
    // The cast comes before the shift because shifting a 32-bit value by 32 is undefined.
    // Generation 3 with index 5 gives 0x0000000300000005.
    return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}

} // namespace

std::uint32_t NoneRenderDevice::HandleOf(std::unordered_map<std::uint64_t, std::uint32_t>& handles, ObjectId id) {
    // The counter moves on only when the id is new: the first id gets 1 and leaves the counter at
    // 2, and asking again returns 1 and leaves it there. Meshes and materials draw from the same
    // counter.
    auto [it, added] = handles.try_emplace(Key(id), nextHandle_);
    nextHandle_ += added;
    return it->second;
}

void NoneRenderDevice::BeginFrame(const RenderFrame&) {
    current_ = {};
}

void NoneRenderDevice::UploadMesh(const Mesh&) {
    ++current_.meshUploads;
}

void NoneRenderDevice::UploadMaterial(const Material& material) {
    ++current_.materialUploads;
    if (work_ == Work::Draws) {
        const Surface surface = SurfaceOf(material);
        draws_.SetMaterial(HandleOf(materialHandles_, material.Id()), surface.program, surface.transparent);
    }
}

void NoneRenderDevice::UploadTransform(const RenderItem&) {
    ++current_.transformUploads;
}

void NoneRenderDevice::ItemChanged(const RenderFrame& frame, const RenderItem& item) {
    if (work_ != Work::Draws)
        return;
    const Material* material = nullptr;
    // The first filled slot stands for the whole item. If no slot holds a material the pointer
    // ends up null, and the handle is 0.
    for (const RenderMaterialSlot& slot : frame.MaterialsOf(item))
        if ((material = slot.material))
            break;
    const std::uint32_t slot = draws_.Place(item.rendererId);
    // An item without a mesh still takes its place in the list, with handle 0 and empty bounds.
    draws_.SetObject(slot, item.mesh != nullptr, item.mesh ? HandleOf(meshHandles_, item.mesh->Id()) : 0,
                     material ? HandleOf(materialHandles_, material->Id()) : 0, item.transform->LocalToWorldMatrix(),
                     item.mesh ? item.mesh->LocalBounds() : Bounds{});
}

void NoneRenderDevice::DrawView(const RenderFrame& frame, const RenderView& view) {
    ++current_.viewsDrawn;
    for (const RenderItem& item : frame.items)
        if (item.mesh)
            ++current_.itemsDrawn;
    if (work_ == Work::Draws) {
        draws_.Build(view.projection * view.view, view.position);
        // The statistics are read after each build and added up, so an object inside two views
        // counts twice.
        current_.itemsVisible += draws_.Stats().visible;
        current_.itemsCulled += draws_.Stats().culled;
        current_.drawCalls += draws_.Stats().batches;
    }
}

void NoneRenderDevice::ReleaseRenderer(ObjectId renderer) {
    ++current_.renderersReleased;
    draws_.Remove(renderer);
}

void NoneRenderDevice::ReleaseMesh(ObjectId mesh) {
    ++current_.meshesReleased;
    meshHandles_.erase(Key(mesh));
}

void NoneRenderDevice::ReleaseMaterial(ObjectId material) {
    ++current_.materialsReleased;
    materialHandles_.erase(Key(material));
}

void NoneRenderDevice::EndFrame(const RenderFrame&) {
    lastFrame_ = current_;
    total_.meshUploads += current_.meshUploads;
    total_.materialUploads += current_.materialUploads;
    total_.transformUploads += current_.transformUploads;
    total_.viewsDrawn += current_.viewsDrawn;
    total_.itemsDrawn += current_.itemsDrawn;
    total_.renderersReleased += current_.renderersReleased;
    total_.meshesReleased += current_.meshesReleased;
    total_.materialsReleased += current_.materialsReleased;
    total_.itemsVisible += current_.itemsVisible;
    total_.itemsCulled += current_.itemsCulled;
    total_.drawCalls += current_.drawCalls;
    ++frames_;
}

} // namespace bl
