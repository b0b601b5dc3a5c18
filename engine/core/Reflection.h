#pragma once
/// Component reflection: each component type declares its fields and public operations once, in a
/// static `Reflect(TypeBuilder<T>&)`, and registers with TypeRegistry::Register<T>("Name"). The
/// registry serves scene loading, hook binding by operation name, the trace, and the lookup of a
/// public field by name and type.
#include "engine/core/AnimationCurve.h"
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/FieldValue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <cassert>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace bl {

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Vector3,
    /// A two-component vector, written in scene files as [x, y].
    Vector2,
    /// Stored as a quaternion, written in scene files as Euler angles in degrees.
    Rotation,
    Color,
    Enum,
    LayerMask,
    /// A weak reference to a game object, a transform or a component.
    ObjectRef,
    /// A list of weak references.
    ObjectRefList,
    /// An event hook (callback list) that scene files bind to operations.
    Hook,
    /// A shared asset read from a file below the assets folder (a clip, a controller), named in
    /// scene files by its path relative to that folder.
    Asset,
    /// A list of shared assets (a playlist of clips), written as a list of paths.
    AssetList,
    /// A list of strings (template names, messages), written in scene files as a list of strings.
    StringList,
    /// An animation curve, written in scene files as a preset name ("easeInOut", "linear": both
    /// from (0, 0) to (1, 1)) or a list of keys [time, value] or [time, value, inTangent,
    /// outTangent] (tangents, value per unit of time, default 0) in ascending time.
    Curve,
};

const char* ToString(FieldKind kind);

/// Editor limit of a numeric field: a minimum, a maximum or a range.
struct FieldLimit {
    std::optional<double> min;
    std::optional<double> max;
    static FieldLimit Range(double lo, double hi) { return {lo, hi}; }
    static FieldLimit Min(double lo) { return {lo, std::nullopt}; }
};

/// A value handed to an operation: none, a number, a bool, a string, an object or a colour.
using OperationArgument = std::variant<std::monostate, float, int, bool, std::string, Ref<Object>, Color>;

enum class ArgumentKind { None, Float, Int, Bool, String, Object, Color };

/// A text state as the trace compares it: a digest of the text, so that comparing and copying it
/// never allocates; the tracer reads the text itself (FieldInfo::getText) when it changes.
struct TextDigest {
    std::uint64_t hash = 0;
    bool operator==(const TextDigest&) const = default;
};

/// A state field's value as the trace compares it: none, a bool, an integer, a number or vector
/// rounded to 3 decimals, an object (by id; none once it is destroyed) or a text's digest.
/// Copying one never allocates.
using StateValue = std::variant<std::monostate, bool, int, double, Vector2, Vector3, ObjectId, TextDigest>;

struct FieldInfo;

/// A public operation that hooks can call.
struct OperationInfo {
    std::string name;
    ArgumentKind argument = ArgumentKind::None;
    std::function<void(Component&, const OperationArgument&)> invoke;
    /// Hook fields of the same component that the operation raises (declared with Raises), so
    /// that the scene loader can refuse bindings that lead back to the hook that made them.
    std::vector<std::string> raises;
};

/// What a scene binding asks for: call `operation` on `target`, with the hook's own argument
/// when `fixed` is empty, else with the fixed value.
struct HookBinding {
    Ref<Component> target;
    const OperationInfo* operation = nullptr;
    std::optional<OperationArgument> fixed;
    /// The component whose hook holds the binding, and that hook: a binding that names them is
    /// written to the trace ("hook" event) each time it calls its operation. Set by the scene loader.
    Ref<Component> source;
    const FieldInfo* hook = nullptr;
};

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Float;
    /// Inspector group title ("" for none).
    std::string group;
    std::string tooltip;
    FieldLimit limit;
    /// Changes of state fields are written to the trace.
    bool state = false;
    /// A read-only state property (declared with State): no scene value can set it.
    bool readOnly = false;
    /// Enumerator names of an Enum field, by value.
    std::vector<std::pair<std::string, int>> enumerators;
    /// For references: which objects the field takes ("GameObject", "Transform" or a component
    /// type name), and whether an object can be stored in it.
    std::string referenceType;
    /// The C++ type a reference field holds, so that its name can be filled in when that type is
    /// registered after the field's own type.
    std::type_index referenceTarget = std::type_index(typeid(void));
    std::function<bool(Object*)> accepts;

    /// Value fields: set from a scene value (false with a reason, and the field unchanged, when the
    /// value has the wrong type, lies outside the field's limit or outside the range of its C++
    /// type) and read back as a scene value. State properties have only the reader.
    std::function<bool(Component&, const FieldValue&, std::string& error)> setValue;
    std::function<FieldValue(const Component&)> getValue;
    /// State fields: the value as the trace compares it (empty when the kind cannot be traced).
    std::function<StateValue(const Component&)> getState;
    /// Text state fields: the text itself, which the trace writes when its digest changes.
    std::function<std::string(const Component&)> getText;
    /// Reference fields: store one object (ObjectRef) or append one (ObjectRefList).
    std::function<void(Component&, Object*)> setReference;
    std::function<void(Component&)> clearReferences;
    /// Hook fields: add a binding; the argument kind the hook raises with; the hook itself.
    std::function<void(Component&, HookBinding)> bind;
    std::function<CallbackListBase&(Component&)> hookOf;
    ArgumentKind hookArgument = ArgumentKind::None;
};

/// Asks whether the scene being loaded set a field of a component it built (false for one the
/// loader added because another required it, and for fields left at their defaults).
using SceneSetQuery = std::function<bool(const Component& component, std::string_view field)>;

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    /// Whether a component is of this type or derives from it.
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    /// At most one component of this type per object.
    bool singlePerObject = false;
    /// Component types that must be on the same object (added by the loader when missing).
    std::vector<std::string> requires_;
    /// Runs on each component of this type a scene file made, once the file's fields and
    /// references are all set: the adjustments made when such a component is added to an object
    /// (its sibling audio source does not play on its own, its collider becomes a trigger), each
    /// skipped where the scene sets that field itself.
    std::function<void(Component&, const SceneSetQuery&)> afterSceneLoad;

    const FieldInfo* FindField(std::string_view fieldName) const;
    const OperationInfo* FindOperation(std::string_view operationName) const;
};

template <class T> class TypeBuilder;

/// The operations every component offers to bindings besides its type's own (FindOperation
/// finds them too): "EnableComponent", "DisableComponent", "SetComponentEnabled" (bool) switch
/// the component; "ActivateObject", "DeactivateObject", "SetObjectActive" (bool) its object. A
/// binding targets an object itself through its transform ("component": "Transform").
const OperationInfo* FindCommonOperation(std::string_view operationName);

/// All registered component types.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    /// Registers T under `name`, calling T::Reflect to declare its fields and operations.
    /// Registering the same type under the same name again keeps the first entry, so pointers to
    /// its fields and operations (held by bound hooks) stay valid; another type under a taken
    /// name replaces the entry.
    template <class T> TypeInfo& Register(const std::string& name);

    /// Runs a plugin's type registration the first time it is asked for; later calls do
    /// nothing, so every world can install the plugin.
    void RegisterOnce(const char* plugin, void (*registerTypes)());

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    /// The registered type of a component (its most derived registered type), or nullptr.
    const TypeInfo* TypeOf(const Component& component) const {
        return Find(std::type_index(typeid(component)));
    }
    /// A field of the component's type by name and kind, or nullptr.
    const FieldInfo* FindField(const Component& component, std::string_view name, FieldKind kind) const;
    /// Every registered type, in registration order.
    const std::vector<TypeInfo*>& All() const { return ordered_; }

private:
    /// Gives reference fields declared before `info`'s type was registered its name.
    void NameReferencesTo(const TypeInfo& info);

    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::map<std::type_index, TypeInfo*> byType_;
    std::vector<TypeInfo*> ordered_;
    std::vector<void (*)()> registered_;
};

namespace reflection {

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type { using Target = T; };
template <class T> struct IsRefList : std::false_type {};
template <class T> struct IsRefList<std::vector<Ref<T>>> : std::true_type { using Target = T; };
template <class T> struct IsHook : std::false_type {};
template <class... A> struct IsHook<CallbackList<A...>> : std::true_type {};

/// The name a reference field shows for its target type.
template <class T> std::string ReferenceTypeName() {
    if constexpr (std::is_same_v<T, GameObject>)
        return "GameObject";
    else if constexpr (std::is_same_v<T, Transform>)
        return "Transform";
    else if constexpr (std::is_same_v<T, Object>)
        return "Object";
    else {
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(T)));
        return info ? info->name : "Component";
    }
}

template <class A> constexpr ArgumentKind ArgumentKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
        return ArgumentKind::Float;
    else if constexpr (std::is_same_v<D, int>)
        return ArgumentKind::Int;
    else if constexpr (std::is_same_v<D, bool>)
        return ArgumentKind::Bool;
    else if constexpr (std::is_same_v<D, std::string>)
        return ArgumentKind::String;
    else if constexpr (std::is_same_v<D, Color>)
        return ArgumentKind::Color;
    else
        return ArgumentKind::Object;
}

/// Converts a hook's raised value into an operation argument.
template <class A> OperationArgument ToArgument(A&& value) {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>)
        return static_cast<float>(value);
    else if constexpr (std::is_same_v<D, int> || std::is_same_v<D, bool> || std::is_same_v<D, std::string> ||
                       std::is_same_v<D, Color>)
        return D(value);
    else if constexpr (std::is_pointer_v<D>)
        return Ref<Object>(
            static_cast<Object*>(const_cast<std::remove_const_t<std::remove_pointer_t<D>>*>(value)));
    else if constexpr (std::is_base_of_v<Object, D>)
        return Ref<Object>(const_cast<D*>(&value));
    else
        return std::monostate{}; // a record type (collision): operations that take it get none
}

/// Reads an operation argument as the parameter type of the operation.
template <class P> std::decay_t<P> FromArgument(const OperationArgument& argument) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, float>) {
        if (auto* f = std::get_if<float>(&argument))
            return *f;
        if (auto* i = std::get_if<int>(&argument))
            return static_cast<float>(*i);
        if (auto* b = std::get_if<bool>(&argument))
            return *b ? 1.0f : 0.0f;
        return 0.0f;
    } else if constexpr (std::is_same_v<D, int>) {
        if (auto* i = std::get_if<int>(&argument))
            return *i;
        if (auto* f = std::get_if<float>(&argument))
            return static_cast<int>(*f);
        if (auto* b = std::get_if<bool>(&argument))
            return *b ? 1 : 0;
        return 0;
    } else if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&argument))
            return *b;
        if (auto* f = std::get_if<float>(&argument))
            return *f != 0.0f;
        if (auto* i = std::get_if<int>(&argument))
            return *i != 0;
        return false;
    } else if constexpr (std::is_same_v<D, std::string>) {
        auto* s = std::get_if<std::string>(&argument);
        return s ? *s : std::string();
    } else if constexpr (std::is_same_v<D, Color>) {
        auto* c = std::get_if<Color>(&argument);
        return c ? *c : Color(0, 0, 0, 1);
    } else if constexpr (std::is_pointer_v<D>) {
        using Target = std::remove_pointer_t<D>;
        auto* r = std::get_if<Ref<Object>>(&argument);
        return r ? dynamic_cast<Target*>(r->Get()) : nullptr;
    } else {
        static_assert(sizeof(D) == 0, "unsupported operation parameter type");
    }
}

// Readers of scene values, one per field kind: false with a reason when the value does not fit.
// Numbers outside the range of the field's C++ type (an int, a float, a 32-bit mask) are refused,
// never wrapped or turned into infinity; `field` supplies the editor limit.
bool ReadBool(const FieldValue& value, bool& out, std::string& error);
bool ReadInt(const FieldInfo& field, const FieldValue& value, int& out, std::string& error);
bool ReadFloat(const FieldInfo& field, const FieldValue& value, float& out, std::string& error);
bool ReadString(const FieldValue& value, std::string& out, std::string& error);
bool ReadVector3(const FieldValue& value, Vector3& out, std::string& error);
bool ReadVector2(const FieldValue& value, Vector2& out, std::string& error);
/// Euler angles in degrees.
bool ReadRotation(const FieldValue& value, Quaternion& out, std::string& error);
bool ReadColor(const FieldValue& value, Color& out, std::string& error);
/// An enumerator of `field` by name or by number.
bool ReadEnumerator(const FieldInfo& field, const FieldValue& value, int& out, std::string& error);
bool ReadLayerMask(const FieldValue& value, LayerMask& out, std::string& error);
/// An asset path; true with an empty `path` for none (null or "").
bool ReadAssetPath(const FieldValue& value, std::string& path, std::string& error);
/// A curve: a preset name or a list of keys (see FieldKind::Curve). Refuses no keys, more than
/// AnimationCurveMaxKeys, numbers that are not finite and times that do not ascend.
bool ReadCurve(const FieldValue& value, AnimationCurve& out, std::string& error);
inline constexpr std::size_t AnimationCurveMaxKeys = 1024;

FieldValue VectorValue(const Vector3& value);
FieldValue RotationValue(const Quaternion& value);
FieldValue ColorValue(const Color& value);
/// A curve as a list of key objects.
FieldValue CurveValue(const AnimationCurve& curve);
/// An enumerator by name (by number when the value has no name).
FieldValue EnumeratorValue(const FieldInfo& field, int value);
/// A state value as a scene value: enumerators by name, objects by path, none as null.
FieldValue StateToValue(const FieldInfo& field, const StateValue& value);

/// A number as the trace writes state: rounded to 3 decimals, never -0.
double RoundStateNumber(double value);
/// A 64-bit digest of a text (FNV-1a), for comparing text states without copying them.
std::uint64_t DigestOf(std::string_view text);
/// Writes the "hook" trace event of a binding that is about to call its operation with
/// `argument`; nothing while the trace is off.
void TraceHookCall(const HookBinding& binding, const OperationArgument& argument);

/// The field kind a state getter's value is traced as.
template <class V> constexpr FieldKind StateKindOf() {
    if constexpr (std::is_same_v<V, bool>)
        return FieldKind::Bool;
    else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>)
        return FieldKind::Int;
    else if constexpr (std::is_floating_point_v<V>)
        return FieldKind::Float;
    else if constexpr (std::is_same_v<V, Vector3>)
        return FieldKind::Vector3;
    else if constexpr (std::is_same_v<V, Vector2>)
        return FieldKind::Vector2;
    else if constexpr (std::is_same_v<V, std::string>)
        return FieldKind::String;
    else if constexpr (std::is_pointer_v<V> || IsRef<V>::value)
        return FieldKind::ObjectRef;
    else
        static_assert(sizeof(V) == 0,
                      "a state is a bool, integer, enumeration, float, Vector3, Vector2, string, pointer or Ref");
}

/// A getter's or field's value as the trace compares it.
template <class V> StateValue ToStateValue(const V& value) {
    if constexpr (std::is_same_v<V, bool>) {
        return StateValue(std::in_place_type<bool>, value);
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        return StateValue(std::in_place_type<int>, static_cast<int>(value));
    } else if constexpr (std::is_floating_point_v<V>) {
        return StateValue(std::in_place_type<double>, RoundStateNumber(static_cast<double>(value)));
    } else if constexpr (std::is_same_v<V, Vector3> || std::is_same_v<V, Vector2>) {
        V rounded = value;
        for (int i = 0; i < V::length(); ++i)
            rounded[i] = static_cast<float>(RoundStateNumber(rounded[i]));
        return StateValue(std::in_place_type<V>, rounded);
    } else if constexpr (std::is_pointer_v<V>) {
        const Object* object = value;
        return StateValue(std::in_place_type<ObjectId>, object ? object->Id() : ObjectId{});
    } else if constexpr (IsRef<V>::value) {
        const Object* object = value.Get();
        return StateValue(std::in_place_type<ObjectId>, object ? object->Id() : ObjectId{});
    } else if constexpr (std::is_same_v<V, std::string>) {
        return StateValue(std::in_place_type<TextDigest>, TextDigest{DigestOf(value)});
    } else {
        static_assert(sizeof(V) == 0, "unsupported state type");
    }
}

} // namespace reflection

namespace reflection {
/// Makes the callback that a scene binding adds to a hook raised with Args.
template <class... Args> std::function<void(Args...)> MakeBindingCall(HookBinding binding) {
    return [binding](Args... args) {
        Component* target = binding.target.Get();
        if (!target || !binding.operation)
            return;
        OperationArgument raised;
        if constexpr (sizeof...(Args) == 1) {
            if (!binding.fixed)
                raised = ToArgument(args...);
        }
        const OperationArgument& argument = binding.fixed ? *binding.fixed : raised;
        // Before the call, so that whatever the operation causes follows its hook in the trace.
        if (binding.hook)
            TraceHookCall(binding, argument);
        binding.operation->invoke(*target, argument);
    };
}
template <class... Args> ArgumentKind HookArgumentKind(const CallbackList<Args...>*) {
    if constexpr (sizeof...(Args) == 0)
        return ArgumentKind::None;
    else
        return ArgumentKindOf<Args...>();
}
template <class... Args> void AddBinding(CallbackList<Args...>& hook, HookBinding binding) {
    hook.Add(MakeBindingCall<Args...>(std::move(binding)));
}
template <class... A> void HookArgs(const CallbackList<A...>*);
/// A hook field's type: a CallbackList or a nested type derived from one.
template <class M>
concept HookType = requires(const M* m) {
    HookArgs(m);
};

template <class T, class M, class... Args>
void BindHookField(FieldInfo& f, M T::*member, const CallbackList<Args...>*) {
    f.hookArgument = reflection::HookArgumentKind(static_cast<const CallbackList<Args...>*>(nullptr));
    f.bind = [member](Component& c, HookBinding binding) {
        CallbackList<Args...>& hook = static_cast<T&>(c).*member;
        reflection::AddBinding(hook, std::move(binding));
    };
    f.clearReferences = [member](Component& c) { (static_cast<T&>(c).*member).Clear(); };
    f.hookOf = [member](Component& c) -> CallbackListBase& { return static_cast<T&>(c).*member; };
}
} // namespace reflection

/// Declares the fields and operations of one component type.
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    /// Inspector group, tooltip, editor limit, and whether changes are traced.
    struct Options {
        std::string group;
        std::string tooltip;
        FieldLimit limit;
        bool state = false;
        /// String and string-list fields: a check of each non-empty name a scene gives (a template
        /// or a control path that must exist); false with the reason refuses the scene.
        std::function<bool(Component&, const std::string& value, std::string& error)> check;
    };

    template <class M> TypeBuilder& Field(const std::string& name, M T::*member, Options options = {});
    /// A field declared in a base class of T.
    template <class M, class B, class = std::enable_if_t<!std::is_same_v<B, T> && std::is_base_of_v<B, T>>>
    TypeBuilder& Field(const std::string& name, M B::*member, Options options = {}) {
        return Field(name, static_cast<M T::*>(member), std::move(options));
    }

    /// An enumeration field, written in scene files by enumerator name (or value).
    template <class E>
    TypeBuilder& EnumField(const std::string& name, E T::*member,
                           std::vector<std::pair<std::string, int>> names, Options options = {});
    template <class E, class B, class = std::enable_if_t<!std::is_same_v<B, T> && std::is_base_of_v<B, T>>>
    TypeBuilder& EnumField(const std::string& name, E B::*member,
                           std::vector<std::pair<std::string, int>> names, Options options = {}) {
        return EnumField(name, static_cast<E T::*>(member), std::move(names), std::move(options));
    }

    /// A field holding a shared asset, written in scene files as its path below the assets folder
    /// (or null for none). The asset loads through the world's asset cache, so each file is read
    /// once; a name the path rule refuses, a missing file or a faulty one fails the scene load
    /// with the reason. A is any type with `const std::string& Path() const` and a loader in the
    /// cache.
    template <class A>
    TypeBuilder& AssetField(const std::string& name, std::shared_ptr<const A> T::*member, Options options = {}) {
        FieldInfo& f = Add(name, FieldKind::Asset, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            std::string path;
            if (!reflection::ReadAssetPath(v, path, error))
                return false;
            std::shared_ptr<const A> asset;
            if (!path.empty()) {
                World* world = c.TryWorld();
                if (!world) {
                    error = "the component is on no world's object, so it has no assets to load from";
                    return false;
                }
                asset = world->Assets().template Load<A>(path, error);
                if (!asset) {
                    if (error.empty())
                        error = "cannot load '" + path + "'";
                    return false;
                }
            }
            static_cast<T&>(c).*member = std::move(asset);
            return true;
        };
        f.getValue = [member](const Component& c) {
            const auto& asset = static_cast<const T&>(c).*member;
            return asset ? FieldValue(asset->Path()) : FieldValue();
        };
        return *this;
    }

    /// A list of shared assets, written in scene files as a list of paths below the assets folder
    /// (null entries stay empty). Each entry loads as AssetField's does; one that cannot load
    /// fails the scene load with its reason, and the list is then left as it was.
    template <class A>
    TypeBuilder& AssetListField(const std::string& name, std::vector<std::shared_ptr<const A>> T::*member,
                                Options options = {}) {
        FieldInfo& f = Add(name, FieldKind::AssetList, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            if (!v.IsList()) {
                error = "expected a list of asset paths";
                return false;
            }
            std::vector<std::shared_ptr<const A>> assets;
            for (std::size_t i = 0; i < v.AsList().size(); ++i) {
                std::string path;
                std::shared_ptr<const A> asset;
                if (reflection::ReadAssetPath(v.AsList()[i], path, error) && !path.empty()) {
                    if (World* world = c.TryWorld())
                        asset = world->Assets().template Load<A>(path, error);
                    else
                        error = "the component is on no world's object, so it has no assets to load from";
                    if (!asset && error.empty())
                        error = "cannot load '" + path + "'";
                }
                if (!error.empty()) {
                    error = "item " + std::to_string(i + 1) + ": " + error;
                    return false;
                }
                assets.push_back(std::move(asset));
            }
            static_cast<T&>(c).*member = std::move(assets);
            return true;
        };
        f.getValue = [member](const Component& c) {
            FieldValue::List paths;
            for (const auto& asset : static_cast<const T&>(c).*member)
                paths.push_back(asset ? FieldValue(asset->Path()) : FieldValue());
            return FieldValue(std::move(paths));
        };
        return *this;
    }

    /// A layer mask field (std::uint32_t), written as a number or a list of layer numbers.
    TypeBuilder& LayerMaskField(const std::string& name, LayerMask T::*member, Options options = {});

    /// A read-only state property read through a const getter returning bool, an integer, float,
    /// Vector3, Vector2, a string, or an object pointer or Ref (traced as the object's path, or
    /// null). Its changes are traced; scene files cannot set it. An enumeration's getter gives its
    /// enumerator names too, so that the trace writes the names.
    template <class R> TypeBuilder& State(const std::string& name, R (T::*getter)() const);
    template <class R>
    TypeBuilder& State(const std::string& name, R (T::*getter)() const, std::vector<std::pair<std::string, int>> names) {
        State(name, getter);
        info_.fields.back().kind = FieldKind::Enum;
        info_.fields.back().enumerators = std::move(names);
        return *this;
    }
    /// A state property whose getter is declared in a base class of T.
    template <class R, class B, class = std::enable_if_t<!std::is_same_v<B, T> && std::is_base_of_v<B, T>>>
    TypeBuilder& State(const std::string& name, R (B::*getter)() const) {
        return State(name, static_cast<R (T::*)() const>(getter));
    }

    /// A public operation without an argument or with one.
    TypeBuilder& Operation(const std::string& name, void (T::*method)());
    template <class P> TypeBuilder& Operation(const std::string& name, void (T::*method)(P));
    /// An operation declared in a base class of T.
    template <class P, class B, class = std::enable_if_t<!std::is_same_v<B, T> && std::is_base_of_v<B, T>>>
    TypeBuilder& Operation(const std::string& name, void (B::*method)(P)) {
        return Operation(name, static_cast<void (T::*)(P)>(method));
    }

    /// The operation declared last raises the hook field `hookName` of its own component (always
    /// or only sometimes). Declare it for every such operation: the scene loader refuses bindings
    /// that would raise a hook again from inside its own raise only where it knows of them.
    TypeBuilder& Raises(const std::string& hookName) {
        assert(!info_.operations.empty() && "Raises follows the operation that raises the hook");
        info_.operations.back().raises.push_back(hookName);
        return *this;
    }

    /// At most one per object.
    TypeBuilder& SinglePerObject() {
        info_.singlePerObject = true;
        return *this;
    }
    /// A component type that must be on the same object.
    TypeBuilder& Requires(const std::string& typeName) {
        info_.requires_.push_back(typeName);
        return *this;
    }
    /// The adjustments made to a component of this type that a scene file created (see
    /// TypeInfo::afterSceneLoad).
    TypeBuilder& AfterSceneLoad(void (*adjust)(T& component, const SceneSetQuery& sceneSets)) {
        info_.afterSceneLoad = [adjust](Component& c, const SceneSetQuery& sceneSets) {
            adjust(static_cast<T&>(c), sceneSets);
        };
        return *this;
    }

private:
    FieldInfo& Add(const std::string& name, FieldKind kind, const Options& options) {
        FieldInfo field;
        field.name = name;
        field.kind = kind;
        field.group = options.group;
        field.tooltip = options.tooltip;
        field.limit = options.limit;
        field.state = options.state;
        info_.fields.push_back(std::move(field));
        return info_.fields.back();
    }
    /// Gives the field just added a state reader when its options mark it as state.
    template <class M> void AttachMemberState(M T::*member, const Options& options);

    TypeInfo& info_;
};

// ---- implementation ----

template <class T> TypeInfo& TypeRegistry::Register(const std::string& name) {
    if (auto existing = byName_.find(name);
        existing != byName_.end() && existing->second->type == std::type_index(typeid(T)))
        return *existing->second;
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->create = [] {
            auto component = std::make_unique<T>();
            component->SetFrameHooks(FrameHooksOf<T>());
            return std::unique_ptr<Component>(std::move(component));
        };
    TypeInfo* raw = info.get();
    // Re-registering replaces the earlier entry (a program may register its types twice).
    if (auto existing = byName_.find(name); existing != byName_.end()) {
        std::erase(ordered_, existing->second.get());
        byType_.erase(existing->second->type);
    }
    byName_[name] = std::move(info);
    byType_[raw->type] = raw;
    ordered_.push_back(raw);
    TypeBuilder<T> builder(*raw);
    T::Reflect(builder);
    NameReferencesTo(*raw);
    return *raw;
}

template <class T>
template <class M>
TypeBuilder<T>& TypeBuilder<T>::Field(const std::string& name, M T::*member, Options options) {
    using namespace reflection;
    // The setters read into a local first, so a refused value leaves the field as it was.
    if constexpr (std::is_same_v<M, bool>) {
        FieldInfo& f = Add(name, FieldKind::Bool, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            bool value = false;
            if (!ReadBool(v, value, error))
                return false;
            static_cast<T&>(c).*member = value;
            return true;
        };
        f.getValue = [member](const Component& c) { return FieldValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, int>) {
        FieldInfo& f = Add(name, FieldKind::Int, options);
        std::size_t index = info_.fields.size() - 1;
        TypeInfo* info = &info_;
        f.setValue = [member, info, index](Component& c, const FieldValue& v, std::string& error) {
            int value = 0;
            if (!ReadInt(info->fields[index], v, value, error))
                return false;
            static_cast<T&>(c).*member = value;
            return true;
        };
        f.getValue = [member](const Component& c) { return FieldValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, float>) {
        FieldInfo& f = Add(name, FieldKind::Float, options);
        std::size_t index = info_.fields.size() - 1;
        TypeInfo* info = &info_;
        f.setValue = [member, info, index](Component& c, const FieldValue& v, std::string& error) {
            float value = 0;
            if (!ReadFloat(info->fields[index], v, value, error))
                return false;
            static_cast<T&>(c).*member = value;
            return true;
        };
        f.getValue = [member](const Component& c) { return FieldValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, std::string>) {
        FieldInfo& f = Add(name, FieldKind::String, options);
        f.setValue = [member, check = options.check](Component& c, const FieldValue& v, std::string& error) {
            std::string value;
            if (!ReadString(v, value, error))
                return false;
            if (check && !value.empty() && !check(c, value, error))
                return false;
            static_cast<T&>(c).*member = std::move(value);
            return true;
        };
        f.getValue = [member](const Component& c) { return FieldValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, std::vector<std::string>>) {
        FieldInfo& f = Add(name, FieldKind::StringList, options);
        f.setValue = [member, check = options.check](Component& c, const FieldValue& v, std::string& error) {
            if (!v.IsList()) {
                error = "expected a list of strings";
                return false;
            }
            std::vector<std::string> values(v.AsList().size());
            for (std::size_t i = 0; i < values.size(); ++i)
                if (!ReadString(v.AsList()[i], values[i], error) ||
                    (check && !values[i].empty() && !check(c, values[i], error))) {
                    error = "item " + std::to_string(i + 1) + ": " + error;
                    return false;
                }
            static_cast<T&>(c).*member = std::move(values);
            return true;
        };
        f.getValue = [member](const Component& c) {
            FieldValue::List list;
            for (const std::string& value : static_cast<const T&>(c).*member)
                list.emplace_back(value);
            return FieldValue(std::move(list));
        };
    } else if constexpr (std::is_same_v<M, Vector2>) {
        FieldInfo& f = Add(name, FieldKind::Vector2, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            return ReadVector2(v, static_cast<T&>(c).*member, error);
        };
        f.getValue = [member](const Component& c) {
            const Vector2& value = static_cast<const T&>(c).*member;
            return FieldValue{value.x, value.y};
        };
    } else if constexpr (std::is_same_v<M, Vector3>) {
        FieldInfo& f = Add(name, FieldKind::Vector3, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            return ReadVector3(v, static_cast<T&>(c).*member, error);
        };
        f.getValue = [member](const Component& c) { return VectorValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, Quaternion>) {
        FieldInfo& f = Add(name, FieldKind::Rotation, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            return ReadRotation(v, static_cast<T&>(c).*member, error);
        };
        f.getValue = [member](const Component& c) { return RotationValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, AnimationCurve>) {
        FieldInfo& f = Add(name, FieldKind::Curve, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            AnimationCurve value;
            if (!ReadCurve(v, value, error))
                return false;
            static_cast<T&>(c).*member = std::move(value);
            return true;
        };
        f.getValue = [member](const Component& c) { return CurveValue(static_cast<const T&>(c).*member); };
    } else if constexpr (std::is_same_v<M, Color>) {
        FieldInfo& f = Add(name, FieldKind::Color, options);
        f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
            return ReadColor(v, static_cast<T&>(c).*member, error);
        };
        f.getValue = [member](const Component& c) { return ColorValue(static_cast<const T&>(c).*member); };
    } else if constexpr (IsRef<M>::value) {
        using Target = typename IsRef<M>::Target;
        FieldInfo& f = Add(name, FieldKind::ObjectRef, options);
        f.referenceType = ReferenceTypeName<Target>();
        f.referenceTarget = std::type_index(typeid(Target));
        f.accepts = [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; };
        f.setReference = [member](Component& c, Object* o) {
            static_cast<T&>(c).*member = dynamic_cast<Target*>(o);
        };
        f.clearReferences = [member](Component& c) { (static_cast<T&>(c).*member).Reset(); };
    } else if constexpr (IsRefList<M>::value) {
        using Target = typename IsRefList<M>::Target;
        FieldInfo& f = Add(name, FieldKind::ObjectRefList, options);
        f.referenceType = ReferenceTypeName<Target>();
        f.referenceTarget = std::type_index(typeid(Target));
        f.accepts = [](Object* o) { return o == nullptr || dynamic_cast<Target*>(o) != nullptr; };
        f.setReference = [member](Component& c, Object* o) {
            (static_cast<T&>(c).*member).push_back(Ref<Target>(dynamic_cast<Target*>(o)));
        };
        f.clearReferences = [member](Component& c) { (static_cast<T&>(c).*member).clear(); };
    } else if constexpr (reflection::HookType<M>) {
        FieldInfo& f = Add(name, FieldKind::Hook, options);
        reflection::BindHookField<T>(f, member, static_cast<M*>(nullptr));
    } else {
        static_assert(sizeof(M) == 0,
                      "unsupported field type: declare enums with EnumField, masks with LayerMaskField");
    }
    AttachMemberState(member, options);
    return *this;
}

template <class T>
template <class M>
void TypeBuilder<T>::AttachMemberState(M T::*member, const Options& options) {
    if (!options.state)
        return;
    FieldInfo& f = info_.fields.back();
    if constexpr (std::is_same_v<M, bool> || std::is_integral_v<M> || std::is_enum_v<M> ||
                  std::is_same_v<M, float> || std::is_same_v<M, Vector3> || reflection::IsRef<M>::value) {
        f.getState = [member](const Component& c) {
            return reflection::ToStateValue(static_cast<const T&>(c).*member);
        };
    } else if constexpr (std::is_same_v<M, std::string>) {
        f.getState = [member](const Component& c) {
            return reflection::ToStateValue(static_cast<const T&>(c).*member);
        };
        f.getText = [member](const Component& c) { return static_cast<const T&>(c).*member; };
    } else {
        // Programmer's mistake; without a reader the field is simply not traced.
        assert(false && "only bool, integer, enumeration, float, vector and reference fields can be state");
    }
}

template <class T>
template <class R>
TypeBuilder<T>& TypeBuilder<T>::State(const std::string& name, R (T::*getter)() const) {
    using V = std::remove_cvref_t<R>;
    Options options;
    options.state = true;
    FieldInfo& f = Add(name, reflection::StateKindOf<V>(), options);
    f.readOnly = true;
    if constexpr (reflection::IsRef<V>::value) {
        using Target = typename reflection::IsRef<V>::Target;
        f.referenceType = reflection::ReferenceTypeName<Target>();
        f.referenceTarget = std::type_index(typeid(Target));
    } else if constexpr (std::is_pointer_v<V>) {
        using Target = std::remove_cv_t<std::remove_pointer_t<V>>;
        f.referenceType = reflection::ReferenceTypeName<Target>();
        f.referenceTarget = std::type_index(typeid(Target));
    }
    f.getState = [getter](const Component& c) {
        return reflection::ToStateValue<V>((static_cast<const T&>(c).*getter)());
    };
    if constexpr (std::is_same_v<V, std::string>)
        f.getText = [getter](const Component& c) { return std::string((static_cast<const T&>(c).*getter)()); };
    const std::size_t index = info_.fields.size() - 1;
    TypeInfo* info = &info_;
    f.getValue = [info, index](const Component& c) {
        const FieldInfo& field = info->fields[index];
        return reflection::StateToValue(field, field.getState(c));
    };
    return *this;
}

template <class T>
template <class E>
TypeBuilder<T>& TypeBuilder<T>::EnumField(const std::string& name, E T::*member,
                                          std::vector<std::pair<std::string, int>> names, Options options) {
    FieldInfo& f = Add(name, FieldKind::Enum, options);
    f.enumerators = std::move(names);
    std::size_t index = info_.fields.size() - 1;
    TypeInfo* info = &info_;
    f.setValue = [member, info, index](Component& c, const FieldValue& v, std::string& error) {
        int value = 0;
        if (!reflection::ReadEnumerator(info->fields[index], v, value, error))
            return false;
        static_cast<T&>(c).*member = static_cast<E>(value);
        return true;
    };
    f.getValue = [member, info, index](const Component& c) {
        return reflection::EnumeratorValue(info->fields[index],
                                           static_cast<int>(static_cast<const T&>(c).*member));
    };
    AttachMemberState(member, options);
    return *this;
}

template <class T>
TypeBuilder<T>& TypeBuilder<T>::LayerMaskField(const std::string& name, LayerMask T::*member,
                                               Options options) {
    FieldInfo& f = Add(name, FieldKind::LayerMask, options);
    f.setValue = [member](Component& c, const FieldValue& v, std::string& error) {
        return reflection::ReadLayerMask(v, static_cast<T&>(c).*member, error);
    };
    f.getValue = [member](const Component& c) { return FieldValue(static_cast<const T&>(c).*member); };
    AttachMemberState(member, options);
    return *this;
}

template <class T> TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*method)()) {
    OperationInfo op;
    op.name = name;
    op.argument = ArgumentKind::None;
    op.invoke = [method](Component& c, const OperationArgument&) { (static_cast<T&>(c).*method)(); };
    info_.operations.push_back(std::move(op));
    return *this;
}

template <class T>
template <class P>
TypeBuilder<T>& TypeBuilder<T>::Operation(const std::string& name, void (T::*method)(P)) {
    OperationInfo op;
    op.name = name;
    op.argument = reflection::ArgumentKindOf<P>();
    op.invoke = [method](Component& c, const OperationArgument& argument) {
        (static_cast<T&>(c).*method)(reflection::FromArgument<P>(argument));
    };
    info_.operations.push_back(std::move(op));
    return *this;
}

} // namespace bl
