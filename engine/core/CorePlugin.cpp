/*
 * Builds one shared plugin on the first call, whose callback adds StateTracer to a world.
 */
#include "engine/core/CorePlugin.h"

#include "engine/core/StateTracer.h"
#include "engine/core/World.h"

namespace bl {

const Plugin& CorePlugin() {
    static const Plugin plugin{"core", nullptr, [](World& world) { world.AddSystem<StateTracer>(); }};
    return plugin;
}

} // namespace bl
