/*
 * Gives the test worlds linked with it the game's plugin list.
 */
#include "support/TestWorld.h"

#include "game/GamePlugin.h"

namespace bl::testing {

PluginList TestPlugins() {
    return GamePlugins();
}

} // namespace bl::testing
