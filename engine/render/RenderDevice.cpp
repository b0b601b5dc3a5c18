#include "engine/render/RenderDevice.h"

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace bl {
namespace {

// Generation goes in the high half and index in the low half: index 7, generation 2 gives
// 0x200000007. IdOf must mirror this.
std::uint64_t Key(ObjectId id) {
    return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}
ObjectId IdOf(std::uint64_t key) {
    return {static_cast<std::uint32_t>(key & 0xFFFFFFFFu), static_cast<std::uint32_t>(key >> 32)};
}

} // namespace

RenderDevice::RenderDevice() = default;
RenderDevice::~RenderDevice() = default;

bool RenderDevice::Touch(UploadTable& table, ObjectId id, std::uint64_t version) {
    auto [it, added] = table.try_emplace(Key(id), version);
    if (added)
        return true;
    if (it->second == version)
        return false;
    it->second = version;
    return true;
}

void RenderDevice::UpdateItem(const RenderFrame& frame, const RenderItem& item, std::uint8_t changes) {
    if ((changes & render_change::Mesh) && item.mesh && Touch(meshes_, item.mesh->Id(), item.meshVersion))
        UploadMesh(*item.mesh);
    if (changes & render_change::Materials)
        for (const RenderMaterialSlot& slot : frame.MaterialsOf(item))
            if (slot.material && Touch(materials_, slot.material->Id(), slot.version))
                UploadMaterial(*slot.material);
    if (changes & render_change::Transform)
        UploadTransform(item);
    ItemChanged(frame, item);
}

void RenderDevice::Render(const RenderFrame& frame) {
    ++frame_;
    BeginFrame(frame);
    if (frame.restart || forgotten_) {
        // Nothing of the frame can be trusted to follow what this device holds: every item is
        // news, and a renderer held but not in the frame has left.
        for (const RenderItem& item : frame.items) {
            renderers_[Key(item.rendererId)] = frame_;
            RenderItem whole = item;
            whole.changes = render_change::All;
            UpdateItem(frame, whole, render_change::All);
        }
        for (auto it = renderers_.begin(); it != renderers_.end();) {
            if (it->second == frame_) {
                ++it;
                continue;
            }
            ReleaseRenderer(IdOf(it->first));
            it = renderers_.erase(it);
        }
    } else {
        // Releases first, so that a renderer that left and came back in the same frame is held
        // again after it.
        for (ObjectId renderer : frame.removedRenderers)
            if (renderers_.erase(Key(renderer)))
                ReleaseRenderer(renderer);
        for (std::uint32_t index : frame.changedItems) {
            const RenderItem& item = frame.items[index];
            if (item.changes == render_change::All)
                renderers_[Key(item.rendererId)] = frame_;
            UpdateItem(frame, item, item.changes);
        }
    }
    forgotten_ = false;
    for (const RenderView& view : frame.views)
        DrawView(frame, view);
    ReleaseGoneAssets();
    EndFrame(frame);
}

void RenderDevice::ReleaseGoneAssets() {
    // Assets stay uploaded while they exist, even when nothing shows them this frame: a renderer
    // that is switched off and on again should not cost a new upload of its mesh.
    auto releaseGone = [&](UploadTable& table, void (RenderDevice::*release)(ObjectId)) {
        for (auto it = table.begin(); it != table.end();) {
            const ObjectId id = IdOf(it->first);
            if (Object::Resolve(id)) {
                ++it;
                continue;
            }
            (this->*release)(id);
            it = table.erase(it);
        }
    };
    releaseGone(meshes_, &RenderDevice::ReleaseMesh);
    releaseGone(materials_, &RenderDevice::ReleaseMaterial);
}

void RenderDevice::ForgetUploads() {
    meshes_.clear();
    materials_.clear();
    forgotten_ = true;
}

} // namespace bl
