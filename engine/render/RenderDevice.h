#pragma once
#include "engine/core/Object.h"
#include "engine/render/RenderFrame.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace bl {

/// Shows the render world's state: a drawing backend behind this interface mirrors meshes,
/// materials and world matrices and draws every view of a frame.
///
/// Render() runs the frame in a fixed order: BeginFrame; the releases of the renderers that left;
/// for each item that changed (RenderFrame::changedItems, or every item of a restart frame) the
/// uploads of its mesh and materials where they changed since this device last saw them (each
/// mesh and material once however many renderers share it), of its world matrix where its
/// transform changed, and then ItemChanged; one DrawView per view; the releases of the meshes and
/// materials that no longer exist; EndFrame. The base remembers the versions it handed to the
/// uploads, so a backend only turns them into its own calls, and a frame in which nothing changed
/// costs the base nothing per item. Steady-state frames allocate nothing here.
class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// The backend's name ("none", "opengl").
    virtual std::string_view Name() const = 0;
    /// False for a device that shows nothing and wants no frames: the render world then collects
    /// none, and the first frame it hands over afterwards is a restart.
    virtual bool WantsFrames() const { return true; }

    /// Shows one frame (the order is in the class comment).
    void Render(const RenderFrame& frame);
    /// Forgets every upload (after losing the backend's resources, say): the next frame uploads
    /// everything again. Releases nothing.
    void ForgetUploads();

protected:
    /// Start of the frame, before any upload: clear targets, set per-frame values such as lights.
    virtual void BeginFrame(const RenderFrame& /*frame*/) {}
    /// The mesh is new to this device or changed since it was uploaded.
    virtual void UploadMesh(const Mesh& /*mesh*/) {}
    /// The material is new to this device or changed since it was uploaded.
    virtual void UploadMaterial(const Material& /*material*/) {}
    /// The renderer is new to this device or its transform changed: its world matrix
    /// (item.transform->LocalToWorldMatrix()) needs uploading.
    virtual void UploadTransform(const RenderItem& /*item*/) {}
    /// Something about the item changed (its transform, mesh or materials: item.changes, every bit
    /// for an item new to this device); runs after that item's uploads.
    virtual void ItemChanged(const RenderFrame& /*frame*/, const RenderItem& /*item*/) {}
    /// Draws the frame for one view; runs after all uploads.
    virtual void DrawView(const RenderFrame& /*frame*/, const RenderView& /*view*/) {}
    /// The renderer left (disabled, destroyed): free what was kept for it.
    virtual void ReleaseRenderer(ObjectId /*renderer*/) {}
    /// The mesh no longer exists: free its buffers.
    virtual void ReleaseMesh(ObjectId /*mesh*/) {}
    /// The material no longer exists: free what was kept for it.
    virtual void ReleaseMaterial(ObjectId /*material*/) {}
    /// End of the frame: present, swap, submit.
    virtual void EndFrame(const RenderFrame& /*frame*/) {}

private:
    /// The versions uploaded, by object id.
    using UploadTable = std::unordered_map<std::uint64_t, std::uint64_t>;
    /// Records `version` for the object; true when it differs from the one uploaded (or is new).
    static bool Touch(UploadTable& table, ObjectId id, std::uint64_t version);
    void UpdateItem(const RenderFrame& frame, const RenderItem& item, std::uint8_t changes);
    void ReleaseGoneAssets();

    UploadTable meshes_;
    UploadTable materials_;
    /// The renderers this device holds, with the frame it last saw each in (for restart frames).
    std::unordered_map<std::uint64_t, std::uint64_t> renderers_;
    std::uint64_t frame_ = 0;
    bool forgotten_ = false;
};

} // namespace bl
