#pragma once
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bl {

class World;

class Material;

/// A material described by a JSON file below the assets folder ("materials/Plaster.json"):
///
///     { "name": "Plaster", "shader": "Blacklight/Lit",
///       "colors": { "_BaseColor": [0.8, 0.8, 0.75, 1] }, "floats": { "_Smoothness": 0.2 } }
///
/// "shader" names a shader findable by name; "colors" and "floats" (both optional) set properties
/// that shader declares, of that kind. Files are read once and shared; each renderer that names
/// one gets its own Material made from it.
class MaterialFile {
public:
    /// Reads a material file: the loader of materials in a world's asset cache
    /// (World::Assets().Load<MaterialFile>). Null with a reason naming the file and the field.
    static std::shared_ptr<const MaterialFile> Read(const std::string& name, const std::string& file, std::string& error);

    /// The path below the assets folder.
    const std::string& Path() const { return path_; }
    /// The material's name ("name", else the file's stem).
    const std::string& Name() const { return name_; }
    const std::string& ShaderName() const { return shaderName_; }
    const std::vector<std::pair<std::string, Color>>& Colors() const { return colors_; }
    const std::vector<std::pair<std::string, float>>& Floats() const { return floats_; }

    /// A new material of `world` made from the description (the shader found by name
    /// now; a material without declared properties when it has left the library since).
    Material* CreateMaterial(World& world) const;

    MaterialFile(std::string path, std::string name, std::string shaderName,
                 std::vector<std::pair<std::string, Color>> colors,
                 std::vector<std::pair<std::string, float>> floats);

private:
    std::string path_;
    std::string name_;
    std::string shaderName_;
    std::vector<std::pair<std::string, Color>> colors_;
    std::vector<std::pair<std::string, float>> floats_;
};

} // namespace bl
