#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <array>
#include <vector>

namespace bl {

class GameObject;
class Material;
class MeshRenderer;
class RenderSystem;
class Transform;
class World;
class XRBaseInteractor;
class XRInteractionManager;
enum class PrimitiveType;

/// What the player sees of the interactions, on the desktop and in a headset alike: a soft box
/// around the interactable a hand would take or use now (its first hovered target, while the
/// hand holds nothing), a glowing ball at a socket's attach point while an item another hand
/// holds is within its reach (where to let go), and the ray of a hand that points (a ray
/// interactor, a near-far hand casting far), from the hand to what it meets; a teleport aim's
/// arc, and a box around the pad it lands on.
///
/// Drawn with ordinary objects (a mesh, a renderer, a transparent unlit material each, no
/// collider, so no query sees them) made in the active scene when first needed and again after a
/// scene load; steady frames allocate nothing. Only where frames are shown (a render device
/// other than "none"): headless runs make none, and their traces stay as they were.
class XRInteractionVisuals {
public:
    /// Places, shows and hides the visuals for the interactors of `managers` as they stand now.
    void Update(World& world, const std::vector<Ref<XRInteractionManager>>& managers);

    /// The number of visuals shown by the last update (hover boxes, socket hints, rays).
    int HoverShown() const { return hoverShown_; }
    int SocketShown() const { return socketShown_; }
    int RaysShown() const { return raysShown_; }
    /// Pieces of teleport arcs shown by the last update.
    int ArcPiecesShown() const { return arcShown_; }

    /// The object of a shown visual, for tests (nullptr past those shown).
    GameObject* HoverObject(int index) const;
    GameObject* SocketObject(int index) const;
    GameObject* RayObject(int index) const;

private:
    struct Visual {
        Ref<GameObject> object;
        Ref<Transform> transform;
        Ref<MeshRenderer> renderer;
        Ref<Material> material;
    };
    static constexpr int PerKind = 24;
    struct Pool {
        std::array<Visual, PerKind> visuals{};
        /// One past the last visual ever made: none after it exists, so hiding stops there.
        int made = 0;
        Visual& operator[](std::size_t index) { return visuals[index]; }
        const Visual& operator[](std::size_t index) const { return visuals[index]; }
    };

    /// The `index`th visual of a pool, made when missing; nullptr when it cannot be.
    Visual* Take(World& world, Pool& pool, int index, PrimitiveType shape, const Color& color,
                 const char* name);
    static void HideFrom(Pool& pool, int shown);
    void ShowHover(World& world, XRBaseInteractor& interactor);
    void ShowSocket(World& world, XRBaseInteractor& socket);
    void ShowRay(World& world, XRBaseInteractor& interactor);
    void ShowArc(World& world, XRBaseInteractor& interactor);
    /// Shows one straight piece of the `pool` from `from` to `to`.
    void ShowPiece(World& world, Pool& pool, int& shown, const Vector3& from, const Vector3& to,
                   const Color& color, const char* name);

    Pool hover_{}, socket_{}, ray_{}, arc_{};
    /// The world's render system, found at the first update (a system lives as long as its world).
    RenderSystem* render_ = nullptr;
    int hoverShown_ = 0, socketShown_ = 0, raysShown_ = 0, arcShown_ = 0;
};

} // namespace bl
