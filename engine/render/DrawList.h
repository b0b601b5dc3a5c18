#pragma once
#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace bl {

class Material;

/// The shading programs of the built-in shaders. A backend compiles one program per value; the
/// order is the order opaque draws are sorted in.
enum class SurfaceProgram : std::uint8_t { Lit = 0, Unlit = 1, UvReveal = 2 };
inline constexpr int SurfaceProgramCount = 3;

/// How the built-in shaders show a material, whatever the backend draws with: the program, whether
/// it blends (drawn after the opaque surfaces, farthest first), and the values the shading reads.
/// "Custom/UV Reveal" shows its surface to the degree "_Reveal" and, with "_VisibleOnlyUnderUv" at
/// 1, only where a spot light reaches it, glowing in "_EmissionColor" at "_EmissionStrength".
struct Surface {
    SurfaceProgram program = SurfaceProgram::Lit;
    bool transparent = false;
    Color baseColor{1.0f};
    /// rgb, and the strength in a (the UV reveal's; 0 for the lit program).
    Color emission{0.0f};
    float reveal = 1.0f;
    float visibleOnlyUnderUv = 0.0f;
};

/// What `material` looks like under the built-in shaders; a shader this engine does not know is
/// shown as the lit one.
Surface SurfaceOf(const Material& material);

/// One draw call: instanceCount objects with the same program, material and mesh, whose object
/// slots are DrawList::Instances()[firstInstance, firstInstance + instanceCount).
struct DrawBatch {
    SurfaceProgram program = SurfaceProgram::Lit;
    bool transparent = false;
    /// The handles the device gave with DrawList::SetObject.
    std::uint32_t material = 0;
    std::uint32_t mesh = 0;
    std::uint32_t firstInstance = 0;
    std::uint32_t instanceCount = 0;
};

/// What the last Build found and would cost to submit.
struct DrawListStats {
    /// Objects in the view, and those outside it that were left out.
    int visible = 0;
    int culled = 0;
    /// Draw calls (instanced batches).
    int batches = 0;
    /// Switches between consecutive batches: program, mesh (vertex arrays), blending, material.
    int programChanges = 0;
    int meshChanges = 0;
    int blendChanges = 0;
    int materialChanges = 0;
};

/// A device's mirror of what it draws, kept apart from any graphics API so that the cost of
/// choosing and ordering draws can be measured on its own. Each renderer has an object slot (its
/// world bounds, position, mesh and material handles) that changes only when the renderer does.
/// Build then culls the slots against one view's frustum, sorts the opaque ones by program,
/// material, mesh and distance (front to back, so that the depth test rejects hidden pixels
/// early) and the transparent ones farthest first, and joins runs of the same program, material
/// and mesh into instanced batches.
///
/// Materials are known by handle: the device says which program and queue each handle has, so a
/// material edit that turns it transparent touches no object. Steady-state builds allocate
/// nothing once the lists have grown to the scene.
class DrawList {
public:
    /// The renderer's object slot, made on first use. Slots are reused after Remove and stay
    /// below SlotCount().
    std::uint32_t Place(ObjectId renderer);
    /// Frees the renderer's slot; false (nothing done) for one that has none.
    bool Remove(ObjectId renderer, std::uint32_t* slot = nullptr);
    /// One past the highest slot ever handed out.
    std::uint32_t SlotCount() const { return static_cast<std::uint32_t>(objects_.size()); }

    /// What the slot draws: the handles of its mesh and material, the mesh's local bounds carried
    /// by `model` to the world, and its position (for sorting). `drawn` false leaves it out of
    /// every view (a renderer without a mesh).
    void SetObject(std::uint32_t slot, bool drawn, std::uint32_t mesh, std::uint32_t material,
                   const Matrix4& model, const Bounds& localBounds);
    /// The program and queue of a material handle (new handles are lit and opaque); true when
    /// either differs from what the handle had.
    bool SetMaterial(std::uint32_t material, SurfaceProgram program, bool transparent);
    /// The slot's world bounds; false (and `bounds` untouched) for a slot that draws nothing.
    bool ObjectBounds(std::uint32_t slot, Bounds& bounds) const;
    /// Whether a world box reaches into the frustum of `viewProjection` (conservatively: a box
    /// near a corner may be taken as inside).
    static bool Touches(const Matrix4& viewProjection, const Bounds& box);

    /// Chooses and orders the draws of one view (see the class comment).
    void Build(const Matrix4& viewProjection, const Vector3& eye);
    std::span<const DrawBatch> Batches() const { return batches_; }
    /// The world box around every drawn object; false (and `bounds` untouched) when none is.
    bool DrawnBounds(Bounds& bounds) const;
    /// Object slots in draw order, the opaque ones first.
    std::span<const std::uint32_t> Instances() const { return instances_; }
    const DrawListStats& Stats() const { return stats_; }

private:
    struct Object {
        Vector3 center{0.0f};
        Vector3 extents{0.0f};
        Vector3 position{0.0f};
        std::uint32_t mesh = 0;
        std::uint32_t material = 0;
        bool drawn = false;
        bool placed = false;
    };
    struct MaterialInfo {
        SurfaceProgram program = SurfaceProgram::Lit;
        bool transparent = false;
    };
    struct Keyed {
        std::uint64_t key = 0;
        std::uint32_t slot = 0;
    };

    std::vector<Object> objects_;
    std::vector<std::uint32_t> freeSlots_;
    std::unordered_map<std::uint64_t, std::uint32_t> slotOf_;
    std::vector<MaterialInfo> materials_;
    std::vector<Keyed> opaque_;
    std::vector<Keyed> transparent_;
    std::vector<DrawBatch> batches_;
    std::vector<std::uint32_t> instances_;
    DrawListStats stats_;
};

} // namespace bl
