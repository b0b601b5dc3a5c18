#include "engine/render/GltfModel.h"

#include "engine/core/AssetCache.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

// tinygltf parses the JSON and the buffers; images are checked by their headers and kept
// compressed, for their textures to decode at the first upload, through the callback below; files
// are read only through the callbacks below, which keep to the model's folder.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <tiny_gltf.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <glm/gtx/matrix_decompose.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bl {
namespace fs = std::filesystem;

namespace {

/// Raised while reading; Parse turns it into the one error.
struct GltfFault {
    std::string message;
};

[[noreturn]] void Fault(std::string message) {
    throw GltfFault{std::move(message)};
}

std::string Quoted(const std::string& name, std::size_t index) {
    return name.empty() ? std::to_string(index) : std::to_string(index) + " '" + name + "'";
}

/// glTF's right-handed axes to the engine's left-handed ones: x mirrored.
Vector3 Mirror(const Vector3& v) {
    return {-v.x, v.y, v.z};
}
Quaternion Mirror(const Quaternion& q) {
    return Quaternion(q.w, q.x, -q.y, -q.z);
}
Matrix4 Mirror(const Matrix4& m) {
    Matrix4 s(1.0f);
    s[0][0] = -1.0f;
    return s * m * s;
}

struct FileAccess {
    /// Canonical folder files may be read from; empty: none.
    std::string folder;
};

bool Exists(const std::string& path, void* user) {
    const auto* access = static_cast<const FileAccess*>(user);
    std::error_code ignored;
    return !access->folder.empty() && fs::is_regular_file(path, ignored);
}

std::string Expand(const std::string& path, void*) {
    return path;
}

bool ReadWhole(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
    const auto* access = static_cast<const FileAccess*>(user);
    std::error_code ignored;
    const std::string canonical = fs::weakly_canonical(path, ignored).string();
    // A model names its buffers and images; it may not read anything outside its own folder.
    if (access->folder.empty() || canonical.compare(0, access->folder.size(), access->folder) != 0) {
        if (err)
            *err = "'" + path + "' lies outside the model's folder";
        return false;
    }
    std::ifstream in(canonical, std::ios::binary);
    if (!in) {
        if (err)
            *err = "'" + path + "' cannot be read";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteWhole(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

/// Keeps an image's compressed bytes (`as_is` marks them so) once its header shows a PNG or JPEG
/// image of a size taken: the texture decodes them when a device first uploads it, so a
/// headless run never decodes the model's pictures.
bool KeepImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
    std::string error;
    const std::span<const std::uint8_t> encoded(bytes, static_cast<std::size_t>(std::max(size, 0)));
    int width = 0, height = 0;
    if (!Texture::ReadSize(encoded, "image " + std::to_string(index), width, height, error)) {
        if (err)
            *err = error;
        return false;
    }
    image->width = width;
    image->height = height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image.assign(encoded.begin(), encoded.end());
    image->as_is = true;
    return true;
}

std::string CleanName(std::string name, const std::string& fallback) {
    std::replace(name.begin(), name.end(), '/', '_');
    return name.empty() ? fallback : name;
}

bool EndsWithLoop(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == "loop";
}

/// = 64. Deepest nesting of lists and objects accepted in a model's JSON: tinygltf follows
/// "extras" recursively, so deeper text is refused before it is parsed.
constexpr int kMaxJsonDepth = 64;

/// The JSON text of a .gltf file, or of a .glb file's first chunk (empty when the header is cut).
std::string_view JsonTextOf(std::span<const std::uint8_t> bytes, bool binary) {
    const char* text = reinterpret_cast<const char*>(bytes.data());
    if (!binary)
        return {text, bytes.size()};
    std::uint32_t length = 0;
    if (bytes.size() < 20)
        return {};
    std::memcpy(&length, bytes.data() + 12, 4);
    return {text + 20, std::min<std::size_t>(length, bytes.size() - 20)};
}

/// Whether lists and objects in `json` nest deeper than kMaxJsonDepth (brackets in strings aside).
bool NestsTooDeep(std::string_view json) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

/// Reads a tinygltf model into a GltfModel, checking every index and byte range it follows.
class GltfReader {
public:
    // Not const: the images' compressed bytes move into their textures instead of being copied.
    GltfReader(tinygltf::Model& gltf, GltfModel& out) : gltf_(gltf), out_(out) {}

    void Run() {
        CheckCount(gltf_.nodes.size(), GltfModel::MaxNodes, "nodes");
        CheckCount(gltf_.meshes.size(), GltfModel::MaxItems, "meshes");
        CheckCount(gltf_.materials.size(), GltfModel::MaxItems, "materials");
        CheckCount(gltf_.textures.size(), GltfModel::MaxItems, "textures");
        CheckCount(gltf_.animations.size(), GltfModel::MaxItems, "animations");
        CheckCount(gltf_.skins.size(), GltfModel::MaxItems, "skins");
        ReadTextures();
        ReadMaterials();
        ReadSkins();
        ReadNodes();
        ReadAnimations();
    }

private:
    /// Values of one accessor as floats, `width` per element.
    struct Values {
        std::vector<float> data;
        std::size_t count = 0;
        int width = 1;
        const float* At(std::size_t i) const { return &data[i * static_cast<std::size_t>(width)]; }
    };

    static void CheckCount(std::size_t count, std::size_t most, const char* what) {
        if (count > most)
            Fault("holds " + std::to_string(count) + " " + what + " (at most " + std::to_string(most) +
                  " accepted)");
    }

    static int WidthOf(int type) {
        switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
        }
    }
    static int BytesOf(int componentType) {
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
        }
    }

    /// Reads accessor `index` for `what`: it must have `width` components of one of `types`.
    /// Integers read as they are, or scaled to 0..1 (-1..1) when the accessor is normalised.
    Values Read(int index, int width, std::initializer_list<int> types, const std::string& what) const {
        const std::string label = what + ": accessor " + std::to_string(index);
        if (index < 0 || static_cast<std::size_t>(index) >= gltf_.accessors.size())
            Fault(what + ": accessor " + std::to_string(index) + " does not exist (the file has " +
                  std::to_string(gltf_.accessors.size()) + ")");
        const tinygltf::Accessor& accessor = gltf_.accessors[static_cast<std::size_t>(index)];
        if (WidthOf(accessor.type) != width)
            Fault(label + " has " + std::to_string(WidthOf(accessor.type)) + " components per element, " +
                  std::to_string(width) + " expected");
        if (std::find(types.begin(), types.end(), accessor.componentType) == types.end())
            Fault(label + " has component type " + std::to_string(accessor.componentType) +
                  ", which this attribute cannot take");
        if (accessor.sparse.isSparse)
            Fault(label + " is sparse, which is not read");
        if (accessor.count == 0 || accessor.count > GltfModel::MaxElements)
            Fault(label + " has " + std::to_string(accessor.count) + " elements (1 to " +
                  std::to_string(GltfModel::MaxElements) + " accepted)");
        if (accessor.bufferView < 0 ||
            static_cast<std::size_t>(accessor.bufferView) >= gltf_.bufferViews.size())
            Fault(label + " names buffer view " + std::to_string(accessor.bufferView) +
                  ", which does not exist");
        const tinygltf::BufferView& view = gltf_.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= gltf_.buffers.size())
            Fault(label + ": buffer view " + std::to_string(accessor.bufferView) + " names buffer " +
                  std::to_string(view.buffer) + ", which does not exist");
        const tinygltf::Buffer& buffer = gltf_.buffers[static_cast<std::size_t>(view.buffer)];
        if (view.byteOffset > buffer.data.size() || view.byteLength > buffer.data.size() - view.byteOffset)
            Fault(label + ": buffer view " + std::to_string(accessor.bufferView) + " (bytes " +
                  std::to_string(view.byteOffset) + " to " +
                  std::to_string(view.byteOffset + view.byteLength) + ") lies beyond buffer " +
                  std::to_string(view.buffer) + ", which holds " + std::to_string(buffer.data.size()) +
                  " bytes");
        const std::size_t component = static_cast<std::size_t>(BytesOf(accessor.componentType));
        const std::size_t element = component * static_cast<std::size_t>(width);
        const std::size_t stride = view.byteStride == 0 ? element : view.byteStride;
        if (stride < element || stride % component != 0)
            Fault(label + ": a stride of " + std::to_string(stride) + " bytes does not fit " +
                  std::to_string(element) + "-byte elements");
        const std::size_t end = accessor.byteOffset + (accessor.count - 1) * stride + element;
        if (accessor.byteOffset > view.byteLength || end > view.byteLength)
            Fault(label + " reaches byte " + std::to_string(end) + " of buffer view " +
                  std::to_string(accessor.bufferView) + ", which holds " + std::to_string(view.byteLength));
        const unsigned char* base = buffer.data.data() + view.byteOffset + accessor.byteOffset;
        Values values;
        values.count = accessor.count;
        values.width = width;
        values.data.resize(accessor.count * static_cast<std::size_t>(width));
        for (std::size_t i = 0; i < accessor.count; ++i)
            for (int c = 0; c < width; ++c) {
                const unsigned char* at = base + i * stride + static_cast<std::size_t>(c) * component;
                float value = 0.0f;
                switch (accessor.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&value, at, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    value = accessor.normalized ? *at / 255.0f : float(*at);
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: {
                    const auto v = static_cast<std::int8_t>(*at);
                    value = accessor.normalized ? std::max(v / 127.0f, -1.0f) : float(v);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v;
                    std::memcpy(&v, at, 2);
                    value = accessor.normalized ? v / 65535.0f : float(v);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    std::int16_t v;
                    std::memcpy(&v, at, 2);
                    value = accessor.normalized ? std::max(v / 32767.0f, -1.0f) : float(v);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t v;
                    std::memcpy(&v, at, 4);
                    value = static_cast<float>(v);
                    break;
                }
                default:
                    break;
                }
                if (!std::isfinite(value))
                    Fault(label + ": element " + std::to_string(i) +
                          " is not a finite number (NaN or infinity)");
                values.data[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = value;
            }
        return values;
    }

    /// Indices are read exactly (floats would round those above 2^24).
    std::vector<std::uint32_t> ReadIndices(int index, const std::string& what) const {
        const Values checked =
            Read(index, 1,
                 {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                 what);
        const tinygltf::Accessor& accessor = gltf_.accessors[static_cast<std::size_t>(index)];
        const tinygltf::BufferView& view = gltf_.bufferViews[static_cast<std::size_t>(accessor.bufferView)];
        const std::size_t component = static_cast<std::size_t>(BytesOf(accessor.componentType));
        const std::size_t stride = view.byteStride == 0 ? component : view.byteStride;
        const unsigned char* base = gltf_.buffers[static_cast<std::size_t>(view.buffer)].data.data() +
                                    view.byteOffset + accessor.byteOffset;
        std::vector<std::uint32_t> indices(checked.count);
        for (std::size_t i = 0; i < checked.count; ++i) {
            std::uint32_t v = 0;
            std::memcpy(&v, base + i * stride, component); // little-endian, as glTF is
            indices[i] = v;
        }
        return indices;
    }

    int TextureOf(int textureIndex, const std::string& what) const {
        if (textureIndex < 0)
            return -1;
        if (static_cast<std::size_t>(textureIndex) >= gltf_.textures.size())
            Fault(what + " names texture " + std::to_string(textureIndex) + ", which does not exist");
        return imageOfTexture_[static_cast<std::size_t>(textureIndex)];
    }

    void ReadTextures() {
        for (std::size_t i = 0; i < gltf_.images.size(); ++i) {
            const tinygltf::Image& image = gltf_.images[i];
            const std::string what = "image " + Quoted(image.name, i);
            if (image.image.empty() || !image.as_is || image.width <= 0 || image.height <= 0)
                Fault(what + " holds no image (a missing file, or not PNG or JPEG)");
            std::string error;
            auto texture = Texture::FromEncoded(
                std::move(gltf_.images[i].image),
                out_.name_ + "#" + CleanName(image.name, "image " + std::to_string(i)), error);
            if (!texture)
                Fault(what + ": " + error);
            out_.textures_.push_back(std::move(texture));
        }
        for (std::size_t i = 0; i < gltf_.textures.size(); ++i) {
            const int source = gltf_.textures[i].source;
            if (source < 0 || static_cast<std::size_t>(source) >= gltf_.images.size())
                Fault("texture " + std::to_string(i) + " names image " + std::to_string(source) +
                      ", which does not exist");
            imageOfTexture_.push_back(source);
        }
    }

    void ReadMaterials() {
        static const int baseColor = Shader::PropertyToId("_BaseColor");
        static const int baseMap = Shader::PropertyToId("_BaseMap");
        static const int bumpMap = Shader::PropertyToId("_BumpMap");
        static const int bumpScale = Shader::PropertyToId("_BumpScale");
        static const int metallicMap = Shader::PropertyToId("_MetallicGlossMap");
        static const int metallic = Shader::PropertyToId("_Metallic");
        static const int smoothness = Shader::PropertyToId("_Smoothness");
        static const int emissionMap = Shader::PropertyToId("_EmissionMap");
        static const int emissionColor = Shader::PropertyToId("_EmissionColor");
        static const int surface = Shader::PropertyToId("_Surface");
        static const int alphaClip = Shader::PropertyToId("_AlphaClip");
        static const int cutoff = Shader::PropertyToId("_Cutoff");
        Shader* lit = Shader::Find(shaders::Lit);
        out_.defaultMaterial_ = std::make_unique<Material>(lit, out_.name_ + "#default");
        for (std::size_t i = 0; i < gltf_.materials.size(); ++i) {
            const tinygltf::Material& source = gltf_.materials[i];
            const std::string what = "material " + Quoted(source.name, i);
            auto material =
                std::make_unique<Material>(lit, CleanName(source.name, "material " + std::to_string(i)));
            const auto& pbr = source.pbrMetallicRoughness;
            auto number = [&](double value, const char* field) {
                if (!std::isfinite(value))
                    Fault(what + ": " + field + " is not a finite number");
                return static_cast<float>(value);
            };
            Color color(1.0f);
            for (std::size_t c = 0; c < 4 && c < pbr.baseColorFactor.size(); ++c)
                color[static_cast<int>(c)] = number(pbr.baseColorFactor[c], "baseColorFactor");
            material->SetColor(baseColor, color);
            material->SetFloat(metallic, number(pbr.metallicFactor, "metallicFactor"));
            material->SetFloat(smoothness, 1.0f - number(pbr.roughnessFactor, "roughnessFactor"));
            Color emission(0.0f, 0.0f, 0.0f, 1.0f);
            for (std::size_t c = 0; c < 3 && c < source.emissiveFactor.size(); ++c)
                emission[static_cast<int>(c)] = number(source.emissiveFactor[c], "emissiveFactor");
            material->SetColor(emissionColor, emission);
            auto texture = [&](int textureIndex, int property, const char* slot) {
                const int image = TextureOf(textureIndex, what + ": " + slot);
                if (image >= 0)
                    material->SetTexture(property, out_.textures_[static_cast<std::size_t>(image)].get());
            };
            texture(pbr.baseColorTexture.index, baseMap, "baseColorTexture");
            texture(pbr.metallicRoughnessTexture.index, metallicMap, "metallicRoughnessTexture");
            texture(source.normalTexture.index, bumpMap, "normalTexture");
            material->SetFloat(bumpScale, number(source.normalTexture.scale, "normalTexture.scale"));
            texture(source.emissiveTexture.index, emissionMap, "emissiveTexture");
            if (source.alphaMode == "BLEND") {
                material->SetFloat(surface, 1.0f);
            } else if (source.alphaMode == "MASK") {
                material->SetFloat(alphaClip, 1.0f);
                material->SetFloat(cutoff, number(source.alphaCutoff, "alphaCutoff"));
            } else if (!source.alphaMode.empty() && source.alphaMode != "OPAQUE") {
                Fault(what + ": alphaMode '" + source.alphaMode + "' is none of OPAQUE, MASK, BLEND");
            }
            out_.materials_.push_back(std::move(material));
        }
    }

    void ReadSkins() {
        for (std::size_t i = 0; i < gltf_.skins.size(); ++i) {
            const tinygltf::Skin& source = gltf_.skins[i];
            const std::string what = "skin " + Quoted(source.name, i);
            if (source.joints.empty())
                Fault(what + " has no joints");
            if (source.joints.size() > SkinnedMeshRenderer::MaxBones)
                Fault(what + " has " + std::to_string(source.joints.size()) + " joints (at most " +
                      std::to_string(SkinnedMeshRenderer::MaxBones) + " accepted)");
            GltfModel::Skin skin;
            for (int joint : source.joints) {
                if (joint < 0 || static_cast<std::size_t>(joint) >= gltf_.nodes.size())
                    Fault(what + ": joint node " + std::to_string(joint) + " does not exist");
                skin.joints.push_back(joint);
            }
            std::vector<Matrix4> inverseBind(source.joints.size(), Matrix4(1.0f));
            if (source.inverseBindMatrices >= 0) {
                const Values matrices = Read(source.inverseBindMatrices, 16, {TINYGLTF_COMPONENT_TYPE_FLOAT},
                                             what + " inverseBindMatrices");
                if (matrices.count < source.joints.size())
                    Fault(what + ": " + std::to_string(matrices.count) + " inverse bind matrices for " +
                          std::to_string(source.joints.size()) + " joints");
                for (std::size_t j = 0; j < source.joints.size(); ++j) {
                    Matrix4 m;
                    std::memcpy(&m[0][0], matrices.At(j), sizeof m);
                    inverseBind[j] = Mirror(m);
                }
            }
            out_.skins_.push_back(std::move(skin));
            bindPoses_.push_back(std::move(inverseBind));
        }
    }

    /// The engine mesh of glTF mesh `meshIndex`'s primitive `part`, skinned by `skin` (-1: none);
    /// made once per combination.
    int MeshOf(int meshIndex, std::size_t part, int skin) {
        const auto key = std::make_tuple(meshIndex, part, skin);
        if (auto found = madeMeshes_.find(key); found != madeMeshes_.end())
            return found->second;
        const tinygltf::Mesh& source = gltf_.meshes[static_cast<std::size_t>(meshIndex)];
        const tinygltf::Primitive& primitive = source.primitives[part];
        const std::string what = "mesh " + Quoted(source.name, static_cast<std::size_t>(meshIndex)) +
                                 " primitive " + std::to_string(part);
        if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES)
            Fault(what + ": mode " + std::to_string(primitive.mode) + " is not drawn (triangles only)");
        auto attribute = [&](const char* name) {
            auto found = primitive.attributes.find(name);
            return found == primitive.attributes.end() ? -1 : found->second;
        };
        const int positionIndex = attribute("POSITION");
        if (positionIndex < 0)
            Fault(what + " has no POSITION attribute");
        const Values positions = Read(positionIndex, 3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " POSITION");
        const std::size_t count = positions.count;
        auto sameCount = [&](const Values& values, const char* name) {
            if (values.count != count)
                Fault(what + ": " + name + " has " + std::to_string(values.count) + " elements for " +
                      std::to_string(count) + " vertices");
        };
        auto mesh = std::make_unique<Mesh>(CleanName(source.name, "mesh " + std::to_string(meshIndex)));
        std::vector<Vector3> vertices(count);
        for (std::size_t i = 0; i < count; ++i)
            vertices[i] = Mirror(Vector3(positions.At(i)[0], positions.At(i)[1], positions.At(i)[2]));
        mesh->SetVertices(std::move(vertices));

        std::vector<std::uint32_t> indices;
        if (primitive.indices >= 0) {
            indices = ReadIndices(primitive.indices, what + " indices");
        } else {
            indices.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                indices[i] = static_cast<std::uint32_t>(i);
        }
        if (indices.size() % 3 != 0)
            Fault(what + ": " + std::to_string(indices.size()) + " indices are no whole number of triangles");
        for (std::size_t i = 0; i < indices.size(); ++i)
            if (indices[i] >= count)
                Fault(what + ": index " + std::to_string(indices[i]) + " at position " + std::to_string(i) +
                      " is beyond the " + std::to_string(count) + " vertices");
        // glTF's front faces wind counter-clockwise, the engine's clockwise; the mirror on x keeps
        // what the viewer sees, so each triangle turns its order.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
        mesh->SetIndices(indices);

        if (const int index = attribute("NORMAL"); index >= 0) {
            const Values normals = Read(index, 3, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " NORMAL");
            sameCount(normals, "NORMAL");
            std::vector<Vector3> out(count);
            for (std::size_t i = 0; i < count; ++i)
                out[i] = Mirror(Vector3(normals.At(i)[0], normals.At(i)[1], normals.At(i)[2]));
            mesh->SetNormals(std::move(out));
        } else {
            mesh->SetNormals(FlatNormals(*mesh));
        }
        if (const int index = attribute("TEXCOORD_0"); index >= 0) {
            const Values uv = Read(index, 2,
                                   {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                   what + " TEXCOORD_0");
            sameCount(uv, "TEXCOORD_0");
            std::vector<Vector2> out(count);
            for (std::size_t i = 0; i < count; ++i)
                out[i] = Vector2(uv.At(i)[0], 1.0f - uv.At(i)[1]);
            mesh->SetUv(std::move(out));
        }
        if (const int index = attribute("TANGENT"); index >= 0) {
            const Values tangents = Read(index, 4, {TINYGLTF_COMPONENT_TYPE_FLOAT}, what + " TANGENT");
            sameCount(tangents, "TANGENT");
            std::vector<Vector4> out(count);
            // The mirror turns the handedness of the tangent frame.
            for (std::size_t i = 0; i < count; ++i)
                out[i] =
                    Vector4(-tangents.At(i)[0], tangents.At(i)[1], tangents.At(i)[2], -tangents.At(i)[3]);
            mesh->SetTangents(std::move(out));
        } else if (!mesh->Uv().empty()) {
            mesh->SetTangents(ComputeTangents(*mesh));
        }
        const int jointsIndex = attribute("JOINTS_0"), weightsIndex = attribute("WEIGHTS_0");
        if (skin >= 0) {
            if (jointsIndex < 0 || weightsIndex < 0)
                Fault(what + " is skinned but has no JOINTS_0 and WEIGHTS_0");
            const std::size_t jointCount = out_.skins_[static_cast<std::size_t>(skin)].joints.size();
            const Values joints =
                Read(jointsIndex, 4,
                     {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                     what + " JOINTS_0");
            const Values weights = Read(weightsIndex, 4,
                                        {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                         TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                                        what + " WEIGHTS_0");
            sameCount(joints, "JOINTS_0");
            sameCount(weights, "WEIGHTS_0");
            std::vector<std::array<std::uint16_t, 4>> boneIndices(count);
            std::vector<Vector4> boneWeights(count);
            for (std::size_t i = 0; i < count; ++i) {
                Vector4 w(weights.At(i)[0], weights.At(i)[1], weights.At(i)[2], weights.At(i)[3]);
                for (int c = 0; c < 4; ++c) {
                    const float joint = joints.At(i)[c];
                    if (w[c] < 0.0f)
                        Fault(what + ": vertex " + std::to_string(i) + " has a negative weight");
                    if (joint >= static_cast<float>(jointCount) && w[c] > 0.0f)
                        Fault(what + ": vertex " + std::to_string(i) + " names joint " +
                              std::to_string(static_cast<int>(joint)) + ", but skin " + std::to_string(skin) +
                              " has " + std::to_string(jointCount) + " joints");
                    boneIndices[i][static_cast<std::size_t>(c)] =
                        joint < static_cast<float>(jointCount) ? static_cast<std::uint16_t>(joint) : 0;
                }
                const float sum = w.x + w.y + w.z + w.w;
                if (sum <= 1e-6f)
                    Fault(what + ": vertex " + std::to_string(i) + " has no weight on any joint");
                boneWeights[i] = w / sum;
            }
            mesh->SetSkin(std::move(boneIndices), std::move(boneWeights),
                          bindPoses_[static_cast<std::size_t>(skin)]);
        }
        out_.meshes_.push_back(std::move(mesh));
        const int made = static_cast<int>(out_.meshes_.size() - 1);
        madeMeshes_.emplace(key, made);
        return made;
    }

    static std::vector<Vector3> FlatNormals(const Mesh& mesh) {
        std::vector<Vector3> normals(mesh.Vertices().size(), Vector3(0.0f));
        const auto& v = mesh.Vertices();
        const auto& idx = mesh.Indices();
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            // The engine's front faces wind clockwise, for which (b - a) x (c - a) faces the viewer.
            const Vector3 n = glm::cross(v[idx[t + 1]] - v[idx[t]], v[idx[t + 2]] - v[idx[t]]);
            for (int k = 0; k < 3; ++k)
                normals[idx[t + static_cast<std::size_t>(k)]] += n;
        }
        for (Vector3& n : normals)
            n = glm::length(n) > 1e-12f ? glm::normalize(n) : Vector3(0, 1, 0);
        return normals;
    }

    /// Per-vertex tangents from the triangles' texture directions, for models exported without.
    static std::vector<Vector4> ComputeTangents(const Mesh& mesh) {
        const auto& v = mesh.Vertices();
        const auto& uv = mesh.Uv();
        const auto& n = mesh.Normals();
        const auto& idx = mesh.Indices();
        std::vector<Vector3> tan(v.size(), Vector3(0.0f)), bit(v.size(), Vector3(0.0f));
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            const std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
            const Vector3 e1 = v[b] - v[a], e2 = v[c] - v[a];
            // In the file's v (down the image), which the normal map's green channel follows.
            const Vector2 d1(uv[b].x - uv[a].x, uv[a].y - uv[b].y), d2(uv[c].x - uv[a].x, uv[a].y - uv[c].y);
            const float det = d1.x * d2.y - d2.x * d1.y;
            if (std::abs(det) < 1e-12f)
                continue;
            const Vector3 s = (e1 * d2.y - e2 * d1.y) / det, r = (e2 * d1.x - e1 * d2.x) / det;
            for (std::uint32_t k : {a, b, c}) {
                tan[k] += s;
                bit[k] += r;
            }
        }
        std::vector<Vector4> out(v.size(), Vector4(1, 0, 0, 1));
        for (std::size_t i = 0; i < v.size(); ++i) {
            const Vector3 normal = i < n.size() ? n[i] : Vector3(0, 1, 0);
            Vector3 t = tan[i] - normal * glm::dot(normal, tan[i]);
            if (glm::length(t) < 1e-12f)
                continue;
            t = glm::normalize(t);
            out[i] = Vector4(t, glm::dot(glm::cross(normal, t), bit[i]) < 0.0f ? -1.0f : 1.0f);
        }
        return out;
    }

    void ReadNodes() {
        // Each node has at most one parent and the tree has no cycle.
        std::vector<int> parent(gltf_.nodes.size(), -1);
        for (std::size_t i = 0; i < gltf_.nodes.size(); ++i)
            for (int child : gltf_.nodes[i].children) {
                if (child < 0 || static_cast<std::size_t>(child) >= gltf_.nodes.size())
                    Fault("node " + Quoted(gltf_.nodes[i].name, i) + " names child " + std::to_string(child) +
                          ", which does not exist");
                if (parent[static_cast<std::size_t>(child)] != -1 || static_cast<std::size_t>(child) == i)
                    Fault("node " + std::to_string(child) + " has more than one parent");
                parent[static_cast<std::size_t>(child)] = static_cast<int>(i);
            }
        std::vector<int> roots;
        if (!gltf_.scenes.empty()) {
            const std::size_t scene =
                gltf_.defaultScene >= 0 ? static_cast<std::size_t>(gltf_.defaultScene) : 0;
            if (scene >= gltf_.scenes.size())
                Fault("the default scene " + std::to_string(scene) + " does not exist");
            for (int node : gltf_.scenes[scene].nodes) {
                if (node < 0 || static_cast<std::size_t>(node) >= gltf_.nodes.size())
                    Fault("scene " + std::to_string(scene) + " names node " + std::to_string(node) +
                          ", which does not exist");
                if (parent[static_cast<std::size_t>(node)] != -1)
                    Fault("scene " + std::to_string(scene) + " names node " + std::to_string(node) +
                          ", which is another node's child");
                roots.push_back(node);
            }
        } else {
            for (std::size_t i = 0; i < gltf_.nodes.size(); ++i)
                if (parent[i] == -1)
                    roots.push_back(static_cast<int>(i));
        }
        // Breadth first from the roots: parents before children, and a cycle is never reached.
        engineIndex_.assign(gltf_.nodes.size(), -1);
        std::vector<std::pair<int, int>> queue; // (glTF node, engine parent)
        for (int root : roots)
            queue.emplace_back(root, -1);
        std::vector<std::set<std::string>> siblingNames(1);
        std::map<int, std::set<std::string>> namesBelow;
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const auto [index, engineParent] = queue[q];
            if (engineIndex_[static_cast<std::size_t>(index)] != -1)
                Fault("node " + std::to_string(index) + " is reached twice from the scene");
            const tinygltf::Node& source = gltf_.nodes[static_cast<std::size_t>(index)];
            const std::string what = "node " + Quoted(source.name, static_cast<std::size_t>(index));
            GltfModel::Node node;
            std::string name = CleanName(source.name, "Node " + std::to_string(index));
            std::set<std::string>& taken = namesBelow[engineParent];
            for (int n = 2; taken.contains(name); ++n)
                name = CleanName(source.name, "Node " + std::to_string(index)) + " " + std::to_string(n);
            taken.insert(name);
            node.name = name;
            node.parent = engineParent;
            auto finite = [&](const std::vector<double>& values, std::size_t size, const char* field) {
                if (!values.empty() && values.size() != size)
                    Fault(what + ": " + field + " has " + std::to_string(values.size()) + " numbers, " +
                          std::to_string(size) + " expected");
                for (double value : values)
                    if (!std::isfinite(value))
                        Fault(what + ": " + field + " holds a number that is not finite (NaN or infinity)");
            };
            finite(source.translation, 3, "translation");
            finite(source.rotation, 4, "rotation");
            finite(source.scale, 3, "scale");
            finite(source.matrix, 16, "matrix");
            if (source.matrix.size() == 16) {
                Matrix4 m;
                for (int k = 0; k < 16; ++k)
                    m[k / 4][k % 4] = static_cast<float>(source.matrix[static_cast<std::size_t>(k)]);
                Vector3 skew;
                Vector4 perspective;
                if (!glm::decompose(Mirror(m), node.scale, node.rotation, node.position, skew, perspective))
                    Fault(what + ": the matrix is not a translation, rotation and scale");
            } else {
                if (source.translation.size() == 3)
                    node.position = Mirror(Vector3(static_cast<float>(source.translation[0]),
                                                   static_cast<float>(source.translation[1]),
                                                   static_cast<float>(source.translation[2])));
                if (source.rotation.size() == 4) {
                    Quaternion q(
                        static_cast<float>(source.rotation[3]), static_cast<float>(source.rotation[0]),
                        static_cast<float>(source.rotation[1]), static_cast<float>(source.rotation[2]));
                    if (glm::length(q) < 1e-6f)
                        Fault(what + ": rotation is no rotation (a zero quaternion)");
                    node.rotation = Mirror(glm::normalize(q));
                }
                if (source.scale.size() == 3)
                    node.scale =
                        Vector3(static_cast<float>(source.scale[0]), static_cast<float>(source.scale[1]),
                                static_cast<float>(source.scale[2]));
            }
            if (source.skin >= 0) {
                if (static_cast<std::size_t>(source.skin) >= gltf_.skins.size())
                    Fault(what + " names skin " + std::to_string(source.skin) + ", which does not exist");
                if (source.mesh < 0)
                    Fault(what + " has a skin but no mesh");
                node.skin = source.skin;
            }
            if (source.mesh >= 0) {
                if (static_cast<std::size_t>(source.mesh) >= gltf_.meshes.size())
                    Fault(what + " names mesh " + std::to_string(source.mesh) + ", which does not exist");
                const tinygltf::Mesh& mesh = gltf_.meshes[static_cast<std::size_t>(source.mesh)];
                for (std::size_t part = 0; part < mesh.primitives.size(); ++part) {
                    const int material = mesh.primitives[part].material;
                    if (material >= 0 && static_cast<std::size_t>(material) >= gltf_.materials.size())
                        Fault("mesh " + Quoted(mesh.name, static_cast<std::size_t>(source.mesh)) +
                              " primitive " + std::to_string(part) + " names material " +
                              std::to_string(material) + ", which does not exist");
                    node.parts.push_back({MeshOf(source.mesh, part, node.skin), material});
                }
            }
            const int engine = static_cast<int>(out_.nodes_.size());
            engineIndex_[static_cast<std::size_t>(index)] = engine;
            out_.paths_.push_back(engineParent < 0 ? node.name
                                                   : out_.paths_[static_cast<std::size_t>(engineParent)] +
                                                         "/" + node.name);
            out_.nodes_.push_back(std::move(node));
            if (out_.nodes_.size() > GltfModel::MaxNodes)
                Fault("holds more than " + std::to_string(GltfModel::MaxNodes) + " nodes in its scene");
            for (int child : source.children)
                queue.emplace_back(child, engine);
        }
        // Skins point at engine nodes from here on; a joint outside the scene moves nothing.
        for (std::size_t s = 0; s < out_.skins_.size(); ++s)
            for (int& joint : out_.skins_[s].joints) {
                const int engine = engineIndex_[static_cast<std::size_t>(joint)];
                if (engine < 0)
                    Fault("skin " + Quoted(gltf_.skins[s].name, s) + ": joint node " + std::to_string(joint) +
                          " is not in the scene");
                joint = engine;
            }
    }

    void ReadAnimations() {
        for (std::size_t a = 0; a < gltf_.animations.size(); ++a) {
            const tinygltf::Animation& source = gltf_.animations[a];
            const std::string clipName = CleanName(source.name, "animation " + std::to_string(a));
            const std::string what = "animation " + Quoted(source.name, a);
            if (std::find(out_.clipNames_.begin(), out_.clipNames_.end(), clipName) != out_.clipNames_.end())
                Fault(what + ": another animation has the same name");
            std::vector<AnimationTrack> tracks;
            std::set<std::pair<int, int>> animated;
            float length = 0.0f;
            for (std::size_t c = 0; c < source.channels.size(); ++c) {
                const tinygltf::AnimationChannel& channel = source.channels[c];
                const std::string at = what + " channel " + std::to_string(c);
                if (channel.target_path == "weights")
                    continue; // morph targets are not drawn
                AnimationProperty property;
                if (channel.target_path == "translation")
                    property = AnimationProperty::Position;
                else if (channel.target_path == "rotation")
                    property = AnimationProperty::Rotation;
                else if (channel.target_path == "scale")
                    property = AnimationProperty::Scale;
                else
                    Fault(at + ": target path '" + channel.target_path +
                          "' is none of translation, rotation, scale");
                if (channel.target_node < 0 ||
                    static_cast<std::size_t>(channel.target_node) >= gltf_.nodes.size())
                    Fault(at + ": target node " + std::to_string(channel.target_node) + " does not exist");
                const int node = engineIndex_[static_cast<std::size_t>(channel.target_node)];
                if (node < 0)
                    continue; // a node outside the scene is never built
                if (!animated.emplace(node, static_cast<int>(property)).second)
                    Fault(at + ": node " + std::to_string(channel.target_node) + " has its " +
                          channel.target_path + " animated twice");
                if (channel.sampler < 0 ||
                    static_cast<std::size_t>(channel.sampler) >= source.samplers.size())
                    Fault(at + ": sampler " + std::to_string(channel.sampler) + " does not exist");
                const tinygltf::AnimationSampler& sampler =
                    source.samplers[static_cast<std::size_t>(channel.sampler)];
                const Values times = Read(sampler.input, 1, {TINYGLTF_COMPONENT_TYPE_FLOAT}, at + " input");
                const int width = property == AnimationProperty::Rotation ? 4 : 3;
                const Values values =
                    Read(sampler.output, width,
                         {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE,
                          TINYGLTF_COMPONENT_TYPE_SHORT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                         at + " output");
                const bool cubic = sampler.interpolation == "CUBICSPLINE";
                const std::size_t perKey = cubic ? 3 : 1;
                if (values.count != times.count * perKey)
                    Fault(at + ": " + std::to_string(values.count) + " output values for " +
                          std::to_string(times.count) + " key times");
                AnimationTrack track;
                track.path = out_.paths_[static_cast<std::size_t>(node)];
                track.property = property;
                for (std::size_t k = 0; k < times.count; ++k) {
                    const float time = times.At(k)[0];
                    if (time < 0.0f || (k > 0 && time < track.times.back()) ||
                        time > AnimationClip::MaxLength)
                        Fault(at + ": key time " + std::to_string(time) + " at key " + std::to_string(k) +
                              " is negative, out of order or beyond " +
                              std::to_string(static_cast<int>(AnimationClip::MaxLength)) + " s");
                    // A cubic spline's keys hold in-tangent, value, out-tangent: the value is followed.
                    const float* v = values.At(k * perKey + (cubic ? 1 : 0));
                    PoseValue pose;
                    if (property == AnimationProperty::Rotation) {
                        Quaternion q(v[3], v[0], v[1], v[2]);
                        if (glm::length(q) < 1e-6f)
                            Fault(at + ": key " + std::to_string(k) + " is a zero quaternion");
                        pose.rotation = Mirror(glm::normalize(q));
                    } else {
                        const Vector3 vector(v[0], v[1], v[2]);
                        pose.vector = property == AnimationProperty::Position ? Mirror(vector) : vector;
                    }
                    track.times.push_back(time);
                    track.values.push_back(pose);
                }
                length = std::max(length, track.times.back());
                tracks.push_back(std::move(track));
            }
            if (tracks.size() > AnimationClip::MaxTracks)
                Fault(what + " animates " + std::to_string(tracks.size()) + " channels (at most " +
                      std::to_string(AnimationClip::MaxTracks) + " accepted)");
            bool loop = EndsWithLoop(clipName);
            if (source.extras.IsObject() && source.extras.Has("loop") && source.extras.Get("loop").IsBool())
                loop = source.extras.Get("loop").Get<bool>();
            // A clip of one pose still needs a length to play.
            out_.clips_.push_back(std::make_shared<const AnimationClip>(
                out_.name_ + "#" + clipName, std::max(length, 1.0f / 30.0f), loop, std::move(tracks)));
            out_.clipNames_.push_back(clipName);
        }
    }

    tinygltf::Model& gltf_;
    GltfModel& out_;
    std::vector<int> imageOfTexture_;
    std::vector<std::vector<Matrix4>> bindPoses_;
    std::map<std::tuple<int, std::size_t, int>, int> madeMeshes_;
    std::vector<int> engineIndex_;
};

std::shared_ptr<const GltfModel> GltfModel::Parse(std::span<const std::uint8_t> bytes,
                                                  const std::string& name, const std::string& folder,
                                                  std::string& error) {
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = name + ": the file is too long";
        return nullptr;
    }
    FileAccess access;
    if (!folder.empty()) {
        std::error_code ignored;
        access.folder = fs::weakly_canonical(folder, ignored).string();
        if (!access.folder.empty() && access.folder.back() != '/')
            access.folder += '/';
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(&KeepImage, nullptr);
    loader.SetFsCallbacks({&Exists, &Expand, &ReadWhole, &WriteWhole, &access});
    tinygltf::Model gltf;
    std::string parseError, warning;
    const bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
    if (NestsTooDeep(JsonTextOf(bytes, binary))) {
        error = name + ": not a glTF 2.0 model: its JSON nests deeper than " + std::to_string(kMaxJsonDepth) +
                " levels";
        return nullptr;
    }
    bool parsed = false;
    try {
        parsed = binary ? loader.LoadBinaryFromMemory(&gltf, &parseError, &warning, bytes.data(),
                                                      static_cast<unsigned int>(bytes.size()), folder)
                        : loader.LoadASCIIFromString(&gltf, &parseError, &warning,
                                                     reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<unsigned int>(bytes.size()), folder);
    } catch (const std::exception& failure) {
        parseError = failure.what();
        parsed = false;
    }
    if (!parsed) {
        while (!parseError.empty() && (parseError.back() == '\n' || parseError.back() == ' '))
            parseError.pop_back();
        std::replace(parseError.begin(), parseError.end(), '\n', ';');
        error =
            name + ": not a glTF 2.0 model: " + (parseError.empty() ? std::string("unreadable") : parseError);
        return nullptr;
    }
    auto model = std::make_shared<GltfModel>();
    model->name_ = name;
    model->rootName_ = CleanName(fs::path(name.substr(0, name.find('#'))).stem().string(), "Model");
    try {
        GltfReader(gltf, *model).Run();
    } catch (const GltfFault& fault) {
        error = name + ": " + fault.message;
        return nullptr;
    }
    return model;
}

std::shared_ptr<const GltfModel> GltfModel::Read(const std::string& name, const std::string& file,
                                                 std::string& error) {
    // Mapped rather than read: a model holds megabytes of images, and a buffer read into would be
    // zeroed, filled and then copied again by the parser.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        error = name + ": cannot be read";
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        error = name + ": cannot be read";
        return nullptr;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(mapped), mapped ? size : 0);
    auto model = Parse(bytes, name, fs::path(file).parent_path().string(), error);
    if (mapped)
        ::munmap(mapped, size);
    return model;
}

std::shared_ptr<const AnimationClip> GltfModel::FindClip(std::string_view animation) const {
    for (std::size_t i = 0; i < clipNames_.size(); ++i)
        if (clipNames_[i] == animation)
            return clips_[i];
    return nullptr;
}

GameObject& GltfModel::Build(World& world, std::vector<std::unique_ptr<GameObject>>& objects) const {
    auto made = world.CreateDetachedObject(rootName_);
    GameObject& root = *made;
    objects.push_back(std::move(made));
    std::vector<GameObject*> built(nodes_.size(), nullptr);
    auto addPart = [&](GameObject& object, const Node& node, const Node::Part& part) {
        Material* material = part.material >= 0 ? materials_[static_cast<std::size_t>(part.material)].get()
                                                : defaultMaterial_.get();
        Mesh* mesh = meshes_[static_cast<std::size_t>(part.mesh)].get();
        if (node.skin >= 0) {
            auto& renderer = object.AddComponent<SkinnedMeshRenderer>();
            renderer.sharedMesh = mesh;
            renderer.SetSharedMaterial(material);
            // Joints come before or after the skinned node; they are bound once all are built.
            (void)renderer;
        } else {
            object.AddComponent<MeshFilter>().mesh = mesh;
            object.AddComponent<MeshRenderer>().SetSharedMaterial(material);
        }
    };
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        auto object = world.CreateDetachedObject(node.name);
        GameObject& here = *object;
        objects.push_back(std::move(object));
        built[i] = &here;
        Transform& transform = here.GetTransform();
        transform.SetParent(node.parent < 0 ? &root.GetTransform()
                                            : &built[static_cast<std::size_t>(node.parent)]->GetTransform(),
                            false);
        transform.SetLocalPosition(node.position);
        transform.SetLocalRotation(node.rotation);
        transform.SetLocalScale(node.scale);
        for (std::size_t p = 0; p < node.parts.size(); ++p) {
            if (p == 0) {
                addPart(here, node, node.parts[p]);
                continue;
            }
            auto extra = world.CreateDetachedObject(node.name + " #" + std::to_string(p + 1));
            extra->GetTransform().SetParent(&transform, false);
            addPart(*extra, node, node.parts[p]);
            objects.push_back(std::move(extra));
        }
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].skin < 0)
            continue;
        std::vector<Ref<Transform>> bones;
        for (int joint : skins_[static_cast<std::size_t>(nodes_[i].skin)].joints)
            bones.emplace_back(&built[static_cast<std::size_t>(joint)]->GetTransform());
        auto assign = [&](GameObject& object) {
            if (auto* renderer = object.GetComponent<SkinnedMeshRenderer>())
                renderer->bones = bones;
        };
        assign(*built[i]);
        for (Transform* child : built[i]->GetTransform().Children())
            if (child->GetGameObject().Name().starts_with(nodes_[i].name + " #"))
                assign(child->GetGameObject());
    }
    return root;
}

std::shared_ptr<const AnimationClip> ReadModelClip(AssetCache& assets, const std::string& name,
                                                   std::string& error) {
    const std::size_t hash = name.find('#');
    if (hash == std::string::npos || hash + 1 == name.size()) {
        error = name + ": a clip of a model is named \"<model file>#<animation>\"";
        return nullptr;
    }
    std::shared_ptr<const GltfModel> model = assets.Load<GltfModel>(name.substr(0, hash), error);
    if (!model)
        return nullptr;
    if (auto clip = model->FindClip(std::string_view(name).substr(hash + 1)))
        return clip;
    std::string known;
    for (const auto& clip : model->Clips())
        known += (known.empty() ? "" : ", ") + clip->Path().substr(clip->Path().find('#') + 1);
    error = name.substr(0, hash) + ": no animation '" + name.substr(hash + 1) + "' (it has " +
            (known.empty() ? std::string("none") : known) + ")";
    return nullptr;
}

} // namespace bl
