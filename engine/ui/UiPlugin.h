#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The ui folder's plugin: registers component types of engine/ui with the type registry.
const Plugin& UiPlugin();

} // namespace bl
