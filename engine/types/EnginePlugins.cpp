#include "engine/types/EnginePlugins.h"

#include "engine/animation/AnimationPlugin.h"
#include "engine/audio/AudioPlugin.h"
#include "engine/core/CorePlugin.h"
#include "engine/input/InputPlugin.h"
#include "engine/physics/PhysicsPlugin.h"
#include "engine/render/RenderPlugin.h"
#include "engine/ui/UiPlugin.h"
#include "engine/xr/XrPlugin.h"

namespace bl {

PluginList EnginePlugins() {
    // The order of the type registrations as before (physics first, so that reference fields of
    // later types name the collider types); each system takes its place in the frame whatever
    // the order here.
    return {&CorePlugin(), &PhysicsPlugin(), &RenderPlugin(), &UiPlugin(), &InputPlugin(),
            &XrPlugin(),   &AudioPlugin(),   &AnimationPlugin()};
}

} // namespace bl
