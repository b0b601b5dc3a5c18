/*
 * Holds a material's property values in one flat list searched by identifier. Setters go through
 * Write, which raises the change version and finds or appends the entry; getters only search, and
 * fall back to a neutral value. Entries survive a change of shader, and their declared flag alone
 * tells whether the current shader has the property.
 */
#include "engine/render/Material.h"

#include "engine/core/World.h"
#include "engine/render/RenderAssets.h"

#include <algorithm>
#include <memory>

namespace bl {

Material::Material(Shader* shader, std::string name) : shader_(shader) {
    SetName(std::move(name));
    DeclareShaderProperties();
}

// Clears every flag before looking at the shader, so with a none shader all values stay held but
// none counts as declared.
void Material::DeclareShaderProperties() {
    for (Value& value : values_)
        value.declared = false;
    Shader* shader = shader_.Get();
    if (!shader)
        return;
    values_.reserve(values_.size() + shader->Properties().size());
    for (const ShaderProperty& property : shader->Properties()) {
        auto held = std::find_if(values_.begin(), values_.end(),
                                 [&](const Value& value) { return value.id == property.id; });
        // A held value wins over the new shader's default: a "_Color" set to red stays red when
        // the next shader declares "_Color" too.
        if (held != values_.end()) {
            held->declared = true;
            continue;
        }
        Value value;
        value.id = property.id;
        value.declared = true;
        value.number = property.defaultFloat;
        value.color = property.defaultColor;
        values_.push_back(value);
    }
}

void Material::SetShader(Shader* shader) {
    shader_ = shader;
    DeclareShaderProperties();
    ++changeVersion_;
}

Material* Material::Create(World& world, Shader* shader, std::string name) {
    return &world.System<RenderAssets>().Add(std::make_unique<Material>(shader, std::move(name)));
}

Material* Material::CreateCopy(World& world, const Material& source) {
    // Made without a shader so that no defaults are filled in; the source's entries, flags
    // included, are then copied whole. The copy's change version starts at 1, whatever the
    // source's is.
    auto copy = std::make_unique<Material>(nullptr, source.Name());
    copy->shader_ = source.shader_;
    copy->values_ = source.values_;
    copy->SetDontSave(source.DontSave());
    return &world.System<RenderAssets>().Add(std::move(copy));
}

int Material::MainColorId() const {
    static const int baseColor = Shader::PropertyToId("_BaseColor");
    const Shader* shader = shader_.Get();
    return shader && shader->HasProperty(baseColor) ? baseColor : ColorId();
}

int Material::ColorId() {
    static const int id = Shader::PropertyToId("_Color");
    return id;
}

bool Material::HasProperty(int id) const {
    const Value* value = Find(id);
    return value && value->declared;
}

const Material::Value* Material::Find(int id) const {
    for (const Value& value : values_)
        if (value.id == id)
            return &value;
    return nullptr;
}

// The reference points into values_, so a later append may invalidate it; the setters use it at
// once.
Material::Value& Material::FindOrAdd(int id) {
    for (Value& value : values_)
        if (value.id == id)
            return value;
    // The new entry is undeclared and neutral apart from its identifier: after SetFloat on an
    // unknown property, GetColor for it still gives transparent black.
    values_.push_back(Value{.id = id});
    return values_.back();
}

Material::Value& Material::Write(int id) {
    ++changeVersion_;
    return FindOrAdd(id);
}

float Material::GetFloat(int id) const {
    const Value* value = Find(id);
    return value ? value->number : 0.0f;
}
void Material::SetFloat(int id, float value) {
    Write(id).number = value;
}

Color Material::GetColor(int id) const {
    const Value* value = Find(id);
    return value ? value->color : Color(0.0f);
}
void Material::SetColor(int id, const Color& value) {
    Write(id).color = value;
}

Texture* Material::GetTexture(int id) const {
    const Value* value = Find(id);
    return value ? value->texture.Get() : nullptr;
}
void Material::SetTexture(int id, Texture* texture) {
    Write(id).texture = texture;
}

Vector2 Material::GetTextureScale(int id) const {
    const Value* value = Find(id);
    return value ? value->scale : Vector2(1.0f, 1.0f);
}
void Material::SetTextureScale(int id, const Vector2& scale) {
    Write(id).scale = scale;
}

Vector2 Material::GetTextureOffset(int id) const {
    const Value* value = Find(id);
    return value ? value->offset : Vector2(0.0f, 0.0f);
}
void Material::SetTextureOffset(int id, const Vector2& offset) {
    Write(id).offset = offset;
}

} // namespace bl
