#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/xr/TeleportationAnchor.h"
#include "engine/xr/TeleportationProvider.h"

namespace bl {

/// Teleports the player to a fixed anchor from an event hook, without aiming: Teleport queues a
/// request to the anchor's spot with `provider`.
class TeleportPlayer : public Component {
public:
    /// = none. The anchor to go to ("The anchor the player is teleported to").
    Ref<TeleportationAnchor> anchor;
    /// = none. The provider that moves the player ("The provider used to request the
    /// teleportation").
    Ref<TeleportationProvider> provider;

    /// Queues a teleport to the anchor's teleport transform, with the anchor's orientation
    /// mode; nothing unless both anchor and provider exist.
    void Teleport();

    static void Reflect(TypeBuilder<TeleportPlayer>& type);
};

} // namespace bl
