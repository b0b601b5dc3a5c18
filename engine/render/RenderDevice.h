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
/// Render() runs the frame in a fixed order: BeginFrame; the uploads of what changed since this
/// device last saw it (each mesh and material once however many renderers share it, and the world
/// matrix of each renderer whose transform changed); one DrawView per view; the releases of what
/// left; EndFrame. The base remembers the versions it handed to the uploads, so a backend only
/// turns them into its own calls. A renderer that is not in a frame is released; a mesh or material
/// is released once it no longer exists. Steady-state frames allocate nothing here.
class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    /// The backend's name ("none", "opengl").
    virtual std::string_view Name() const = 0;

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
    /// Draws every item of the frame for one view; runs after all uploads.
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
    struct Uploaded {
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };
    /// The versions uploaded, by object id, and how many entries this frame has touched.
    struct UploadTable {
        std::unordered_map<std::uint64_t, Uploaded> entries;
        std::size_t seenThisFrame = 0;
        /// Records that the object was seen this frame at `version`; true when it needs an upload.
        bool Touch(ObjectId id, std::uint64_t version, std::uint64_t frame);
    };
    void ReleaseUnseen();

    UploadTable meshes_;
    UploadTable materials_;
    UploadTable transforms_;
    std::uint64_t frame_ = 0;
};

} // namespace bl
