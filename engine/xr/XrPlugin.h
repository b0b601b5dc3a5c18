#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The xr folder's plugin: registers component types of engine/xr with the type registry.
const Plugin& XrPlugin();

} // namespace bl
