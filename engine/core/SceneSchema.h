#pragma once
/// A JSON Schema (draft 2020-12) of scene and template files, generated from the type registry,
/// so that an editor can complete and check a scene as it is written: every registered component
/// type that a scene can add, each field with its kind, default, editor limits, enumerators and,
/// for references, the component types it takes; the operations a binding may name on each type.
#include <string>

namespace bl {

/// The schema of scene files for the types registered now, as indented JSON text. Files it
/// accepts may still be refused by the loader for what no schema can see (a reference that
/// names no object, a missing template or asset, a binding whose argument fits neither side).
std::string SceneFileSchema();

} // namespace bl
