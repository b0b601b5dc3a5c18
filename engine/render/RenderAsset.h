#pragma once
#include "engine/core/Object.h"

namespace bl {

/// Base of the rendering objects that belong to no scene object: materials, meshes, textures.
/// A world's RenderAssets owns those made through their Create functions; the asset knows its
/// owner, so destroying it needs no world.
class RenderAsset : public Object {
public:
    /// Destroys the asset at the end of the frame; references read as none from now on.
    static void Destroy(RenderAsset* asset);
    /// Destroys the asset now.
    static void DestroyImmediate(RenderAsset* asset);

protected:
    RenderAsset() = default;
    /// World::Destroy of an asset comes here.
    void DestroyRequested(bool immediate) override {
        if (immediate)
            DestroyImmediate(this);
        else
            Destroy(this);
    }

private:
    friend class RenderAssets;
    void RetireNow() { Retire(); }
    /// The store that owns the asset (null for one made on its own, as tests do).
    class RenderAssets* owner_ = nullptr;
};

} // namespace bl
