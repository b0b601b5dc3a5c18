/*
 * Gives the test worlds linked with it the engine's plugins alone.
 */
#include "support/TestWorld.h"

#include "engine/types/EnginePlugins.h"

namespace bl::testing {

PluginList TestPlugins() {
    return EnginePlugins();
}

} // namespace bl::testing
