/*
 * Turns a file's text into a JSON tree and offers checked access to it. ReadFile chains ReadText
 * and Parse; the caller then walks the tree with CheckObject, CheckArray, Required and the typed
 * getters, passing along a field path built with Member and Item. Every fault ends in Fail, which
 * throws, so the code after a check can rely on it having passed. The label is the only state, and
 * no method changes it.
 */
#include "engine/animation/AnimationFileReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace bl {

AnimationFileReader::Json AnimationFileReader::ReadFile(const std::string& fullPath) const {
    return Parse(ReadText(fullPath));
}

std::string AnimationFileReader::ReadText(const std::string& fullPath) const {
    // Binary mode keeps the size measured below equal to the bytes read, with no line-ending
    // translation.
    std::ifstream in(fullPath, std::ios::binary);
    if (!in)
        Fail("", "cannot be read");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        Fail("", "cannot be read");
    // Checked before the string is allocated, so an oversized file costs no memory. The cast
    // follows the negative test because -1 would become a huge unsigned size.
    if (static_cast<std::size_t>(size) > MaxFileBytes)
        Fail("", "the file is " + std::to_string(size) + " bytes long (at most " +
                     std::to_string(MaxFileBytes) + " accepted)");
    in.seekg(0, std::ios::beg);
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    // A read that comes up short sets the stream's fail state, so a partial text is never
    // returned. An empty file passes here and is refused by Parse as invalid JSON.
    if (!in)
        Fail("", "cannot be read");
    return text;
}

AnimationFileReader::Json AnimationFileReader::Parse(const std::string& text) const {
    // Repeated from ReadText because Parse can also be called directly with text that came from
    // elsewhere.
    if (text.size() > MaxFileBytes)
        Fail("", "the file is " + std::to_string(text.size()) + " bytes long (at most " +
                     std::to_string(MaxFileBytes) + " accepted)");
    // Measure the nesting first: a file of a million '[' must be refused, not handed to code that
    // builds (and later frees) a value per level.
    int depth = 0;
    // Brackets inside strings are not nesting: "a[[" adds no depth. The escape flag keeps the
    // quote in \" from ending the string early.
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The 16th open level passes and the 17th fails.
            if (++depth > MaxDepth)
                Fail("", "nested deeper than " + std::to_string(MaxDepth) + " levels");
        } else if (c == ']' || c == '}') {
            // An unmatched closer can take the depth below zero; the parser rejects such text at
            // that closer.
            --depth;
        }
    }
    // Library exceptions are turned into Failure, the only type ReadAnimationAsset catches.
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        std::string reason = error.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        if (std::size_t end = reason.find("] "); reason.starts_with("[") && end != std::string::npos)
            reason.erase(0, end + 2);
        Fail("", "not valid JSON: " + reason);
    }
}

void AnimationFileReader::Fail(const std::string& field, const std::string& reason) const {
    throw Failure{label_ + ": " + (field.empty() ? reason : field + ": " + reason)};
}

// Rejects unknown keys, so a misspelt optional key is reported instead of ignored. Absent keys
// pass; Required finds those.
void AnimationFileReader::CheckObject(const Json& value, std::initializer_list<const char*> allowed,
                                      const std::string& field, const char* what) const {
    if (!value.is_object())
        Fail(field, std::string("expected ") + what + " (an object, got " + Shown(value) + ")");
    for (const auto& item : value.items()) {
        if (std::any_of(allowed.begin(), allowed.end(), [&](const char* key) { return item.key() == key; }))
            continue;
        std::string expected;
        for (const char* key : allowed)
            expected += std::string(expected.empty() ? "" : ", ") + key;
        Fail(field, "unknown key '" + item.key() + "' in " + what + " (expected " + expected + ")");
    }
}

void AnimationFileReader::CheckArray(const Json& value, std::size_t maxSize, const std::string& field) const {
    if (!value.is_array())
        Fail(field, "expected a list (got " + Shown(value) + ")");
    if (value.size() > maxSize)
        Fail(field, std::to_string(value.size()) + " entries (at most " + std::to_string(maxSize) + ")");
}

// The result refers into `object`, so it is valid only while that object lives unchanged.
const AnimationFileReader::Json& AnimationFileReader::Required(const Json& object, const char* key,
                                                               const std::string& field) const {
    auto found = object.find(key);
    if (found == object.end())
        Fail(Member(field, key), "missing");
    return *found;
}

float AnimationFileReader::Number(const Json& value, const std::string& field) const {
    if (!value.is_number())
        Fail(field, "expected a number (got " + Shown(value) + ")");
    const double number = value.get<double>();
    // The range is tested as double, before narrowing to float; both limits are accepted.
    if (!std::isfinite(number) || std::abs(number) > 1e9)
        Fail(field, "expected a number between -1e9 and 1e9 (got " + Shown(value) + ")");
    return static_cast<float>(number);
}

std::string AnimationFileReader::String(const Json& value, const std::string& field) const {
    if (!value.is_string())
        Fail(field, "expected a string (got " + Shown(value) + ")");
    return value.get<std::string>();
}

bool AnimationFileReader::Bool(const Json& value, const std::string& field) const {
    if (!value.is_boolean())
        Fail(field, "expected true or false (got " + Shown(value) + ")");
    return value.get<bool>();
}

std::string AnimationFileReader::Member(const std::string& field, const char* key) {
    return field.empty() ? std::string(key) : field + "." + key;
}

std::string AnimationFileReader::Item(const std::string& field, std::size_t index) {
    return field + "[" + std::to_string(index) + "]";
}

std::string AnimationFileReader::Shown(const Json& value) {
    std::string text = value.dump();
    // Up to 48 characters are kept whole; 49 or more become 45 plus "...", again 48.
    return text.size() > 48 ? text.substr(0, 45) + "..." : text;
}

} // namespace bl
