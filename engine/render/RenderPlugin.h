#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The render folder's plugin: registers component types of engine/render with the type registry.
const Plugin& RenderPlugin();

} // namespace bl
