/*
 * Gives the test worlds linked with it the engine's plugins, followed by the toolkit's.
 */
#include "support/TestWorld.h"

#include "engine/types/EnginePlugins.h"
#include "toolkit/ToolkitPlugin.h"

namespace bl::testing {

PluginList TestPlugins() {
    PluginList plugins = EnginePlugins();
    plugins.push_back(&ToolkitPlugin());
    return plugins;
}

} // namespace bl::testing
