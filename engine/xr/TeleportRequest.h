#pragma once
#include "engine/core/Math.h"

namespace bl {

/// How a teleport turns the player rig.
enum class MatchOrientation {
    /// The rig stands upright in the world; its heading is kept.
    WorldSpaceUp,
    /// The rig's up becomes the destination's up; its heading is kept as far as that allows.
    TargetUp,
    /// The rig's up becomes the destination's up and the head faces the destination's forward.
    TargetUpAndForward,
    /// The rig's rotation is kept.
    None,
};

/// A request to move the player so that the head ends above `destinationPosition`.
struct TeleportRequest {
    /// World position the player's feet (the point below the head) go to.
    Vector3 destinationPosition{0.0f};
    /// World rotation whose up and forward the orientation mode may use.
    Quaternion destinationRotation{1, 0, 0, 0};
    /// Game seconds since start when the request was made.
    double requestTime = 0;
    MatchOrientation matchOrientation = MatchOrientation::WorldSpaceUp;
};

} // namespace bl
