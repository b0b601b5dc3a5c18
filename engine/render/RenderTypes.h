#pragma once

namespace bl {

/// Registers the component types of engine/render with the type registry.
void RegisterRenderTypes();

} // namespace bl
