#pragma once
#include "engine/core/Math.h"
#include "engine/render/RenderAsset.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

class World;

/// A shader with values for its properties. A material starts with the shader's declared
/// properties at their defaults; properties are addressed by Shader::PropertyToId identifiers.
/// Setting a property the shader does not declare stores the value (it reads back) without making
/// HasProperty true. Writing an existing property allocates nothing. Every write of a property,
/// texture or shader grows ChangeVersion, so a render device uploads the material again only
/// after it changed.
class Material final : public RenderAsset {
public:
    explicit Material(Shader* shader, std::string name = {});

    /// A new material owned by `world`'s render assets. A none shader gives a material
    /// without declared properties.
    static Material* Create(World& world, Shader* shader, std::string name = {});
    /// A copy of `source` (shader, name and every value) owned by `world`'s render assets.
    static Material* CreateCopy(World& world, const Material& source);

    /// The shader it was made from; none once that shader has left the library.
    Shader* GetShader() const { return shader_.Get(); }
    /// Changes the shader. Values already held are kept; properties the new shader declares and
    /// the material did not hold yet start at the shader's defaults; HasProperty follows the new
    /// shader (none: no property is declared).
    void SetShader(Shader* shader);
    /// Whether the material's shader declares the property.
    bool HasProperty(int id) const;
    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToId(name)); }

    /// 0 for a property never set and not declared.
    float GetFloat(int id) const;
    void SetFloat(int id, float value);
    /// Transparent black for a property never set and not declared.
    Color GetColor(int id) const;
    void SetColor(int id, const Color& value);
    /// The texture of a texture property (none when unset).
    Texture* GetTexture(int id) const;
    void SetTexture(int id, Texture* texture);
    /// Tiling of a texture property, (1, 1) by default.
    Vector2 GetTextureScale(int id) const;
    void SetTextureScale(int id, const Vector2& scale);
    /// Offset of a texture property, (0, 0) by default.
    Vector2 GetTextureOffset(int id) const;
    void SetTextureOffset(int id, const Vector2& offset);

    /// The "_Color" property.
    Color GetColor() const { return GetColor(ColorId()); }
    void SetColor(const Color& value) { SetColor(ColorId(), value); }
    /// Identifier of "_Color".
    static int ColorId();
    /// The colour the shader shows as the surface's own: "_BaseColor" where the shader declares
    /// it (the lit and unlit pipeline shaders, which multiply it with "_Color"), else "_Color".
    int MainColorId() const;
    Color GetMainColor() const { return GetColor(MainColorId()); }
    void SetMainColor(const Color& value) { SetColor(MainColorId(), value); }

    /// Starts at 1 and grows on every Set call (even one that writes the value already held,
    /// which is cheaper than comparing) and on every shader change.
    std::uint64_t ChangeVersion() const { return changeVersion_; }

private:
    struct Value {
        int id = 0;
        bool declared = false;
        float number = 0.0f;
        Color color{0.0f};
        Ref<Texture> texture;
        Vector2 scale{1.0f, 1.0f};
        Vector2 offset{0.0f, 0.0f};
    };
    const Value* Find(int id) const;
    Value& FindOrAdd(int id);
    /// FindOrAdd for a write: the material changes.
    Value& Write(int id);
    void DeclareShaderProperties();

    Ref<Shader> shader_;
    std::vector<Value> values_;
    std::uint64_t changeVersion_ = 1;
};

} // namespace bl
