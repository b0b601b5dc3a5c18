#pragma once
/// The JSON side of reflection, for the scene loader, the trace and tests: component headers
/// never include this, so they stay free of the JSON library.
#include "engine/core/Reflection.h"

#include <nlohmann/json.hpp>

namespace bl::reflection {

/// A scene value as JSON: lists as arrays, a value of no field's kind as an empty object.
nlohmann::json FieldValueToJson(const FieldValue& value);
/// A state value as written to the trace: enumerators by name, objects by path, none as null.
nlohmann::json StateToJson(const FieldInfo& field, const StateValue& value);
/// The path of a game object, or of a component's object ("Root/Child"); null for none.
nlohmann::json ObjectPathJson(const Object* object);
/// An operation argument as written to the trace: objects by path, colours as [r, g, b, a].
nlohmann::json ArgumentToJson(const OperationArgument& argument);

} // namespace bl::reflection
