#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/render/Light.h"

namespace beacon {

/// A beacon that lights up once the player has looked straight at it for `holdSeconds`: its
/// light goes to `litIntensity` and OnLit is raised (a scene binds it to whatever should follow).
class LookBeacon final : public bl::Component {
public:
    /// = none: the main camera's transform. The player's head.
    bl::Ref<bl::Transform> playerView;
    /// = none: the Light on the same object. Switched on when the beacon lights.
    bl::Ref<bl::Light> beaconLight;
    /// = 10, degrees, 1..90. Largest angle between the view direction and the beacon.
    float viewAngle = 10.0f;
    /// = 0.5, seconds, at least 0. How long the look must last.
    float holdSeconds = 0.5f;
    /// = 3, at least 0. The light's intensity once lit.
    float litIntensity = 3.0f;
    /// Raised once, when the beacon lights.
    bl::CallbackList<> OnLit;

    /// Whether the beacon has lit.
    bool IsLit() const { return lit_; }
    /// Game time at which it lit, seconds (0 before).
    double LitAt() const { return litAt_; }

    void OnCreate() override;
    void OnUpdate(const bl::Clock& clock) override;

    static void Reflect(bl::TypeBuilder<LookBeacon>& type);

private:
    float lookTimer_ = 0.0f;
    bool lit_ = false;
    double litAt_ = 0.0;
};

/// The example's plugin: registers LookBeacon.
const bl::Plugin& BeaconPlugin();

} // namespace beacon
