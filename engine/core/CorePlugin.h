#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The core folder's plugin: the state tracer, which writes the changes of state fields to the
/// world's trace at the end of each frame.
const Plugin& CorePlugin();

} // namespace bl
