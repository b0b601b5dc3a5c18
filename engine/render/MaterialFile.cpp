/*
 * Turns a JSON material file into a checked, read-only description, and that description into
 * materials. Read opens the file and parses the text, Parse checks the result against the shader
 * it names and gathers the values, and CreateMaterial later writes them to a new material.
 * Checking stops at the first problem, which Read words into a message. The shader has to be
 * findable before the file is read, since each property is checked against its declarations.
 */
#include "engine/render/MaterialFile.h"

#include "engine/core/AssetCache.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>

namespace bl {
namespace {

/// A problem in the file, with the field it was found in ("" for the file as a whole).
struct Problem {
    // Dotted for an entry inside a group, such as "colors._BaseColor".
    std::string field;
    std::string reason;
};

// Null when the shader does not declare the name, so callers test the pointer before they look at
// the kind.
const ShaderProperty* Declared(const Shader& shader, const std::string& name) {
    return shader.FindProperty(Shader::PropertyToId(name));
}

// On failure returns null with `problem` filled in. Values are gathered in local lists and the
// description is built only at the end, so a file with one bad entry gives no partial material.
std::shared_ptr<const MaterialFile> Parse(AssetCache& assets, const std::string& relative,
                                          const nlohmann::json& root, Problem& problem) {
    if (!root.is_object()) {
        problem = {"", "a material file is an object { \"shader\": \"Name\", ... }"};
        return nullptr;
    }
    // Unknown fields are refused rather than skipped, so a misspelt "color" is reported instead of
    // silently leaving the shader's default in place.
    for (auto item = root.begin(); item != root.end(); ++item)
        if (item.key() != "name" && item.key() != "shader" && item.key() != "colors" &&
            item.key() != "floats" && item.key() != "textures") {
            problem = {item.key(), "unknown field (expected name, shader, colors, floats, textures)"};
            return nullptr;
        }
    // The fallback name: "materials/Plaster.json" gives "Plaster". A "name" in the file replaces
    // it, even when that is an empty string.
    std::string name = std::filesystem::path(relative).stem().string();
    if (root.contains("name")) {
        if (!root["name"].is_string()) {
            problem = {"name", "expected a string"};
            return nullptr;
        }
        name = root["name"].get<std::string>();
    }
    // Presence is tested first because `root` is const, and indexing a const JSON object with a
    // key it does not hold is undefined.
    if (!root.contains("shader") || !root["shader"].is_string()) {
        problem = {"shader", "expected the name of a shader (a string)"};
        return nullptr;
    }
    const std::string shaderName = root["shader"].get<std::string>();
    const Shader* shader = Shader::Find(shaderName);
    if (!shader) {
        problem = {"shader", "no shader is named '" + shaderName + "'"};
        return nullptr;
    }

    // The three groups below follow one pattern: an absent group leaves its list empty, and a
    // present one must be an object whose keys are declared by the shader with the matching kind.
    std::vector<std::pair<std::string, Color>> colors;
    if (root.contains("colors")) {
        const nlohmann::json& entries = root["colors"];
        if (!entries.is_object()) {
            problem = {"colors", "expected an object { \"_Property\": [r, g, b, a], ... }"};
            return nullptr;
        }
        for (auto item = entries.begin(); item != entries.end(); ++item) {
            const std::string field = "colors." + item.key();
            const ShaderProperty* property = Declared(*shader, item.key());
            // A property of another kind is refused like an unknown one, so a float property
            // listed under "colors" fails here.
            if (!property || property->kind != ShaderPropertyKind::Color) {
                problem = {field, "the shader '" + shaderName + "' has no colour property of that name"};
                return nullptr;
            }
            const nlohmann::json& value = item.value();
            // The length is settled here, before elements are read by position below. Channel
            // values are not limited to 0 to 1, so 2.5 passes.
            const bool valid =
                value.is_array() && (value.size() == 3 || value.size() == 4) &&
                std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); });
            if (!valid) {
                problem = {field, "expected [r, g, b] or [r, g, b, a] numbers"};
                return nullptr;
            }
            // Three numbers mean opaque: [0.8, 0.8, 0.75] is stored with alpha 1.
            Color color(value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                        value.size() == 4 ? value[3].get<float>() : 1.0f);
            colors.emplace_back(item.key(), color);
        }
    }
    std::vector<std::pair<std::string, float>> floats;
    if (root.contains("floats")) {
        const nlohmann::json& entries = root["floats"];
        if (!entries.is_object()) {
            problem = {"floats", "expected an object { \"_Property\": number, ... }"};
            return nullptr;
        }
        for (auto item = entries.begin(); item != entries.end(); ++item) {
            const std::string field = "floats." + item.key();
            const ShaderProperty* property = Declared(*shader, item.key());
            if (!property || property->kind != ShaderPropertyKind::Float) {
                problem = {field, "the shader '" + shaderName + "' has no float property of that name"};
                return nullptr;
            }
            // Whole numbers pass as well, so 1 is stored as 1.0f.
            if (!item.value().is_number()) {
                problem = {field, "expected a number"};
                return nullptr;
            }
            floats.emplace_back(item.key(), item.value().get<float>());
        }
    }
    std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> textures;
    if (root.contains("textures")) {
        const nlohmann::json& entries = root["textures"];
        if (!entries.is_object()) {
            problem = {"textures", "expected an object { \"_Property\": \"textures/image.png\", ... }"};
            return nullptr;
        }
        for (auto item = entries.begin(); item != entries.end(); ++item) {
            const std::string field = "textures." + item.key();
            const ShaderProperty* property = Declared(*shader, item.key());
            if (!property || property->kind != ShaderPropertyKind::Texture) {
                problem = {field, "the shader '" + shaderName + "' has no texture property of that name"};
                return nullptr;
            }
            if (!item.value().is_string()) {
                problem = {field, "expected the path of a PNG or JPEG image below the assets folder"};
                return nullptr;
            }
            // Through the cache, under the cache's path rule: an image shared by several
            // materials is decoded once, and a name outside the assets folder is refused. Every
            // reason the cache or the decoder gives names the image.
            std::string reason;
            std::shared_ptr<const Texture> texture = assets.Load<Texture>(item.value().get<std::string>(), reason);
            // One image that cannot be loaded fails the whole material; the cache's reason is
            // passed on unchanged.
            if (!texture) {
                problem = {field, reason};
                return nullptr;
            }
            textures.emplace_back(item.key(), std::move(texture));
        }
    }
    // The description keeps the shader's name, not the pointer found above, so it does not depend
    // on the shader staying in the library.
    return std::make_shared<const MaterialFile>(relative, std::move(name), shaderName, std::move(colors),
                                                std::move(floats), std::move(textures));
}

} // namespace

MaterialFile::MaterialFile(std::string path, std::string name, std::string shaderName,
                           std::vector<std::pair<std::string, Color>> colors,
                           std::vector<std::pair<std::string, float>> floats,
                           std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> textures)
    : path_(std::move(path)), name_(std::move(name)), shaderName_(std::move(shaderName)),
      colors_(std::move(colors)), floats_(std::move(floats)), textures_(std::move(textures)) {}

// `file` is the path that is opened; `relative` serves for messages, the stored path and the
// fallback name.
std::shared_ptr<const MaterialFile> MaterialFile::Read(AssetCache& assets, const std::string& relative,
                                                        const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "material file '" + relative + "' is missing";
        return nullptr;
    }
    nlohmann::json root;
    // The parser reports bad syntax by throwing, also for an empty file; catching it here turns it
    // into the same null and message as the other failures.
    try {
        in >> root;
    } catch (const nlohmann::json::exception& failure) {
        error = "material file '" + relative + "' is not valid JSON: " + failure.what();
        return nullptr;
    }
    Problem problem;
    std::shared_ptr<const MaterialFile> description = Parse(assets, relative, root, problem);
    if (!description) {
        // For a bad colour this reads: material file 'materials/Plaster.json', field
        // 'colors._BaseColor': expected [r, g, b] or [r, g, b, a] numbers. The field part is left
        // out when the problem concerns the whole file.
        error = "material file '" + relative + "'" +
                (problem.field.empty() ? "" : ", field '" + problem.field + "'") + ": " + problem.reason;
        return nullptr;
    }
    return description;
}

// Create fills in the shader's defaults first, so the values written after it override them and
// properties the file leaves out keep their defaults. If the shader is no longer found, the values
// are still stored and read back, but count as undeclared. Each call makes a separate material, so
// changing one leaves the others and this description alone.
Material* MaterialFile::CreateMaterial(World& world) const {
    Material* material = Material::Create(world, Shader::Find(shaderName_), name_);
    for (const auto& [property, color] : colors_)
        material->SetColor(Shader::PropertyToId(property), color);
    for (const auto& [property, value] : floats_)
        material->SetFloat(Shader::PropertyToId(property), value);
    // Materials take textures as they take them from models, by pointer; they only sample them,
    // and the description keeps the cached image alive as long as any renderer names the file.
    for (const auto& [property, texture] : textures_)
        material->SetTexture(Shader::PropertyToId(property), const_cast<Texture*>(texture.get()));
    return material;
}

} // namespace bl
