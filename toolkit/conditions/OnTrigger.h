#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"

namespace bl {

/// Relays objects entering and leaving the trigger volume on its object: OnEnter and OnExit with
/// the other collider, for objects that pass the tag test only.
class OnTrigger : public Component {
public:
    /// Raised with the other object's collider.
    struct TriggerEvent : CallbackList<Collider&> {};

    /// = "". The tag an object must carry to count; empty lets every object count.
    std::string requiredTag;
    /// Raised when a counted collider enters.
    TriggerEvent OnEnter;
    /// Raised when a counted collider leaves.
    TriggerEvent OnExit;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    static void Reflect(TypeBuilder<OnTrigger>& type);

private:
    bool PassesTag(const Collider& other) const;
};

} // namespace bl
