/*
 * Holds one shader library and one table of numbered property names, both shared by the whole
 * program and built on first use. Constructing a Shader gives each of its properties an id from
 * the table, so equal names share an id across shaders. The library owns its shaders: a pointer
 * from a lookup lasts until that shader is unregistered, replaced or dropped by ResetLibrary. Ids
 * are not withdrawn when shaders go.
 */
#include "engine/render/Shader.h"

#include <algorithm>
#include <map>
#include <memory>

namespace bl {
namespace {

// The two members mirror each other: names is indexed by id, ids leads from name to id.
// std::less<> allows a lookup by string_view without building a string.
struct PropertyNames {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names{std::string()}; // id 0 is no property
};
PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

// The 0 only fills the id field in this and the next two helpers; the Shader constructor sets the
// real id.
ShaderProperty FloatProperty(std::string name, float value) {
    return {std::move(name), ShaderPropertyKind::Float, 0, value, Color(0.0f)};
}
ShaderProperty ColorProperty(std::string name, Color value) {
    return {std::move(name), ShaderPropertyKind::Color, 0, 0.0f, value};
}
ShaderProperty TextureProperty(std::string name) {
    return {std::move(name), ShaderPropertyKind::Texture, 0, 0.0f, Color(0.0f)};
}

std::vector<ShaderDescription> BuiltInShaders() {
    const Color white(1.0f);
    std::vector<ShaderDescription> all;
    all.push_back({std::string(shaders::Sprite),
                   "",
                   true,
                   {ColorProperty("_Color", white), TextureProperty("_MainTex")}});
    all.push_back({std::string(shaders::UnlitTransparent),
                   "",
                   true,
                   {ColorProperty("_Color", white), TextureProperty("_MainTex")}});
    all.push_back({std::string(shaders::PipelineUnlit),
                   "",
                   true,
                   {ColorProperty("_BaseColor", white), TextureProperty("_BaseMap")}});
    all.push_back({std::string(shaders::UnlitColor), "", true, {ColorProperty("_Color", white)}});
    all.push_back(
        {std::string(shaders::Lit),
         "",
         true,
         {ColorProperty("_BaseColor", white), TextureProperty("_BaseMap"), ColorProperty("_Color", white),
          TextureProperty("_MainTex"), ColorProperty("_EmissionColor", Color(0, 0, 0, 1)),
          FloatProperty("_Smoothness", 0.5f), FloatProperty("_Metallic", 0.0f),
          // The maps beside the base map that the renderer samples (normal, metallic-roughness,
          // emission), declared so that material files can name them as models set them.
          TextureProperty("_BumpMap"), TextureProperty("_MetallicGlossMap"), TextureProperty("_EmissionMap")}});
    all.push_back(
        {std::string(shaders::UVReveal),
         std::string(shaders::UVRevealResource),
         true,
         {TextureProperty("_BaseMap"), ColorProperty("_BaseColor", white), ColorProperty("_Color", white),
          FloatProperty("_Reveal", 0.0f), FloatProperty("_VisibleOnlyUnderUv", 1.0f),
          ColorProperty("_EmissionColor", Color(0.55f, 0.0f, 1.0f, 1.0f)),
          FloatProperty("_EmissionStrength", 5.0f)}});
    return all;
}

struct Library {
    std::vector<std::unique_ptr<Shader>> shaders;
    Library() { Fill(); }
    void Fill() {
        shaders.clear();
        // The returned vector lives until the loop ends, so each description can be moved out of
        // it.
        for (ShaderDescription& description : BuiltInShaders())
            shaders.push_back(std::make_unique<Shader>(std::move(description)));
    }
};
Library& TheLibrary() {
    static Library library;
    return library;
}

} // namespace

Shader::Shader(ShaderDescription description)
    : resourcePath_(std::move(description.resourcePath)), findableByName_(description.findableByName),
      properties_(std::move(description.properties)) {
    SetName(std::move(description.name));
    // Overwrites whatever id the description carried, so callers of Register need not fill it in.
    for (ShaderProperty& property : properties_)
        property.id = PropertyToId(property.name);
}

Shader* Shader::Find(std::string_view name) {
    // A shader not marked findable is passed over even when its name matches, and the search goes
    // on.
    for (const auto& shader : TheLibrary().shaders)
        if (shader->findableByName_ && shader->Name() == name)
            return shader.get();
    return nullptr;
}

Shader* Shader::LoadResource(std::string_view path) {
    if (path.empty())
        return nullptr;
    for (const auto& shader : TheLibrary().shaders)
        if (shader->resourcePath_ == path)
            return shader.get();
    return nullptr;
}

int Shader::PropertyToId(std::string_view name) {
    PropertyNames& names = Names();
    if (auto it = names.ids.find(name); it != names.ids.end())
        return it->second;
    // The next id is the current size of names: with entry 0 taken, the first new name gets 1 and
    // the second 2. Both containers must be extended together or the two directions would
    // disagree.
    int id = static_cast<int>(names.names.size());
    names.names.emplace_back(name);
    names.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    const PropertyNames& names = Names();
    // Zero, negative and too large ids all yield entry 0. With 6 entries, 5 is the last valid id
    // and 6 falls back. The reference points into the vector, so a caller should copy the name
    // before new ones are added.
    if (id <= 0 || id >= static_cast<int>(names.names.size()))
        return names.names[0];
    return names.names[static_cast<std::size_t>(id)];
}

Shader& Shader::Register(ShaderDescription description) {
    // Must run before the description is moved from, as it needs the name. A shader already
    // holding that name is destroyed, which ends the life of pointers to it.
    Unregister(description.name);
    auto& shaders = TheLibrary().shaders;
    shaders.push_back(std::make_unique<Shader>(std::move(description)));
    // The reference stays good when the vector grows, because the shader itself lives on the heap.
    return *shaders.back();
}

bool Shader::Unregister(std::string_view name) {
    auto& shaders = TheLibrary().shaders;
    // Compares names alone, so shaders that Find passes over can be removed too.
    auto it = std::find_if(shaders.begin(), shaders.end(), [&](const auto& s) { return s->Name() == name; });
    if (it == shaders.end())
        return false;
    shaders.erase(it);
    return true;
}

void Shader::ResetLibrary() {
    // Fill clears before it adds: registered shaders disappear and the built-in ones become new
    // objects, so earlier pointers to either must not be used afterwards.
    TheLibrary().Fill();
}

const ShaderProperty* Shader::FindProperty(int id) const {
    for (const ShaderProperty& property : properties_)
        if (property.id == id)
            return &property;
    return nullptr;
}

} // namespace bl
