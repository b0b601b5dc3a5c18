/*
 * Implements stateless helpers for staging an encounter: finding the viewer, testing whether a
 * point is seen, switching renderers and colliders, firing animator triggers and preparing sound
 * sources. ResolvePlayerView fills the view and camera that CanSee takes, and CanSee asks
 * IsOwnCollider whether the first thing hit belongs to the target. The lists filled by the two
 * collect functions have the form that ApplyVisibility, SetTargetsEnabled and CombinedBoundsCenter
 * expect. References are looked up again on each use, so entries that have become empty are
 * tolerated.
 */
#include "game/EncounterSupport.h"

#include "engine/animation/Animator.h"
#include "engine/audio/AudioReverbFilter.h"
#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace bl {

void EncounterSupport::ResolvePlayerView(const World& world, Ref<Transform>& playerView, Ref<Camera>& playerCamera) {
    if (!playerView) {
        if (Camera* main = Camera::Main(world))
            playerView = &main->GetTransform();
    }
    Transform* view = playerView.Get();
    if (!view)
        return;
    Camera* camera = playerCamera.Get();
    // A camera belonging to another view would yield viewport coordinates for the wrong eye. If
    // the view's object has no camera the field becomes empty, and CanSee then skips its viewport
    // test.
    if (!camera || &camera->GetTransform() != view)
        playerCamera = view->GetGameObject().GetComponent<Camera>();
}

// The tests are ordered by cost: distance and angle are plain arithmetic, and the physics query
// runs last, only for a point that passed everything before it.
bool EncounterSupport::CanSee(const Transform* view, const Camera* camera, const Vector3& focusPoint,
                              const VisibilityQuery& query) {
    if (!view)
        return false;
    const Vector3 viewPosition = view->Position();
    const Vector3 toTarget = focusPoint - viewPosition;
    const float distance = glm::length(toTarget);
    if (distance > query.maxDistance)
        return false;
    // A target at the eye has no direction to look along.
    if (distance <= std::numeric_limits<float>::denorm_min())
        return false;
    // The limit is measured from the forward direction to any side, so 30 accepts a cone 60
    // degrees wide.
    if (math::Angle(view->Forward(), toTarget) > query.maxViewAngle)
        return false;
    if (camera) {
        const Vector3 viewport = camera->WorldToViewportPoint(focusPoint);
        // The depth test is needed besides the edges, because a point behind the camera can still
        // project into the 0..1 range: (0.5, 0.5, -3) is rejected by its z alone.
        if (viewport.z <= 0.0f || viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
            return false;
    }
    if (!query.requireLineOfSight)
        return true;
    RaycastHit hit;
    if (!Physics::Linecast(view->GetGameObject().GetWorld(), viewPosition, focusPoint, hit, query.occlusionMask))
        return true;
    // The line may end on the target's own body: that is the target being seen, not hidden.
    static const std::vector<Ref<Collider>> none;
    // Only the first collider on the line decides. A wall in front of the target gives false even
    // if the target's own collider lies right behind it.
    return IsOwnCollider(hit.collider, query.ownColliders ? *query.ownColliders : none, query.ownRoot);
}

bool EncounterSupport::IsOwnCollider(const Collider* hit, const std::vector<Ref<Collider>>& ownColliders,
                                     const Transform* ownRoot) {
    if (!hit)
        return false;
    for (const Ref<Collider>& own : ownColliders)
        if (own.Get() == hit)
            return true;
    // Covers colliders that the list lacks, such as ones added below the root after the list was
    // collected.
    return ownRoot && hit->GetTransform().IsChildOf(*ownRoot);
}

bool EncounterSupport::CombinedBoundsCenter(const std::vector<Ref<Renderer>>& renderers, Vector3& center) {
    if (renderers.empty() || !renderers.front())
        return false;
    Bounds combined = renderers.front()->WorldBounds();
    // The first renderer seeded the box, so the loop starts at 1 and passes over empty entries.
    // The result is the middle of the whole box, not an average of centres: spans of 0..2 and
    // 4..10 along an axis give 5, not 4.
    for (std::size_t i = 1; i < renderers.size(); ++i)
        if (const Renderer* renderer = renderers[i].Get())
            combined.Encapsulate(renderer->WorldBounds());
    center = combined.center;
    return true;
}

namespace {
// Straight into the caller's list, so that a list refilled again and again (a monster without
// renderers is searched on every show and hide) reuses its storage instead of allocating.
template <class T> void AppendAll(const GameObject& object, std::vector<Ref<T>>& out) {
    // The cast also accepts types derived from T, so one search for the base class gathers every
    // kind. Components already marked destroyed may still be listed on the object and are left
    // out.
    for (const auto& component : object.Components())
        if (auto* typed = dynamic_cast<T*>(component.get()); typed && !component->IsDestroyed())
            out.emplace_back(typed);
    for (const Transform* child : object.GetTransform().Children())
        if (!child->GetGameObject().IsDestroyed())
            AppendAll(child->GetGameObject(), out);
}
template <class T> void CollectAll(const GameObject& root, std::vector<Ref<T>>& out) {
    // Clearing happens here and not in AppendAll, which calls itself for each child and would
    // otherwise drop what the levels above had added.
    out.clear();
    AppendAll(root, out);
}
} // namespace

void EncounterSupport::CollectRenderers(const GameObject& root, std::vector<Ref<Renderer>>& out) {
    CollectAll(root, out);
}

void EncounterSupport::CollectColliders(const GameObject& root, std::vector<Ref<Collider>>& out) {
    CollectAll(root, out);
}

bool EncounterSupport::ApplyVisibility(const Component& owner, GameObject* visualRoot, bool visible,
                                       bool guardSelfRoot, const std::vector<Ref<Renderer>>& renderers,
                                       const std::vector<Ref<Collider>>& colliders) {
    bool keptOwnObjectActive = false;
    if (visualRoot) {
        if (guardSelfRoot && visualRoot == &owner.GetGameObject())
            keptOwnObjectActive = true;
        else if (visualRoot->ActiveSelf() != visible)
            visualRoot->SetActive(visible);
    }
    // Runs even when the guard kept the root active, so the owner's object can vanish from view
    // and stop colliding while its components go on running.
    SetTargetsEnabled(renderers, colliders, visible);
    return keptOwnObjectActive;
}

// Writes only where the state differs, so repeated calls with the same value cost a comparison per
// entry.
void EncounterSupport::SetTargetsEnabled(const std::vector<Ref<Renderer>>& renderers,
                                         const std::vector<Ref<Collider>>& colliders, bool enabled) {
    for (const Ref<Renderer>& renderer : renderers)
        if (Renderer* r = renderer.Get(); r && r->Enabled() != enabled)
            r->SetEnabled(enabled);
    for (const Ref<Collider>& collider : colliders)
        if (Collider* c = collider.Get(); c && c->Enabled() != enabled)
            c->SetEnabled(enabled);
}

bool EncounterSupport::HasAnimatorParameter(const Animator* animator, std::string_view name,
                                            AnimatorControllerParameterType type) {
    if (!animator)
        return false;
    // An empty name counts as blank too, since all_of is true for an empty range. The cast is
    // required because isspace has undefined behaviour for negative char values.
    const bool blank = std::all_of(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    if (blank)
        return false;
    // Kind and name must match on the same parameter: a Bool called "Open" does not answer a query
    // for a Trigger called "Open".
    for (const AnimatorControllerParameter& parameter : animator->Parameters())
        if (parameter.type == type && parameter.name == name)
            return true;
    return false;
}

void EncounterSupport::FireTrigger(Animator* animator, std::string_view name) {
    if (!HasAnimatorParameter(animator, name, AnimatorControllerParameterType::Trigger))
        return;
    // The order matters: resetting last would cancel the trigger just set.
    animator->ResetTrigger(name);
    animator->SetTrigger(name);
}

AudioSource& EncounterSupport::CreateChildAudioSource(Transform& parent, const std::string& objectName) {
    GameObject& child = parent.GetGameObject().GetWorld().CreateObject(objectName, parent.GetGameObject().GetScene());
    Transform& transform = child.GetTransform();
    // Parenting comes before the pose, so that the three writes below are relative to the new
    // parent.
    transform.SetParent(&parent, false);
    transform.SetLocalPosition(Vector3(0.0f));
    transform.SetLocalRotation(math::Identity());
    transform.SetLocalScale(Vector3(1.0f));
    AudioSource& source = child.AddComponent<AudioSource>();
    source.playOnAwake = false;
    // The new child object holds the source; the caller gets a reference that is valid only as
    // long as that object lives.
    return source;
}

void EncounterSupport::ApplySpatialSettings(AudioSource& source, const SourceSettings& settings) {
    source.spatialBlend = settings.spatialBlend;
    source.dopplerLevel = settings.dopplerLevel;
    source.minDistance = settings.minDistance;
    source.maxDistance = settings.maxDistance;
    source.rolloffMode = settings.rolloffMode;
}

void EncounterSupport::EnsureReverb(AudioSource* source, Ref<AudioReverbFilter>& filter, AudioReverbPreset preset) {
    if (!source)
        return;
    GameObject& object = source->GetGameObject();
    // A filter remembered from a different source is dropped here, so after a change of source the
    // preset does not go to the old object.
    if (!filter || &filter->GetGameObject() != &object)
        filter = object.GetComponent<AudioReverbFilter>();
    // Reached with the Off preset as well: a filter is still added and then left disabled, so the
    // caller's reference is set whenever there is a source.
    if (!filter)
        filter = &object.AddComponent<AudioReverbFilter>();
    AudioReverbFilter& reverb = *filter;
    reverb.reverbPreset = preset;
    reverb.SetEnabled(preset != AudioReverbPreset::Off);
}

// Class "Foo" on an object named "Door" gives "Foo on 'Door'". There is no trailing space or
// punctuation, so the caller's text has to bring its own.
std::string EncounterSupport::MessagePrefix(std::string_view className, const Component& owner) {
    std::string prefix(className);
    prefix += " on '";
    prefix += owner.ObjectName();
    prefix += "'";
    return prefix;
}

} // namespace bl
