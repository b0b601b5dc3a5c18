/*
 * Decides which meshes, materials and transforms a backend must upload or release in each frame.
 * Touch compares an object's version with the one last uploaded and marks the entry as seen;
 * ReleaseUnseen then uses those marks to find what can go. Both rely on `frame_`, which Render
 * advances before anything else.
 */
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

bool RenderDevice::UploadTable::Touch(ObjectId id, std::uint64_t version, std::uint64_t frame) {
    auto [it, added] = entries.try_emplace(Key(id));
    Uploaded& entry = it->second;
    // Counts an entry once per frame however often it is touched. A new entry has `lastFrame` 0,
    // which differs from `frame_` because that is at least 1 by now.
    if (entry.lastFrame != frame) {
        entry.lastFrame = frame;
        ++seenThisFrame;
    }
    // `added` forces the first upload even when the object's version is 0, the value a new entry
    // starts with.
    if (!added && entry.version == version)
        return false;
    entry.version = version;
    return true;
}

void RenderDevice::Render(const RenderFrame& frame) {
    ++frame_;
    meshes_.seenThisFrame = materials_.seenThisFrame = transforms_.seenThisFrame = 0;
    BeginFrame(frame);
    for (const RenderItem& item : frame.items) {
        if (item.mesh && meshes_.Touch(item.mesh->Id(), item.meshVersion, frame_))
            UploadMesh(*item.mesh);
        for (const RenderMaterialSlot& slot : frame.MaterialsOf(item))
            if (slot.material && materials_.Touch(slot.material->Id(), slot.version, frame_))
                UploadMaterial(*slot.material);
        if (transforms_.Touch(item.rendererId, item.transformVersion, frame_))
            UploadTransform(item);
    }
    for (const RenderView& view : frame.views)
        DrawView(frame, view);
    // Runs after the views are drawn, and needs the touches above: an entry not yet touched would
    // look unseen.
    ReleaseUnseen();
    EndFrame(frame);
}

void RenderDevice::ReleaseUnseen() {
    // Every table entry touched this frame was counted, so equal sizes mean nothing left and the
    // usual frame skips the walks.
    if (transforms_.entries.size() > transforms_.seenThisFrame)
        for (auto it = transforms_.entries.begin(); it != transforms_.entries.end();) {
            if (it->second.lastFrame == frame_) {
                ++it;
                continue;
            }
            // A renderer that returns later gets a new entry, and so a new upload of its matrix.
            ReleaseRenderer(IdOf(it->first));
            it = transforms_.entries.erase(it);
        }
    // Assets stay uploaded while they exist, even when nothing shows them this frame: a renderer
    // that is switched off and on again should not cost a new upload of its mesh.
    auto releaseGone = [&](UploadTable& table, void (RenderDevice::*release)(ObjectId)) {
        // An asset that exists but is not shown keeps the table larger than the count, so the walk
        // below then runs every frame.
        if (table.entries.size() <= table.seenThisFrame)
            return;
        for (auto it = table.entries.begin(); it != table.entries.end();) {
            const ObjectId id = IdOf(it->first);
            if (it->second.lastFrame == frame_ || Object::Resolve(id)) {
                ++it;
                continue;
            }
            (this->*release)(id);
            it = table.entries.erase(it);
        }
    };
    releaseGone(meshes_, &RenderDevice::ReleaseMesh);
    releaseGone(materials_, &RenderDevice::ReleaseMaterial);
}

// Objects forgotten here get no release call later unless a frame shows them again, since releases
// start from table entries.
void RenderDevice::ForgetUploads() {
    meshes_.entries.clear();
    materials_.entries.clear();
    transforms_.entries.clear();
}

} // namespace bl
