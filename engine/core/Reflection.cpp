#include "engine/core/Reflection.h"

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

} // namespace reflection
} // namespace bl
