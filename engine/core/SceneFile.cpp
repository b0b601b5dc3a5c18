#include "engine/core/SceneFile.h"


#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace bl {
namespace {

// Ordered, so that the first fault reported is the first in the file.
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

/// Raised inside the loader only; the entry points turn it into one error.
struct LoadFailure {
    std::string message;
    /// The fault lies in where a template was placed (too deep in the tree), not in the
    /// template itself, so the template is not remembered as broken.
    bool dependsOnPlace = false;
};

/// Where in a file a value sits, for error messages.
struct Where {
    std::string file;
    std::string object;
    std::string component;
    std::string field;
};

/// Object levels a file may nest (a root's children count as level 2), template instances
/// included; deeper trees are refused before anything is built.
constexpr int kMaxObjectDepth = 64;
/// Levels of lists and objects inside one field value, or inside any other entry of an object.
constexpr int kMaxValueDepth = 32;
/// Longest scene or template file read (the game's own are a few tens of kilobytes); a longer
/// one is refused before it is read, so that no file can make the loader hold its size many
/// times over in text, parse events and values.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

[[noreturn]] void Fail(const Where& where, const std::string& reason, bool dependsOnPlace = false) {
    std::string message = where.file;
    if (!where.object.empty())
        message += ": object '" + where.object + "'";
    if (!where.component.empty())
        message += ", component '" + where.component + "'";
    if (!where.field.empty())
        message += where.object.empty() && where.component.empty() ? ": field '" : ", field '";
    if (!where.field.empty())
        message += where.field + "'";
    throw LoadFailure{message + ": " + reason, dependsOnPlace};
}

/// A value as written, shortened for messages.
std::string Shown(const Json& value) {
    std::string text = value.dump();
    return text.size() > 48 ? text.substr(0, 45) + "..." : text;
}

void CheckKeys(const Json& object, std::initializer_list<const char*> allowed, const Where& where,
               const char* what) {
    for (const auto& item : object.items()) {
        if (std::any_of(allowed.begin(), allowed.end(), [&](const char* key) { return item.key() == key; }))
            continue;
        std::string expected;
        for (const char* key : allowed)
            expected += std::string(expected.empty() ? "" : ", ") + key;
        Fail(where, "unknown key '" + item.key() + "' in " + what + " (expected " + expected + ")");
    }
}

std::string JoinPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

/// Templates named by a file are looked up in the "templates" folder beside the file's folder.
std::string TemplatesFolderOf(const std::string& file) {
    return (fs::path(file).parent_path() / ".." / "templates").lexically_normal().string();
}

const char* KindName(ArgumentKind kind) {
    switch (kind) {
    case ArgumentKind::None:
        return "no argument";
    case ArgumentKind::Float:
        return "a number";
    case ArgumentKind::Int:
        return "an integer";
    case ArgumentKind::Bool:
        return "true or false";
    case ArgumentKind::String:
        return "a string";
    case ArgumentKind::Object:
        return "an object reference";
    case ArgumentKind::Color:
        return "a colour";
    }
    return "?";
}

bool HasComponentOfType(const GameObject& object, const TypeInfo& type) {
    return std::any_of(object.Components().begin(), object.Components().end(),
                       [&](const auto& component) { return type.isInstance(*component); });
}

std::string DescribeTarget(Object* target) {
    if (auto* object = dynamic_cast<GameObject*>(target))
        return "object '" + object->Path() + "'";
    if (auto* component = dynamic_cast<Component*>(target)) {
        const TypeInfo* type = TypeRegistry::Get().TypeOf(*component);
        return std::string("the ") + (type ? type->name.c_str() : component->TypeName()) + " of '" +
               component->GetGameObject().Path() + "'";
    }
    return "none";
}

/// A template file as read once: its document, or why it cannot be built.
struct CachedTemplate {
    Json document;
    /// Empty once the template has built; the loader's message while it cannot.
    std::string error;
    bool built = false;
};

/// The templates folder that Instantiate reads, per world, and every template file read so far
/// (by canonical path), so that each is parsed and checked once, whichever scene or Instantiate
/// call names it. A file changed on disk is read again once the cache is cleared.
class TemplateFolder final : public WorldSystem {
public:
    static constexpr SystemOrder Order = SystemOrder::Storage;
    using WorldSystem::WorldSystem;
    std::string folder;
    std::map<std::string, std::shared_ptr<CachedTemplate>> templates;
};

/// Walks a file's structure without building anything, so that nesting deeper than the loader
/// takes is refused before any recursive step (building, copying or printing a value) meets it.
/// The JSON parser itself does not recurse, so this costs one flat pass.
class NestingCheck final : public nlohmann::json_sax<Json> {
public:
    explicit NestingCheck(std::string file) : file_(std::move(file)) {}

    /// Set when the walk stopped at too deep a level: where, and why.
    std::optional<std::pair<Where, std::string>> failure;

    bool null() override { return Scalar(); }
    bool boolean(bool) override { return Scalar(); }
    bool number_integer(number_integer_t) override { return Scalar(); }
    bool number_unsigned(number_unsigned_t) override { return Scalar(); }
    bool number_float(number_float_t, const string_t&) override { return Scalar(); }
    bool binary(binary_t&) override { return Scalar(); }
    bool string(string_t& value) override {
        if (!levels_.empty() && !levels_.back().array) {
            Level& level = levels_.back();
            if (level.role == Role::Object &&
                (level.key == "name" || (level.key == "template" && level.name.empty())))
                level.name = value;
            else if (level.role == Role::Component && level.key == "type")
                level.type = value;
        }
        return Scalar();
    }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool key(string_t& value) override {
        levels_.back().key = value;
        return true;
    }
    bool end_object() override {
        levels_.pop_back();
        return true;
    }
    bool end_array() override {
        levels_.pop_back();
        return true;
    }
    // Syntax errors are left to the parser that follows, which words them.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    enum class Role { File, ObjectList, Object, ComponentList, Component, Fields, Value };
    struct Level {
        bool array = false;
        Role role = Role::Value;
        /// Lists and objects inside a value or an entry that is no part of the file's structure.
        int valueDepth = 0;
        int objectDepth = 0;
        std::string key;
        std::size_t items = 0;
        std::string name;
        std::string type;
    };

    bool Scalar() {
        if (!levels_.empty() && levels_.back().array)
            ++levels_.back().items;
        return true;
    }

    bool Open(bool array) {
        Level level;
        level.array = array;
        if (levels_.empty()) {
            level.role = array ? Role::Value : Role::File;
        } else {
            Level& parent = levels_.back();
            level.objectDepth = parent.objectDepth;
            if (parent.array)
                ++parent.items;
            const Role role = parent.role;
            if (array && role == Role::File && parent.key == "objects")
                level.role = Role::ObjectList;
            else if (array && role == Role::Object && parent.key == "children")
                level.role = Role::ObjectList;
            else if (array && role == Role::Object && parent.key == "components")
                level.role = Role::ComponentList;
            else if (!array && role == Role::ObjectList) {
                level.role = Role::Object;
                level.objectDepth = parent.objectDepth + 1;
                level.name = "#" + std::to_string(parent.items);
            } else if (!array && role == Role::ComponentList)
                level.role = Role::Component;
            else if (!array && role == Role::Component && parent.key == "fields")
                level.role = Role::Fields;
            else
                level.valueDepth = parent.valueDepth + 1;
        }
        levels_.push_back(std::move(level));
        const Level& opened = levels_.back();
        if (opened.objectDepth > kMaxObjectDepth)
            return Refuse("children",
                          "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (opened.valueDepth > kMaxValueDepth)
            return Refuse("", "lists and objects nest deeper than " + std::to_string(kMaxValueDepth) +
                                  " levels in one value");
        return true;
    }

    /// Stops the walk, naming the innermost object, component and field around the top level.
    bool Refuse(const std::string& field, const std::string& reason) {
        Where where{file_, "", "", field};
        std::size_t lastStructural = 0;
        for (std::size_t i = 0; i < levels_.size(); ++i) {
            const Level& level = levels_[i];
            if (level.role == Role::Object) {
                where.object = JoinPath(where.object, level.name);
                where.component.clear();
            } else if (level.role == Role::Component) {
                where.component = level.type;
            }
            if (level.role != Role::Value)
                lastStructural = i;
        }
        if (where.field.empty()) {
            // The entry of the innermost structural level, or for an object's transform the
            // transform's own entry, as the loader would name them.
            const Level& outer = levels_[lastStructural];
            where.field = outer.key;
            if (outer.role == Role::Object && outer.key == "transform" &&
                lastStructural + 1 < levels_.size() && !levels_[lastStructural + 1].array) {
                where.component = "Transform";
                where.field = levels_[lastStructural + 1].key;
            }
        }
        // The last level is the one too deep; an object not yet named shows by its position.
        failure = std::make_pair(where, reason);
        return false;
    }

    std::string file_;
    std::vector<Level> levels_;
};

/// A reference, list or hook field waiting for every object of its file to exist.
struct PendingField {
    Where where;
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    const Json* value = nullptr;
};

/// The objects of one file (a scene, or one instance of a template) by path from the file's
/// roots, with names as the file writes them.
struct Scope {
    std::string file;
    std::string templatesFolder;
    /// Template files are read through the world's cache.
    bool isTemplate = false;
    /// nullptr marks a path that more than one object has.
    std::unordered_map<std::string, GameObject*> byPath;
    std::vector<PendingField> pending;
    std::vector<GameObject*> roots;
};

/// Builds the detached objects of one scene or template file, with the template files it names.
class Loader {
public:
    /// Reads templates through `cache` when given (a world's), else once per loader.
    Loader(World& world, TemplateFolder* cache) : world_(world), cache_(cache) {}

    /// Everything built so far, parents before children.
    std::vector<std::unique_ptr<GameObject>> objects;

    /// Builds the objects of `scope.file`, then resolves its references and hooks.
    void BuildFile(Scope& scope);
    /// Builds a template file, which holds exactly one root object.
    GameObject& BuildTemplateFile(const std::string& file);

private:
    const Json& Read(const std::string& file);
    /// A template's document, from the world's cache when there is one.
    const Json& ReadTemplate(const std::string& file);
    bool IsCached(const std::string& file) const {
        return cache_ && cache_->templates.contains(fs::weakly_canonical(file).string());
    }
    GameObject& BuildObject(Scope& scope, const Json& entry, Transform* parent, const std::string& parentPath,
                            std::size_t index);
    GameObject& BuildInstance(Scope& scope, const Json& entry, Transform* parent,
                              const std::string& parentPath, Where where);
    void BuildComponent(Scope& scope, GameObject& object, const Json& entry, Where where);
    void AddRequiredComponents(GameObject& object, Where where);
    void ApplyTransform(Transform& transform, const Json& value, Where where);
    void SetValue(Component& component, const FieldInfo& field, const Json& value, const Where& where);

    void Resolve(const Scope& scope, const PendingField& pending);
    Object* ResolveReference(const Scope& scope, const Json& reference, const FieldInfo* field,
                             const Where& where, const std::string& item);
    void Bind(const Scope& scope, const PendingField& pending, const Json& binding, const std::string& item);
    OperationArgument FixedArgument(const Scope& scope, const Json& value, const OperationInfo& operation,
                                    const Where& where, const std::string& item);

    static void Register(Scope& scope, const std::string& path, GameObject& object);
    static void RegisterTree(Scope& scope, const std::string& path, GameObject& root);

    std::map<std::string, Json> documents_;
    std::vector<std::string> templateStack_;
    World& world_;
    TemplateFolder* cache_ = nullptr;
    /// Templates this build uses, kept alive while their values are pointed at.
    std::vector<std::shared_ptr<CachedTemplate>> used_;
    int objectDepth_ = 0;
    /// Every component a file built, with the fields its entry sets (null for none), in the order
    /// built: the adjustments after the load ask which fields a scene set.
    std::vector<std::pair<Component*, const Json*>> built_;
    std::unordered_map<const Component*, const Json*> fieldsOf_;
    int fileDepth_ = 0;
    void RunAfterSceneLoad(std::size_t first);
};

/// Reads a whole file as JSON: every byte counts (a NUL byte is no end of the text), nesting is
/// bounded, and nothing may follow the value but whitespace.
Json ParseFile(const std::string& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        throw LoadFailure{file + (fs::exists(file, error) ? ": is not a file" : ": cannot be read")};
    if (const std::uintmax_t size = fs::file_size(file, error); !error && size > kMaxFileBytes)
        throw LoadFailure{file + ": the file is " + std::to_string(size) + " bytes long (at most " +
                          std::to_string(kMaxFileBytes) + " accepted)"};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw LoadFailure{file + ": cannot be read"};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (in.bad())
        throw LoadFailure{file + ": cannot be read"};
    // The parser stops at a NUL byte as if the text ended there, so junk after one would pass.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        throw LoadFailure{file + ": not valid JSON: a NUL byte at offset " + std::to_string(nul)};
    NestingCheck nesting(file);
    Json::sax_parse(text, &nesting);
    if (nesting.failure)
        Fail(nesting.failure->first, nesting.failure->second);
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& failure) {
        std::string reason = failure.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (std::size_t end = reason.find("] "); reason.starts_with("[") && end != std::string::npos)
            reason.erase(0, end + 2);
        throw LoadFailure{file + ": not valid JSON: " + reason};
    }
}

/// A file's value as the reflection layer takes it. Integers beyond 64 bits are refused here,
/// since no field holds them; nesting is bounded by the walk of the whole file.
FieldValue ToFieldValue(const Json& value, const Where& where) {
    switch (value.type()) {
    case nlohmann::json::value_t::null:
        return {};
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned:
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            Fail(where, "value " + value.dump() + " is outside the range of every field");
        return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::array: {
        FieldValue::List items;
        items.reserve(value.size());
        for (const Json& item : value)
            items.push_back(ToFieldValue(item, where));
        return FieldValue(std::move(items));
    }
    default:
        return FieldValue::Other();
    }
}

/// Fails with a reader's reason; refusals of a number already show it, others get the value.
[[noreturn]] void FailValue(const Where& where, const std::string& reason, const Json& value) {
    if (reason.starts_with("value "))
        Fail(where, reason);
    Fail(where, reason + " (got " + Shown(value) + ")");
}

const Json& Loader::Read(const std::string& file) {
    if (auto cached = documents_.find(file); cached != documents_.end())
        return cached->second;
    return documents_.emplace(file, ParseFile(file)).first->second;
}

const Json& Loader::ReadTemplate(const std::string& file) {
    if (!cache_)
        return Read(file);
    const std::string key = fs::weakly_canonical(file).string();
    std::shared_ptr<CachedTemplate>& entry = cache_->templates[key];
    if (!entry) {
        entry = std::make_shared<CachedTemplate>();
        try {
            entry->document = ParseFile(file);
        } catch (const LoadFailure& failure) {
            entry->error = failure.message;
        }
    }
    used_.push_back(entry);
    if (!entry->error.empty())
        throw LoadFailure{entry->error};
    return entry->document;
}

void Loader::BuildFile(Scope& scope) {
    const Json& document = scope.isTemplate ? ReadTemplate(scope.file) : Read(scope.file);
    Where where{scope.file, "", "", ""};
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        Fail(where, "expected { \"objects\": [ ... ] } at the top");
    CheckKeys(document, {"objects"}, where, "the file");
    std::size_t index = 0;
    const std::size_t firstBuilt = built_.size();
    ++fileDepth_;
    for (const Json& entry : document["objects"])
        scope.roots.push_back(&BuildObject(scope, entry, nullptr, "", index++));
    for (const PendingField& pending : scope.pending)
        Resolve(scope, pending);
    --fileDepth_;
    // Once, by the outermost file, for everything it built (its templates' components too).
    if (fileDepth_ == 0)
        RunAfterSceneLoad(firstBuilt);
}

void Loader::RunAfterSceneLoad(std::size_t first) {
    const SceneSetQuery sceneSets = [this](const Component& component, std::string_view field) {
        auto found = fieldsOf_.find(&component);
        return found != fieldsOf_.end() && found->second && found->second->is_object() &&
               found->second->contains(field);
    };
    const TypeRegistry& registry = TypeRegistry::Get();
    for (std::size_t i = first; i < built_.size(); ++i)
        if (const TypeInfo* type = registry.TypeOf(*built_[i].first); type && type->afterSceneLoad)
            type->afterSceneLoad(*built_[i].first, sceneSets);
}

GameObject& Loader::BuildTemplateFile(const std::string& file) {
    templateStack_.push_back(fs::weakly_canonical(file).string());
    Scope scope{file, TemplatesFolderOf(file), true, {}, {}, {}};
    const std::size_t builtBefore = used_.size();
    try {
        BuildFile(scope);
        if (scope.roots.size() != 1)
            throw LoadFailure{file + ": a template holds exactly one root object, this one has " +
                              std::to_string(scope.roots.size())};
    } catch (const LoadFailure& failure) {
        // A template that cannot build is remembered as such: the next use fails the same way
        // without reading it again.
        if (!failure.dependsOnPlace && used_.size() > builtBefore && used_[builtBefore]->error.empty() &&
            !used_[builtBefore]->built)
            used_[builtBefore]->error = failure.message;
        throw;
    }
    if (used_.size() > builtBefore)
        used_[builtBefore]->built = true;
    templateStack_.pop_back();
    return *scope.roots.front();
}

void Loader::Register(Scope& scope, const std::string& path, GameObject& object) {
    auto [entry, inserted] = scope.byPath.emplace(path, &object);
    if (!inserted)
        entry->second = nullptr;
}

void Loader::RegisterTree(Scope& scope, const std::string& path, GameObject& root) {
    Register(scope, path, root);
    for (Transform* child : root.GetTransform().Children())
        RegisterTree(scope, path + "/" + child->ObjectName(), child->GetGameObject());
}

GameObject& Loader::BuildObject(Scope& scope, const Json& entry, Transform* parent,
                                const std::string& parentPath, std::size_t index) {
    // The path in messages: the name as written, else the template's, else the position.
    std::string shownName = "#" + std::to_string(index + 1);
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
        shownName = entry["name"].get<std::string>();
    else if (entry.is_object() && entry.contains("template") && entry["template"].is_string())
        shownName = entry["template"].get<std::string>();
    Where where{scope.file, JoinPath(parentPath, shownName), "", ""};
    // An instance is counted once, as its template's root.
    const bool instance = entry.is_object() && entry.contains("template");
    const int counted = instance ? 0 : 1;
    objectDepth_ += counted;
    struct DepthGuard {
        int& depth;
        int counted;
        ~DepthGuard() { depth -= counted; }
    } guard{objectDepth_, counted};
    if (objectDepth_ > kMaxObjectDepth) {
        // A template's root is too deep for the place of its instance, not for a field of its own.
        where.field = scope.isTemplate && !parent ? "" : "children";
        Fail(where,
             "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                 " levels (template instances included)",
             /*dependsOnPlace=*/true);
    }
    if (!entry.is_object())
        Fail(where, "expected an object { \"name\": ... } (got " + Shown(entry) + ")");
    if (instance)
        return BuildInstance(scope, entry, parent, parentPath, where);
    CheckKeys(entry, {"name", "tag", "layer", "active", "transform", "components", "children"}, where,
              "an object");

    if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
        Fail(where, "expected a \"name\" string");
    const std::string name = entry["name"].get<std::string>();
    if (name.find('/') != std::string::npos)
        Fail(where, "a name may not contain '/'");

    auto created = world_.CreateDetachedObject(name);
    GameObject& object = *created;
    objects.push_back(std::move(created));
    if (parent)
        object.GetTransform().SetParent(parent, false);
    Register(scope, where.object, object);

    if (entry.contains("tag")) {
        Where at = where;
        at.field = "tag";
        if (!entry["tag"].is_string())
            Fail(at, "expected a string (got " + Shown(entry["tag"]) + ")");
        object.SetTag(entry["tag"].get<std::string>());
    }
    if (entry.contains("layer")) {
        Where at = where;
        at.field = "layer";
        const FieldValue layer = ToFieldValue(entry["layer"], at);
        if (!layer.IsInteger() || layer.AsInteger() < 0 || layer.AsInteger() > 31)
            Fail(at, "expected a layer number 0 to 31 (got " + Shown(entry["layer"]) + ")");
        object.SetLayer(static_cast<int>(layer.AsInteger()));
    }
    if (entry.contains("active")) {
        Where at = where;
        at.field = "active";
        if (!entry["active"].is_boolean())
            Fail(at, "expected true or false (got " + Shown(entry["active"]) + ")");
        object.SetActive(entry["active"].get<bool>());
    }
    if (entry.contains("transform"))
        ApplyTransform(object.GetTransform(), entry["transform"], where);
    if (entry.contains("components")) {
        if (!entry["components"].is_array())
            Fail(where, "\"components\" is a list [ { \"type\": ... }, ... ]");
        for (const Json& component : entry["components"])
            BuildComponent(scope, object, component, where);
        AddRequiredComponents(object, where);
    }
    if (entry.contains("children")) {
        if (!entry["children"].is_array())
            Fail(where, "\"children\" is a list of objects");
        std::size_t childIndex = 0;
        for (const Json& child : entry["children"])
            BuildObject(scope, child, &object.GetTransform(), where.object, childIndex++);
    }
    return object;
}

GameObject& Loader::BuildInstance(Scope& scope, const Json& entry, Transform* parent,
                                  const std::string& parentPath, Where where) {
    CheckKeys(entry, {"template", "name", "transform", "active"}, where, "a template instance");
    Where at = where;
    at.field = "template";
    if (!entry["template"].is_string() || entry["template"].get<std::string>().empty())
        Fail(at, "expected a template name (got " + Shown(entry["template"]) + ")");
    const std::string templateName = entry["template"].get<std::string>();
    if (AssetCache::Normalise(templateName).empty())
        Fail(at, "template name '" + templateName +
                     "' is not a path below the templates folder (absolute paths and '..' are refused)");
    if (entry.contains("name")) {
        at.field = "name";
        const Json& name = entry["name"];
        if (!name.is_string() || name.get<std::string>().empty() ||
            name.get<std::string>().find('/') != std::string::npos)
            Fail(at, "expected a name without '/' (got " + Shown(name) + ")");
    }

    const std::string file = (fs::path(scope.templatesFolder) / (templateName + ".json")).string();
    if (!IsCached(file) && !fs::is_regular_file(file))
        Fail(where, "no template '" + templateName + "' (" + file + " does not exist)");
    if (std::find(templateStack_.begin(), templateStack_.end(), fs::weakly_canonical(file).string()) !=
        templateStack_.end())
        Fail(where, "template '" + templateName + "' contains itself");
    GameObject* root = nullptr;
    try {
        root = &BuildTemplateFile(file);
    } catch (const LoadFailure& failure) {
        Fail(where, "template '" + templateName + "': " + failure.message, failure.dependsOnPlace);
    }

    if (parent)
        root->GetTransform().SetParent(parent, false);
    if (entry.contains("name")) {
        const std::string name = entry["name"].get<std::string>();
        root->SetName(name);
        for (const auto& component : root->Components())
            component->SetName(name);
    }
    if (entry.contains("transform"))
        ApplyTransform(root->GetTransform(), entry["transform"], where);
    if (entry.contains("active")) {
        at.field = "active";
        if (!entry["active"].is_boolean())
            Fail(at, "expected true or false (got " + Shown(entry["active"]) + ")");
        root->SetActive(entry["active"].get<bool>());
    }
    // The template's own references were resolved inside it; the scene sees the instance under
    // its final name.
    RegisterTree(scope, JoinPath(parentPath, root->Name()), *root);
    return *root;
}

void Loader::ApplyTransform(Transform& transform, const Json& value, Where where) {
    where.component = "Transform";
    if (!value.is_object())
        Fail(where, "expected { \"position\": [x, y, z], \"rotation\": [x, y, z], \"scale\": [x, y, z] }");
    CheckKeys(value, {"position", "rotation", "scale"}, where, "a transform");
    for (const auto& item : value.items()) {
        where.field = item.key();
        Vector3 vector;
        std::string reason;
        const FieldValue value = ToFieldValue(item.value(), where);
        if (!reflection::ReadVector3(value, vector, reason)) {
            Quaternion unused;
            if (item.key() == "rotation")
                reflection::ReadRotation(value, unused, reason);
            FailValue(where, reason, item.value());
        }
        if (item.key() == "position")
            transform.SetLocalPosition(vector);
        else if (item.key() == "rotation")
            transform.SetLocalEulerAngles(vector);
        else
            transform.SetLocalScale(vector);
    }
}

void Loader::BuildComponent(Scope& scope, GameObject& object, const Json& entry, Where where) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        Fail(where, "a component is written { \"type\": \"TypeName\", \"fields\": { ... } } (got " +
                        Shown(entry) + ")");
    const std::string typeName = entry["type"].get<std::string>();
    where.component = typeName;
    CheckKeys(entry, {"type", "enabled", "fields"}, where, "a component");
    if (typeName == "Transform")
        Fail(where, "the transform is set with the object's \"transform\"");
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type)
        Fail(where, "unknown component type");
    if (!type->create)
        Fail(where, "this type cannot be added to an object (it is abstract)");
    if (type->singlePerObject && HasComponentOfType(object, *type))
        Fail(where, "only one " + typeName + " may be on an object");
    Component& component = object.AddComponent(type->create());
    built_.emplace_back(&component, entry.contains("fields") ? &entry["fields"] : nullptr);
    fieldsOf_.emplace(&component, built_.back().second);

    if (entry.contains("enabled")) {
        Where at = where;
        at.field = "enabled";
        if (!entry["enabled"].is_boolean())
            Fail(at, "expected true or false (got " + Shown(entry["enabled"]) + ")");
        component.SetEnabled(entry["enabled"].get<bool>());
    }
    if (!entry.contains("fields"))
        return;
    const Json& fields = entry["fields"];
    if (!fields.is_object())
        Fail(where, "\"fields\" is an object { \"fieldName\": value, ... }");
    for (auto item = fields.begin(); item != fields.end(); ++item) {
        Where at = where;
        at.field = item.key();
        const FieldInfo* field = type->FindField(item.key());
        if (!field)
            Fail(at, "unknown field");
        if (field->readOnly)
            Fail(at, "read-only: the component reports this state, a scene cannot set it");
        switch (field->kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ObjectRefList:
        case FieldKind::Hook:
            // Objects written later in the file may be named: resolved once all exist.
            scope.pending.push_back({at, &component, field, &item.value()});
            break;
        default:
            SetValue(component, *field, item.value(), at);
            break;
        }
    }
}

void Loader::SetValue(Component& component, const FieldInfo& field, const Json& value, const Where& where) {
    std::string reason;
    if (!field.setValue)
        Fail(where, "this field takes no value from a scene");
    if (!field.setValue(component, ToFieldValue(value, where), reason))
        FailValue(where, reason, value);
}

void Loader::AddRequiredComponents(GameObject& object, Where where) {
    const TypeRegistry& registry = TypeRegistry::Get();
    // By index: components added here are checked for what they require in turn.
    for (std::size_t i = 0; i < object.Components().size(); ++i) {
        const TypeInfo* type = registry.TypeOf(*object.Components()[i]);
        if (!type)
            continue;
        for (const std::string& required : type->requires_) {
            if (required == "Transform")
                continue;
            const TypeInfo* needed = registry.Find(required);
            if (!needed) {
                where.component = type->name;
                Fail(where, "requires the unknown component type '" + required + "'");
            }
            if (HasComponentOfType(object, *needed))
                continue;
            // A base type without a factory (a collider of any shape) must come from the file.
            if (!needed->create) {
                where.component = type->name;
                Fail(where, "requires a " + required + " on the same object");
            }
            Component& added = object.AddComponent(needed->create());
            built_.emplace_back(&added, nullptr);
            fieldsOf_.emplace(&added, nullptr);
        }
    }
}

void Loader::Resolve(const Scope& scope, const PendingField& pending) {
    const FieldInfo& field = *pending.field;
    const Json& value = *pending.value;
    Component& component = *pending.component;
    switch (field.kind) {
    case FieldKind::ObjectRef:
        if (value.is_null())
            field.clearReferences(component);
        else
            field.setReference(component, ResolveReference(scope, value, &field, pending.where, ""));
        break;
    case FieldKind::ObjectRefList:
        if (!value.is_array())
            Fail(pending.where, "expected a list of references [ { \"object\": \"Path\" }, ... ] (got " +
                                    Shown(value) + ")");
        field.clearReferences(component);
        for (std::size_t i = 0; i < value.size(); ++i)
            field.setReference(component, value[i].is_null()
                                              ? nullptr
                                              : ResolveReference(scope, value[i], &field, pending.where,
                                                                 "item " + std::to_string(i + 1) + ": "));
        break;
    case FieldKind::Hook:
        if (!value.is_array())
            Fail(pending.where,
                 "expected a list of bindings [ { \"target\": ..., \"operation\": ... }, ... ] (got " +
                     Shown(value) + ")");
        for (std::size_t i = 0; i < value.size(); ++i)
            Bind(scope, pending, value[i], "binding " + std::to_string(i + 1) + ": ");
        break;
    default:
        break;
    }
}

Object* Loader::ResolveReference(const Scope& scope, const Json& reference, const FieldInfo* field,
                                 const Where& where, const std::string& item) {
    if (!reference.is_object() || !reference.contains("object") || !reference["object"].is_string())
        Fail(where,
             item +
                 "expected a reference { \"object\": \"Root/Child\" } or { \"object\": ..., \"component\": "
                 "\"Type\" } (got " +
                 Shown(reference) + ")");
    for (const auto& key : reference.items())
        if (key.key() != "object" && key.key() != "component")
            Fail(where, item + "unknown key '" + key.key() + "' in a reference (expected object, component)");

    const std::string path = reference["object"].get<std::string>();
    auto found = scope.byPath.find(path);
    if (found == scope.byPath.end())
        Fail(where, item + "no object '" + path + "' (paths start at a root of the same file)");
    if (!found->second)
        Fail(where, item + "more than one object has the path '" + path + "'");
    GameObject& object = *found->second;
    const TypeRegistry& registry = TypeRegistry::Get();

    Object* target = nullptr;
    const std::string wanted = field ? field->referenceType : "Object";
    if (reference.contains("component")) {
        if (!reference["component"].is_string())
            Fail(where,
                 item + "\"component\" is a component type name (got " + Shown(reference["component"]) + ")");
        const std::string typeName = reference["component"].get<std::string>();
        if (typeName == "Transform") {
            target = &object.GetTransform();
        } else {
            const TypeInfo* type = registry.Find(typeName);
            if (!type)
                Fail(where, item + "unknown component type '" + typeName + "'");
            for (const auto& component : object.Components())
                if (type->isInstance(*component)) {
                    target = component.get();
                    break;
                }
            if (!target)
                Fail(where, item + "object '" + path + "' has no " + typeName);
        }
    } else if (wanted == "GameObject" || wanted == "Object") {
        target = &object;
    } else if (wanted == "Transform") {
        target = &object.GetTransform();
    } else {
        // A component field given only an object takes the object's first component that fits.
        for (const auto& component : object.Components())
            if (component.get() != &object.GetTransform() && field->accepts(component.get())) {
                target = component.get();
                break;
            }
        if (!target)
            Fail(where, item + "object '" + path + "' has no " + wanted);
    }
    if (field && !field->accepts(target))
        Fail(where, item + DescribeTarget(target) + " does not fit a " + wanted + " reference");
    return target;
}

void Loader::Bind(const Scope& scope, const PendingField& pending, const Json& binding,
                  const std::string& item) {
    const Where& where = pending.where;
    // An unwired entry (an empty slot an author left in the list) binds nothing; the scene still
    // loads, and the author hears of it once.
    if (binding.is_object() &&
        (binding.empty() || (binding.contains("target") && binding["target"].is_null()) ||
         (binding.contains("operation") &&
          (binding["operation"].is_null() || (binding["operation"].is_string() && binding["operation"].get<std::string>().empty()))))) {
        std::string at = where.file + ": object '" + where.object + "', component '" + where.component + "', field '" +
                         where.field + "'";
        Log::Warning(at + ": " + item + "an empty binding (no target or no operation) is ignored");
        return;
    }
    if (!binding.is_object() || !binding.contains("target") || !binding.contains("operation"))
        Fail(where,
             item +
                 "expected { \"target\": { \"object\": ..., \"component\": ... }, \"operation\": \"Name\" } "
                 "(got " +
                 Shown(binding) + ")");
    for (const auto& key : binding.items())
        if (key.key() != "target" && key.key() != "operation" && key.key() != "argument")
            Fail(where, item + "unknown key '" + key.key() +
                            "' in a binding (expected target, operation, argument)");
    const Json& targetValue = binding["target"];
    if (!targetValue.is_object() || !targetValue.contains("component"))
        Fail(where, item + "the target names a component: { \"object\": \"Path\", \"component\": \"Type\" }");
    auto* target = dynamic_cast<Component*>(ResolveReference(scope, targetValue, nullptr, where, item));
    if (!binding["operation"].is_string())
        Fail(where, item + "\"operation\" is an operation name (got " + Shown(binding["operation"]) + ")");
    const std::string operationName = binding["operation"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().TypeOf(*target);
    // Components of no registered type (a transform) still take the operations every component has.
    const OperationInfo* operation = type ? type->FindOperation(operationName) : FindCommonOperation(operationName);
    if (!operation)
        Fail(where, item + (type ? type->name : std::string(target->TypeName())) + " has no operation '" +
                        operationName + "'");

    HookBinding result{Ref<Component>(target), operation, std::nullopt};
    result.source = pending.component;
    result.hook = pending.field;
    const ArgumentKind raised = pending.field->hookArgument;
    if (binding.contains("argument")) {
        result.fixed = FixedArgument(scope, binding["argument"], *operation, where, item);
    } else if (operation->argument != ArgumentKind::None && operation->argument != raised) {
        Fail(where, item + "operation '" + operationName + "' takes " + KindName(operation->argument) +
                        " but the hook raises " + (raised == ArgumentKind::None ? "none" : KindName(raised)) +
                        "; give a fixed \"argument\"");
    }
    pending.field->bind(*pending.component, std::move(result));
}

OperationArgument Loader::FixedArgument(const Scope& scope, const Json& value, const OperationInfo& operation,
                                        const Where& where, const std::string& item) {
    std::string reason;
    switch (operation.argument) {
    case ArgumentKind::None:
        Fail(where, item + "operation '" + operation.name + "' takes no argument");
    case ArgumentKind::Float:
        if (float number = 0; value.is_number() &&
                              reflection::ReadFloat(FieldInfo{}, ToFieldValue(value, where), number, reason))
            return number;
        break;
    case ArgumentKind::Int:
        if (int number = 0; value.is_number_integer() &&
                            reflection::ReadInt(FieldInfo{}, ToFieldValue(value, where), number, reason))
            return number;
        break;
    case ArgumentKind::Bool:
        if (value.is_boolean())
            return value.get<bool>();
        break;
    case ArgumentKind::String:
        if (value.is_string())
            return value.get<std::string>();
        break;
    case ArgumentKind::Color:
        if (Color color; reflection::ReadColor(ToFieldValue(value, where), color, reason))
            return color;
        break;
    case ArgumentKind::Object:
        if (value.is_null())
            return Ref<Object>();
        return Ref<Object>(ResolveReference(scope, value, nullptr, where, item));
    }
    // A number of the right kind refused for its range says so.
    if (reason.starts_with("value "))
        Fail(where, item + "operation '" + operation.name + "' takes " + KindName(operation.argument) + ": " +
                        reason);
    Fail(where, item + "operation '" + operation.name + "' takes " + KindName(operation.argument) + " (got " +
                    Shown(value) + ")");
}

} // namespace

bool BuildSceneFile(World& world, const std::string& path, std::vector<std::unique_ptr<GameObject>>& out,
                    std::string& error) {
    Loader loader(world, world.FindSystem<TemplateFolder>());
    try {
        Scope scope{path, TemplatesFolderOf(path), false, {}, {}, {}};
        loader.BuildFile(scope);
    } catch (const LoadFailure& failure) {
        error = failure.message;
        return false;
    } catch (const nlohmann::json::exception& failure) {
        error = path + ": " + failure.what();
        return false;
    }
    for (auto& object : loader.objects)
        out.push_back(std::move(object));
    return true;
}

void InstallSceneFiles(World& world, const std::string& assetsFolder) {
    world.Assets().SetFolder(assetsFolder);
    world.Scenes().RegisterSceneFolder((fs::path(assetsFolder) / "scenes").string());
    world.Scenes().SetBuilder(&BuildSceneFile);
    TemplateFolder& templates = world.System<TemplateFolder>();
    templates.folder = (fs::path(assetsFolder) / "templates").string();
    templates.templates.clear();
}

void ClearTemplateCache(World& world) {
    if (TemplateFolder* templates = world.FindSystem<TemplateFolder>())
        templates->templates.clear();
}

GameObject* Instantiate(World& worldRef, const std::string& templateName, Transform* parent) {
    auto fail = [&](const std::string& reason) -> GameObject* {
        Log::Error("Template '" + templateName + "' cannot be instantiated: " + reason);
        return nullptr;
    };
    World* world = &worldRef;
    if (AssetCache::Normalise(templateName).empty())
        return fail("the name is not a path below the templates folder (absolute paths and '..' are refused)");
    TemplateFolder* folder = world->FindSystem<TemplateFolder>();
    if (!folder)
        return fail("no assets folder is installed");
    if (parent && parent->GetGameObject().IsDestroyed())
        return fail("the parent object has been destroyed");
    const std::string file = (fs::path(folder->folder) / (templateName + ".json")).string();
    // A template read before builds from its cached form, even if its file has gone since.
    if (!folder->templates.contains(fs::weakly_canonical(file).string()) && !fs::is_regular_file(file))
        return fail(file + " does not exist");

    Loader loader(*world, folder);
    GameObject* root = nullptr;
    try {
        root = &loader.BuildTemplateFile(file);
    } catch (const LoadFailure& failure) {
        return fail(failure.message);
    } catch (const nlohmann::json::exception& failure) {
        return fail(file + ": " + failure.what());
    }

    Scene scene = parent ? parent->GetGameObject().GetScene() : world->Scenes().ActiveScene();
    if (!scene.IsValid())
        scene = world->Scenes().CreateScene("Untitled");
    if (!parent) {
        world->Adopt(std::move(loader.objects), scene);
        return root;
    }
    // Enter the world inactive and under the parent first, so that the components are enabled
    // once, already at their place in the hierarchy.
    const bool active = root->ActiveSelf();
    root->SetActive(false);
    world->Adopt(std::move(loader.objects), scene);
    root->GetTransform().SetParent(parent, false);
    root->SetActive(active);
    return root;
}

bool TemplateExists(World& world, const std::string& templateName, std::string& error) {
    if (AssetCache::Normalise(templateName).empty()) {
        error = "template name '" + templateName +
                "' is not a path below the templates folder (absolute paths and '..' are refused)";
        return false;
    }
    const TemplateFolder* folder = world.FindSystem<TemplateFolder>();
    if (!folder)
        return true;
    const std::string file = (fs::path(folder->folder) / (templateName + ".json")).string();
    if (folder->templates.contains(fs::weakly_canonical(file).string()) || fs::is_regular_file(file))
        return true;
    error = "no template '" + templateName + "' (" + file + " does not exist)";
    return false;
}

bool CheckTemplateName(Component& component, const std::string& templateName, std::string& error) {
    return TemplateExists(component.GetWorld(), templateName, error);
}

} // namespace bl
