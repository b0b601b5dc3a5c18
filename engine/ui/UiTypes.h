#pragma once

namespace bl {

/// Registers the component types of engine/ui with the type registry.
void RegisterUiTypes();

} // namespace bl
