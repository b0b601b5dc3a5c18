#pragma once
#include "engine/core/Object.h"
#include "engine/core/Sequence.h"

namespace bl {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// Base of every component. Hooks are no-op virtuals; a component overrides what it uses.
///
/// Order: OnCreate and OnEnable run when the component is added to an object that is active in
/// the hierarchy, or when its object first becomes so; OnStart runs once before the first update;
/// OnDisable runs when the component is disabled or its object deactivated; OnDestroy runs when it
/// is destroyed (after OnDisable). Deactivating the object ends all of the component's timed
/// sequences; disabling the component alone does not.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject_; }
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

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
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
    /// Position in the world's list of live components, or -1.
    int liveSlot_ = -1;
};

} // namespace bl
