/*
 * Turns reflected values, object references and operation arguments into JSON, and uses these
 * conversions to emit a "hook" trace event for a hook call. State values first become a FieldValue
 * and then take the same path as scene values. References go through ObjectPathJson wherever they
 * occur, so an event's object, target and object argument are written alike. No state is kept
 * between calls.
 */
#include "engine/core/ReflectionJson.h"

#include "engine/core/Trace.h"

namespace bl::reflection {

nlohmann::json FieldValueToJson(const FieldValue& value) {
    switch (value.GetType()) {
    case FieldValue::Type::Null:
        return nullptr;
    case FieldValue::Type::Bool:
        return value.AsBool();
    case FieldValue::Type::Integer:
        return value.AsInteger();
    case FieldValue::Type::Number:
        return value.AsNumber();
    case FieldValue::Type::String:
        return value.AsString();
    case FieldValue::Type::List: {
        // Made an array up front: a default json is null, so an empty list would otherwise come
        // out as null instead of [].
        nlohmann::json list = nlohmann::json::array();
        for (const FieldValue& item : value.AsList())
            list.push_back(FieldValueToJson(item));
        return list;
    }
    case FieldValue::Type::Other:
        break;
    }
    return nlohmann::json::object();
}

nlohmann::json ObjectPathJson(const Object* object) {
    // A null pointer fails both casts and so ends as JSON null, like an object that is neither
    // kind.
    if (const auto* gameObject = dynamic_cast<const GameObject*>(object))
        return gameObject->Path();
    if (const auto* component = dynamic_cast<const Component*>(object))
        return component->GetGameObject().Path();
    return nullptr;
}

nlohmann::json StateToJson(const FieldInfo& field, const StateValue& value) {
    return FieldValueToJson(StateToValue(field, value));
}

nlohmann::json ArgumentToJson(const OperationArgument& argument) {
    struct Writer {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(float v) const { return static_cast<double>(v); }
        nlohmann::json operator()(int v) const { return v; }
        // Without this exact match a bool would promote to int, and true would be written as 1.
        nlohmann::json operator()(bool v) const { return v; }
        nlohmann::json operator()(const std::string& v) const { return v; }
        nlohmann::json operator()(const Ref<Object>& v) const { return ObjectPathJson(v.Get()); }
        nlohmann::json operator()(const Color& v) const {
            return nlohmann::json::array({v.r, v.g, v.b, v.a});
        }
    };
    return std::visit(Writer{}, argument);
}

void TraceHookCall(const HookBinding& binding, const OperationArgument& argument) {
    const Component* source = binding.source.Get();
    World* world = source ? source->TryWorld() : nullptr;
    // A source that is gone or in no world ends here too. Testing before any JSON is built keeps
    // calls cheap while tracing is off.
    if (!world || !world->GetTrace().Enabled())
        return;
    // A component whose type is not registered is still named, by its own TypeName().
    const TypeInfo* type = source ? TypeRegistry::Get().TypeOf(*source) : nullptr;
    nlohmann::json component = nullptr;
    if (source)
        component = type ? type->name : std::string(source->TypeName());
    world->GetTrace().Emit(
        "hook",
        {{"object", ObjectPathJson(source)},
         {"component", component},
         {"hook", binding.hook ? nlohmann::json(binding.hook->name) : nlohmann::json(nullptr)},
         {"operation", binding.operation ? nlohmann::json(binding.operation->name) : nlohmann::json(nullptr)},
         {"target", ObjectPathJson(binding.target.Get())},
         {"argument", ArgumentToJson(argument)}});
}

} // namespace bl::reflection
