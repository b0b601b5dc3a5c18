#pragma once
#include "engine/core/Plugin.h"

namespace bl {

/// The game folder's plugin: the game's component types, and the start-up hook that keeps the
/// comfort settings applied to every scene.
const Plugin& GamePlugin();

/// What the game runs on: the engine's plugins, the toolkit's, then the game's.
PluginList GamePlugins();

} // namespace bl
