#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The toolkit folder's plugin: registers toolkit's component types (controls, conditions, actions).
const Plugin& ToolkitPlugin();

} // namespace bl
