#pragma once
#include "engine/animation/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/ObjectTemplate.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bl {

/// A glTF 2.0 model (".glb", or ".gltf" with its buffers and images embedded or beside it), read
/// whole through tinygltf and checked before anything is kept: its meshes (positions, normals,
/// tangents, texture coordinates, joints and weights), its materials (base colour, normal,
/// metallic-roughness and emissive maps and factors, alpha mode), its node tree, its skins and
/// its animations as clips.
///
/// Axes: glTF is right-handed; the engine's left-handed world is the same with x mirrored, so
/// positions, rotations and matrices are mirrored on x as they are read (a model facing +z
/// faces +z) and triangles turn their winding to the engine's clockwise fronts. Texture
/// coordinates have v up, as the engine's own meshes.
///
/// Template: a scene names the file as a template ("template": "models/crawler.glb"); each
/// instance is a root object named after the file's stem holding the scene's nodes as objects
/// (named as in the file; '/' becomes '_', repeated sibling names get " 2", " 3"), meshes on a
/// MeshFilter and MeshRenderer, skinned ones on a SkinnedMeshRenderer whose bones are the joint
/// objects. A mesh with several primitives puts the 2nd and later on child objects "<node> #2".
///
/// Clips: each animation is an AnimationClip named "<file>#<animation name>"
/// ("models/crawler.glb#Crawl"), which controllers name as a state's clip; its tracks' paths
/// run from the instance's root ("Armature/Hips"). A clip loops when its name ends in "loop"
/// (any case) or its extras say "loop": true.
class GltfModel final : public ObjectTemplate {
public:
    /// Most nodes, meshes, materials, textures, animations accepted, and elements of one accessor.
    static constexpr std::size_t MaxNodes = 20000;
    static constexpr std::size_t MaxItems = 4096;
    static constexpr std::size_t MaxElements = 1u << 24;

    /// One node of the tree.
    struct Node {
        std::string name;
        int parent = -1;
        Vector3 position{0.0f};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1.0f};
        /// Drawn primitives: meshes_[mesh] with materials_[material] (-1: the default).
        struct Part {
            int mesh = -1;
            int material = -1;
        };
        std::vector<Part> parts;
        /// Index into the skins, or -1; a skinned node's parts are skinned meshes.
        int skin = -1;
    };
    struct Skin {
        std::vector<int> joints;
    };

    /// Reads a file below the assets folder; `name` (its path there) names it in errors and in
    /// its clips. Null with one reason, naming the file and what is wrong, when it is faulty.
    static std::shared_ptr<const GltfModel> Read(const std::string& name, const std::string& file,
                                                 std::string& error);
    /// Reads a model from the bytes of a .glb (or, not starting with "glTF", a .gltf) file.
    /// External files are read only from `folder` and below it; an empty folder reads none.
    static std::shared_ptr<const GltfModel> Parse(std::span<const std::uint8_t> bytes,
                                                  const std::string& name, const std::string& folder,
                                                  std::string& error);

    const std::string& Name() const { return name_; }
    /// Nodes, parents before children.
    const std::vector<Node>& Nodes() const { return nodes_; }
    const std::vector<Skin>& Skins() const { return skins_; }
    const std::vector<std::unique_ptr<Mesh>>& Meshes() const { return meshes_; }
    const std::vector<std::unique_ptr<Material>>& Materials() const { return materials_; }
    const std::vector<std::unique_ptr<Texture>>& Textures() const { return textures_; }
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return clips_; }
    /// The clip of the animation named `animation`, or null.
    std::shared_ptr<const AnimationClip> FindClip(std::string_view animation) const;
    /// The path of node `node` below the instance's root ("Armature/Hips").
    const std::string& NodePath(int node) const { return paths_[static_cast<std::size_t>(node)]; }

    GameObject& Build(World& world, std::vector<std::unique_ptr<GameObject>>& objects) const override;

    GltfModel() = default;

private:
    friend class GltfReader;
    std::string name_;
    std::string rootName_;
    std::vector<Node> nodes_;
    std::vector<std::string> paths_;
    std::vector<Skin> skins_;
    std::vector<std::unique_ptr<Mesh>> meshes_;
    std::unique_ptr<Material> defaultMaterial_;
    std::vector<std::unique_ptr<Material>> materials_;
    std::vector<std::unique_ptr<Texture>> textures_;
    std::vector<std::shared_ptr<const AnimationClip>> clips_;
    std::vector<std::string> clipNames_;
};

/// The loader of clips inside models: "models/crawler.glb#Crawl" is the animation "Crawl" of
/// the model, which is read (once) through `assets`.
class AssetCache;
std::shared_ptr<const AnimationClip> ReadModelClip(AssetCache& assets, const std::string& name,
                                                   std::string& error);

} // namespace bl
