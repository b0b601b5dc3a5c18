#pragma once

namespace bl {

/// Registers the component types of engine/input with the type registry.
void RegisterInputTypes();

} // namespace bl
