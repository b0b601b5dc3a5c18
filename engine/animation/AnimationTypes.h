#pragma once

namespace bl {

/// Registers the component types of engine/animation with the type registry.
void RegisterAnimationTypes();

} // namespace bl
