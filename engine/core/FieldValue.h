#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace bl {

/// A field's value as a scene gives it and as reflection reads it back, free of any file format:
/// none, a bool, an integer, a number, a string, a list of values, or a value of a kind no field
/// takes (a file's object, kept so that setters refuse it with their own reason). The scene
/// loader converts its JSON into this, so component headers never see the JSON library.
class FieldValue {
public:
    enum class Type { Null, Bool, Integer, Number, String, List, Other };
    using List = std::vector<FieldValue>;

    /// None (a file's null).
    FieldValue() = default;
    FieldValue(std::nullptr_t) {}
    FieldValue(bool value) : value_(value) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) FieldValue(I value) : value_(static_cast<std::int64_t>(value)) {}
    template <std::floating_point F> FieldValue(F value) : value_(static_cast<double>(value)) {}
    FieldValue(const char* value) : value_(std::string(value)) {}
    FieldValue(std::string value) : value_(std::move(value)) {}
    FieldValue(List values) : value_(std::move(values)) {}
    /// A list: `FieldValue v = {1, 2, 3};`.
    FieldValue(std::initializer_list<FieldValue> values) : value_(List(values)) {}
    /// A value no field takes.
    static FieldValue Other() {
        FieldValue value;
        value.value_ = OtherTag{};
        return value;
    }

    Type GetType() const { return static_cast<Type>(value_.index()); }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsBool() const { return GetType() == Type::Bool; }
    bool IsInteger() const { return GetType() == Type::Integer; }
    /// An integer or a number with a fraction.
    bool IsNumber() const { return IsInteger() || GetType() == Type::Number; }
    bool IsString() const { return GetType() == Type::String; }
    bool IsList() const { return GetType() == Type::List; }

    /// The value of the type the Is function confirmed; a programmer's mistake otherwise.
    bool AsBool() const { return std::get<bool>(value_); }
    std::int64_t AsInteger() const { return std::get<std::int64_t>(value_); }
    /// Integers as doubles too.
    double AsNumber() const;
    const std::string& AsString() const { return std::get<std::string>(value_); }
    const List& AsList() const { return std::get<List>(value_); }

    /// Integers and numbers compare by value (2 equals 2.0).
    friend bool operator==(const FieldValue& a, const FieldValue& b);

    /// The value as a scene file writes it (`[1, 2.5, "on", null]`), for messages and tests.
    std::string ToText() const;
    friend std::ostream& operator<<(std::ostream& out, const FieldValue& value);

private:
    struct OtherTag {
        bool operator==(const OtherTag&) const = default;
    };
    std::variant<std::monostate, bool, std::int64_t, double, std::string, List, OtherTag> value_;
};

} // namespace bl
