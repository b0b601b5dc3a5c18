#pragma once
#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bl::testing {

/// Writes small glTF 2.0 files for tests: accessors over one buffer embedded as base64, so a
/// fixture is one .gltf file made in the test itself.
class GltfWriter {
public:
    nlohmann::json document = {{"asset", {{"version", "2.0"}}}};

    /// Appends `values` as an accessor of `type` ("VEC3") with float components; returns its index.
    int Floats(const std::vector<float>& values, const char* type) {
        return Add(values.data(), values.size() * 4, values.size() / Width(type), type, 5126);
    }
    /// Appends unsigned 16-bit values (indices, joints).
    int Shorts(const std::vector<std::uint16_t>& values, const char* type) {
        return Add(values.data(), values.size() * 2, values.size() / Width(type), type, 5123);
    }
    /// A PNG image (stb_image_write's bytes) as a texture; returns the texture index.
    int Texture(const std::vector<std::uint8_t>& png) {
        const int image = static_cast<int>(document["images"].size());
        document["images"].push_back(
            nlohmann::json{{"uri", "data:image/png;base64," + Base64(png.data(), png.size())}});
        document["textures"].push_back(nlohmann::json{{"source", image}});
        return static_cast<int>(document["textures"].size()) - 1;
    }
    /// The document with its buffer, as text.
    std::string Text() const {
        nlohmann::json out = document;
        out["buffers"] = nlohmann::json::array({nlohmann::json{
            {"byteLength", bytes_.size()},
            {"uri", "data:application/octet-stream;base64," + Base64(bytes_.data(), bytes_.size())}}});
        return out.dump();
    }
    void Save(const std::filesystem::path& file) const {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << Text();
    }

private:
    static std::size_t Width(const std::string& type) {
        return type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : type == "VEC4" ? 4 : 16;
    }
    int Add(const void* data, std::size_t size, std::size_t count, const char* type, int componentType) {
        while (bytes_.size() % 4 != 0)
            bytes_.push_back(0);
        const std::size_t offset = bytes_.size();
        bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, data, size);
        document["bufferViews"].push_back(
            nlohmann::json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
        document["accessors"].push_back(nlohmann::json{{"bufferView", document["bufferViews"].size() - 1},
                                                       {"componentType", componentType},
                                                       {"count", count},
                                                       {"type", type}});
        return static_cast<int>(document["accessors"].size()) - 1;
    }
    static std::string Base64(const std::uint8_t* data, std::size_t size) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < size; i += 3) {
            const std::uint32_t chunk = (std::uint32_t(data[i]) << 16) |
                                        (i + 1 < size ? data[i + 1] << 8 : 0) |
                                        (i + 2 < size ? data[i + 2] : 0);
            out += digits[(chunk >> 18) & 63];
            out += digits[(chunk >> 12) & 63];
            out += i + 1 < size ? digits[(chunk >> 6) & 63] : '=';
            out += i + 2 < size ? digits[chunk & 63] : '=';
        }
        return out;
    }
    std::vector<std::uint8_t> bytes_;
};

/// An image of `width` x `height` RGBA pixels (top row first) encoded as PNG.
inline std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

/// A vertical strip two units high on three joints (at heights 0, 1 and 2), each vertex row
/// bound to one joint, with the animation "BendLoop" turning the middle joint 90 degrees about
/// z over one second. Node 0 "Figure" holds the mesh and skin; nodes 1-3 the joints
/// "Root" > "Middle" > "Tip".
inline GltfWriter SkinnedStrip() {
    GltfWriter gltf;
    const float w = 0.2f;
    const int positions = gltf.Floats({-w, 0, 0, w, 0, 0, -w, 1, 0, w, 1, 0, -w, 2, 0, w, 2, 0}, "VEC3");
    const int normals = gltf.Floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int indices = gltf.Shorts({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}, "SCALAR");
    const int joints =
        gltf.Shorts({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}, "VEC4");
    const int weights =
        gltf.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // Inverse bind matrices: translations by -height (column-major).
    std::vector<float> inverse;
    for (float height : {0.0f, 1.0f, 2.0f})
        inverse.insert(inverse.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -height, 0, 1});
    const int bind = gltf.Floats(inverse, "MAT4");
    const int times = gltf.Floats({0.0f, 1.0f}, "SCALAR");
    const float s = 0.70710678f;
    const int turns = gltf.Floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4");
    auto& d = gltf.document;
    using Json = nlohmann::json;
    const Json primitive = {
        {"attributes",
         {{"POSITION", positions}, {"NORMAL", normals}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
        {"indices", indices}};
    d["meshes"] = Json::array({Json{{"name", "Strip"}, {"primitives", Json::array({primitive})}}});
    d["skins"] = Json::array({Json{{"name", "Rig"}, {"joints", {1, 2, 3}}, {"inverseBindMatrices", bind}}});
    d["nodes"] = Json::array({Json{{"name", "Figure"}, {"mesh", 0}, {"skin", 0}},
                              Json{{"name", "Root"}, {"children", {2}}},
                              Json{{"name", "Middle"}, {"translation", {0, 1, 0}}, {"children", {3}}},
                              Json{{"name", "Tip"}, {"translation", {0, 1, 0}}}});
    d["scenes"] = Json::array({Json{{"nodes", {0, 1}}}});
    d["scene"] = 0;
    const Json channel = {{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}};
    const Json sampler = {{"input", times}, {"output", turns}};
    d["animations"] = Json::array({Json{
        {"name", "BendLoop"}, {"samplers", Json::array({sampler})}, {"channels", Json::array({channel})}}});
    return gltf;
}

} // namespace bl::testing

namespace bl::testing {

/// A 2 x 2 square in the plane z = 0 facing -z (towards a camera at -z looking along +z), with
/// texture coordinates over the whole of the PNG image `png` (empty for none) through material 0 "Wall".
inline GltfWriter TexturedWall(const std::vector<std::uint8_t>& png) {
    GltfWriter gltf;
    const int positions = gltf.Floats({1, -1, 0, -1, -1, 0, -1, 1, 0, 1, 1, 0}, "VEC3");
    const int normals = gltf.Floats({0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1}, "VEC3");
    const int uv = gltf.Floats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    const int indices = gltf.Shorts({0, 1, 2, 0, 2, 3}, "SCALAR");
    auto& d = gltf.document;
    nlohmann::json pbr = {
        {"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.75}};
    if (!png.empty())
        pbr["baseColorTexture"] = {{"index", gltf.Texture(png)}};
    using Json = nlohmann::json;
    d["materials"] = Json::array({Json{{"name", "Wall"}, {"pbrMetallicRoughness", pbr}}});
    const Json primitive = {
        {"attributes", {{"POSITION", positions}, {"NORMAL", normals}, {"TEXCOORD_0", uv}}},
        {"indices", indices},
        {"material", 0}};
    d["meshes"] = Json::array({Json{{"name", "Wall"}, {"primitives", Json::array({primitive})}}});
    d["nodes"] = Json::array({Json{{"name", "Wall"}, {"mesh", 0}}});
    d["scenes"] = Json::array({Json{{"nodes", {0}}}});
    return gltf;
}

} // namespace bl::testing
