/*
 * Swaps the materials of an object's renderers for reveal copies and drives one shared fade level
 * through them. Caching the renderers comes first, because building the copies walks that list,
 * and each swap leaves a record from which the originals are later put back. After that a new
 * target wakes the late-update hook, which moves the level, writes it into the copies and pauses
 * itself once the two levels meet. Disabling destroys the copies but keeps the renderer list,
 * bounds and level, from which enabling builds a new set.
 */
#include "game/UVReactive.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderAsset.h"
#include "engine/render/Shader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bl {
namespace {

/// Engine identifiers of the material properties the surfaces read and write, looked up once.
struct PropertyIds {
    int baseMapId = Shader::PropertyToId("_BaseMap");
    int baseColorId = Shader::PropertyToId("_BaseColor");
    int colorId = Shader::PropertyToId("_Color");
    int mainTexId = Shader::PropertyToId("_MainTex");
    int emissionColorId = Shader::PropertyToId("_EmissionColor");
    int emissionStrengthId = Shader::PropertyToId("_EmissionStrength");
    int revealId = Shader::PropertyToId("_Reveal");
    int visibleOnlyUnderUvId = Shader::PropertyToId("_VisibleOnlyUnderUv");
};
const PropertyIds& Ids() {
    static const PropertyIds ids;
    return ids;
}

// The levels count as settled within a relative millionth, or within a few of the smallest
// positive floats when both are near zero.
bool LevelsApproximatelyEqual(float a, float b) {
    // The second term keeps the tolerance above zero when both levels are 0. The strict comparison
    // below would otherwise give 0 < 0, and a fully hidden surface would never count as settled.
    // Near 1 the first term rules: 1.0 and 0.9999995 differ by about 0.0000005, under the
    // tolerance of 0.000001.
    const float tolerance = std::max(0.000001f * std::max(std::abs(a), std::abs(b)),
                                     8.0f * std::numeric_limits<float>::denorm_min());
    return std::abs(b - a) < tolerance;
}

} // namespace

// The torch stores the address of this list at its creation, so the registry has to keep handing
// out the same vector object, not a fresh one per call.
const std::vector<Ref<UVReactive>>& UVReactive::All(World& world) {
    return world.Service<ComponentRegistry<UVReactive>>().All();
}

Vector3 UVReactive::ObjectPosition() const {
    return GetTransform().Position();
}

// A lit torch overwrites this target in its next update, since it sets every listed surface each
// frame, so the call lasts only while no torch is lighting.
void UVReactive::Reveal() {
    SetTarget(1.0f);
}

void UVReactive::Hide() {
    SetTarget(0.0f);
}

void UVReactive::OnCreate() {
    CacheRenderersAndBounds();
    InitializeRevealMaterials();
    ApplyRevealImmediate(0.0f);
}

void UVReactive::OnEnable() {
    Register();
    if (renderers_.empty())
        CacheRenderersAndBounds();
    if (!materialsInitialized_)
        InitializeRevealMaterials();
    // A pending target is dropped: the torch sets a fresh one from its next frame.
    ApplyRevealImmediate(currentReveal_);
}

void UVReactive::OnDisable() {
    Unregister();
    RestoreOriginalMaterials();
}

void UVReactive::OnLateUpdate(const Clock& clock) {
    // Nothing changes here until the target does (the torch writes the same one every frame
    // while nothing moves), so the walk stops calling the surface until then.
    if (!materialsInitialized_ || LevelsApproximatelyEqual(currentReveal_, targetReveal_)) {
        PauseFrameHook(LateUpdateHook);
        return;
    }
    // With the default speeds a full rise takes a third of a second and a full fall half a second;
    // a 0.02 s frame moves the level by 0.06 or 0.04.
    const float rate = targetReveal_ > currentReveal_ ? revealSpeed : hideSpeed;
    currentReveal_ = math::MoveTowards(currentReveal_, targetReveal_, rate * clock.deltaTime);
    ApplyRevealToMaterials();
}

void UVReactive::Register() {
    GetWorld().Service<ComponentRegistry<UVReactive>>().Add(*this);
}

void UVReactive::Unregister() {
    // By id: while the surface is being destroyed its reference already reads as none.
    GetWorld().Service<ComponentRegistry<UVReactive>>().Remove(*this);
}

// Moves both levels together, so no easing is left over and the paused hook need not be woken as
// SetTarget does.
void UVReactive::ApplyRevealImmediate(float reveal) {
    currentReveal_ = targetReveal_ = math::Clamp01(reveal);
    if (materialsInitialized_)
        ApplyRevealToMaterials();
}

void UVReactive::CacheRenderersAndBounds() {
    std::vector<bl::Renderer*> found;
    GetGameObject().GetComponentsInChildren(found, true);
    renderers_.assign(found.begin(), found.end());
    hasCachedBounds_ = false;
    for (const Ref<bl::Renderer>& reference : renderers_) {
        const bl::Renderer* renderer = reference.Get();
        if (!renderer)
            continue;
        const Bounds bounds = renderer->WorldBounds();
        // The first box replaces whatever an earlier caching left, and later ones only widen it.
        // Boxes spanning 0..2 and 4..6 on an axis give a reveal point at 3. With no live renderer
        // the flag stays false and RevealPoint falls back to the object's position.
        if (!hasCachedBounds_) {
            cachedBounds_ = bounds;
            hasCachedBounds_ = true;
        } else {
            cachedBounds_.Encapsulate(bounds);
        }
    }
}

void UVReactive::InitializeRevealMaterials() {
    // Must run before the materials are read, or a second call would record the runtime copies as
    // the originals.
    RestoreOriginalMaterials();
    Shader* revealShader = ResolveRevealShader();
    if (!revealShader) {
        Log::Error(
            "UVReactive on '" + ObjectName() + "' could not load the shader '" +
                std::string(RevealShaderName) +
                "'. The object will keep its original material, so UV reveal will not animate smoothly.",
            this);
        return;
    }
    for (const Ref<bl::Renderer>& reference : renderers_) {
        bl::Renderer* renderer = reference.Get();
        if (!renderer || renderer->SharedMaterials().empty())
            continue;
        std::vector<Ref<Material>> originals = renderer->SharedMaterials();
        std::vector<Ref<Material>> runtime;
        runtime.reserve(originals.size());
        // An empty slot gets a copy too, so that the new list matches the old one slot for slot.
        for (const Ref<Material>& original : originals)
            runtime.emplace_back(CreateRuntimeRevealMaterial(original.Get(), revealShader));
        renderer->SetSharedMaterials(runtime);
        // The lists are moved only after the renderer has been given the copies, as they are empty
        // shells afterwards.
        runtimeRendererMaterials_.emplace_back(renderer, std::move(originals), std::move(runtime));
    }
    materialsInitialized_ = !runtimeRendererMaterials_.empty();
    if (materialsInitialized_)
        ApplyRevealToMaterials();
}

Shader* UVReactive::ResolveRevealShader() const {
    if (Shader* shader = Shader::Find(RevealShaderName))
        return shader;
    return Shader::LoadResource(RevealShaderResourcePath);
}

// The caller takes charge of the result: it lives until RestoreOriginalMaterials destroys it
// through its record.
Material* UVReactive::CreateRuntimeRevealMaterial(const Material* source, Shader* revealShader) const {
    Material* material = Material::Create(GetWorld(), revealShader, source ? source->Name() + " (UV Reveal Runtime)"
                                                               : std::string("UV Reveal Runtime"));
    // Made at run time for this surface alone: it must never end up in a saved scene or asset.
    material->SetDontSave(true);
    CopyBaseAppearance(source, *material);
    return material;
}

// Whichever texture property the source has, the result lands in "_BaseMap": a source with only
// "_MainTex" tiled 2 by 2 yields "_BaseMap" tiled 2 by 2. Without a source the copy is plain white
// and untextured.
void UVReactive::CopyBaseAppearance(const Material* source, Material& target) {
    const PropertyIds& ids = Ids();
    Texture* texture = nullptr;
    Vector2 tiling(1.0f, 1.0f);
    Vector2 offset(0.0f, 0.0f);
    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    if (source) {
        int textureId = 0;
        if (source->HasProperty(ids.baseMapId))
            textureId = ids.baseMapId;
        else if (source->HasProperty(ids.mainTexId))
            textureId = ids.mainTexId;
        if (textureId != 0) {
            texture = source->GetTexture(textureId);
            tiling = source->GetTextureScale(textureId);
            offset = source->GetTextureOffset(textureId);
        }
        if (source->HasProperty(ids.baseColorId))
            color = source->GetColor(ids.baseColorId);
        else if (source->HasProperty(ids.colorId))
            color = source->GetColor(ids.colorId);
    }
    target.SetTexture(ids.baseMapId, texture);
    target.SetTextureScale(ids.baseMapId, tiling);
    target.SetTextureOffset(ids.baseMapId, offset);
    target.SetColor(ids.baseColorId, color);
    target.SetColor(ids.colorId, color);
}

void UVReactive::ApplyRevealToMaterials() {
    const PropertyIds& ids = Ids();
    const float visible = visibleOnlyUnderUv ? 1.0f : 0.0f;
    for (const RuntimeRendererMaterials& record : runtimeRendererMaterials_) {
        for (const Ref<Material>& reference : record.RuntimeMaterials()) {
            Material* material = reference.Get();
            if (!material)
                continue;
            material->SetFloat(ids.revealId, currentReveal_);
            material->SetFloat(ids.visibleOnlyUnderUvId, visible);
            material->SetColor(ids.emissionColorId, glowColor);
            material->SetFloat(ids.emissionStrengthId, glowIntensity);
        }
    }
}

void UVReactive::RestoreOriginalMaterials() {
    if (runtimeRendererMaterials_.empty())
        return;
    for (const RuntimeRendererMaterials& record : runtimeRendererMaterials_) {
        // The originals go back before the copies are destroyed, so no live renderer is left
        // pointing at a destroyed material. A renderer that is already gone is skipped, yet its
        // copies are still destroyed.
        if (bl::Renderer* renderer = record.Renderer())
            renderer->SetSharedMaterials(record.OriginalSharedMaterials());
        for (const Ref<Material>& reference : record.RuntimeMaterials())
            if (Material* material = reference.Get())
                RenderAsset::Destroy(material);
    }
    runtimeRendererMaterials_.clear();
    materialsInitialized_ = false;
}

void UVReactive::Reflect(TypeBuilder<UVReactive>& type) {
    type.Field("glowColor", &UVReactive::glowColor)
        .Field("glowIntensity", &UVReactive::glowIntensity, {.limit = FieldLimit::Range(0, 12)})
        .Field("visibleOnlyUnderUv", &UVReactive::visibleOnlyUnderUv)
        .Field("revealSpeed", &UVReactive::revealSpeed, {.limit = FieldLimit::Min(0.01)})
        .Field("hideSpeed", &UVReactive::hideSpeed, {.limit = FieldLimit::Min(0.01)})
        .Operation("SetRevealAmount", &UVReactive::SetRevealAmount)
        .Operation("Reveal", &UVReactive::Reveal)
        .Operation("Hide", &UVReactive::Hide)
        .SinglePerObject();
}

} // namespace bl
