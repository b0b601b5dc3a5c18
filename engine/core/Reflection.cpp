/*
 * Looks up registered component types, their fields and operations by name, and converts field
 * values between their scene form and C++ types. Each Read function checks a FieldValue and
 * returns true with `out` set, or returns false with the reason in `error` and `out` unchanged.
 * The Value functions go the other way, and StateToValue uses them or their rounding to turn a
 * component's state into a value. The registry is a single object for the process, and its lookups
 * answer nullptr for whatever they do not find.
 */
#include "engine/core/Reflection.h"

#include <algorithm>

#include <cmath>
#include <limits>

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
    case FieldKind::AssetList:
        return "asset list";
    case FieldKind::Curve:
        return "curve";
    case FieldKind::StringList:
        return "string list";
    }
    // Reached only by a value that matches no case. The switch has no default label, so compilers
    // that warn about unhandled enumerators can point out a kind added without its text.
    return "?";
}

// Recognises a repeat by the function pointer, not by the plugin's name, which is ignored: two
// plugins sharing one function register once. A null function does nothing.
void TypeRegistry::RegisterOnce(const char* /*plugin*/, void (*registerTypes)()) {
    if (!registerTypes || std::find(registered_.begin(), registered_.end(), registerTypes) != registered_.end())
        return;
    // Recorded before the call, so that a nested request for the same function returns at once
    // instead of recursing.
    registered_.push_back(registerTypes);
    registerTypes();
}

TypeRegistry& TypeRegistry::Get() {
    // Made on the first call, so code that runs during static initialisation can already use it.
    static TypeRegistry registry;
    return registry;
}

// Walks the fields of every type in the registry, not just those of `info`, so a field whose owner
// was registered before its target can still be given the target's name.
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

// Answers nullptr for an unregistered component type, an unknown name and a field of another kind
// alike, so a caller that gets a field may rely on its kind.
const FieldInfo* TypeRegistry::FindField(const Component& component, std::string_view name,
                                         FieldKind kind) const {
    const TypeInfo* info = TypeOf(component);
    if (!info)
        return nullptr;
    const FieldInfo* field = info->FindField(name);
    return field && field->kind == kind ? field : nullptr;
}

// Names are compared exactly, case included. The first match wins if a name occurs twice.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const FieldInfo& field : fields)
        if (field.name == fieldName)
            return &field;
    return nullptr;
}

namespace {

/// Operations every component offers to scene bindings, after its type's own: switching the
/// component itself and its object on and off, so that a hook can show, hide or silence things
/// without a component written for it.
const std::vector<OperationInfo>& CommonOperations() {
    // Built once, on the first call, and never changed afterwards, so pointers to its entries stay
    // valid for the callers of FindOperation and FindCommonOperation.
    static const std::vector<OperationInfo> common = [] {
        std::vector<OperationInfo> all;
        all.push_back({"EnableComponent", ArgumentKind::None,
                       [](Component& c, const OperationArgument&) { c.SetEnabled(true); }});
        all.push_back({"DisableComponent", ArgumentKind::None,
                       [](Component& c, const OperationArgument&) { c.SetEnabled(false); }});
        all.push_back({"SetComponentEnabled", ArgumentKind::Bool, [](Component& c, const OperationArgument& a) {
                           c.SetEnabled(reflection::FromArgument<bool>(a));
                       }});
        // From here on the operations reach through the component to its game object, while the
        // three above switch the component alone.
        all.push_back({"ActivateObject", ArgumentKind::None,
                       [](Component& c, const OperationArgument&) { c.GetGameObject().SetActive(true); }});
        all.push_back({"DeactivateObject", ArgumentKind::None,
                       [](Component& c, const OperationArgument&) { c.GetGameObject().SetActive(false); }});
        all.push_back({"SetObjectActive", ArgumentKind::Bool, [](Component& c, const OperationArgument& a) {
                           c.GetGameObject().SetActive(reflection::FromArgument<bool>(a));
                       }});
        return all;
    }();
    return common;
}

} // namespace

const OperationInfo* FindCommonOperation(std::string_view operationName) {
    for (const OperationInfo& operation : CommonOperations())
        if (operation.name == operationName)
            return &operation;
    return nullptr;
}

// The type's own operations are searched first, so one that bears a common name, such as
// "EnableComponent", replaces the common one for that type.
const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
    for (const OperationInfo& operation : operations)
        if (operation.name == operationName)
            return &operation;
    for (const OperationInfo& operation : CommonOperations())
        if (operation.name == operationName)
            return &operation;
    return nullptr;
}

namespace reflection {
namespace {

// Goes through FieldValue so that the limit is printed by the same rules as the refused value
// beside it in the message.
std::string FormatLimit(double value) {
    return FieldValue(value).ToText();
}

/// The editor limit: the one check of a numeric field's minimum and maximum.
bool CheckLimit(const FieldInfo& field, const FieldValue& value, std::string& error) {
    // Both limits are inclusive: with a minimum of 0, the value 0 passes and -1 is refused. A
    // limit that is not set bounds nothing.
    const double number = value.AsNumber();
    if (field.limit.min && number < *field.limit.min) {
        error = "value " + value.ToText() + " is below the minimum " + FormatLimit(*field.limit.min);
        return false;
    }
    if (field.limit.max && number > *field.limit.max) {
        error = "value " + value.ToText() + " is above the maximum " + FormatLimit(*field.limit.max);
        return false;
    }
    return true;
}

/// A number that a float holds without turning into infinity.
bool FitsFloat(const FieldValue& value) {
    const double number = value.AsNumber();
    // A double can be finite and still too large: 1e39 passes isfinite but exceeds the largest
    // float, about 3.4e38. NaN and the infinities fail the first test.
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
}

/// `count` numbers in a float each, or false.
bool ReadFloats(const FieldValue& value, std::size_t countLow, std::size_t countHigh, float* out,
                std::size_t& count) {
    // `out` needs room for `countHigh` floats. A bad item part-way leaves the earlier ones written
    // and `count` unset, which is why callers read into a local array and copy it only on success.
    if (!value.IsList())
        return false;
    const FieldValue::List& items = value.AsList();
    if (items.size() < countLow || items.size() > countHigh)
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].IsNumber() || !FitsFloat(items[i]))
            return false;
        out[i] = static_cast<float>(items[i].AsNumber());
    }
    count = items.size();
    return true;
}

std::string OutOfFloatRange(const FieldValue& value) {
    return "value " + value.ToText() + " is outside the range of a float";
}

/// Why a list of numbers was refused: a number beyond a float, or `shape`.
std::string ListError(const FieldValue& value, const std::string& shape) {
    // Runs only after ReadFloats has refused the value, to find out why. For [1e39, 0, 0] the
    // message names 1e39 and then the expected shape; a wrong length or a string among the items
    // gives the shape alone.
    if (value.IsList())
        for (const FieldValue& item : value.AsList())
            if (item.IsNumber() && !FitsFloat(item))
                return OutOfFloatRange(item) + "; " + shape;
    return shape;
}

} // namespace

bool ReadBool(const FieldValue& value, bool& out, std::string& error) {
    if (!value.IsBool()) {
        error = "expected true or false";
        return false;
    }
    out = value.AsBool();
    return true;
}

bool ReadInt(const FieldInfo& field, const FieldValue& value, int& out, std::string& error) {
    if (!value.IsInteger()) {
        error = "expected an integer";
        return false;
    }
    const std::int64_t number = value.AsInteger();
    // Tested as a 64-bit number before the cast below, which would otherwise turn 4294967296 into
    // 0 and let it pass the field's limits.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
        error = "value " + value.ToText() + " is outside the range of an int (" +
                std::to_string(std::numeric_limits<int>::min()) + " to " +
                std::to_string(std::numeric_limits<int>::max()) + ")";
        return false;
    }
    if (!CheckLimit(field, value, error))
        return false;
    out = static_cast<int>(number);
    return true;
}

bool ReadFloat(const FieldInfo& field, const FieldValue& value, float& out, std::string& error) {
    if (!value.IsNumber()) {
        error = "expected a number";
        return false;
    }
    // Must come before CheckLimit: NaN compares false with both limits and would pass them.
    if (!FitsFloat(value)) {
        error = OutOfFloatRange(value);
        return false;
    }
    // The limits are tested on the double as read, because the cast below can round upwards: 0.1
    // becomes about 0.1000000015 as a float.
    if (!CheckLimit(field, value, error))
        return false;
    out = static_cast<float>(value.AsNumber());
    return true;
}

bool ReadString(const FieldValue& value, std::string& out, std::string& error) {
    if (!value.IsString()) {
        error = "expected a string";
        return false;
    }
    out = value.AsString();
    return true;
}

bool ReadVector3(const FieldValue& value, Vector3& out, std::string& error) {
    float v[3];
    std::size_t count = 0;
    if (!ReadFloats(value, 3, 3, v, count)) {
        error = ListError(value, "expected [x, y, z]");
        return false;
    }
    out = Vector3(v[0], v[1], v[2]);
    return true;
}

bool ReadVector2(const FieldValue& value, Vector2& out, std::string& error) {
    float v[2];
    std::size_t count = 0;
    if (!ReadFloats(value, 2, 2, v, count)) {
        error = ListError(value, "expected [x, y]");
        return false;
    }
    out = Vector2(v[0], v[1]);
    return true;
}

bool ReadRotation(const FieldValue& value, Quaternion& out, std::string& error) {
    float v[3];
    std::size_t count = 0;
    if (!ReadFloats(value, 3, 3, v, count)) {
        error = ListError(value, "expected Euler angles [x, y, z] in degrees");
        return false;
    }
    // The angles are kept only as a quaternion, so the numbers as written are lost. [0, 90, 0]
    // turns forward (z) to the right (x).
    out = math::Euler(Vector3(v[0], v[1], v[2]));
    return true;
}

bool ReadColor(const FieldValue& value, Color& out, std::string& error) {
    // Alpha starts at 1 and keeps that value when the list has three numbers: [1, 0, 0] reads as
    // opaque red. Components are not held to 0..1 here.
    float v[4] = {0, 0, 0, 1};
    std::size_t count = 0;
    if (!ReadFloats(value, 3, 4, v, count)) {
        error = ListError(value, "expected a colour [r, g, b] or [r, g, b, a]");
        return false;
    }
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

// Accepts an enumerator's exact name or its number. A number that belongs to no enumerator is
// refused, so `out` always receives a listed value.
bool ReadEnumerator(const FieldInfo& field, const FieldValue& value, int& out, std::string& error) {
    for (const auto& [enumerator, number] : field.enumerators) {
        // Compared as 64-bit integers, so 4294967296 is no alias of 0.
        if ((value.IsString() && value.AsString() == enumerator) ||
            (value.IsInteger() && value.AsInteger() == number)) {
            out = number;
            return true;
        }
    }
    // Lists the names in declaration order, for example: expected one of "Low" "High".
    error = "expected one of";
    for (const auto& entry : field.enumerators)
        error += " \"" + entry.first + "\"";
    return false;
}

bool ReadLayerMask(const FieldValue& value, LayerMask& out, std::string& error) {
    if (value.IsInteger()) {
        // Unsigned, or the same 32 bits written signed (-1 for every layer); wider is a mistake.
        const std::int64_t number = value.AsInteger();
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::uint32_t>::max()) {
            error = "value " + value.ToText() + " is wider than a 32-bit mask";
            return false;
        }
        // Keeping the low 32 bits makes both spellings of a mask equal: -1 and 4294967295 each
        // give all 32 layers.
        out = static_cast<LayerMask>(static_cast<std::uint32_t>(number & 0xFFFFFFFF));
        return true;
    }
    if (value.IsList()) {
        // Each number sets one bit: [0, 3] gives 1 | 8 = 9. An empty list gives 0, no layers, and
        // a repeated number changes nothing.
        LayerMask mask = 0;
        for (const FieldValue& layer : value.AsList()) {
            // The bound also protects the shift below, which is undefined for a negative count or
            // one of 32 and more.
            if (!layer.IsInteger() || layer.AsInteger() < 0 || layer.AsInteger() > 31) {
                error = "expected layer numbers 0 to 31";
                return false;
            }
            mask |= 1u << layer.AsInteger();
        }
        out = mask;
        return true;
    }
    error = "expected a mask number or a list of layer numbers";
    return false;
}

// Accepts a preset name or a list of keys. Keys gather in a local vector and reach `out` only once
// the last one has passed, so one bad key rejects the whole curve.
bool ReadCurve(const FieldValue& value, AnimationCurve& out, std::string& error) {
    if (value.IsString()) {
        const std::string& name = value.AsString();
        if (name == "easeInOut")
            out = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
        else if (name == "linear")
            out = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        else {
            error = "unknown curve preset '" + name + "' (expected \"easeInOut\", \"linear\" or a list of keys)";
            return false;
        }
        return true;
    }
    if (!value.IsList()) {
        error = "expected a curve: a preset name or a list of keys";
        return false;
    }
    const FieldValue::List& items = value.AsList();
    if (items.empty()) {
        error = "a curve needs at least one key";
        return false;
    }
    if (items.size() > AnimationCurveMaxKeys) {
        error = "a curve holds at most " + std::to_string(AnimationCurveMaxKeys) + " keys (got " +
                std::to_string(items.size()) + ")";
        return false;
    }
    std::vector<AnimationCurve::Key> keys;
    keys.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Messages count keys from 1, so the entry at index 0 is reported as "key 1: ".
        const std::string item = "key " + std::to_string(i + 1) + ": ";
        const FieldValue& entry = items[i];
        // A key of two numbers leaves the last two at zero, which makes both its tangents flat:
        // [0.5, 1] becomes time 0.5, value 1, tangents 0 and 0.
        double numbers[4] = {0.0, 0.0, 0.0, 0.0};
        if (entry.IsList()) {
            const FieldValue::List& parts = entry.AsList();
            if (parts.size() != 2 && parts.size() != 4) {
                error = item + "expected [time, value] or [time, value, inTangent, outTangent]";
                return false;
            }
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (!parts[p].IsNumber()) {
                    error = item + "expected numbers";
                    return false;
                }
                numbers[p] = parts[p].AsNumber();
            }
        } else {
            error = item + "expected [time, value] or [time, value, inTangent, outTangent]";
            return false;
        }
        // Covers tangents as well as time and value. The bound of 1e30 lies well below the largest
        // float, so the casts that follow cannot give infinity.
        for (double number : numbers)
            if (!std::isfinite(number) || std::abs(number) > 1e30) {
                error = item + "numbers must be finite (and within +-1e30)";
                return false;
            }
        AnimationCurve::Key key{static_cast<float>(numbers[0]), static_cast<float>(numbers[1]),
                                static_cast<float>(numbers[2]), static_cast<float>(numbers[3])};
        // Compared after the cast to float, so times that differ only as doubles count as equal:
        // 1.0 followed by 1.00000001 is refused. Written as a negated "greater than", so equal
        // times fail too.
        if (!keys.empty() && !(key.time > keys.back().time)) {
            error = item + "times must ascend (" + std::to_string(key.time) + " after " +
                    std::to_string(keys.back().time) + ")";
            return false;
        }
        keys.push_back(key);
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// Writes the keys in the four-number form that ReadCurve accepts. A curve read from a preset name
// therefore comes out as its keys, not as the name.
FieldValue CurveValue(const AnimationCurve& curve) {
    FieldValue::List keys;
    for (const AnimationCurve::Key& key : curve.Keys())
        keys.push_back(FieldValue{key.time, key.value, key.inTangent, key.outTangent});
    return FieldValue(std::move(keys));
}

bool ReadAssetPath(const FieldValue& value, std::string& path, std::string& error) {
    // Null and the empty string both mean no asset. They succeed with an empty path, so a caller
    // must tell "none" from a real path by checking for empty.
    if (value.IsNull() || (value.IsString() && value.AsString().empty())) {
        path.clear();
        return true;
    }
    if (!value.IsString()) {
        error = "expected an asset path (a string) or null";
        return false;
    }
    path = value.AsString();
    return true;
}

FieldValue VectorValue(const Vector3& value) {
    return {value.x, value.y, value.z};
}

// Gives back the same rotation as ReadRotation took, but not always the same numbers, since each
// angle is brought into 0..360: [0, -90, 0] comes back as about [0, 270, 0].
FieldValue RotationValue(const Quaternion& value) {
    return VectorValue(math::EulerAngles(value));
}

// Alpha is written even when it is 1, so a colour read from three numbers comes back as four.
FieldValue ColorValue(const Color& value) {
    return {value.r, value.g, value.b, value.a};
}

// When two enumerators share a number, the first one listed gives the name. A number without a
// name is returned as it is, which also covers a field that has no enumerators.
FieldValue EnumeratorValue(const FieldInfo& field, int value) {
    for (const auto& [enumerator, number] : field.enumerators)
        if (number == value)
            return enumerator;
    return value;
}

// Keeps three decimals: 1.23456 becomes 1235 / 1000 = 1.235, and -0.0004 becomes 0.
double RoundStateNumber(double value) {
    // Adding zero turns a rounded -0 into 0, so a value near zero is written one way.
    return std::round(value * 1000.0) / 1000.0 + 0.0;
}

// Mixes in one byte at a time, so the order of the characters matters. The multiplication wraps
// modulo 2^64, which is well defined for unsigned numbers.
std::uint64_t DigestOf(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    // Read as unsigned char, because a plain char may be signed: a byte above 127 would then flip
    // the upper bits too, and the digest would differ between platforms.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

FieldValue StateToValue(const FieldInfo& field, const StateValue& value) {
    struct Reader {
        const FieldInfo& field;
        FieldValue operator()(std::monostate) const { return {}; }
        FieldValue operator()(bool v) const { return v; }
        // Takes enumerations and plain integers alike: the field's enumerators decide whether a
        // name or the number comes out.
        FieldValue operator()(int v) const { return EnumeratorValue(field, v); }
        FieldValue operator()(double v) const { return v; }
        // Components are rounded floats: rounding again in double reads 0.1 as 0.1.
        FieldValue operator()(const Vector2& v) const {
            return {RoundStateNumber(v.x), RoundStateNumber(v.y)};
        }
        FieldValue operator()(const Vector3& v) const {
            return {RoundStateNumber(v.x), RoundStateNumber(v.y), RoundStateNumber(v.z)};
        }
        // The id is resolved now, not when the state was taken, so an object destroyed in between
        // gives an empty value. Both casts accept the null pointer and yield null.
        FieldValue operator()(ObjectId id) const {
            const Object* object = Object::Resolve(id);
            if (const auto* gameObject = dynamic_cast<const GameObject*>(object))
                return gameObject->Path();
            // A component is written as the path of its game object, so references to two
            // components of one object read the same.
            if (const auto* component = dynamic_cast<const Component*>(object))
                return component->GetGameObject().Path();
            return {};
        }
        // The digest alone cannot give the text back: the tracer asks the component.
        FieldValue operator()(TextDigest) const { return {}; }
    };
    // Picks the overload for the alternative that `value` holds. A new alternative of StateValue
    // needs its own overload in Reader, or an implicit conversion may send it to one of the
    // existing ones.
    return std::visit(Reader{field}, value);
}

} // namespace reflection
} // namespace bl
