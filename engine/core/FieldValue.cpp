/*
 * Turns field values into text and compares them. ToText and the stream operator both end in
 * AppendText, which picks the format by type and calls itself for list items, adding to one string
 * throughout. Comparison goes through AsNumber only when an integer meets a fractional number.
 */
#include "engine/core/FieldValue.h"

#include <charconv>
#include <cmath>
#include <ostream>

namespace bl {
namespace {

void AppendNumber(std::string& text, double value) {
    if (!std::isfinite(value)) {
        text += std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
        return;
    }
    // Shortest text that reads back as the same double, so 0.1 shows as 0.1.
    char buffer[32];
    // A whole number gets no decimal point, so 2.0 shows as 2, just like the integer 2.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, error == std::errc() ? end : buffer);
}

void AppendText(std::string& text, const FieldValue& value) {
    switch (value.GetType()) {
    case FieldValue::Type::Null:
        text += "null";
        return;
    case FieldValue::Type::Bool:
        text += value.AsBool() ? "true" : "false";
        return;
    case FieldValue::Type::Integer:
        text += std::to_string(value.AsInteger());
        return;
    case FieldValue::Type::Number:
        AppendNumber(text, value.AsNumber());
        return;
    case FieldValue::Type::String:
        text += '"' + value.AsString() + '"';
        return;
    case FieldValue::Type::List: {
        text += '[';
        bool first = true;
        for (const FieldValue& item : value.AsList()) {
            text += first ? "" : ", ";
            first = false;
            AppendText(text, item);
        }
        text += ']';
        return;
    }
    case FieldValue::Type::Other:
        text += "{...}";
        return;
    }
}

} // namespace

double FieldValue::AsNumber() const {
    // Integers beyond 2^53 may round here; any type other than the two numeric ones makes std::get
    // throw.
    if (const auto* integer = std::get_if<std::int64_t>(&value_))
        return static_cast<double>(*integer);
    return std::get<double>(value_);
}

bool operator==(const FieldValue& a, const FieldValue& b) {
    // Two integers skip this branch and compare exactly as 64-bit values. List items come back
    // through this operator, so [2] equals [2.0].
    if (a.IsNumber() && b.IsNumber() && a.GetType() != b.GetType())
        return a.AsNumber() == b.AsNumber();
    return a.value_ == b.value_;
}

std::string FieldValue::ToText() const {
    std::string text;
    AppendText(text, *this);
    return text;
}

std::ostream& operator<<(std::ostream& out, const FieldValue& value) {
    return out << value.ToText();
}

} // namespace bl
