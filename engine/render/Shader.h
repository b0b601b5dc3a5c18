#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

#include <string>
#include <string_view>
#include <vector>

namespace bl {

/// What a material property of a shader holds.
enum class ShaderPropertyKind { Float, Color, Texture };

/// One material property a shader declares, with the value a new material starts from.
struct ShaderProperty {
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    /// Shader::PropertyToId(name); filled in when the shader is registered.
    int id = 0;
    /// Start value of a float property.
    float defaultFloat = 0.0f;
    /// Start value of a colour property.
    Color defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
};

/// What a shader is registered from.
struct ShaderDescription {
    std::string name;
    /// Path among the game's loadable resources; empty when the shader is not a resource.
    std::string resourcePath;
    /// Whether Shader::Find sees it; a shader that is only a resource is reached through
    /// Shader::LoadResource alone.
    bool findableByName = true;
    std::vector<ShaderProperty> properties;
};

/// Names of the shaders the engine registers at start.
namespace shaders {
/// The default sprite shader: "_Color", "_MainTex"; alpha blended.
inline constexpr std::string_view Sprite = "Blacklight/Sprite";
/// Unlit, alpha blended: "_Color", "_MainTex".
inline constexpr std::string_view UnlitTransparent = "Blacklight/UnlitTransparent";
/// The render pipeline's unlit shader: "_BaseColor", "_BaseMap".
inline constexpr std::string_view PipelineUnlit = "Blacklight/PipelineUnlit";
/// A plain colour without lighting: "_Color".
inline constexpr std::string_view UnlitColor = "Blacklight/UnlitColor";
/// The standard lit shader of scene geometry, used by the default material.
inline constexpr std::string_view Lit = "Blacklight/Lit";
/// The game's UV reveal shader and its resource path.
inline constexpr std::string_view UVReveal = "Custom/UV Reveal";
inline constexpr std::string_view UVRevealResource = "UVReveal";
} // namespace shaders

/// A shader: a name and the material properties it declares. Shaders live in one process-wide
/// library, filled with the built-in set on first use; tests may add and remove shaders and
/// restore the built-in set with ResetLibrary (or a ShaderLibraryScope).
class Shader final : public Object {
public:
    /// The shader registered under `name` and findable by name, or nullptr.
    static Shader* Find(std::string_view name);
    /// The shader at `path` among the game's loadable resources, or nullptr.
    static Shader* LoadResource(std::string_view path);
    /// The engine-wide identifier of a property name; the same name always gives the same id (> 0).
    static int PropertyToId(std::string_view name);
    /// The name behind an identifier ("" for an unknown one).
    static const std::string& PropertyName(int id);

    /// Adds a shader, replacing (and destroying) one of the same name. Materials made from the
    /// replaced shader keep their values.
    static Shader& Register(ShaderDescription description);
    /// Removes the shader of that name; false when there is none.
    static bool Unregister(std::string_view name);
    /// Puts back exactly the built-in set.
    static void ResetLibrary();

    const std::string& ResourcePath() const { return resourcePath_; }
    bool FindableByName() const { return findableByName_; }
    const std::vector<ShaderProperty>& Properties() const { return properties_; }
    /// The declared property with that id, or nullptr.
    const ShaderProperty* FindProperty(int id) const;
    bool HasProperty(int id) const { return FindProperty(id) != nullptr; }

    explicit Shader(ShaderDescription description);

private:
    std::string resourcePath_;
    bool findableByName_ = true;
    std::vector<ShaderProperty> properties_;
};

/// Restores the built-in shader library when it goes out of scope.
class ShaderLibraryScope {
public:
    ShaderLibraryScope() = default;
    ~ShaderLibraryScope() { Shader::ResetLibrary(); }
    ShaderLibraryScope(const ShaderLibraryScope&) = delete;
    ShaderLibraryScope& operator=(const ShaderLibraryScope&) = delete;
};

} // namespace bl
