#pragma once
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

#include <cstdint>
#include <type_traits>

namespace bl {

class GameObject;
class Transform;
class World;
struct Clock;
class Collider;
struct Collision;

/// The per-frame hooks a component type overrides. The world keeps one list per hook and puts a
/// component only on the lists of the hooks it has, so a hook left alone costs nothing.
enum ComponentHookBits : std::uint8_t {
    FixedUpdateHook = 1,
    UpdateHook = 2,
    LateUpdateHook = 4,
    AllFrameHooks = FixedUpdateHook | UpdateHook | LateUpdateHook,
};

/// Base of every component. Hooks are no-op virtuals; a component overrides what it uses.
///
/// Order: OnAttach runs once when the component is put on its object, active or not; OnCreate
/// and OnEnable run when the component is added to an object that is active in
/// the hierarchy, or when its object first becomes so; OnStart runs once before the first update;
/// OnDisable runs when the component is disabled or its object deactivated; OnDestroy runs when it
/// is destroyed (after OnDisable). Deactivating the object ends all of the component's timed
/// sequences; disabling the component alone does not.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
    /// The world of the component's object: its clock, settings, assets, trace and systems.
    World& GetWorld() const;
    /// The world, or null for a component not yet on an object of a world.
    World* TryWorld() const;
    Transform& GetTransform() const;
    /// The owning object's name.
    const std::string& ObjectName() const;

    bool Enabled() const { return enabled_; }
    /// Enables or disables the component, running OnEnable/OnDisable when its object is active.
    void SetEnabled(bool enabled);
    /// Enabled, on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started_; }
    /// Marked for destruction (the memory lives on to the end of the frame).
    bool IsDestroyed() const { return destroyed_; }

    /// Starts a timed sequence owned by this component; its first step runs at once. Returns a
    /// none handle (and logs an error) when the component's object is inactive.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    /// Runs once when the component is put on its object, before any other hook, whether or not
    /// the object is active or in a scene yet; the object's world is reachable.
    virtual void OnAttach() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    /// Frame hooks, handed the world's clock: inside OnFixedUpdate its deltaTime is the fixed step.
    virtual void OnUpdate(const Clock& /*clock*/) {}
    virtual void OnLateUpdate(const Clock& /*clock*/) {}
    virtual void OnFixedUpdate(const Clock& /*clock*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    /// Physics reports, delivered after each physics step.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    /// Name of the component's registered type, looked up by its dynamic type ("Component" when
    /// that type is not registered).
    virtual const char* TypeName() const;

    /// The per-frame hooks (ComponentHookBits) the world calls on this component. Set from the
    /// type when the component is made through AddComponent<T> or the type registry; a component
    /// made any other way gets every hook.
    std::uint8_t FrameHooks() const { return frameHooks_; }
    void SetFrameHooks(std::uint8_t hooks) { frameHooks_ = hooks; }
    /// Whether the frame hook (a ComponentHookBits value) is paused by PauseFrameHook.
    bool FrameHookPaused(ComponentHookBits hook) const { return (pausedHooks_ & hook) != 0; }

protected:
    /// Takes the component off the world's walk of one of its frame hooks until ResumeFrameHook,
    /// so that a component with nothing to do there until something changes costs the frame
    /// nothing. Resumed, it is called after the components already on that walk (from the next
    /// walk when resumed during that hook's own). Leaving live (disabled, deactivated) resumes all.
    void PauseFrameHook(ComponentHookBits hook);
    void ResumeFrameHook(ComponentHookBits hook);

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    /// OnEnable has run and OnDisable not since.
    bool live_ = false;
    bool destroyed_ = false;
    std::uint8_t frameHooks_ = AllFrameHooks;
    std::uint8_t pausedHooks_ = 0;
    /// Positions in the world's per-hook lists (fixed update, update, late update), or -1.
    int hookSlots_[3] = {-1, -1, -1};
};

/// The frame hooks that T (or a class between it and Component) overrides. Overrides must be
/// public, as every hook of the base is.
template <class T> constexpr std::uint8_t FrameHooksOf() {
    std::uint8_t hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFixedUpdate), void (Component::*)(const Clock&)>)
        hooks |= FixedUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::OnUpdate), void (Component::*)(const Clock&)>)
        hooks |= UpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::OnLateUpdate), void (Component::*)(const Clock&)>)
        hooks |= LateUpdateHook;
    return hooks;
}

} // namespace bl
