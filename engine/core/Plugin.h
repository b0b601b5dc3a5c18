#pragma once
#include <vector>

namespace bl {

class World;

/// One library folder's registration entry: everything the folder adds to a program. A program
/// lists the plugins it uses and builds its worlds from them (World(const PluginList&)), so an
/// engine test builds a world from engine plugins alone and links no game code.
///
/// Adding a component type to a folder takes its header, its source with its `Reflect` and one
/// `Register<T>("Name")` line in the folder's plugin.
struct Plugin {
    /// The folder's name, for messages ("physics", "game").
    const char* name = "";
    /// Adds the folder's component types to the type registry. Runs once per process, the first
    /// time a world installs the plugin; type information is the same for every world.
    void (*registerTypes)() = nullptr;
    /// Adds the folder's systems (each at its place in the frame), services, asset loaders and
    /// scene-load hooks to one world. Runs for every world that installs the plugin.
    void (*install)(World& world) = nullptr;
};

/// Plugins in the order a world installs them: the engine's first, so that a later folder's
/// types can name the engine's ones.
using PluginList = std::vector<const Plugin*>;

} // namespace bl
