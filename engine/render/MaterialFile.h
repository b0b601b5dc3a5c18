#pragma once
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl {

class AssetCache;
class Material;
class Texture;
class World;

/// A material described by a JSON file below the assets folder ("materials/Plaster.json"):
///
///     { "name": "Plaster", "shader": "Blacklight/Lit",
///       "colors": { "_BaseColor": [0.8, 0.8, 0.75, 1] }, "floats": { "_Smoothness": 0.2 },
///       "textures": { "_BaseMap": "textures/plaster.png" } }
///
/// "shader" names a shader findable by name; "colors", "floats" and "textures" (all optional) set
/// properties that shader declares, of that kind. A texture is a PNG or JPEG image named by its
/// path below the assets folder and read through the same asset cache as the file. Files are read once and shared; each renderer that names
/// one gets its own Material made from it.
class MaterialFile {
public:
    /// Reads a material file: the loader of materials in a world's asset cache
    /// (World::Assets().Load<MaterialFile>), whose images come from `assets`. Null with a reason
    /// naming the file and the field (and the image, for a texture that cannot be read).
    static std::shared_ptr<const MaterialFile> Read(AssetCache& assets, const std::string& name,
                                                    const std::string& file, std::string& error);

    /// The path below the assets folder.
    const std::string& Path() const { return path_; }
    /// The material's name ("name", else the file's stem).
    const std::string& Name() const { return name_; }
    const std::string& ShaderName() const { return shaderName_; }
    const std::vector<std::pair<std::string, Color>>& Colors() const { return colors_; }
    const std::vector<std::pair<std::string, float>>& Floats() const { return floats_; }
    /// The texture properties and the images they sample, in the file's order.
    const std::vector<std::pair<std::string, std::shared_ptr<const Texture>>>& Textures() const { return textures_; }

    /// A new material of `world` made from the description (the shader found by name
    /// now; a material without declared properties when it has left the library since).
    Material* CreateMaterial(World& world) const;

    MaterialFile(std::string path, std::string name, std::string shaderName,
                 std::vector<std::pair<std::string, Color>> colors,
                 std::vector<std::pair<std::string, float>> floats,
                 std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> textures = {});

private:
    std::string path_;
    std::string name_;
    std::string shaderName_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
    std::vector<std::pair<std::string, std::shared_ptr<const Texture>>> textures_;
};

} // namespace bl
