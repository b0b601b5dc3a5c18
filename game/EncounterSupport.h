#pragma once
#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/audio/AudioReverbPreset.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

#include <string>
#include <string_view>
#include <vector>

namespace bl {

class Animator;
class AudioReverbFilter;
class Camera;
class Collider;
class Component;
class GameObject;
class Renderer;
class Transform;

/// The routines the staged encounters share: finding the player's view, deciding whether the
/// player sees a target, the target's focus point, telling the target's own colliders apart,
/// collecting what is shown and hidden, and showing and hiding it. They keep no state: every
/// value they read or write is a field of the calling encounter, handed in by reference, so each
/// encounter keeps its own fields, guards, constants and messages. Main thread only.
class EncounterSupport {
public:
    /// What the visibility test needs besides the view: the limits, the line-of-sight settings
    /// and what counts as the target's own collider.
    struct VisibilityQuery {
        /// Degrees, 0..180: largest angle between the view's forward and the target.
        float maxViewAngle = 0.0f;
        /// Metres: farthest distance of the target; a target exactly this far passes.
        float maxDistance = 0.0f;
        bool requireLineOfSight = true;
        LayerMask occlusionMask = AllLayers;
        /// Colliders that are the target's own (compared by identity).
        const std::vector<Ref<Collider>>* ownColliders = nullptr;
        /// A hit on this transform or below it is the target's own; none for no such root.
        const Transform* ownRoot = nullptr;
    };

    /// Player view resolution: an empty view becomes the main camera's transform (when there is
    /// one); the camera becomes the one on the view's object whenever it is empty or not on the
    /// view. A view set in the scene keeps priority.
    static void ResolvePlayerView(const World& world, Ref<Transform>& playerView, Ref<Camera>& playerCamera);

    /// Whether a player at `view` (with `camera`, optional: without it the viewport test is
    /// skipped) sees `focusPoint`: within the distance (a target at the view position never
    /// counts), within the angle, inside the camera's viewport (edges included), and, when asked,
    /// with a line from the view to the point that is clear or first meets one of the target's
    /// own colliders. Trigger volumes never block. False without a view.
    static bool CanSee(const Transform* view, const Camera* camera, const Vector3& focusPoint,
                       const VisibilityQuery& query);

    /// Whether `hit` is one of `ownColliders` or lies on `ownRoot` or below it (when given).
    static bool IsOwnCollider(const Collider* hit, const std::vector<Ref<Collider>>& ownColliders,
                              const Transform* ownRoot);

    /// The centre of the smallest box around the world bounds of the present renderers of the
    /// list; false (and `center` untouched) when the list is empty or its first entry is none.
    static bool CombinedBoundsCenter(const std::vector<Ref<Renderer>>& renderers, Vector3& center);

    /// The first T on `root`'s object or below it, depth first, skipping objects that are
    /// inactive themselves (and what lies under them). Unlike a search by active-in-hierarchy it
    /// also finds children while the hierarchy is still being activated, as during creation.
    template <class T> static T* FindInActiveDescendants(const GameObject& root) {
        if (T* own = root.GetComponent<T>())
            return own;
        for (const Transform* child : root.GetTransform().Children()) {
            const GameObject& object = child->GetGameObject();
            if (!object.ActiveSelf())
                continue;
            if (T* found = FindInActiveDescendants<T>(object))
                return found;
        }
        return nullptr;
    }

    /// Whether `object` and every ancestor are active themselves: active in the hierarchy, or
    /// about to be while the hierarchy is being activated (a scene that is loading).
    static bool IsActiveUpToRoot(const GameObject& object) {
        for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
            if (!t->GetGameObject().ActiveSelf())
                return false;
        return true;
    }

    /// The first T in the loaded scenes, in scene order, on an object that IsActiveUpToRoot, or
    /// nullptr. Unlike a search of active objects it also finds one that a loading scene lists
    /// after the caller and has not activated yet.
    template <class T> static T* FindFirstOnActiveObject(const World& world) {
        T* found = nullptr;
        world.ForEachObject(
            [&](GameObject& object) {
                if (!found && IsActiveUpToRoot(object))
                    found = object.GetComponent<T>();
            },
            true);
        return found;
    }

    /// Replaces `out` with every renderer (collider) on `root`'s object and below it, inactive
    /// objects included.
    static void CollectRenderers(const GameObject& root, std::vector<Ref<Renderer>>& out);
    static void CollectColliders(const GameObject& root, std::vector<Ref<Collider>>& out);

    /// Activates or deactivates `visualRoot` (when set) to match `visible`, then enables every
    /// present renderer and collider to match. With `guardSelfRoot`, a visual root that is
    /// `owner`'s own object is never deactivated (that would switch the owner off) and the call
    /// answers true, so that the owner can warn once; otherwise it answers false.
    static bool ApplyVisibility(const Component& owner, GameObject* visualRoot, bool visible, bool guardSelfRoot,
                                const std::vector<Ref<Renderer>>& renderers,
                                const std::vector<Ref<Collider>>& colliders);
    /// Sets every present renderer and collider enabled or disabled.
    static void SetTargetsEnabled(const std::vector<Ref<Renderer>>& renderers,
                                  const std::vector<Ref<Collider>>& colliders, bool enabled);

    /// Whether `animator` (optional) has a parameter of exactly this kind and name (ordinal,
    /// case-sensitive); false for an empty or blank name.
    static bool HasAnimatorParameter(const Animator* animator, std::string_view name,
                                     AnimatorControllerParameterType type);
    /// Resets and then sets the trigger when the animator has a trigger of that name; otherwise
    /// nothing, silently.
    static void FireTrigger(Animator* animator, std::string_view name);

    /// Settings of a source that an encounter prepares for one of its sounds.
    struct SourceSettings {
        /// 0 = heard the same everywhere, 1 = placed at the source.
        float spatialBlend = 1.0f;
        float dopplerLevel = 0.0f;
        /// Metres.
        float minDistance = 0.2f;
        float maxDistance = 12.0f;
        AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    };

    /// A new object named `objectName` under `parent` with an identity local pose (it sits at the
    /// parent's origin), carrying a new audio source that does not play by itself.
    static AudioSource& CreateChildAudioSource(Transform& parent, const std::string& objectName);
    /// Whether the source is playing anything: its main clip or a one-shot still sounding. The
    /// encounters' "stop if playing" steps mean both, so that a reset also silences a one-shot.
    static bool IsSounding(const AudioSource& source) { return source.IsPlaying() || !source.OneShots().empty(); }
    /// Writes the spatial settings into `source` (the rest is left alone).
    static void ApplySpatialSettings(AudioSource& source, const SourceSettings& settings);
    /// Reverb preparation: `filter` becomes the reverb filter on `source`'s object when it is
    /// empty or sits elsewhere, one is added when there is none, and it gets `preset`, enabled
    /// exactly when the preset is not Off. Nothing without a source.
    static void EnsureReverb(AudioSource* source, Ref<AudioReverbFilter>& filter, AudioReverbPreset preset);

    /// The start of every message of an encounter: "<Class> on '<object>'".
    static std::string MessagePrefix(std::string_view className, const Component& owner);
};

} // namespace bl
