#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>

namespace bl {

/// Reads the JSON of one animation file (a clip or a controller) and reports faults in it as one
/// message "file: field: reason", the field written as a path into the document
/// ("states[2].transitions[0].conditions[0].parameter"). Files larger than MaxFileBytes or nested
/// deeper than MaxDepth are refused before the JSON parser sees them, so a hostile file cannot
/// exhaust the stack or the memory.
class AnimationFileReader {
public:
    /// Ordered, so that the first fault reported is the first in the file.
    using Json = nlohmann::ordered_json;

    /// Thrown by Fail; the loaders catch it and hand its message back as their error.
    struct Failure {
        std::string message;
    };

    /// = 4 MiB. Largest file accepted.
    static constexpr std::size_t MaxFileBytes = 4u << 20;
    /// = 16. Deepest nesting of arrays and objects accepted (the formats need 6).
    static constexpr int MaxDepth = 16;

    /// `label` names the file in messages (its path below the assets folder).
    explicit AnimationFileReader(std::string label) : label_(std::move(label)) {}

    /// The file's name in messages.
    const std::string& Label() const { return label_; }

    /// Reads the file at `fullPath` and parses it; throws Failure naming the label.
    Json ReadFile(const std::string& fullPath) const;
    /// The text of the file at `fullPath`, up to MaxFileBytes; throws Failure naming the label.
    std::string ReadText(const std::string& fullPath) const;
    /// Parses `text`; throws Failure naming the label.
    Json Parse(const std::string& text) const;

    /// Throws the failure "label: field: reason" (or "label: reason" for an empty field).
    [[noreturn]] void Fail(const std::string& field, const std::string& reason) const;
    /// Fails unless `value` is an object whose keys are all among `allowed`.
    void CheckObject(const Json& value, std::initializer_list<const char*> allowed, const std::string& field,
                     const char* what) const;
    /// Fails unless `value` is an array of at most `maxSize` entries.
    void CheckArray(const Json& value, std::size_t maxSize, const std::string& field) const;

    /// The member `key` of an object, failing when it is absent.
    const Json& Required(const Json& object, const char* key, const std::string& field) const;
    /// A finite number.
    float Number(const Json& value, const std::string& field) const;
    std::string String(const Json& value, const std::string& field) const;
    bool Bool(const Json& value, const std::string& field) const;

    /// "field.key" (or "key" at the top).
    static std::string Member(const std::string& field, const char* key);
    /// "field[index]".
    static std::string Item(const std::string& field, std::size_t index);
    /// A value as written, shortened for messages.
    static std::string Shown(const Json& value);

private:
    std::string label_;
};

/// Reads the asset file `file` (named `name` in messages and as its path) with `read(reader, json)`;
/// a fault anywhere comes back in `error` with a null result.
template <class T, class Read>
std::shared_ptr<const T> ReadAnimationAsset(const std::string& name, const std::string& file, std::string& error,
                                            Read read) {
    AnimationFileReader reader(name);
    try {
        return read(reader, reader.ReadFile(file));
    } catch (const AnimationFileReader::Failure& failure) {
        error = failure.message;
        return nullptr;
    }
}

} // namespace bl
