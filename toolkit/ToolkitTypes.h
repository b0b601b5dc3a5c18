#pragma once

namespace bl {

/// Registers the toolkit's component types (controls, conditions, actions).
void RegisterToolkitTypes();

} // namespace bl
