#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// Every engine folder's plugin, in the order a world installs them: core, physics, render, ui,
/// input, xr, audio, animation. A program or test appends the plugins of the layers above.
PluginList EnginePlugins();

} // namespace bl
