#include "engine/core/SceneFile.h"


#include "engine/core/Log.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/core/Reflection.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <typeinfo>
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

/// One object's place in its file: its name as messages show it and its parent's place. A
/// message joins the path when it needs it, so that building a tree never copies an ancestor's
/// name once for each of its descendants.
struct PlaceInFile {
    const PlaceInFile* parent = nullptr;
    /// Points into the file's document, or at `madeUp` for a name by position ("#3").
    std::string_view name;
    std::string madeUp;
};

std::string JoinPlace(const PlaceInFile* place) {
    std::size_t length = 0;
    for (const PlaceInFile* p = place; p; p = p->parent)
        length += p->name.size() + 1;
    std::string path(length > 0 ? length - 1 : 0, '/');
    std::size_t end = path.size();
    for (const PlaceInFile* p = place; p; p = p->parent) {
        end -= p->name.size();
        path.replace(end, p->name.size(), p->name);
        if (end > 0)
            --end;
    }
    return path;
}

/// Where in a file a value sits, for error messages.
struct Where {
    /// Held by the loader (or the check) for as long as the Where is used.
    std::string_view file;
    /// The object's path, as text or (`place`) as its place in the tree.
    std::string object;
    std::string component;
    std::string field;
    const PlaceInFile* place = nullptr;
};

/// Object levels a file may nest (a root's children count as level 2), template instances
/// included; deeper trees are refused before anything is built.
constexpr int kMaxObjectDepth = 64;
/// Levels of lists and objects inside one field value, or inside any other entry of an object.
constexpr int kMaxValueDepth = 32;
/// Longest scene or template file read, far above any real scene (the game's own are a few tens
/// of kilobytes; a 380,000-object scene is about 50 MB). A longer one is refused before it is
/// read. Every step of the loader is linear in the file, so a file near the limit costs its size.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;
/// Most objects one load (a scene with its templates, or one Instantiate) may create, far above
/// any real scene: templates holding instances of templates multiply, so a few small files could
/// otherwise ask for millions. Counted before anything is built.
constexpr std::uint64_t kMaxObjectsPerLoad = 1'000'000;

/// "file: object 'path', component 'Type', field 'name'", as far as `where` knows them.
std::string Describe(const Where& where) {
    const std::string object = where.place ? JoinPlace(where.place) : where.object;
    std::string message(where.file);
    if (!object.empty())
        message += ": object '" + object + "'";
    if (!where.component.empty())
        message += ", component '" + where.component + "'";
    if (!where.field.empty())
        message += (object.empty() && where.component.empty() ? ": field '" : ", field '") + where.field + "'";
    return message;
}

[[noreturn]] void Fail(const Where& where, const std::string& reason, bool dependsOnPlace = false) {
    throw LoadFailure{Describe(where) + ": " + reason, dependsOnPlace};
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
    /// A scene file as last parsed, with the text it was parsed from.
    struct CachedScene {
        Json document;
        std::string text;
    };
    /// Scene files by path: a scene loaded again (the menu after the ending) builds from the
    /// parsed form while its file is unchanged on disk.
    std::map<std::string, std::shared_ptr<const CachedScene>, std::less<>> scenes;
};

/// Follows a file's structure as it is read, so that nesting deeper than the loader takes is
/// refused before any recursive step (building, copying or printing a value) meets it. The JSON
/// parser itself does not recurse, so this adds nothing but its own bookkeeping to the read.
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
    // Syntax errors are worded by the document builder that reads beside the check.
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

/// Objects by path without a path ever written out: a path is its parent's path and a name, so
/// each path is one entry keyed by its parent path's number and its last name. Adding an object
/// and finding a path cost the length of the name or the path, whatever the tree above them.
class PathIndex {
public:
    /// The number of the file's top level, the parent of its roots.
    static constexpr std::uint32_t kTop = 0;

    /// Adds `object` at `name` below the path `parent`; returns its path's number. Names are not
    /// copied: `name` must live as long as the index.
    std::uint32_t Add(std::uint32_t parent, std::string_view name, GameObject& object) {
        auto [entry, inserted] = entries_.try_emplace(Key{parent, name}, Entry{0, &object});
        if (inserted)
            entry->second.path = ++paths_;
        else
            entry->second.object = nullptr; // more than one object has this path
        return entry->second.path;
    }
    /// The object at `path` ("Root/Child"), or nullptr; `ambiguous` tells whether more than one
    /// object has the path.
    GameObject* Find(std::string_view path, bool& ambiguous) const {
        ambiguous = false;
        std::uint32_t at = kTop;
        const Entry* found = nullptr;
        for (std::size_t begin = 0;;) {
            const std::size_t slash = path.find('/', begin);
            const std::string_view name =
                path.substr(begin, slash == std::string_view::npos ? path.npos : slash - begin);
            auto entry = entries_.find(Key{at, name});
            if (entry == entries_.end())
                return nullptr;
            found = &entry->second;
            at = found->path;
            if (slash == std::string_view::npos)
                break;
            begin = slash + 1;
        }
        ambiguous = found->object == nullptr;
        return found->object;
    }

private:
    struct Key {
        std::uint32_t parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            const std::size_t name = std::hash<std::string_view>()(key.name);
            return name ^ (std::size_t(key.parent) + 0x9E3779B97F4A7C15ull + (name << 6) + (name >> 2));
        }
    };
    struct Entry {
        std::uint32_t path;
        /// nullptr once a second object has the same path.
        GameObject* object;
    };
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::uint32_t paths_ = kTop;
};

/// The objects of one file (a scene, or one instance of a template) by path from the file's
/// roots, with names as the file writes them.
struct Scope {
    std::string file;
    std::string templatesFolder;
    /// Template files are read through the world's cache.
    bool isTemplate = false;
    PathIndex paths;
    std::vector<PendingField> pending;
    std::vector<GameObject*> roots;
    /// `file`, held by the loader for the whole load: messages about bindings are worded after
    /// the scope is gone.
    std::string_view heldFile;
};

/// One component of each dynamic type on an object, in the order the types first appear there,
/// so that finding an object's first component of some type costs the number of types on it,
/// not the number of its components.
struct ComponentKinds {
    std::vector<Component*> firsts;

    explicit ComponentKinds(const GameObject& object) {
        for (const auto& component : object.Components())
            Add(*component);
    }
    void Add(Component& component) {
        for (Component* first : firsts)
            if (typeid(*first) == typeid(component))
                return;
        firsts.push_back(&component);
    }
    /// The object's first component for which `fits` holds (it depends on the type alone).
    template <class F> Component* First(F&& fits) const {
        for (Component* first : firsts)
            if (fits(*first))
                return first;
        return nullptr;
    }
    bool Has(const TypeInfo& type) const {
        return First([&](const Component& component) { return type.isInstance(component); }) != nullptr;
    }
};

/// Builds the detached objects of one scene or template file, with the template files it names.
class Loader {
public:
    /// Reads templates through `cache` when given (a world's), else once per loader.
    Loader(World& world, TemplateFolder* cache) : world_(world), cache_(cache) {}

    /// Everything built so far, parents before children.
    std::vector<std::unique_ptr<GameObject>> objects;

    /// Refuses a file (a scene, or a template for Instantiate) that with its templates would
    /// create more objects than one load may, counting from the documents before anything is
    /// built; the message names the chain of templates that multiplies them.
    void CheckObjectCount(const std::string& file, bool isTemplate);
    /// Builds the objects of `scope.file`, then resolves its references and hooks.
    void BuildFile(Scope& scope);
    /// Builds a template file, which holds exactly one root object.
    GameObject& BuildTemplateFile(const std::string& file);
    /// Checks instead of building: each fault found goes to `faults` and the build goes on past
    /// it (the field, component, object, reference or binding that failed is left out), so that
    /// one pass finds every fault. What it builds then is only good for throwing away.
    void CollectFaults(std::vector<std::string>* faults) { faults_ = faults; }

private:
    /// Where a new object goes: below `transform` (none for a root), at `place` in its file's tree
    /// and below `path` in its file's index.
    struct Parent {
        Transform* transform = nullptr;
        const PlaceInFile* place = nullptr;
        std::uint32_t path = PathIndex::kTop;
    };
    /// What counting a file's objects found: the total, and the template adding the most.
    struct FileCount {
        bool counting = false;
        bool done = false;
        std::uint64_t objects = 0;
        std::string heaviest; // the template's file, empty when the file instantiates none
        std::string heaviestName;
        std::uint64_t heaviestInstances = 0;
        std::string heaviestFirstPath; // where the file first instantiates it
    };
    /// A binding of this load: the hook `source` (a node of the hook graph) calls `operation` of
    /// `target`, which raises the hooks `raised`.
    struct BindingEdge {
        Where where;
        std::size_t number = 0;
        std::uint32_t source = 0;
        Component* target = nullptr;
        const OperationInfo* operation = nullptr;
        std::vector<std::uint32_t> raised;
    };
    /// One hook of one component, with the bindings it holds.
    struct HookNode {
        Component* component = nullptr;
        std::string_view hook;
        std::vector<std::uint32_t> bindings;
        /// 0 not yet searched, 1 on the search's path, 2 searched: no cycle leads back to it.
        std::uint8_t state = 0;
    };
    struct HookKey {
        const Component* component;
        std::string_view hook;
        bool operator==(const HookKey&) const = default;
    };
    struct HookKeyHash {
        std::size_t operator()(const HookKey& key) const {
            return std::hash<std::string_view>()(key.hook) ^ std::hash<const void*>()(key.component);
        }
    };

    const Json& Read(const std::string& file);
    /// A template's document, from the world's cache when there is one.
    const Json& ReadTemplate(const std::string& file);
    /// The file's canonical path, worked out once per load (it asks the file system).
    const std::string& Canonical(const std::string& file) {
        auto [entry, inserted] = canonical_.try_emplace(file);
        if (inserted)
            entry->second = fs::weakly_canonical(file).string();
        return entry->second;
    }
    bool IsCached(const std::string& file) { return cache_ && cache_->templates.contains(Canonical(file)); }
    /// Counts the objects of `file` with its templates' (from `depth` object levels down) into
    /// `count`; false when the count cannot be known (a file the build will refuse in any case).
    bool CountObjects(const std::string& file, bool isTemplate, int depth, std::uint64_t& count);
    GameObject& BuildObject(Scope& scope, const Json& entry, const Parent& parent, std::size_t index);
    GameObject& BuildInstance(Scope& scope, const Json& entry, const Parent& parent, Where where);
    void BuildComponent(Scope& scope, GameObject& object, ComponentKinds& kinds, const Json& entry,
                        Where where);
    /// Sets "enabled" and the "fields" of a component entry on `component`.
    void ApplyComponentEntry(Scope& scope, Component& component, const TypeInfo& type, const Json& entry,
                             const Where& where);
    /// An instance's "overrides": per object of the instance (by path below its root), its
    /// active flag and components, each setting the fields of the object's first component of
    /// that type or, without one, added.
    void ApplyOverrides(Scope& scope, GameObject& root, const Json& overrides, Where where);
    /// The root built from an asset template (a model), or null when `templateName` names none.
    GameObject* BuildAssetTemplate(const std::string& templateName, const Where& where);
    void AddRequiredComponents(GameObject& object, ComponentKinds& kinds, Where where);
    void ApplyTransform(Transform& transform, const Json& value, Where where);
    void SetValue(Component& component, const FieldInfo& field, const Json& value, const Where& where);

    void Resolve(const Scope& scope, const PendingField& pending);
    Object* ResolveReference(const Scope& scope, const Json& reference, const FieldInfo* field,
                             const Where& where, const std::string& item);
    /// The first component of `object` for which `fits` holds (it depends on the type alone).
    template <class F> Component* FirstComponent(const GameObject& object, F&& fits);
    void Bind(const Scope& scope, const PendingField& pending, const Json& binding, std::size_t number);
    OperationArgument FixedArgument(const Scope& scope, const Json& value, const OperationInfo& operation,
                                    const Where& where, const std::string& item);
    std::uint32_t HookNodeOf(Component& component, std::string_view hook);
    /// Refuses a cycle of bindings (a hook whose bindings raise it again) that runs through one
    /// of the bindings from `firstOwn` on, the ones of the file just resolved. The bindings of
    /// the templates it holds were searched when they were built and lead nowhere outside them,
    /// so each hook is searched once per load.
    void RefuseBindingCycles(std::size_t firstOwn);

    static void RegisterTree(Scope& scope, std::uint32_t parentPath, GameObject& root);
    /// Runs one step of the build. While faults are collected, a step that fails is recorded and
    /// skipped; otherwise its failure ends the load.
    template <class F> void Step(F&& step) {
        if (!faults_)
            return step();
        try {
            step();
        } catch (const LoadFailure& failure) {
            faults_->push_back(failure.message);
        }
    }
    std::vector<std::string>* faults_ = nullptr;

    std::map<std::string, Json> documents_;
    /// Scene documents from the world's cache, kept alive while their values are pointed at.
    std::map<std::string, std::shared_ptr<const TemplateFolder::CachedScene>, std::less<>> sceneOf_;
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
    /// Every object's place in its file; a deque, so that places stay where they are.
    std::deque<PlaceInFile> places_;
    std::unordered_map<std::string, std::string> canonical_;
    /// The files of this load, which every Where names.
    std::set<std::string> files_;
    std::unordered_map<std::string, FileCount> counts_;
    /// The kinds of component on objects with many, for references that name a component type.
    std::unordered_map<const GameObject*, ComponentKinds> kinds_;
    std::vector<BindingEdge> bindings_;
    std::vector<HookNode> hooks_;
    std::unordered_map<HookKey, std::uint32_t, HookKeyHash> hookIds_;
};

/// Builds a document from parse events in time linear in the text. The library's own builder
/// looks each key up among the keys before it, which costs the square of an object's keys; this
/// one appends them and settles repeated keys (the last value wins, at the first key's place, as
/// the library has it) once per object.
class DocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    Json document;
    /// The parser's message when the text is not valid JSON.
    std::string error;

    bool null() override { return Place(Json(nullptr)); }
    bool boolean(bool value) override { return Place(Json(value)); }
    bool number_integer(number_integer_t value) override { return Place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Place(Json(value)); }
    bool string(string_t& value) override { return Place(Json(std::move(value))); }
    bool binary(binary_t& value) override { return Place(Json(Json::binary_t(std::move(value)))); }
    bool start_object(std::size_t) override {
        Place(Json(Json::value_t::object));
        open_.push_back(placed_);
        return true;
    }
    bool start_array(std::size_t) override {
        Place(Json(Json::value_t::array));
        open_.push_back(placed_);
        return true;
    }
    bool key(string_t& name) override {
        Entries& entries = EntriesOf(*open_.back());
        // Few keys: look back now, as the library does. Many: settle repeats at the end.
        if (entries.size() < kLookBack)
            for (auto& entry : entries)
                if (entry.first == name) {
                    value_ = &entry.second;
                    return true;
                }
        entries.emplace_back(std::move(name), nullptr);
        value_ = &entries.back().second;
        return true;
    }
    bool end_object() override {
        Entries& entries = EntriesOf(*open_.back());
        if (entries.size() > kLookBack)
            SettleRepeatedKeys(entries);
        open_.pop_back();
        return true;
    }
    bool end_array() override {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& failure) override {
        error = failure.what();
        return false;
    }

private:
    using Entries = std::vector<std::pair<const std::string, Json>>;
    static constexpr std::size_t kLookBack = 8;

    static Entries& EntriesOf(Json& object) { return *object.get_ptr<Json::object_t*>(); }

    bool Place(Json value) {
        if (open_.empty()) {
            document = std::move(value);
            placed_ = &document;
        } else if (Json& container = *open_.back(); container.is_array()) {
            container.get_ptr<Json::array_t*>()->push_back(std::move(value));
            placed_ = &container.get_ptr<Json::array_t*>()->back();
        } else {
            *value_ = std::move(value);
            placed_ = value_;
        }
        return true;
    }

    static void SettleRepeatedKeys(Entries& entries) {
        std::unordered_map<std::string_view, std::size_t> first;
        first.reserve(entries.size());
        bool repeated = false;
        for (std::size_t i = 0; i < entries.size(); ++i)
            repeated |= !first.try_emplace(entries[i].first, i).second;
        if (!repeated)
            return;
        Entries settled;
        settled.reserve(first.size());
        std::vector<std::size_t> at(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t firstIndex = first.at(entries[i].first);
            if (firstIndex == i) {
                at[i] = settled.size();
                settled.emplace_back(entries[i].first, std::move(entries[i].second));
            } else {
                settled[at[firstIndex]].second = std::move(entries[i].second);
            }
        }
        // The keys of the new entries are their own copies, so the views in `first` can go.
        first.clear();
        entries.clear();
        for (auto& entry : settled)
            entries.emplace_back(entry.first, std::move(entry.second));
    }

    std::vector<Json*> open_;
    Json* value_ = nullptr;
    Json* placed_ = nullptr;
};

/// One pass over the text: the nesting check sees each event before the document grows by it, so
/// that too deep a value is refused before anything recursive meets it.
class CheckedDocumentBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit CheckedDocumentBuilder(std::string file) : check(std::move(file)) {}

    NestingCheck check;
    DocumentBuilder build;

    bool null() override { return check.null() && build.null(); }
    bool boolean(bool value) override { return check.boolean(value) && build.boolean(value); }
    bool number_integer(number_integer_t value) override {
        return check.number_integer(value) && build.number_integer(value);
    }
    bool number_unsigned(number_unsigned_t value) override {
        return check.number_unsigned(value) && build.number_unsigned(value);
    }
    bool number_float(number_float_t value, const string_t& text) override {
        return check.number_float(value, text) && build.number_float(value, text);
    }
    bool string(string_t& value) override { return check.string(value) && build.string(value); }
    bool binary(binary_t& value) override { return check.binary(value) && build.binary(value); }
    bool start_object(std::size_t size) override {
        return check.start_object(size) && build.start_object(size);
    }
    bool start_array(std::size_t size) override { return check.start_array(size) && build.start_array(size); }
    bool key(string_t& name) override { return check.key(name) && build.key(name); }
    bool end_object() override { return check.end_object() && build.end_object(); }
    bool end_array() override { return check.end_array() && build.end_array(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& failure) override {
        return build.parse_error(position, token, failure);
    }
};

/// A whole file's text, refused when it is longer than the loader takes.
std::string ReadFileText(const std::string& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error))
        throw LoadFailure{file + (fs::exists(file, error) ? ": is not a file" : ": cannot be read")};
    const std::uintmax_t size = fs::file_size(file, error);
    if (!error && size > kMaxFileBytes)
        throw LoadFailure{file + ": the file is " + std::to_string(size) + " bytes long (at most " +
                          std::to_string(kMaxFileBytes) + " accepted)"};
    std::ifstream in(file, std::ios::binary);
    if (!in || error)
        throw LoadFailure{file + ": cannot be read"};
    // Read in one piece into a string of the file's size; whatever the file grew by since is
    // read too, up to the limit.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        throw LoadFailure{file + ": cannot be read"};
    for (char chunk[65536]; in.good() && text.size() <= kMaxFileBytes;) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        throw LoadFailure{file + ": cannot be read"};
    if (text.size() > kMaxFileBytes)
        throw LoadFailure{file + ": the file is longer than " + std::to_string(kMaxFileBytes) +
                          " bytes (the most accepted)"};
    return text;
}

/// Reads a file's text as JSON: every byte counts (a NUL byte is no end of the text), nesting is
/// bounded, and nothing may follow the value but whitespace.
Json ParseText(const std::string& file, const std::string& text) {
    // The parser stops at a NUL byte as if the text ended there, so junk after one would pass.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        throw LoadFailure{file + ": not valid JSON: a NUL byte at offset " + std::to_string(nul)};
    CheckedDocumentBuilder reader(file);
    const bool parsed = Json::sax_parse(text, &reader);
    if (reader.check.failure)
        Fail(reader.check.failure->first, reader.check.failure->second);
    if (!parsed) {
        std::string reason = reader.build.error;
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (std::size_t end = reason.find("] "); reason.starts_with("[") && end != std::string::npos)
            reason.erase(0, end + 2);
        throw LoadFailure{file + ": not valid JSON: " + reason};
    }
    return std::move(reader.build.document);
}

Json ParseFile(const std::string& file) {
    return ParseText(file, ReadFileText(file));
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
    if (auto cached = sceneOf_.find(file); cached != sceneOf_.end())
        return cached->second->document;
    if (!cache_)
        return documents_.emplace(file, ParseFile(file)).first->second;
    // The world's parsed copy serves while the file holds the text it was parsed from: reading
    // and comparing the text costs a small part of parsing it again. A file that changed is
    // parsed again, and one that fails leaves nothing cached.
    auto found = cache_->scenes.find(file);
    std::string text = ReadFileText(file);
    if (found != cache_->scenes.end() && found->second->text == text)
        return sceneOf_.emplace(file, found->second).first->second->document;
    if (found != cache_->scenes.end())
        cache_->scenes.erase(found);
    auto parsed = std::make_shared<TemplateFolder::CachedScene>();
    parsed->document = ParseText(file, text);
    parsed->text = std::move(text);
    cache_->scenes.emplace(file, parsed);
    return sceneOf_.emplace(file, std::move(parsed)).first->second->document;
}

const Json& Loader::ReadTemplate(const std::string& file) {
    if (!cache_)
        return Read(file);
    std::shared_ptr<CachedTemplate>& entry = cache_->templates[Canonical(file)];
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
    scope.heldFile = *files_.insert(scope.file).first;
    Where where{scope.heldFile, "", "", ""};
    if (!document.is_object() || !document.contains("objects") || !document["objects"].is_array())
        Fail(where, "expected { \"objects\": [ ... ] } at the top");
    Step([&] { CheckKeys(document, {"objects"}, where, "the file"); });
    std::size_t index = 0;
    const std::size_t firstBuilt = built_.size();
    ++fileDepth_;
    for (const Json& entry : document["objects"])
        Step([&] { scope.roots.push_back(&BuildObject(scope, entry, Parent{}, index++)); });
    const std::size_t firstOwnBinding = bindings_.size();
    for (const PendingField& pending : scope.pending)
        Step([&] { Resolve(scope, pending); });
    Step([&] { RefuseBindingCycles(firstOwnBinding); });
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

namespace {
std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max()
                                                             : a + b;
}
std::uint64_t SaturatingMultiply(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b
               ? std::numeric_limits<std::uint64_t>::max()
               : a * b;
}
std::string CountText(std::uint64_t count) {
    return count == std::numeric_limits<std::uint64_t>::max() ? "more than " + std::to_string(count)
                                                              : std::to_string(count);
}
} // namespace

bool Loader::CountObjects(const std::string& file, bool isTemplate, int depth, std::uint64_t& count) {
    // A reference into a node-based map stays valid while the recursion adds entries.
    FileCount& counted = counts_[isTemplate ? Canonical(file) : file];
    count = counted.objects;
    if (counted.done || counted.counting)
        return true; // a template inside itself counts nothing again: the build refuses it
    counted.counting = true;
    const Json* document = nullptr;
    try {
        document = isTemplate ? &ReadTemplate(file) : &Read(file);
    } catch (const LoadFailure&) {
        return false;
    }
    auto objectList = document->is_object() ? document->find("objects") : document->end();
    if (objectList == document->end() || !objectList->is_array()) {
        counted.done = true;
        return true;
    }
    const std::string folder = TemplatesFolderOf(file);
    struct Use {
        std::string name;
        std::uint64_t instances = 0;
        std::uint64_t objects = 0;
        std::string firstPath;
    };
    std::unordered_map<std::string, Use> uses;
    std::vector<std::string_view> names; // the path down to the entry being counted
    std::uint64_t total = 0;
    // Object levels are bounded (by the file's check and the depth limit), so recursion is safe.
    auto countList = [&](auto& self, const Json& list, int level) -> bool {
        std::size_t index = 0;
        for (const Json& entry : list) {
            ++index;
            if (!entry.is_object())
                continue;
            const auto name = entry.find("name");
            const auto instanceOf = entry.find("template");
            const std::string position = "#" + std::to_string(index);
            names.push_back(name != entry.end() && name->is_string() ? name->get_ref<const std::string&>()
                            : instanceOf != entry.end() && instanceOf->is_string()
                                ? instanceOf->get_ref<const std::string&>()
                                : std::string_view(position));
            struct Pop {
                std::vector<std::string_view>& names;
                ~Pop() { names.pop_back(); }
            } pop{names};
            if (instanceOf != entry.end()) {
                if (!instanceOf->is_string() || instanceOf->get_ref<const std::string&>().empty())
                    continue;
                const std::string& templateName = instanceOf->get_ref<const std::string&>();
                const std::string templateFile = (fs::path(folder) / (templateName + ".json")).string();
                if (!IsCached(templateFile) && !fs::is_regular_file(templateFile))
                    continue;
                std::uint64_t objects = 0;
                if (!CountObjects(templateFile, true, level, objects))
                    return false;
                total = SaturatingAdd(total, objects);
                Use& use = uses[Canonical(templateFile)];
                if (use.instances++ == 0) {
                    use.name = templateName;
                    use.objects = objects;
                    for (std::string_view part : names)
                        use.firstPath += std::string(use.firstPath.empty() ? "" : "/") + std::string(part);
                }
                continue;
            }
            if (level + 1 > kMaxObjectDepth)
                return false; // the build refuses the depth
            total = SaturatingAdd(total, 1);
            if (const auto children = entry.find("children"); children != entry.end() && children->is_array())
                if (!self(self, *children, level + 1))
                    return false;
        }
        return true;
    };
    if (!countList(countList, *objectList, depth))
        return false;
    counted.objects = total;
    std::uint64_t heaviest = 0;
    for (auto& [templateFile, use] : uses)
        if (const std::uint64_t added = SaturatingMultiply(use.instances, use.objects); added > heaviest) {
            heaviest = added;
            counted.heaviest = templateFile;
            counted.heaviestName = use.name;
            counted.heaviestInstances = use.instances;
            counted.heaviestFirstPath = use.firstPath;
        }
    counted.done = true;
    counted.counting = false;
    count = total;
    return true;
}

void Loader::CheckObjectCount(const std::string& file, bool isTemplate) {
    std::uint64_t total = 0;
    if (!CountObjects(file, isTemplate, 0, total) || total <= kMaxObjectsPerLoad)
        return;
    // Name the chain that multiplies: at each file, the template adding the most objects.
    const FileCount* at = &counts_.at(isTemplate ? Canonical(file) : file);
    Where where{file, at->heaviestFirstPath, "", ""};
    std::string chain;
    std::string who = "the file";
    for (int step = 0; at && !at->heaviest.empty() && step <= kMaxObjectDepth; ++step) {
        const FileCount& next = counts_.at(at->heaviest);
        chain += (chain.empty() ? "" : ", which in turn ") + std::string(chain.empty() ? who + " " : "") +
                 "instantiates template '" + at->heaviestName + "' " + std::to_string(at->heaviestInstances) +
                 (at->heaviestInstances == 1 ? " time (" : " times (") + CountText(next.objects) +
                 (next.objects == 1 ? " object" : " objects") + (at->heaviestInstances == 1 ? ")" : " each)");
        at = &next;
    }
    Fail(where, "this load would create " + CountText(total) + " objects, more than the " +
                    std::to_string(kMaxObjectsPerLoad) + " one load may create: " + chain);
}

GameObject& Loader::BuildTemplateFile(const std::string& file) {
    templateStack_.push_back(Canonical(file));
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

void Loader::RegisterTree(Scope& scope, std::uint32_t parentPath, GameObject& root) {
    const std::uint32_t path = scope.paths.Add(parentPath, root.Name(), root);
    for (Transform* child : root.GetTransform().Children())
        RegisterTree(scope, path, child->GetGameObject());
}

GameObject& Loader::BuildObject(Scope& scope, const Json& entry, const Parent& parent, std::size_t index) {
    // The path in messages: the name as written, else the template's, else the position.
    PlaceInFile& place = places_.emplace_back();
    place.parent = parent.place;
    if (entry.is_object() && entry.contains("name") && entry["name"].is_string()) {
        place.name = entry["name"].get_ref<const std::string&>();
    } else if (entry.is_object() && entry.contains("template") && entry["template"].is_string()) {
        place.name = entry["template"].get_ref<const std::string&>();
    } else {
        place.madeUp = "#" + std::to_string(index + 1);
        place.name = place.madeUp;
    }
    Where where{scope.heldFile, "", "", "", &place};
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
        where.field = scope.isTemplate && !parent.transform ? "" : "children";
        Fail(where,
             "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                 " levels (template instances included)",
             /*dependsOnPlace=*/true);
    }
    if (!entry.is_object())
        Fail(where, "expected an object { \"name\": ... } (got " + Shown(entry) + ")");
    if (instance)
        return BuildInstance(scope, entry, parent, where);
    Step([&] {
        CheckKeys(entry, {"name", "tag", "layer", "active", "transform", "components", "children"}, where,
                  "an object");
    });

    if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty())
        Fail(where, "expected a \"name\" string");
    const std::string& name = entry["name"].get_ref<const std::string&>();
    if (name.find('/') != std::string::npos)
        Fail(where, "a name may not contain '/'");
    // Counted before the build; this only guards that count.
    if (objects.size() >= kMaxObjectsPerLoad) {
        std::string chain = scope.file;
        for (const std::string& file : templateStack_)
            chain += " > " + fs::path(file).stem().string();
        Fail(where,
             "this load creates more than the " + std::to_string(kMaxObjectsPerLoad) +
                 " objects one load may create (templates: " + chain + ")",
             /*dependsOnPlace=*/true);
    }

    auto created = world_.CreateDetachedObject(name);
    GameObject& object = *created;
    objects.push_back(std::move(created));
    if (parent.transform)
        object.GetTransform().SetParent(parent.transform, false);
    const std::uint32_t path = scope.paths.Add(parent.path, object.Name(), object);

    if (entry.contains("tag")) Step([&] {
        Where at = where;
        at.field = "tag";
        if (!entry["tag"].is_string())
            Fail(at, "expected a string (got " + Shown(entry["tag"]) + ")");
        object.SetTag(entry["tag"].get<std::string>());
    });
    if (entry.contains("layer")) Step([&] {
        Where at = where;
        at.field = "layer";
        const FieldValue layer = ToFieldValue(entry["layer"], at);
        if (!layer.IsInteger() || layer.AsInteger() < 0 || layer.AsInteger() > 31)
            Fail(at, "expected a layer number 0 to 31 (got " + Shown(entry["layer"]) + ")");
        object.SetLayer(static_cast<int>(layer.AsInteger()));
    });
    if (entry.contains("active")) Step([&] {
        Where at = where;
        at.field = "active";
        if (!entry["active"].is_boolean())
            Fail(at, "expected true or false (got " + Shown(entry["active"]) + ")");
        object.SetActive(entry["active"].get<bool>());
    });
    if (entry.contains("transform"))
        Step([&] { ApplyTransform(object.GetTransform(), entry["transform"], where); });
    if (entry.contains("components")) Step([&] {
        if (!entry["components"].is_array())
            Fail(where, "\"components\" is a list [ { \"type\": ... }, ... ]");
        ComponentKinds kinds(object);
        for (const Json& component : entry["components"])
            Step([&] { BuildComponent(scope, object, kinds, component, where); });
        AddRequiredComponents(object, kinds, where);
    });
    if (entry.contains("children")) {
        if (!entry["children"].is_array())
            Fail(where, "\"children\" is a list of objects");
        const Parent here{&object.GetTransform(), &place, path};
        std::size_t childIndex = 0;
        for (const Json& child : entry["children"])
            Step([&] { BuildObject(scope, child, here, childIndex++); });
    }
    return object;
}

GameObject& Loader::BuildInstance(Scope& scope, const Json& entry, const Parent& parent, Where where) {
    CheckKeys(entry, {"template", "name", "transform", "active", "overrides"}, where, "a template instance");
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

    GameObject* root = BuildAssetTemplate(templateName, where);
    if (!root) {
        const std::string file = (fs::path(scope.templatesFolder) / (templateName + ".json")).string();
        if (!IsCached(file) && !fs::is_regular_file(file))
            Fail(where, "no template '" + templateName + "' (" + file + " does not exist)");
        if (std::find(templateStack_.begin(), templateStack_.end(), Canonical(file)) != templateStack_.end())
            Fail(where, "template '" + templateName + "' contains itself");
        const std::size_t faultsBefore = faults_ ? faults_->size() : 0;
        try {
            root = &BuildTemplateFile(file);
        } catch (const LoadFailure& failure) {
            Fail(where, "template '" + templateName + "': " + failure.message, failure.dependsOnPlace);
        }
        // Faults found inside the template show through the instance, as a failed load tells them.
        if (faults_)
            for (std::size_t i = faultsBefore; i < faults_->size(); ++i)
                (*faults_)[i] = Describe(where) + ": template '" + templateName + "': " + (*faults_)[i];
    }

    if (parent.transform)
        root->GetTransform().SetParent(parent.transform, false);
    if (entry.contains("name"))
        root->SetName(entry["name"].get<std::string>()); // its components take it too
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
    RegisterTree(scope, parent.path, *root);
    if (entry.contains("overrides"))
        ApplyOverrides(scope, *root, entry["overrides"], where);
    return *root;
}

GameObject* Loader::BuildAssetTemplate(const std::string& templateName, const Where& where) {
    // Template files are named without their extension; a name with one is an asset file.
    if (!fs::path(templateName).has_extension() || !world_.Assets().HasLoader<ObjectTemplate>())
        return nullptr;
    std::string error;
    std::shared_ptr<const ObjectTemplate> asset = world_.Assets().Load<ObjectTemplate>(templateName, error);
    if (!asset) {
        Where at = where;
        at.field = "template";
        Fail(at, error);
    }
    return &asset->Build(world_, objects);
}

void Loader::ApplyOverrides(Scope& scope, GameObject& root, const Json& overrides, Where where) {
    where.field = "overrides";
    if (!overrides.is_array())
        Fail(where, "expected a list [ { \"path\": \"Child/Grandchild\", \"components\": [ ... ] }, ... ]");
    for (const Json& entry : overrides)
        Step([&] {
            if (!entry.is_object())
                Fail(where, "an override is written { \"path\": ..., \"active\": ..., \"components\": [ ... "
                            "] } (got " +
                                Shown(entry) + ")");
            CheckKeys(entry, {"path", "active", "components"}, where, "an override");
            std::string path;
            if (entry.contains("path")) {
                if (!entry["path"].is_string())
                    Fail(where, "an override's \"path\" is a string (got " + Shown(entry["path"]) + ")");
                path = entry["path"].get<std::string>();
            }
            // "" is the instance's root; "A/B" its child A's child B.
            GameObject* object = &root;
            for (std::size_t start = 0; !path.empty() && start <= path.size();) {
                const std::size_t end = std::min(path.find('/', start), path.size());
                const std::string_view step = std::string_view(path).substr(start, end - start);
                GameObject* next = nullptr;
                for (Transform* child : object->GetTransform().Children())
                    if (child->GetGameObject().Name() == step) {
                        next = &child->GetGameObject();
                        break;
                    }
                if (!next)
                    Fail(where, "no object '" + path + "' in the instance (no '" + std::string(step) +
                                    "' below '" + object->Name() + "')");
                object = next;
                start = end + 1;
            }
            Where at = where;
            at.object = object->Path();
            at.place = nullptr;
            at.field.clear();
            if (entry.contains("active")) {
                if (!entry["active"].is_boolean())
                    Fail(at, "expected \"active\": true or false (got " + Shown(entry["active"]) + ")");
                object->SetActive(entry["active"].get<bool>());
            }
            if (!entry.contains("components"))
                return;
            if (!entry["components"].is_array())
                Fail(at, "\"components\" is a list [ { \"type\": ... }, ... ]");
            ComponentKinds kinds(*object);
            for (const Json& component : entry["components"])
                Step([&] {
                    const TypeInfo* type =
                        component.is_object() && component.contains("type") && component["type"].is_string()
                            ? TypeRegistry::Get().Find(component["type"].get<std::string>())
                            : nullptr;
                    Component* existing =
                        type ? kinds.First([&](const Component& c) { return type->isInstance(c); }) : nullptr;
                    if (!existing)
                        return BuildComponent(scope, *object, kinds, component, at);
                    Where fieldsAt = at;
                    fieldsAt.component = type->name;
                    CheckKeys(component, {"type", "enabled", "fields"}, fieldsAt, "a component");
                    built_.emplace_back(existing,
                                        component.contains("fields") ? &component["fields"] : nullptr);
                    fieldsOf_[existing] = built_.back().second;
                    ApplyComponentEntry(scope, *existing, *type, component, fieldsAt);
                });
            AddRequiredComponents(*object, kinds, at);
        });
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

void Loader::BuildComponent(Scope& scope, GameObject& object, ComponentKinds& kinds, const Json& entry,
                            Where where) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
        Fail(where, "a component is written { \"type\": \"TypeName\", \"fields\": { ... } } (got " +
                        Shown(entry) + ")");
    const std::string typeName = entry["type"].get<std::string>();
    where.component = typeName;
    Step([&] { CheckKeys(entry, {"type", "enabled", "fields"}, where, "a component"); });
    if (typeName == "Transform")
        Fail(where, "the transform is set with the object's \"transform\"");
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type)
        Fail(where, "unknown component type");
    if (!type->create)
        Fail(where, "this type cannot be added to an object (it is abstract)");
    if (type->singlePerObject && kinds.Has(*type))
        Fail(where, "only one " + typeName + " may be on an object");
    Component& component = object.AddComponent(type->create());
    built_.emplace_back(&component, entry.contains("fields") ? &entry["fields"] : nullptr);
    fieldsOf_.emplace(&component, built_.back().second);
    kinds.Add(component);
    ApplyComponentEntry(scope, component, *type, entry, where);
}

void Loader::ApplyComponentEntry(Scope& scope, Component& component, const TypeInfo& typeInfo,
                                 const Json& entry, const Where& where) {
    const TypeInfo* type = &typeInfo;
    if (entry.contains("enabled")) Step([&] {
        Where at = where;
        at.field = "enabled";
        if (!entry["enabled"].is_boolean())
            Fail(at, "expected true or false (got " + Shown(entry["enabled"]) + ")");
        component.SetEnabled(entry["enabled"].get<bool>());
    });
    if (!entry.contains("fields"))
        return;
    const Json& fields = entry["fields"];
    if (!fields.is_object())
        Fail(where, "\"fields\" is an object { \"fieldName\": value, ... }");
    for (auto item = fields.begin(); item != fields.end(); ++item) Step([&] {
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
    });
}

void Loader::SetValue(Component& component, const FieldInfo& field, const Json& value, const Where& where) {
    std::string reason;
    if (!field.setValue)
        Fail(where, "this field takes no value from a scene");
    if (!field.setValue(component, ToFieldValue(value, where), reason))
        FailValue(where, reason, value);
}

void Loader::AddRequiredComponents(GameObject& object, ComponentKinds& kinds, Where where) {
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
            if (kinds.Has(*needed))
                continue;
            // A base type without a factory (a collider of any shape) must come from the file.
            if (!needed->create) {
                where.component = type->name;
                Fail(where, "requires a " + required + " on the same object");
            }
            Component& added = object.AddComponent(needed->create());
            built_.emplace_back(&added, nullptr);
            fieldsOf_.emplace(&added, nullptr);
            kinds.Add(added);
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
            Step([&] {
                field.setReference(component, value[i].is_null()
                                                  ? nullptr
                                                  : ResolveReference(scope, value[i], &field, pending.where,
                                                                     "item " + std::to_string(i + 1) + ": "));
            });
        break;
    case FieldKind::Hook:
        if (!value.is_array())
            Fail(pending.where,
                 "expected a list of bindings [ { \"target\": ..., \"operation\": ... }, ... ] (got " +
                     Shown(value) + ")");
        for (std::size_t i = 0; i < value.size(); ++i)
            Step([&] { Bind(scope, pending, value[i], i + 1); });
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

    const std::string& path = reference["object"].get_ref<const std::string&>();
    bool ambiguous = false;
    GameObject* found = scope.paths.Find(path, ambiguous);
    if (ambiguous)
        Fail(where, item + "more than one object has the path '" + path + "'");
    if (!found)
        Fail(where, item + "no object '" + path + "' (paths start at a root of the same file)");
    GameObject& object = *found;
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
            target = FirstComponent(object,
                                    [&](const Component& component) { return type->isInstance(component); });
            if (!target)
                Fail(where, item + "object '" + path + "' has no " + typeName);
        }
    } else if (wanted == "GameObject" || wanted == "Object") {
        target = &object;
    } else if (wanted == "Transform") {
        target = &object.GetTransform();
    } else {
        // A component field given only an object takes the object's first component that fits.
        target = FirstComponent(object, [&](const Component& component) {
            return &component != &object.GetTransform() && field->accepts(const_cast<Component*>(&component));
        });
        if (!target)
            Fail(where, item + "object '" + path + "' has no " + wanted);
    }
    if (field && !field->accepts(target))
        Fail(where, item + DescribeTarget(target) + " does not fit a " + wanted + " reference");
    return target;
}

template <class F> Component* Loader::FirstComponent(const GameObject& object, F&& fits) {
    // Most objects have a handful of components: look through them. An object with many keeps
    // its kinds, so that many references to it never cost its components each.
    constexpr std::size_t kFew = 16;
    if (object.Components().size() <= kFew) {
        for (const auto& component : object.Components())
            if (fits(*component))
                return component.get();
        return nullptr;
    }
    return kinds_.try_emplace(&object, object).first->second.First(fits);
}

void Loader::Bind(const Scope& scope, const PendingField& pending, const Json& binding, std::size_t number) {
    const Where& where = pending.where;
    const std::string item = "binding " + std::to_string(number) + ": ";
    // An unwired entry (an empty slot an author left in the list) binds nothing; the scene still
    // loads, and the author hears of it once.
    if (binding.is_object() &&
        (binding.empty() || (binding.contains("target") && binding["target"].is_null()) ||
         (binding.contains("operation") &&
          (binding["operation"].is_null() || (binding["operation"].is_string() && binding["operation"].get<std::string>().empty()))))) {
        Log::Warning(Describe(where) + ": " + item + "an empty binding (no target or no operation) is ignored");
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

    // The hook graph: this binding leads from its hook to the hooks its operation raises.
    const std::uint32_t source = HookNodeOf(*pending.component, pending.field->name);
    BindingEdge edge{where, number, source, target, operation, {}};
    if (type)
        for (const std::string& raised : operation->raises)
            if (const FieldInfo* hook = type->FindField(raised); hook && hook->kind == FieldKind::Hook)
                edge.raised.push_back(HookNodeOf(*target, hook->name));
    hooks_[edge.source].bindings.push_back(static_cast<std::uint32_t>(bindings_.size()));
    bindings_.push_back(std::move(edge));
}

std::uint32_t Loader::HookNodeOf(Component& component, std::string_view hook) {
    auto [entry, inserted] =
        hookIds_.try_emplace(HookKey{&component, hook}, static_cast<std::uint32_t>(hooks_.size()));
    if (inserted)
        hooks_.push_back(HookNode{&component, hook, {}, 0});
    return entry->second;
}

void Loader::RefuseBindingCycles(std::size_t firstOwn) {
    // Depth first from the hooks of the file's own bindings. Reaching a hook that is on the
    // search's path again is a cycle: raising it would raise it again from inside, forever.
    struct Step {
        std::uint32_t hook;
        std::size_t binding = 0; // index into the hook's bindings
        std::size_t raised = 0;  // index into that binding's raised hooks
    };
    std::vector<Step> path;
    for (std::size_t own = firstOwn; own < bindings_.size(); ++own) {
        const std::uint32_t start = bindings_[own].source;
        if (hooks_[start].state != 0)
            continue;
        hooks_[start].state = 1;
        path.push_back({start});
        while (!path.empty()) {
            Step& step = path.back();
            HookNode& node = hooks_[step.hook];
            if (step.binding == node.bindings.size()) {
                node.state = 2;
                path.pop_back();
                continue;
            }
            const BindingEdge& binding = bindings_[node.bindings[step.binding]];
            if (step.raised == binding.raised.size()) {
                ++step.binding;
                step.raised = 0;
                continue;
            }
            const std::uint32_t next = binding.raised[step.raised++];
            if (hooks_[next].state == 2)
                continue;
            if (hooks_[next].state == 0) {
                hooks_[next].state = 1;
                path.push_back({next});
                continue;
            }
            // A cycle: the steps from `next` on. Name it from one of this file's own bindings, so
            // that the message starts at the file being loaded.
            std::size_t first = path.size();
            while (path[first - 1].hook != next)
                --first;
            --first;
            std::vector<std::uint32_t> cycle;
            for (std::size_t i = first; i < path.size(); ++i)
                cycle.push_back(hooks_[path[i].hook].bindings[path[i].binding]);
            std::size_t reported = 0;
            while (reported + 1 < cycle.size() && cycle[reported] < firstOwn)
                ++reported;
            std::rotate(cycle.begin(), cycle.begin() + static_cast<std::ptrdiff_t>(reported), cycle.end());
            const BindingEdge& closing = bindings_[cycle.front()];
            std::string chain(hooks_[closing.source].hook);
            for (std::size_t i = 0; i < cycle.size(); ++i) {
                const BindingEdge& edge = bindings_[cycle[i]];
                const std::uint32_t raised = bindings_[cycle[(i + 1) % cycle.size()]].source;
                chain += " -> " + edge.operation->name + " of " + DescribeTarget(edge.target) +
                         ", which raises " + std::string(hooks_[raised].hook);
            }
            Fail(closing.where,
                 "binding " + std::to_string(closing.number) + ": a binding cycle (" + chain +
                     " again): the hook would be raised from inside its own raise without end");
        }
    }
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
        loader.CheckObjectCount(path, false);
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

bool CheckSceneFile(World& world, const std::string& path, std::vector<std::string>& faults) {
    const std::size_t before = faults.size();
    Loader loader(world, world.FindSystem<TemplateFolder>());
    std::vector<std::string> found;
    loader.CollectFaults(&found);
    try {
        loader.CheckObjectCount(path, false);
        Scope scope{path, TemplatesFolderOf(path), false, {}, {}, {}};
        loader.BuildFile(scope);
    } catch (const LoadFailure& failure) {
        found.push_back(failure.message);
    } catch (const nlohmann::json::exception& failure) {
        found.push_back(path + ": " + failure.what());
    }
    // A template used twice at one place would tell its faults twice.
    for (std::string& fault : found)
        if (std::find(faults.begin() + static_cast<std::ptrdiff_t>(before), faults.end(), fault) == faults.end())
            faults.push_back(std::move(fault));
    return faults.size() == before;
}

void InstallSceneFiles(World& world, const std::string& assetsFolder) {
    world.Assets().SetFolder(assetsFolder);
    world.Scenes().RegisterSceneFolder((fs::path(assetsFolder) / "scenes").string());
    world.Scenes().SetBuilder(&BuildSceneFile);
    TemplateFolder& templates = world.System<TemplateFolder>();
    templates.folder = (fs::path(assetsFolder) / "templates").string();
    templates.templates.clear();
    templates.scenes.clear();
}

void ClearTemplateCache(World& world) {
    if (TemplateFolder* templates = world.FindSystem<TemplateFolder>()) {
        templates->templates.clear();
        templates->scenes.clear();
    }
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
    Loader loader(*world, folder);
    GameObject* root = nullptr;
    // Template files are named without their extension; a name with one is an asset (a model).
    if (fs::path(templateName).has_extension() && world->Assets().HasLoader<ObjectTemplate>()) {
        std::string error;
        std::shared_ptr<const ObjectTemplate> asset =
            world->Assets().Load<ObjectTemplate>(templateName, error);
        if (!asset)
            return fail(error);
        root = &asset->Build(*world, loader.objects);
    } else {
        const std::string file = (fs::path(folder->folder) / (templateName + ".json")).string();
        // A template read before builds from its cached form, even if its file has gone since.
        if (!folder->templates.contains(fs::weakly_canonical(file).string()) && !fs::is_regular_file(file))
            return fail(file + " does not exist");
        try {
            loader.CheckObjectCount(file, true);
            root = &loader.BuildTemplateFile(file);
        } catch (const LoadFailure& failure) {
            return fail(failure.message);
        } catch (const nlohmann::json::exception& failure) {
            return fail(file + ": " + failure.what());
        }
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
    // A model named as a template: the asset cache reads it on first use.
    if (fs::path(templateName).has_extension() && world.Assets().HasLoader<ObjectTemplate>()) {
        std::string file;
        if (world.Assets().Find<ObjectTemplate>(templateName) ||
            (world.Assets().Resolve(templateName, file, error) && fs::is_regular_file(file)))
            return true;
        if (error.empty())
            error = "no model '" + templateName + "' (" + file + " does not exist)";
        return false;
    }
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
