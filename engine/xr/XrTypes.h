#pragma once

namespace bl {

/// Registers the component types of engine/xr with the type registry.
void RegisterXrTypes();

} // namespace bl
