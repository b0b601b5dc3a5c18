/*
 * Builds the text of a JSON Schema for scene and template files by walking the registered
 * component types. SceneFileSchema first makes one sample instance per creatable type, then lends
 * that set to ComponentSchema, FieldSchema and Reference, which read defaults from it and test
 * which types a reference accepts. Shapes used in several places sit once under `$defs` and are
 * reached through DefRef, so a name given to DefRef must match a key that SceneFileSchema puts
 * there. The result reflects the registry at the moment of the call.
 */
#include "engine/core/SceneSchema.h"

#include "engine/core/Reflection.h"
#include "engine/core/ReflectionJson.h"

#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace bl {
namespace {

using Json = nlohmann::ordered_json;

/// The largest float a scene may write (the loader refuses beyond it, never makes infinity).
constexpr double kFloatMax = std::numeric_limits<float>::max();

// Both lengths are inclusive: Numbers(3, 3) takes exactly three numbers, Numbers(3, 4) takes three
// or four.
Json Numbers(std::size_t low, std::size_t high) {
    Json number = {{"type", "number"}, {"minimum", -kFloatMax}, {"maximum", kFloatMax}};
    return {{"type", "array"}, {"items", number}, {"minItems", low}, {"maxItems", high}};
}

// The name goes into the JSON pointer unescaped, so a slash in it steps one level deeper.
// SceneFileSchema uses this: "components/Door" becomes "#/$defs/components/Door", the entry for a
// type named Door.
Json DefRef(const std::string& name) { return {{"$ref", "#/$defs/" + name}}; }

// The given schema ends up inside `anyOf`, so a `$ref` in it is no longer at the top level.
// FieldSchema's test for `$ref` depends on that.
Json NullOr(Json schema) { return {{"anyOf", Json::array({Json{{"type", "null"}}, std::move(schema)})}}; }

/// The operations every component offers, beside its type's own (FindCommonOperation).
std::vector<std::string> CommonOperationNames() {
    std::vector<std::string> names;
    // Names that FindCommonOperation does not know are dropped, so the schema offers none that the
    // lookup would miss. The reverse is not covered: a new common operation must be added to this
    // list to be offered.
    for (const char* name : {"EnableComponent", "DisableComponent", "SetComponentEnabled", "ActivateObject",
                             "DeactivateObject", "SetObjectActive"})
        if (FindCommonOperation(name))
            names.emplace_back(name);
    return names;
}

/// One made instance of every type that can be made, for defaults and for which types a
/// reference field takes. Made detached: no component hook runs.
struct Samples {
    // Owns the components; the TypeInfo pointers are borrowed from the registry.
    std::vector<std::pair<const TypeInfo*, std::unique_ptr<Component>>> made;
    Samples() {
        for (const TypeInfo* type : TypeRegistry::Get().All())
            if (type->create)
                made.emplace_back(type, type->create());
    }
    // Compares addresses, not names, so `type` must be the registry's own TypeInfo and not a copy.
    // The result stays owned by this set, and is nullptr for a type that has no `create`.
    const Component* Of(const TypeInfo& type) const {
        for (const auto& [info, component] : made)
            if (info == &type)
                return component.get();
        return nullptr;
    }
};

// Only `object` is required, so a reference may leave `component` out; what `component` may say
// depends on the field's reference type.
Json Reference(const FieldInfo& field, const Samples& samples) {
    Json reference = {{"type", "object"},
                      {"required", {"object"}},
                      {"properties", {{"object", {{"type", "string"}, {"description", "path from a root of the file"}}}}},
                      {"additionalProperties", false}};
    const std::string& wanted = field.referenceType;
    // These three take any string as `component`, since there is no list of accepting types to
    // draw up for them.
    if (wanted == "GameObject" || wanted == "Object" || wanted == "Transform") {
        reference["properties"]["component"] = {{"type", "string"}};
        reference["description"] = "a reference to a " + wanted;
        return reference;
    }
    // A component field takes the types whose components it accepts (the type and those derived).
    Json types = Json::array();
    for (const auto& [type, component] : samples.made)
        if (field.accepts && field.accepts(component.get()))
            types.push_back(type->name);
    // When no sample is accepted the enum is empty and matches nothing, so only a reference
    // without `component` passes.
    reference["properties"]["component"] = {{"enum", types}};
    reference["description"] = "a reference to a " + wanted + " component";
    return reference;
}

// Picks the shape by field kind, then adds the annotations an editor shows. `sample` may be
// nullptr, in which case the schema carries no default.
Json FieldSchema(const FieldInfo& field, const Component* sample, const Samples& samples) {
    Json schema;
    switch (field.kind) {
    case FieldKind::Bool: schema = {{"type", "boolean"}}; break;
    case FieldKind::Int:
        // An editor limit replaces the type's own bound one side at a time: a field with only a
        // minimum of 0 still runs up to the largest int.
        schema = {{"type", "integer"},
                  {"minimum", field.limit.min.value_or(std::numeric_limits<int>::min())},
                  {"maximum", field.limit.max.value_or(std::numeric_limits<int>::max())}};
        break;
    case FieldKind::Float:
        schema = {{"type", "number"},
                  {"minimum", field.limit.min.value_or(-kFloatMax)},
                  {"maximum", field.limit.max.value_or(kFloatMax)}};
        break;
    case FieldKind::String: schema = {{"type", "string"}}; break;
    case FieldKind::Vector3: schema = DefRef("vector3"); break;
    case FieldKind::Vector2: schema = Numbers(2, 2); break;
    case FieldKind::Rotation: schema = DefRef("rotation"); break;
    case FieldKind::Color: schema = DefRef("color"); break;
    case FieldKind::Enum: {
        Json names = Json::array();
        Json numbers = Json::array();
        // A value may be written by name or by number. Enumerators Off = 0 and On = 2 give ["Off",
        // "On"] and [0, 2], so "On" and 2 pass while 1 is refused.
        for (const auto& [name, number] : field.enumerators) {
            names.push_back(name);
            numbers.push_back(number);
        }
        schema = {{"anyOf", Json::array({Json{{"enum", names}}, Json{{"enum", numbers}}})}};
        break;
    }
    case FieldKind::LayerMask: schema = DefRef("layerMask"); break;
    case FieldKind::ObjectRef: schema = NullOr(Reference(field, samples)); break;
    case FieldKind::ObjectRefList:
        // Null is allowed for an entry, not for the list itself; AssetList below follows the same
        // rule.
        schema = {{"type", "array"}, {"items", NullOr(Reference(field, samples))}};
        break;
    case FieldKind::Hook: schema = {{"type", "array"}, {"items", DefRef("binding")}}; break;
    case FieldKind::Asset: schema = NullOr(DefRef("assetPath")); break;
    case FieldKind::AssetList: schema = {{"type", "array"}, {"items", NullOr(DefRef("assetPath"))}}; break;
    case FieldKind::StringList: schema = {{"type", "array"}, {"items", {{"type", "string"}}}}; break;
    case FieldKind::Curve: schema = DefRef("curve"); break;
    }
    // A shared definition already tells the kind by its name. An Asset field still gets `x-kind`,
    // because NullOr has moved its `$ref` inside `anyOf`.
    if (!schema.contains("$ref"))
        schema["x-kind"] = ToString(field.kind);
    // A group "Motion" with the tooltip "Top speed" reads "Motion: Top speed"; without a tooltip
    // the kind's name stands in.
    std::string description = field.tooltip.empty() ? std::string(ToString(field.kind)) : field.tooltip;
    if (!field.group.empty())
        description = field.group + ": " + description;
    schema["description"] = description;
    // What a newly made component holds: the value a scene that leaves the field out gets.
    if (sample && field.getValue && field.kind != FieldKind::Hook)
        schema["default"] = Json(reflection::FieldValueToJson(field.getValue(*sample)));
    return schema;
}

Json ComponentSchema(const TypeInfo& type, const Samples& samples) {
    // Starts as an empty object because a default Json is null, which would not be a valid
    // `properties` for a type without writable fields.
    Json fields = Json::object();
    const Component* sample = samples.Of(type);
    // A field needs some way to be written: a value setter, a reference setter or a binder. Any
    // field left out here is refused in a scene, since `fields` allows no additional properties.
    for (const FieldInfo& field : type.fields)
        if (!field.readOnly && (field.setValue || field.setReference || field.bind))
            fields[field.name] = FieldSchema(field, sample, samples);
    // `type` is repeated here although the `component` definition checks it too:
    // `additionalProperties` sees only the properties named beside it, so without this entry the
    // type key itself would be refused.
    return {{"type", "object"},
            {"properties",
             {{"type", {{"const", type.name}}},
              {"enabled", {{"type", "boolean"}, {"default", true}}},
              {"fields", {{"type", "object"}, {"properties", fields}, {"additionalProperties", false}}}}},
            {"additionalProperties", false}};
}

/// A binding: the operations named are the target type's own and the common ones.
Json BindingSchema(const std::vector<const TypeInfo*>& types) {
    const std::vector<std::string> common = CommonOperationNames();
    Json target = {{"type", "object"},
                   {"required", {"object", "component"}},
                   {"properties", {{"object", {{"type", "string"}}}, {"component", {{"type", "string"}}}}},
                   {"additionalProperties", false}};
    Json byType = Json::array();
    for (const TypeInfo* type : types) {
        // Copied afresh for each type, so one type's operations do not leak into the next. The
        // parentheses matter: braces could wrap the list in another array.
        Json operations(common);
        for (const OperationInfo& operation : type->operations)
            operations.push_back(operation.name);
        // `required` keeps the clause from applying when `target` is absent, as `properties`
        // passes on a missing key. It also passes on a null target, so every clause then applies
        // and only the names on all the lists, the common ones, remain. A component name that no
        // clause mentions leaves `operation` any string or null.
        byType.push_back({{"if", {{"properties", {{"target", {{"properties", {{"component", {{"const", type->name}}}}}}}}},
                                  {"required", {"target"}}}},
                          {"then", {{"properties", {{"operation", NullOr({{"enum", operations}})}}}}}});
    }
    // A transform offers the common operations only.
    byType.push_back({{"if", {{"properties", {{"target", {{"properties", {{"component", {{"const", "Transform"}}}}}}}}},
                              {"required", {"target"}}}},
                      {"then", {{"properties", {{"operation", NullOr({{"enum", common}})}}}}}});
    return {{"type", "object"},
            {"description", "calls `operation` of `target` when the hook is raised; {} is an empty placeholder"},
            {"properties",
             {{"target", NullOr(target)},
              {"operation", {{"type", {"string", "null"}}}},
              {"argument", {{"description", "a fixed value passed instead of the hook's own"}}}}},
            {"additionalProperties", false},
            {"allOf", byType}};
}

} // namespace

std::string SceneFileSchema() {
    const Samples samples;
    // Transform is left out because an object writes it under its own `transform` key, not in
    // `components`.
    std::vector<const TypeInfo*> addable;
    for (const TypeInfo* type : TypeRegistry::Get().All())
        if (type->create && type->name != "Transform")
            addable.push_back(type);

    Json components = Json::object();
    Json names = Json::array();
    Json byType = Json::array();
    for (const TypeInfo* type : addable) {
        components[type->name] = ComponentSchema(*type, samples);
        names.push_back(type->name);
        // This `if` needs no `required`: the `component` definition already demands `type`, and
        // its enum refuses unknown names.
        byType.push_back({{"if", {{"properties", {{"type", {{"const", type->name}}}}}}},
                          {"then", DefRef("components/" + type->name)}});
    }

    Json transform = {{"type", "object"},
                      {"properties",
                       {{"position", DefRef("vector3")}, {"rotation", DefRef("rotation")}, {"scale", DefRef("vector3")}}},
                      {"additionalProperties", false}};
    Json name = {{"type", "string"}, {"minLength", 1}, {"pattern", "^[^/]+$"}};
    // Children refer back to `object`, so the nesting may go to any depth and a child may itself
    // be a template instance.
    Json gameObject = {
        {"type", "object"},
        {"required", {"name"}},
        {"properties",
         {{"name", name},
          {"tag", {{"type", "string"}, {"default", "Untagged"}}},
          {"layer", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}, {"default", 0}}},
          {"active", {{"type", "boolean"}, {"default", true}}},
          {"transform", DefRef("transform")},
          {"components", {{"type", "array"}, {"items", DefRef("component")}}},
          {"children", {{"type", "array"}, {"items", DefRef("object")}}}}},
        {"additionalProperties", false}};
    // Tag, layer and children are not accepted on an instance. `active` states no default here,
    // unlike in `gameObject`.
    Json instance = {{"type", "object"},
                     {"required", {"template"}},
                     {"properties",
                      {{"template",
                        {{"type", "string"},
                         {"minLength", 1},
                         {"description", "a file of the templates folder, without .json; or a model below "
                                         "the assets folder, with its extension (models/crawler.glb)"}}},
                       {"name", name},
                       {"transform", DefRef("transform")},
                       {"active", {{"type", "boolean"}}},
                       {"overrides",
                        {{"type", "array"},
                         {"items",
                          {{"type", "object"},
                           {"properties",
                            {{"path", {{"type", "string"}}},
                             {"active", {{"type", "boolean"}}},
                             {"components", {{"type", "array"}, {"items", DefRef("component")}}}}},
                           {"additionalProperties", false}}}}}}},
                     {"additionalProperties", false}};
    // Leaves additional properties open on purpose of the split: the definition chosen through
    // `allOf` closes them, as only it knows the full set of keys.
    Json component = {{"type", "object"},
                      {"required", {"type"}},
                      {"properties", {{"type", {{"enum", names}}}}},
                      {"allOf", byType}};
    // A key has two or four numbers. The `not` matches exactly three, so [0, 1] passes and [0, 1,
    // 0] is refused.
    Json curveKey = {{"type", "array"},
                     {"items", {{"type", "number"}, {"minimum", -1e30}, {"maximum", 1e30}}},
                     {"minItems", 2},
                     {"maxItems", 4},
                     {"not", {{"minItems", 3}, {"maxItems", 3}}}};

    // An entry with a `template` key is checked as an instance, any other as a game object. A
    // layer mask may be a signed or unsigned 32-bit number, so -1 and 4294967295 both pass, or a
    // list of layer numbers. The asset pattern refuses ".." only as a whole path segment: "a/../b"
    // and "/a" fail, while "a..b" and the empty string pass.
    Json schema = {
        {"$schema", "https://json-schema.org/draft/2020-12/schema"},
        {"$id", "blacklight-scene.schema.json"},
        {"title", "Blacklight scene or template file"},
        {"type", "object"},
        {"required", {"objects"}},
        {"properties", {{"objects", {{"type", "array"}, {"items", DefRef("object")}}}}},
        {"additionalProperties", false},
        {"$defs",
         {{"object", {{"if", {{"type", "object"}, {"required", {"template"}}}},
                      {"then", DefRef("instance")},
                      {"else", DefRef("gameObject")}}},
          {"gameObject", gameObject},
          {"instance", instance},
          {"transform", transform},
          {"component", component},
          {"components", components},
          {"binding", BindingSchema(addable)},
          {"vector3", Numbers(3, 3)},
          {"rotation", Numbers(3, 3)},
          {"color", Numbers(3, 4)},
          {"layerMask",
           {{"anyOf", Json::array({Json{{"type", "integer"}, {"minimum", std::numeric_limits<std::int32_t>::min()},
                                        {"maximum", std::numeric_limits<std::uint32_t>::max()}},
                                   Json{{"type", "array"},
                                        {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}}}})}}},
          {"assetPath",
           {{"type", "string"},
            {"description", "a path below the assets folder; \"\" for none"},
            // Neither absolute nor climbing out of the folder.
            {"pattern", "^(?!/)(?!.*(^|/)\\.\\.(/|$)).*$"}}},
          {"curve",
           {{"anyOf", Json::array({Json{{"enum", {"easeInOut", "linear"}}},
                                   Json{{"type", "array"}, {"items", curveKey}, {"minItems", 1},
                                        {"maxItems", reflection::AnimationCurveMaxKeys}}})}}}}}};
    // The ordered Json type keeps keys in insertion order, so the text follows the order built
    // above. dump throws if a string, such as a tooltip, is not valid UTF-8.
    return schema.dump(1) + "\n";
}

} // namespace bl
