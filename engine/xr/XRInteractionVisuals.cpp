/*
 * Keeps pools of scene objects and, on each update, places as many as the interactors call for and
 * switches off the rest. Update zeroes the shown counts, then routes the active interactors to the
 * Show methods by kind. A Show method asks Take for the visual at the current count, raises the
 * count once it has one, then poses and enables it. The visuals in use therefore fill the front of
 * a pool, and HideFrom ends the update by disabling those behind them. Objects are built on first
 * need and reused until they are lost.
 */
#include "engine/xr/XRInteractionVisuals.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMeshes.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/XRBaseInputInteractor.h"
#include "engine/xr/XRBaseInteractable.h"
#include "engine/xr/XRInteractionManager.h"
#include "engine/xr/XRRayInteractor.h"
#include "engine/xr/XRSocketInteractor.h"
#include "engine/xr/XRTeleportInteractor.h"

#include <algorithm>
#include <string_view>

namespace bl {
namespace {

/// Pale and see-through, so that what is highlighted still shows through its box.
const Color HoverColor(1.0f, 0.92f, 0.55f, 0.18f);
/// A cold glow, unlike anything in the room, at the place an item goes.
const Color SocketColor(0.45f, 0.85f, 1.0f, 0.45f);
const Color RayColor(0.8f, 0.9f, 1.0f, 0.5f);
/// An arc that lands on a pad reads as a go, one that lands elsewhere does not.
const Color ArcOnTargetColor(0.45f, 1.0f, 0.6f, 0.6f);
const Color ArcOffTargetColor(1.0f, 0.45f, 0.4f, 0.45f);
/// Thickness of a drawn ray, metres.
constexpr float RayWidth = 0.004f;
/// How far a ray that meets nothing is drawn, metres.
constexpr float OpenRayLength = 2.0f;

// The first shader found wins, in the order listed. With none of them, Take gives up and the
// visual is left out.
Shader* TransparentShader() {
    for (std::string_view name : {shaders::UnlitTransparent, shaders::Sprite, shaders::UnlitColor})
        if (Shader* shader = Shader::Find(name))
            return shader;
    return nullptr;
}

/// The world box around an interactable's colliders (a small box at its position without any).
Bounds BoundsOf(const XRBaseInteractable& interactable) {
    // Tells the fallback box from a real one: the first usable collider replaces it, later ones
    // grow it. Growing from the start would drag the object's own position into the box even where
    // its colliders lie elsewhere.
    bool any = false;
    Bounds bounds{interactable.GetTransform().Position(), Vector3(0.03f)};
    for (const Ref<Collider>& collider : interactable.colliders) {
        const Collider* c = collider.Get();
        if (!c || !c->IsActiveAndEnabled())
            continue;
        if (!any)
            bounds = c->WorldBounds();
        else
            bounds.Encapsulate(c->WorldBounds());
        any = true;
    }
    return bounds;
}

// References whose interactable is gone are passed over, so the result is the first one still
// alive.
XRBaseInteractable* FirstHovered(const XRBaseInteractor& interactor) {
    for (const Ref<XRBaseInteractable>& hovered : interactor.InteractablesHovered())
        if (XRBaseInteractable* target = hovered.Get())
            return target;
    return nullptr;
}

} // namespace

// Expects an index of zero or more. Past the shown count it gives nullptr even if the pool still
// keeps a hidden object there.
GameObject* XRInteractionVisuals::HoverObject(int index) const {
    return index < hoverShown_ ? hover_[static_cast<std::size_t>(index)].object.Get() : nullptr;
}
GameObject* XRInteractionVisuals::SocketObject(int index) const {
    return index < socketShown_ ? socket_[static_cast<std::size_t>(index)].object.Get() : nullptr;
}
GameObject* XRInteractionVisuals::RayObject(int index) const {
    return index < raysShown_ ? ray_[static_cast<std::size_t>(index)].object.Get() : nullptr;
}

// The callers pass their pool's shown count as the index and raise it only after success, so a
// nullptr here leaves no gap in the pool. The colour and shape matter only when the visual has to
// be made; a reused one keeps what it has.
XRInteractionVisuals::Visual* XRInteractionVisuals::Take(World& world, Pool& pool, int index,
                                                         PrimitiveType shape, const Color& color,
                                                         const char* name) {
    // A full pool is no error: with 24 visuals in use, further ones are simply not drawn this
    // frame.
    if (index >= PerKind)
        return nullptr;
    Visual& visual = pool[static_cast<std::size_t>(index)];
    if (visual.object && visual.renderer && visual.material)
        return &visual;
    // Gone with the scene it was made in (or never made): made again in the active one.
    Shader* shader = TransparentShader();
    if (!shader)
        return nullptr;
    GameObject& object = world.CreateObject(name);
    object.AddComponent<MeshFilter>().mesh = &world.System<RenderAssets>().PrimitiveMesh(shape);
    MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
    renderer.shadowCastingMode = ShadowCastingMode::Off;
    renderer.receiveShadows = false;
    // Each visual has a material of its own, so ShowPiece can recolour one without touching the
    // others.
    Material* material = Material::Create(world, shader, name);
    material->SetColor(Material::ColorId(), color);
    renderer.SetSharedMaterial(material);
    // Starts hidden; the caller enables it after placing it, so it does not show up unplaced.
    renderer.SetEnabled(false);
    visual = {&object, &object.GetTransform(), &renderer, material};
    // Remaking a lost visual at a low index must not lower the mark: with 5 made, remaking index 1
    // keeps 5, and HideFrom still reaches the ones behind it.
    pool.made = std::max(pool.made, index + 1);
    return &visual;
}

// With 5 made and 2 shown, indices 2, 3 and 4 are visited. Lost renderers are skipped, and hidden
// ones are not written again.
void XRInteractionVisuals::HideFrom(Pool& pool, int shown) {
    for (int i = shown; i < pool.made; ++i)
        if (MeshRenderer* renderer = pool[static_cast<std::size_t>(i)].renderer.Get();
            renderer && renderer->Enabled())
            renderer->SetEnabled(false);
}

void XRInteractionVisuals::ShowHover(World& world, XRBaseInteractor& interactor) {
    XRBaseInteractable* target = FirstHovered(interactor);
    if (!target || interactor.HasSelection())
        return;
    Visual* visual = Take(world, hover_, hoverShown_, PrimitiveType::Cube, HoverColor, "Hover Highlight");
    if (!visual)
        return;
    ++hoverShown_;
    const Bounds bounds = BoundsOf(*target);
    // The bounds are aligned to the world axes, so the box takes no rotation from the
    // interactable.
    visual->transform->SetPositionAndRotation(bounds.center, math::Identity());
    // The margin is part relative, part fixed, which keeps the box off the surface of large and
    // flat things alike: a side of 0.1 becomes 0.13, and a side of 0 still gets 0.02.
    visual->transform->SetLocalScale(bounds.Size() * 1.1f + Vector3(0.02f));
    visual->renderer->SetEnabled(true);
}

void XRInteractionVisuals::ShowSocket(World& world, XRBaseInteractor& socket) {
    // The cast is unchecked: Update calls this only after a dynamic_cast has shown the interactor
    // to be a socket.
    auto& typed = static_cast<XRSocketInteractor&>(socket);
    if (!typed.socketActive || socket.HasSelection())
        return;
    // Only an item someone carries: a socket that sits empty beside a loose item shows nothing.
    bool carried = false;
    // The socket itself holds nothing at this point, so a target that is selected must be held by
    // another interactor.
    for (const Ref<XRBaseInteractable>& target : socket.ValidTargets())
        if (target && target->IsSelected())
            carried = true;
    if (!carried)
        return;
    Visual* visual = Take(world, socket_, socketShown_, PrimitiveType::Sphere, SocketColor, "Socket Hint");
    if (!visual)
        return;
    ++socketShown_;
    const Transform& attach = socket.GetAttachTransform();
    // The ball's scale is its diameter, tied to the socket's radius within limits: a radius of 0.1
    // gives 0.06, 0.02 is raised from 0.012 to 0.02, and 0.5 is cut from 0.3 to 0.1.
    visual->transform->SetPositionAndRotation(attach.Position(), attach.Rotation());
    // The primitive sphere has a radius of 0.5.
    visual->transform->SetLocalScale(Vector3(std::clamp(typed.socketRadius * 0.6f, 0.02f, 0.1f)));
    visual->renderer->SetEnabled(true);
}

// `shown` must be the count that belongs to `pool`; it is the index of the visual taken here and
// is raised for the next piece.
void XRInteractionVisuals::ShowPiece(World& world, Pool& pool, int& shown, const Vector3& from,
                                     const Vector3& to, const Color& color, const char* name) {
    const Vector3 piece = to - from;
    const float length = glm::length(piece);
    // Too short to have a direction: the division by the length below would fail or blow up.
    if (length < 1e-4f)
        return;
    Visual* visual = Take(world, pool, shown, PrimitiveType::Cube, color, name);
    if (!visual)
        return;
    ++shown;
    const Vector3 forward = piece / length;
    // A look rotation needs an up that is not parallel to forward, so a nearly vertical piece,
    // such as one along (0, -1, 0), uses the world's forward instead.
    const Vector3 up = std::abs(forward.y) > 0.99f ? math::Forward() : math::Up();
    // The cube is stretched along its z axis about its middle: a piece from (0, 0, 0) to (0, 0, 2)
    // is centred at (0, 0, 1) with a z scale of 2.
    visual->transform->SetPositionAndRotation(from + piece * 0.5f, math::LookRotation(forward, up));
    visual->transform->SetLocalScale(Vector3(RayWidth, RayWidth, length));
    // A reused piece may still wear the colour of an earlier frame, as when an arc moves on or off
    // a target. It is written only when it differs.
    if (Material* material = visual->material.Get();
        material && material->GetColor(Material::ColorId()) != color)
        material->SetColor(Material::ColorId(), color);
    visual->renderer->SetEnabled(true);
}

// Interactors of other kinds leave `pointing` false and draw nothing.
void XRInteractionVisuals::ShowRay(World& world, XRBaseInteractor& interactor) {
    XRRayHit hit;
    bool pointing = false, hasHit = false;
    if (auto* ray = dynamic_cast<XRRayInteractor*>(&interactor)) {
        pointing = true;
        hasHit = ray->TryGetCurrentRaycastHit(hit);
    } else if (auto* nearFar = dynamic_cast<NearFarInteractor*>(&interactor)) {
        // A near-far hand points only while it casts far and touches nothing.
        pointing = nearFar->EnableFarCasting() && !nearFar->HasSelection() &&
                   (nearFar->ValidTargets().empty() || nearFar->IsFarTargeting());
        hasHit = pointing && nearFar->TryGetCurrentRaycastHit(hit);
    }
    if (!pointing)
        return;
    const Transform& hand = interactor.GetTransform();
    // The floor of 0.01 keeps a ray that starts right at a surface above ShowPiece's length
    // cutoff. A hit 5 m away draws 5 m; a miss draws 2 m, whatever the reach of the cast.
    const float length = hasHit ? std::max(hit.distance, 0.01f) : OpenRayLength;
    ShowPiece(world, ray_, raysShown_, hand.Position(), hand.Position() + hand.Forward() * length, RayColor,
              "Interactor Ray");
}

void XRInteractionVisuals::ShowArc(World& world, XRBaseInteractor& interactor) {
    auto& aim = static_cast<XRTeleportInteractor&>(interactor);
    if (!aim.IsAiming())
        return;
    const Color& color = aim.HasTeleportTarget() ? ArcOnTargetColor : ArcOffTargetColor;
    const auto& points = aim.ArcPoints();
    // Joins neighbouring points, so n points give n - 1 pieces, and fewer than two give none. A
    // full arc of 25 points takes 24 pieces, the whole of the pool that aiming interactors share.
    for (int i = 1; i < aim.ArcPointCount(); ++i)
        ShowPiece(world, arc_, arcShown_, points[static_cast<std::size_t>(i - 1)],
                  points[static_cast<std::size_t>(i)], color, "Teleport Arc");
    // The pad it lands on stands out as a hovered item does.
    if (aim.HasTeleportTarget())
        ShowHover(world, interactor);
}

void XRInteractionVisuals::Update(World& world, const std::vector<Ref<XRInteractionManager>>& managers) {
    // The counts double as the next free index of each pool, so they must be zero before any Show
    // method runs.
    hoverShown_ = socketShown_ = raysShown_ = arcShown_ = 0;
    if (!render_)
        render_ = &world.System<RenderSystem>();
    // Without a device that shows frames the counts stay zero and no object is made, yet the
    // hiding below still runs.
    if (render_->Device().Name() != "none") {
        for (const Ref<XRInteractionManager>& manager : managers) {
            if (!manager)
                continue;
            for (const Ref<XRBaseInteractor>& entry : manager->Interactors()) {
                XRBaseInteractor* interactor = entry.Get();
                if (!interactor || !interactor->IsActiveAndEnabled())
                    continue;
                // Sockets and teleport aims are picked out first and skip the rest, so neither
                // gets the hover box and ray of a hand.
                if (dynamic_cast<XRSocketInteractor*>(interactor)) {
                    ShowSocket(world, *interactor);
                    continue;
                }
                if (dynamic_cast<XRTeleportInteractor*>(interactor)) {
                    ShowArc(world, *interactor);
                    continue;
                }
                // Hands (input interactors) show what they would take; a plain interactor does not.
                if (dynamic_cast<XRBaseInputInteractor*>(interactor))
                    ShowHover(world, *interactor);
                ShowRay(world, *interactor);
            }
        }
    }
    // Must come after the loop, when the counts are final.
    HideFrom(hover_, hoverShown_);
    HideFrom(socket_, socketShown_);
    HideFrom(ray_, raysShown_);
    HideFrom(arc_, arcShown_);
}

} // namespace bl
