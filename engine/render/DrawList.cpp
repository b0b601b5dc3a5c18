#include "engine/render/DrawList.h"

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

#include <algorithm>
#include <bit>

namespace bl {
namespace {

std::uint64_t Key(ObjectId id) {
    return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}

/// The bits of a non-negative float order as the floats do.
std::uint32_t OrderedBits(float value) {
    return std::bit_cast<std::uint32_t>(std::max(value, 0.0f));
}

constexpr std::uint64_t HandleMask = (1u << 20) - 1;

} // namespace

Surface SurfaceOf(const Material& material) {
    const Shader* shader = material.GetShader();
    const std::string_view name = shader ? std::string_view(shader->Name()) : std::string_view(shaders::Lit);
    static const int baseColor = Shader::PropertyToId("_BaseColor");
    static const int color = Shader::PropertyToId("_Color");
    static const int emissionColor = Shader::PropertyToId("_EmissionColor");
    static const int emissionStrength = Shader::PropertyToId("_EmissionStrength");
    static const int reveal = Shader::PropertyToId("_Reveal");
    static const int visibleOnlyUnderUv = Shader::PropertyToId("_VisibleOnlyUnderUv");
    Surface surface;
    if (name == shaders::UVReveal) {
        surface.program = SurfaceProgram::UvReveal;
        surface.transparent = true;
        surface.baseColor = material.GetColor(baseColor);
        const Color emission = material.GetColor(emissionColor);
        surface.emission = Color(Vector3(emission), material.GetFloat(emissionStrength));
        surface.reveal = material.GetFloat(reveal);
        surface.visibleOnlyUnderUv = material.GetFloat(visibleOnlyUnderUv);
    } else if (name == shaders::Sprite || name == shaders::UnlitTransparent) {
        surface.program = SurfaceProgram::Unlit;
        surface.transparent = true;
        surface.baseColor = material.GetColor(color);
    } else if (name == shaders::PipelineUnlit || name == shaders::UnlitColor) {
        surface.program = SurfaceProgram::Unlit;
        surface.baseColor = material.GetColor(name == shaders::PipelineUnlit ? baseColor : color);
        surface.transparent = surface.baseColor.a < 0.999f;
    } else {
        // The lit shader, and the fallback for shaders this engine does not know.
        surface.program = SurfaceProgram::Lit;
        surface.baseColor = material.HasProperty(baseColor) ? material.GetColor(baseColor) * material.GetColor(color)
                                                            : material.GetColor(color);
        if (!material.HasProperty(baseColor) && !material.HasProperty(color))
            surface.baseColor = Color(1.0f);
        surface.emission = Color(Vector3(material.GetColor(emissionColor)), 0.0f);
        surface.transparent = surface.baseColor.a < 0.999f;
    }
    return surface;
}

std::uint32_t DrawList::Place(ObjectId renderer) {
    auto [it, added] = slotOf_.try_emplace(Key(renderer), 0u);
    if (!added)
        return it->second;
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(objects_.size());
        objects_.emplace_back();
    }
    objects_[slot] = {};
    objects_[slot].placed = true;
    it->second = slot;
    return slot;
}

bool DrawList::Remove(ObjectId renderer, std::uint32_t* slot) {
    auto it = slotOf_.find(Key(renderer));
    if (it == slotOf_.end())
        return false;
    objects_[it->second] = {};
    freeSlots_.push_back(it->second);
    if (slot)
        *slot = it->second;
    slotOf_.erase(it);
    return true;
}

void DrawList::SetObject(std::uint32_t slot, bool drawn, std::uint32_t mesh, std::uint32_t material,
                         const Matrix4& model, const Bounds& localBounds) {
    Object& object = objects_[slot];
    object.drawn = drawn && object.placed;
    object.mesh = mesh;
    object.material = material;
    object.position = Vector3(model[3]);
    // The world box around the transformed local box: its centre carried by the matrix, its half
    // sizes by the matrix's absolute linear part.
    const glm::mat3 linear(model);
    object.center = Vector3(model * Vector4(localBounds.center, 1.0f));
    object.extents = glm::abs(linear[0]) * localBounds.extents.x + glm::abs(linear[1]) * localBounds.extents.y +
                     glm::abs(linear[2]) * localBounds.extents.z;
}

bool DrawList::SetMaterial(std::uint32_t material, SurfaceProgram program, bool transparent) {
    if (material >= materials_.size())
        materials_.resize(material + 1);
    const bool changed = materials_[material].program != program || materials_[material].transparent != transparent;
    materials_[material] = {program, transparent};
    return changed;
}

bool DrawList::ObjectBounds(std::uint32_t slot, Bounds& bounds) const {
    if (slot >= objects_.size() || !objects_[slot].drawn)
        return false;
    bounds = {objects_[slot].center, objects_[slot].extents};
    return true;
}

bool DrawList::Touches(const Matrix4& viewProjection, const Bounds& box) {
    const glm::mat4 m = glm::transpose(viewProjection);
    for (const Vector4& plane : {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]}) {
        const Vector3 normal(plane);
        if (glm::dot(normal, box.center) + plane.w + glm::dot(box.extents, glm::abs(normal)) < 0.0f)
            return false;
    }
    return true;
}

void DrawList::Build(const Matrix4& viewProjection, const Vector3& eye) {
    stats_ = {};
    opaque_.clear();
    transparent_.clear();
    batches_.clear();
    instances_.clear();

    // The frustum's planes from the clip-space bounds -w <= x, y, z <= w, each as (normal, offset)
    // with the inside where the signed distance is positive; not normalised, since only the sign
    // of the test matters.
    const glm::mat4 m = glm::transpose(viewProjection);
    const Vector4 planes[6] = {m[3] + m[0], m[3] - m[0], m[3] + m[1], m[3] - m[1], m[3] + m[2], m[3] - m[2]};
    const MaterialInfo fallback;
    for (std::uint32_t slot = 0; slot < objects_.size(); ++slot) {
        const Object& object = objects_[slot];
        if (!object.drawn)
            continue;
        bool outside = false;
        for (const Vector4& plane : planes) {
            const Vector3 normal(plane);
            const float reach = glm::dot(object.extents, glm::abs(normal));
            if (glm::dot(normal, object.center) + plane.w + reach < 0.0f) {
                outside = true;
                break;
            }
        }
        if (outside) {
            ++stats_.culled;
            continue;
        }
        ++stats_.visible;
        const MaterialInfo& info = object.material < materials_.size() ? materials_[object.material] : fallback;
        const std::uint32_t distance = OrderedBits(glm::distance(object.position, eye));
        if (info.transparent) {
            // Farthest first; equal distances keep the slots' order, so frames do not flicker.
            transparent_.push_back({(static_cast<std::uint64_t>(~distance) << 32) | slot, slot});
        } else {
            const std::uint64_t key = (static_cast<std::uint64_t>(info.program) << 56) |
                                      ((object.material & HandleMask) << 36) | ((object.mesh & HandleMask) << 16) |
                                      (distance >> 16);
            opaque_.push_back({key, slot});
        }
    }
    auto byKey = [](const Keyed& a, const Keyed& b) { return a.key != b.key ? a.key < b.key : a.slot < b.slot; };
    std::sort(opaque_.begin(), opaque_.end(), byKey);
    std::sort(transparent_.begin(), transparent_.end(), byKey);

    auto append = [&](const std::vector<Keyed>& sorted, bool transparent) {
        for (const Keyed& entry : sorted) {
            const Object& object = objects_[entry.slot];
            const SurfaceProgram program =
                object.material < materials_.size() ? materials_[object.material].program : fallback.program;
            const std::uint32_t instance = static_cast<std::uint32_t>(instances_.size());
            instances_.push_back(entry.slot);
            if (!batches_.empty()) {
                DrawBatch& last = batches_.back();
                if (last.program == program && last.transparent == transparent && last.material == object.material &&
                    last.mesh == object.mesh) {
                    ++last.instanceCount;
                    continue;
                }
                stats_.programChanges += last.program != program;
                stats_.meshChanges += last.mesh != object.mesh;
                stats_.blendChanges += last.transparent != transparent;
                stats_.materialChanges += last.material != object.material;
            }
            batches_.push_back({program, transparent, object.material, object.mesh, instance, 1});
        }
    };
    append(opaque_, false);
    append(transparent_, true);
    stats_.batches = static_cast<int>(batches_.size());
}

bool DrawList::DrawnBounds(Bounds& bounds) const {
    bool any = false;
    Vector3 low(0.0f), high(0.0f);
    for (const Object& object : objects_) {
        if (!object.drawn)
            continue;
        low = any ? glm::min(low, object.center - object.extents) : object.center - object.extents;
        high = any ? glm::max(high, object.center + object.extents) : object.center + object.extents;
        any = true;
    }
    if (any)
        bounds = Bounds::FromMinMax(low, high);
    return any;
}

} // namespace bl
