#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The input folder's plugin: registers component types of engine/input with the type registry.
const Plugin& InputPlugin();

} // namespace bl
