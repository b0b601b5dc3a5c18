#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"

#include <cstdint>
#include <span>

namespace bl {

class Light;
class Material;
class Mesh;
class Renderer;
class Transform;

/// One view to draw: a camera's eye with its matrices (conventions in Camera).
struct RenderView {
    const Camera* camera = nullptr;
    ObjectId cameraId;
    Eye eye = Eye::Mono;
    Vector3 position{0.0f};
    Matrix4 view{1.0f};
    Matrix4 projection{1.0f};
};

/// One material slot of a renderer with the version the material had when the frame was made
/// (0 for an empty slot).
struct RenderMaterialSlot {
    const Material* material = nullptr;
    std::uint64_t version = 0;
};

/// What changed about a renderer since the frame before, as bits of RenderItem::changes.
namespace render_change {
inline constexpr std::uint8_t Transform = 1;
inline constexpr std::uint8_t Mesh = 2;
inline constexpr std::uint8_t Materials = 4;
/// A renderer new to the frame: everything about it is news.
inline constexpr std::uint8_t All = Transform | Mesh | Materials;
} // namespace render_change

/// One live renderer: what it draws and the versions of each part, so a device can tell what
/// changed since it last looked.
struct RenderItem {
    const Renderer* renderer = nullptr;
    /// Key for what a device keeps per renderer (its world matrix, for one).
    ObjectId rendererId;
    const Transform* transform = nullptr;
    /// Transform::ChangeVersion() of the renderer's transform.
    std::uint64_t transformVersion = 0;
    /// The drawn mesh, or none (drawing nothing).
    const Mesh* mesh = nullptr;
    /// Mesh::ChangeVersion(), 0 without a mesh.
    std::uint64_t meshVersion = 0;
    /// The renderer's slots are RenderFrame::materials[firstMaterial, firstMaterial + materialCount).
    std::uint32_t firstMaterial = 0;
    std::uint32_t materialCount = 0;
    /// render_change bits: what differs from the frame before (0 for most items of a steady frame).
    std::uint8_t changes = 0;
};

/// One live light with its world pose.
struct RenderLight {
    const Light* light = nullptr;
    ObjectId lightId;
    Vector3 position{0.0f};
    /// Where directional and spot lights shine (the object's forward).
    Vector3 direction{0.0f, 0.0f, 1.0f};
};

/// What a render world hands its device each frame. Pointers are valid for that call only: a
/// device that keeps something across frames keys it by the object's id, which never comes back
/// for another object.
///
/// The render world keeps the frame from one frame to the next and updates only what changed, so
/// it also says what that was: a device that mirrors the scene need not look at the other items.
struct RenderFrame {
    /// Counts the frames handed out by one render world, from 1.
    std::uint64_t frameNumber = 0;
    /// Every view of every live camera, in the order the cameras were enabled; per stereo camera
    /// the left eye first.
    std::span<const RenderView> views;
    /// Every live renderer, in the order they were enabled.
    std::span<const RenderItem> items;
    std::span<const RenderMaterialSlot> materials;
    /// Every live light, in the order they were enabled.
    std::span<const RenderLight> lights;
    /// The items whose changes are not 0 (indices into items, in order).
    std::span<const std::uint32_t> changedItems;
    /// Renderers that left (disabled, destroyed) since the frame before.
    std::span<const ObjectId> removedRenderers;
    /// True when this frame does not follow one the device was handed (its first, or the first
    /// after frames that were not collected): changedItems and removedRenderers then say nothing
    /// about what the device holds, and it takes every item as changed.
    bool restart = true;

    std::span<const RenderMaterialSlot> MaterialsOf(const RenderItem& item) const {
        return materials.subspan(item.firstMaterial, item.materialCount);
    }
};

} // namespace bl
