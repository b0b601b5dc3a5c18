// glTF models (.glb and .gltf): each input is read as a model file; each read ends in a model
// whose every index is in range, or in one error that names the file.
#include "FuzzSupport.h"

#include "engine/render/GltfModel.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "a model that was accepted is broken: %s\n", what);
    std::abort();
}

/// What the renderer and the template builder rely on once a model is accepted.
void CheckModel(const bl::GltfModel& model) {
    const auto& nodes = model.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].parent >= static_cast<int>(i))
            Broken("a node comes before its parent");
        for (const auto& part : nodes[i].parts)
            if (part.mesh < 0 || static_cast<std::size_t>(part.mesh) >= model.Meshes().size() ||
                part.material >= static_cast<int>(model.Materials().size()))
                Broken("a node draws a mesh or material that is not there");
        if (nodes[i].skin >= static_cast<int>(model.Skins().size()))
            Broken("a node names a skin that is not there");
    }
    for (const auto& skin : model.Skins())
        for (int joint : skin.joints)
            if (joint < 0 || static_cast<std::size_t>(joint) >= nodes.size())
                Broken("a joint is not a node");
    for (const auto& mesh : model.Meshes()) {
        for (std::uint32_t index : mesh->Indices())
            if (index >= mesh->Vertices().size())
                Broken("an index beyond the vertices");
        for (const auto& bones : mesh->BoneIndices())
            for (std::uint16_t bone : bones)
                if (bone >= mesh->BindPoses().size())
                    Broken("a vertex names a bone beyond the skin");
    }
    for (const auto& clip : model.Clips())
        for (std::size_t track = 0; track < clip->Tracks().size(); ++track) {
            clip->Sample(track, 0.0f);
            clip->Sample(track, clip->Length() * 0.5f);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = "models/fuzz.glb";
    std::string error;
    // No folder: a fuzzed model reads no other file.
    auto model = bl::GltfModel::Parse(std::span<const std::uint8_t>(data, size), path, "", error);
    if (!model && std::getenv("BLACKLIGHT_FUZZ_LOG"))
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!model && !error.starts_with(path + ": ")) {
        std::fprintf(stderr, "refusal that does not name %s: %s\n", path.c_str(), error.c_str());
        std::abort();
    }
    if (model)
        CheckModel(*model);
    bl::fuzz::CheckRefused(model != nullptr, "the model");
    return 0;
}
