#pragma once
#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <string_view>
#include <vector>

namespace bl {

class World;

/// A surface that appears under the UV torch. At set-up every material of the renderers on the
/// object and below it is swapped for a runtime copy that uses the reveal shader and carries over
/// the original's base texture and colour. A reveal level in 0..1 eases towards a target (rising
/// at revealSpeed, falling at hideSpeed) and is written with the glow settings into the runtime
/// materials. The torch sets the target every frame; disabling the surface puts the original
/// materials back and destroys the copies.
///
/// Enabled surfaces are listed in their world's registry, All(world), in the order they were enabled.
class UVReactive : public Component {
public:
    /// Name under which the reveal shader is looked up.
    static constexpr std::string_view RevealShaderName = "Custom/UV Reveal";
    /// Where the reveal shader sits among the game's loadable resources; used when the lookup by
    /// name finds nothing.
    static constexpr std::string_view RevealShaderResourcePath = "UVReveal";

    /// The materials of one renderer that the surface replaced: the renderer, the shared materials
    /// it had, and the runtime copies (slot by slot, owned by the surface).
    class RuntimeRendererMaterials {
    public:
        RuntimeRendererMaterials(bl::Renderer* renderer, std::vector<Ref<Material>> originalSharedMaterials,
                                 std::vector<Ref<Material>> runtimeMaterials)
            : renderer_(renderer), originalSharedMaterials_(std::move(originalSharedMaterials)),
              runtimeMaterials_(std::move(runtimeMaterials)) {}

        /// The renderer whose materials were replaced; none once it is destroyed.
        bl::Renderer* Renderer() const { return renderer_.Get(); }
        /// Its shared materials as found, put back at restore.
        const std::vector<Ref<Material>>& OriginalSharedMaterials() const { return originalSharedMaterials_; }
        /// The runtime copies, one per slot.
        const std::vector<Ref<Material>>& RuntimeMaterials() const { return runtimeMaterials_; }

    private:
        Ref<bl::Renderer> renderer_;
        std::vector<Ref<Material>> originalSharedMaterials_;
        std::vector<Ref<Material>> runtimeMaterials_;
    };

    /// = (0.55, 0, 1, 1), a violet. Written to "_EmissionColor".
    Color glowColor{0.55f, 0.0f, 1.0f, 1.0f};
    /// = 5, 0..12. Written to "_EmissionStrength".
    float glowIntensity = 5.0f;
    /// = true. Written to "_VisibleOnlyUnderUv" as 1 or 0.
    bool visibleOnlyUnderUv = true;
    /// = 3, level per second, at least 0.01. Rate of rising towards a higher target.
    float revealSpeed = 3.0f;
    /// = 2, level per second, at least 0.01. Rate of falling towards a lower (or equal) target.
    float hideSpeed = 2.0f;

    /// The enabled surfaces, in the order they were enabled. Changes only when a surface is
    /// enabled or disabled.
    static const std::vector<Ref<UVReactive>>& All(World& world);

    /// The centre of the renderers' bounds as cached at set-up, else the object's position. Not
    /// refreshed when the object moves afterwards.
    Vector3 RevealPoint() const { return hasCachedBounds_ ? cachedBounds_.center : ObjectPosition(); }
    /// Sets the level to ease towards, clamped to 0..1. The torch calls it every frame while on.
    void SetRevealAmount(float amount) { SetTarget(math::Clamp01(amount)); }
    /// Target level 1 (for scene hooks).
    void Reveal();
    /// Target level 0 (for scene hooks).
    void Hide();

    /// The level shown, 0..1.
    float CurrentReveal() const { return currentReveal_; }
    /// The level the shown level moves towards, 0..1.
    float TargetReveal() const { return targetReveal_; }
    /// Whether runtime materials are in place (at least one renderer's materials replaced).
    bool MaterialsInitialized() const { return materialsInitialized_; }
    /// One record per renderer whose materials were replaced.
    const std::vector<RuntimeRendererMaterials>& RuntimeRendererMaterialsList() const {
        return runtimeRendererMaterials_;
    }
    /// Every renderer of the object and below it (inactive ones included) found at caching.
    const std::vector<Ref<bl::Renderer>>& Renderers() const { return renderers_; }
    bool HasCachedBounds() const { return hasCachedBounds_; }
    const Bounds& CachedBounds() const { return cachedBounds_; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Eases the level after all updates, so a target the torch set during this frame's updates is
    /// followed in this same frame, whichever of the two became live first. A settled level
    /// leaves the late-update walk until its target changes.
    void OnLateUpdate(const Clock& clock) override;

    static void Reflect(TypeBuilder<UVReactive>& type);

private:
    Vector3 ObjectPosition() const;
    /// A settled surface is off the late-update walk; only a new target can give it work again.
    void SetTarget(float target) {
        const bool changed = target != targetReveal_;
        targetReveal_ = target;
        if (changed && FrameHookPaused(LateUpdateHook))
            ResumeFrameHook(LateUpdateHook);
    }
    void ApplyRevealImmediate(float reveal);
    void CacheRenderersAndBounds();
    void InitializeRevealMaterials();
    Shader* ResolveRevealShader() const;
    Material* CreateRuntimeRevealMaterial(const Material* source, Shader* revealShader) const;
    static void CopyBaseAppearance(const Material* source, Material& target);
    void ApplyRevealToMaterials();
    void RestoreOriginalMaterials();
    void Register();
    void Unregister();

    std::vector<RuntimeRendererMaterials> runtimeRendererMaterials_;
    std::vector<Ref<bl::Renderer>> renderers_;
    Bounds cachedBounds_;
    bool hasCachedBounds_ = false;
    bool materialsInitialized_ = false;
    float currentReveal_ = 0.0f;
    float targetReveal_ = 0.0f;
};

} // namespace bl
