#include "engine/core/Reflection.h"

#include "engine/core/Trace.h"

#include <cmath>

namespace bl {

const char* ToString(FieldKind kind) {
    switch (kind) {
    case FieldKind::Bool:
        return "bool";
    case FieldKind::Int:
        return "int";
    case FieldKind::Float:
        return "float";
    case FieldKind::String:
        return "string";
    case FieldKind::Vector3:
        return "vector";
    case FieldKind::Vector2:
        return "two-component vector";
    case FieldKind::Rotation:
        return "rotation";
    case FieldKind::Color:
        return "colour";
    case FieldKind::Enum:
        return "enumeration";
    case FieldKind::LayerMask:
        return "layer mask";
    case FieldKind::ObjectRef:
        return "reference";
    case FieldKind::ObjectRefList:
        return "reference list";
    case FieldKind::Hook:
        return "event hook";
    case FieldKind::Asset:
        return "asset";
    }
    return "?";
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::NameReferencesTo(const TypeInfo& info) {
    for (TypeInfo* type : ordered_)
        for (FieldInfo& field : type->fields)
            if (field.referenceTarget == info.type)
                field.referenceType = info.name;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const FieldInfo* TypeRegistry::FindField(const Component& component, std::string_view name,
                                         FieldKind kind) const {
    const TypeInfo* info = TypeOf(component);
    if (!info)
        return nullptr;
    const FieldInfo* field = info->FindField(name);
    return field && field->kind == kind ? field : nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& field : fields)
        if (field.name == fieldName)
            return &field;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& operation : operations)
        if (operation.name == operationName)
            return &operation;
    return nullptr;
}

namespace reflection {

bool JsonToVector3(const nlohmann::json& value, Vector3& out) {
    if (!value.is_array() || value.size() != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number())
            return false;
        out[static_cast<int>(i)] = value[i].get<float>();
    }
    return true;
}

bool JsonToColor(const nlohmann::json& value, Color& out) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4))
        return false;
    Color c(0, 0, 0, 1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number())
            return false;
        c[static_cast<int>(i)] = value[i].get<float>();
    }
    out = c;
    return true;
}

double RoundStateNumber(double value) {
    // Adding zero turns a rounded -0 into 0, so a value near zero is written one way.
    return std::round(value * 1000.0) / 1000.0 + 0.0;
}

nlohmann::json ObjectPathJson(const Object* object) {
    if (const auto* gameObject = dynamic_cast<const GameObject*>(object))
        return gameObject->Path();
    if (const auto* component = dynamic_cast<const Component*>(object))
        return component->GetGameObject().Path();
    return nullptr;
}

nlohmann::json StateToJson(const FieldInfo& field, const StateValue& value) {
    struct Writer {
        const FieldInfo& field;
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(bool v) const { return v; }
        nlohmann::json operator()(int v) const {
            for (const auto& [name, enumerator] : field.enumerators)
                if (enumerator == v)
                    return name;
            return v;
        }
        nlohmann::json operator()(double v) const { return v; }
        // Components are rounded floats: rounding again in double writes 0.1 as 0.1.
        nlohmann::json operator()(const Vector2& v) const {
            return nlohmann::json::array({RoundStateNumber(v.x), RoundStateNumber(v.y)});
        }
        nlohmann::json operator()(const Vector3& v) const {
            return nlohmann::json::array(
                {RoundStateNumber(v.x), RoundStateNumber(v.y), RoundStateNumber(v.z)});
        }
        nlohmann::json operator()(ObjectId id) const { return ObjectPathJson(Object::Resolve(id)); }
    };
    return std::visit(Writer{field}, value);
}

nlohmann::json ArgumentToJson(const OperationArgument& argument) {
    struct Writer {
        nlohmann::json operator()(std::monostate) const { return nullptr; }
        nlohmann::json operator()(float v) const { return static_cast<double>(v); }
        nlohmann::json operator()(int v) const { return v; }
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
    const TypeInfo* type = source ? TypeRegistry::Get().TypeOf(*source) : nullptr;
    nlohmann::json component = nullptr;
    if (source)
        component = type ? type->name : std::string(source->TypeName());
    Trace::Emit(
        "hook",
        {{"object", ObjectPathJson(source)},
         {"component", component},
         {"hook", binding.hook ? nlohmann::json(binding.hook->name) : nlohmann::json(nullptr)},
         {"operation", binding.operation ? nlohmann::json(binding.operation->name) : nlohmann::json(nullptr)},
         {"target", ObjectPathJson(binding.target.Get())},
         {"argument", ArgumentToJson(argument)}});
}

} // namespace reflection
} // namespace bl
