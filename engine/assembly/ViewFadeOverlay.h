#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string>

namespace bl {

class Camera;
class GameObject;
class Material;
class MeshRenderer;
class Transform;
class World;

/// The one way the whole view is faded: a quad just in front of a view (a head or camera
/// transform) that covers its field of view, drawn with a transparent colour. The quad is made
/// once, as a child of the view, without a collider (it sits inside the head, where a collider
/// would block the player's own queries), and casts and takes no shadows. Components that fade
/// the view (the head-clip fade, the ending's fade) each own one.
class ViewFadeOverlay {
public:
    /// Makes the quad under `view` (named `objectName`) and its material (`materialName`) if they
    /// do not exist yet, clear in `color`. False with the reason in `error` when no transparent
    /// shader exists; the quad then stays without a material and shows nothing.
    /// Runs every frame of a fade: once both exist it returns at once and allocates nothing.
    bool Ensure(World& world, Transform& view, const char* objectName, const char* materialName, const Color& color,
                std::string& error);
    /// Places the quad `distance` metres (at least 0.02) in front of the view, sized to the field
    /// of view of `camera` (90 degrees and an aspect of 1.6 without one) grown by `padding` on
    /// both axes, and `widthCompensation` metres wider on each side (the eyes' separation).
    void Place(const Camera* camera, float distance, float padding, float widthCompensation = 0.0f);
    /// Shows `color` at `alpha` (its own alpha is not used); the renderer is off while the alpha
    /// is at most 0.001, so a clear overlay costs nothing to draw.
    void Apply(const Color& color, float alpha);

    GameObject* Object() const { return object_.Get(); }
    MeshRenderer* Renderer() const { return renderer_.Get(); }
    Material* OverlayMaterial() const { return material_.Get(); }

private:
    Ref<GameObject> object_;
    Ref<Transform> transform_;
    Ref<MeshRenderer> renderer_;
    Ref<Material> material_;
};

} // namespace bl
