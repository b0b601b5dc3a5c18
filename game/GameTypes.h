#pragma once

namespace bl {

/// Registers every component type of the engine, the toolkit and the game with the type
/// registry, and the game's start-up hook. Safe to call more than once.
void RegisterAllTypes();

} // namespace bl
