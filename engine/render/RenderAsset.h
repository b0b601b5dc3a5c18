#pragma once
#include "engine/core/Object.h"

namespace bl {

/// Base of the rendering objects that belong to no scene object: materials, meshes, textures.
/// The current world's RenderAssets owns those made through their Create functions.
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
};

} // namespace bl
