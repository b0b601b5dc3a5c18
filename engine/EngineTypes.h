#pragma once

namespace bl {

/// Registers the engine's component types (physics, rendering, UI, input, interaction).
/// Each folder adds its own Register…Types call in EngineTypes.cpp.
void RegisterEngineTypes();

} // namespace bl
