#pragma once
#include "engine/core/Component.h"
#include "engine/xr/TeleportRequest.h"

#include <optional>

namespace bl {

class XROrigin;
template <class T> class TypeBuilder;

/// Carries out teleports on the player rig. A queued request is performed at the provider's next
/// update (frame step 4): the rig turns per the request's orientation mode and moves so that the
/// head ends straight above the destination, the origin's floor at the destination's height.
/// A newer request queued before that replaces the older one.
class TeleportationProvider : public Component {
public:
    /// = none. The rig to move; when none, the rig on this object or its parents, else the first
    /// in the loaded scenes.
    Ref<XROrigin> xrOrigin;

    /// Queues a request; false (and nothing queued) while the provider is disabled.
    bool QueueTeleportRequest(const TeleportRequest& request);
    /// Whether a request waits to be performed.
    bool HasPendingRequest() const { return pending_.has_value(); }
    /// Performs a request now.
    void PerformTeleport(const TeleportRequest& request);

    void OnUpdate(const Clock& clock) override;
    void OnDisable() override;
    static void Reflect(TypeBuilder<TeleportationProvider>& type);

private:
    XROrigin* ResolveOrigin();
    std::optional<TeleportRequest> pending_;
};

} // namespace bl
