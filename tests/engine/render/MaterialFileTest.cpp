/*
 * Checks how JSON material descriptions are read, refused and turned into materials. A test writes
 * descriptions and images into a temporary folder and loads them through a world's AssetCache,
 * which keeps one shared MaterialFile per path and counts its reads. CreateMaterial then makes a
 * new Material from that shared description on each call, and a scene's renderers get theirs from
 * it too. The folder is declared before any world in each test, so it outlives the caches that
 * read from it.
 */
#include "engine/render/MaterialFile.h"

#include "engine/core/SceneFile.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Texture.h"
#include "support/GltfFixtures.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;
using testing::TestWorld;

/// An assets folder of the test's own, with scenes/ and materials/, for a world to read from.
struct MaterialAssets {
    fs::path root;
    // A folder left by an earlier run with the same process id is cleared first. The three
    // subfolders are made here because Write and WriteImage create none, and an ofstream cannot
    // open a file in a folder that does not exist.
    MaterialAssets() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("blacklight-material-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "materials");
        fs::create_directories(root / "textures");
    }
    ~MaterialAssets() { fs::remove_all(root); }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    /// A 2 x 1 PNG: a red pixel, then a half-transparent white one.
    void WriteImage(const std::string& relative) const {
        // Two pixels of four bytes make the 8 values given here. The second has full colour at
        // partial alpha, so colours multiplied by alpha on the way would show up as 128 instead of
        // 255.
        const std::vector<std::uint8_t> png = testing::EncodePng(2, 1, {255, 0, 0, 255, 255, 255, 255, 128});
        // The length is passed explicitly because PNG data contains zero bytes, and binary mode
        // keeps its line-feed bytes unchanged.
        std::ofstream(root / relative, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                static_cast<std::streamsize>(png.size()));
    }
};

TEST(MaterialFile, LoadsOnceAndMakesAMaterialPerCall) {
    MaterialAssets assets;
    // The first colour has three numbers and the second four, to cover both forms: a missing alpha
    // becomes 1, a given one such as 0.5 is kept.
    assets.Write("materials/Plaster.json", R"({ "shader": "Blacklight/Lit",
        "colors": { "_BaseColor": [0.8, 0.7, 0.6], "_EmissionColor": [0, 0, 0, 0.5] },
        "floats": { "_Smoothness": 0.2 } })");
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(assets.root.string());
    std::string error;
    auto plaster = cache.Load<MaterialFile>("materials/Plaster.json", error);
    ASSERT_NE(plaster, nullptr) << error;
    EXPECT_EQ(plaster->Path(), "materials/Plaster.json");
    EXPECT_EQ(plaster->Name(), "Plaster") << "named after the file without a name field";
    EXPECT_EQ(plaster->ShaderName(), "Blacklight/Lit");
    // The path is reduced to its plain form before the lookup, so the extra ./ finds the same
    // entry. Equal pointers and a read count still at 1 show that the file was not opened again.
    EXPECT_EQ(cache.Load<MaterialFile>("materials/./Plaster.json", error), plaster) << "read once and shared";
    EXPECT_EQ(cache.Reads(), 1u);

    // Two calls must give two objects, so that changing a property on one material leaves the
    // other and the description as they were.
    Material* a = plaster->CreateMaterial(test.world());
    Material* b = plaster->CreateMaterial(test.world());
    ASSERT_NE(a, b);
    EXPECT_EQ(a->Name(), "Plaster");
    EXPECT_EQ(a->GetShader(), Shader::Find(shaders::Lit));
    EXPECT_EQ(a->GetColor(Shader::PropertyToId("_BaseColor")), Color(0.8f, 0.7f, 0.6f, 1.0f));
    EXPECT_EQ(a->GetColor(Shader::PropertyToId("_EmissionColor")), Color(0, 0, 0, 0.5f));
    EXPECT_FLOAT_EQ(a->GetFloat(Shader::PropertyToId("_Smoothness")), 0.2f);
    // The description does not mention _Metallic, so this value can come only from the shader.
    EXPECT_FLOAT_EQ(a->GetFloat(Shader::PropertyToId("_Metallic")), 0.0f)
        << "the rest at the shader's defaults";
}

TEST(MaterialFile, TexturesAreReadThroughTheCacheAndSetOnEveryMaterialMade) {
    MaterialAssets assets;
    assets.WriteImage("textures/ink.png");
    assets.Write("materials/Ink.json", R"({ "shader": "Custom/UV Reveal",
        "textures": { "_BaseMap": "textures/ink.png" }, "floats": { "_Reveal": 1 } })");
    // The same image is named three times here, once with a ./ in its path, and once more in
    // Ink.json. All four must end in one cache entry.
    assets.Write("materials/Wall.json", R"({ "shader": "Blacklight/Lit",
        "textures": { "_BaseMap": "textures/./ink.png", "_BumpMap": "textures/ink.png",
                      "_EmissionMap": "textures/ink.png" } })");
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(assets.root.string());
    std::string error;
    auto ink = cache.Load<MaterialFile>("materials/Ink.json", error);
    ASSERT_NE(ink, nullptr) << error;
    auto wall = cache.Load<MaterialFile>("materials/Wall.json", error);
    ASSERT_NE(wall, nullptr) << error;
    // Find looks only at what the cache already holds and reads nothing, so a result here proves
    // that loading the materials brought the image in.
    const std::shared_ptr<const Texture> image = cache.Find<Texture>("textures/ink.png");
    ASSERT_NE(image, nullptr) << "the image is in the cache";
    // The three reads are Ink.json, Wall.json and the image. A second read under the ./ spelling
    // would make it 4.
    EXPECT_EQ(cache.Reads(), 3u) << "one image read once for both files";
    ASSERT_EQ(ink->Textures().size(), 1u);
    EXPECT_EQ(ink->Textures()[0].first, "_BaseMap");
    EXPECT_EQ(ink->Textures()[0].second, image);
    EXPECT_EQ(image->Width(), 2);
    // Pixels come back as four bytes each in the order red, green, blue, alpha, with the white
    // pixel still at 255 beside its alpha of 128.
    EXPECT_EQ(image->Pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 128}));

    // Comparing raw pointers shows that a material refers to the cached texture itself and not to
    // a copy.
    Material* made = ink->CreateMaterial(test.world());
    EXPECT_EQ(made->GetTexture(Shader::PropertyToId("_BaseMap")), image.get());
    EXPECT_FLOAT_EQ(made->GetFloat(Shader::PropertyToId("_Reveal")), 1.0f);
    Material* lit = wall->CreateMaterial(test.world());
    // The loop variable goes into the message because a failure would otherwise not tell which of
    // the three maps was wrong.
    for (const char* map : {"_BaseMap", "_BumpMap", "_EmissionMap"})
        EXPECT_EQ(lit->GetTexture(Shader::PropertyToId(map)), image.get()) << map;
    EXPECT_EQ(lit->GetTexture(Shader::PropertyToId("_MetallicGlossMap")), nullptr) << "a map not named stays empty";
}

TEST(MaterialFile, EachWorldReadsItsOwnDescription) {
    MaterialAssets assets;
    assets.Write("materials/Plaster.json", R"({ "shader": "Blacklight/Lit" })");
    TestWorld first;
    TestWorld second;
    first.world().Assets().SetFolder(assets.root.string());
    second.world().Assets().SetFolder(assets.root.string());
    std::string error;
    auto a = first.world().Assets().Load<MaterialFile>("materials/Plaster.json", error);
    ASSERT_NE(a, nullptr) << error;
    // Asked after the first world has loaded the file and before the second does. In the other
    // order the second world's own load would hide a cache shared between them.
    EXPECT_EQ(second.world().Assets().Find<MaterialFile>("materials/Plaster.json"), nullptr)
        << "one world's load fills no other world's cache";
    auto b = second.world().Assets().Load<MaterialFile>("materials/Plaster.json", error);
    ASSERT_NE(b, nullptr) << error;
    // Both worlds read the same file, yet the descriptions are separate objects and each cache
    // counts one read of its own.
    EXPECT_NE(a, b);
    EXPECT_EQ(first.world().Assets().Reads(), 1u);
    EXPECT_EQ(second.world().Assets().Reads(), 1u);
}

TEST(MaterialFile, RefusesBadFilesNamingTheFileAndTheField) {
    MaterialAssets assets;
    TestWorld test;
    AssetCache& cache = test.world().Assets();
    cache.SetFolder(assets.root.string());
    // One description with the part of the error it must cause. The loop also demands the file's
    // path in the message, so a fragment need not repeat it.
    struct Case {
        const char* text; // nullptr: no file
        const char* fragment;
    };
    // The cases go from the file as a whole to single fields. A property must match in kind as
    // well as name: _Smoothness exists in the Lit shader but is refused as a colour. It must also
    // belong to the shader named: _BumpMap works with Lit and is refused for UV Reveal. Paths that
    // leave the assets folder get a message of their own, different from that for a missing file.
    const Case cases[] = {
        {nullptr, "'materials/Case.json' not found in the assets folder"},
        {"{ not json", "is not valid JSON"},
        {"[1, 2]", "a material file is an object"},
        {R"({ "colors": {} })", "field 'shader': expected the name of a shader"},
        {R"({ "shader": "Nowhere/Shader" })", "field 'shader': no shader is named 'Nowhere/Shader'"},
        {R"({ "shader": "Blacklight/Lit", "colour": {} })", "field 'colour': unknown field"},
        {R"({ "shader": "Blacklight/Lit", "name": 3 })", "field 'name': expected a string"},
        {R"({ "shader": "Blacklight/Lit", "colors": { "_Glow": [1, 1, 1] } })",
         "field 'colors._Glow': the shader 'Blacklight/Lit' has no colour property of that name"},
        {R"({ "shader": "Blacklight/Lit", "colors": { "_Smoothness": [1, 1, 1] } })",
         "field 'colors._Smoothness': the shader 'Blacklight/Lit' has no colour property"},
        {R"({ "shader": "Blacklight/Lit", "colors": { "_BaseColor": [1, 1] } })",
         "field 'colors._BaseColor': expected [r, g, b] or [r, g, b, a] numbers"},
        {R"({ "shader": "Blacklight/Lit", "floats": { "_BaseColor": 1 } })",
         "field 'floats._BaseColor': the shader 'Blacklight/Lit' has no float property"},
        {R"({ "shader": "Blacklight/Lit", "floats": { "_Smoothness": "shiny" } })",
         "field 'floats._Smoothness': expected a number"},
        {R"({ "shader": "Blacklight/Lit", "textures": ["textures/good.png"] })",
         "field 'textures': expected an object"},
        {R"({ "shader": "Custom/UV Reveal", "textures": { "_BumpMap": "textures/good.png" } })",
         "field 'textures._BumpMap': the shader 'Custom/UV Reveal' has no texture property"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseColor": "textures/good.png" } })",
         "field 'textures._BaseColor': the shader 'Blacklight/Lit' has no texture property"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": 7 } })",
         "field 'textures._BaseMap': expected the path of a PNG or JPEG image"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": "textures/missing.png" } })",
         "field 'textures._BaseMap': 'textures/missing.png' not found in the assets folder"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": "textures/bad.png" } })",
         "field 'textures._BaseMap': textures/bad.png: not a PNG or JPEG image"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": "../good.png" } })",
         "field 'textures._BaseMap': '../good.png' is not a path below the assets folder"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": "/tmp/good.png" } })",
         "field 'textures._BaseMap': '/tmp/good.png' is not a path below the assets folder"},
        {R"({ "shader": "Blacklight/Lit", "textures": { "_BaseMap": "materials/Case.json" } })",
         "field 'textures._BaseMap': no loader reads 'materials/Case.json'"},
    };
    // This image really exists, so a case that names it fails because of the field and not because
    // of a missing file.
    assets.WriteImage("textures/good.png");
    // The extension is right and the content is not, so the refusal has to come from reading the
    // bytes.
    assets.Write("textures/bad.png", "plain words, not an image");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        // All cases use one path, so the cache and the file are both reset before each. Otherwise
        // a case could meet what the one before it left.
        cache.Clear();
        // Removing a file that is not there is no error for fs::remove, which matters in the first
        // pass and after a case without a file.
        fs::remove(assets.root / "materials" / "Case.json");
        if (c.text)
            assets.Write("materials/Case.json", c.text);
        // A new string for each case, so a message from the previous one cannot satisfy the
        // searches below.
        std::string error;
        EXPECT_EQ(cache.Load<MaterialFile>("materials/Case.json", error), nullptr);
        EXPECT_NE(error.find("materials/Case.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    std::string error;
    // The rule about staying below the assets folder holds for the description's own path too, not
    // just for the textures it names.
    EXPECT_EQ(cache.Load<MaterialFile>("../outside.json", error), nullptr);
    EXPECT_NE(error.find("not a path below the assets folder"), std::string::npos) << error;
}

TEST(MaterialFile, SceneRenderersGetTheirOwnMaterialAndFiltersTheirPrimitive) {
    MaterialAssets assets;
    // The name field is given here, whereas the first test leaves it out and gets the name of the
    // file.
    assets.Write("materials/Chalk.json", R"({ "name": "Chalk", "shader": "Blacklight/Sprite",
        "colors": { "_Color": [0.9, 0.9, 0.9, 1] } })");
    // A and B use the same description, which shows what renderers share and what they do not. B's
    // filter names no primitive, to show that its mesh then stays empty.
    assets.Write("scenes/Room.json", R"({ "objects": [
        { "name": "A", "transform": { "position": [1, 2, 3], "scale": [2, 2, 2] }, "components": [
            { "type": "MeshFilter", "fields": { "primitive": "Quad" } },
            { "type": "MeshRenderer", "fields": { "material": "materials/Chalk.json" } } ] },
        { "name": "B", "components": [
            { "type": "MeshFilter" },
            { "type": "MeshRenderer", "fields": { "material": "materials/Chalk.json" } } ] } ] })");
    TestWorld test;
    InstallSceneFiles(test.world(), assets.root.string());
    std::string error;
    // The scene is asked for by its bare name; the installed scene files turn Room into
    // scenes/Room.json.
    ASSERT_TRUE(test.world().Scenes().LoadSceneNow("Room", &error)) << error;
    GameObject* a = test.world().Find("A");
    GameObject* b = test.world().Find("B");
    ASSERT_TRUE(a && b);
    auto* rendererA = a->GetComponent<MeshRenderer>();
    auto* rendererB = b->GetComponent<MeshRenderer>();
    ASSERT_NE(rendererA->SharedMaterial(), nullptr);
    ASSERT_NE(rendererB->SharedMaterial(), nullptr);
    EXPECT_NE(rendererA->SharedMaterial(), rendererB->SharedMaterial()) << "each renderer its own";
    EXPECT_EQ(rendererA->SharedMaterial()->Name(), "Chalk");
    EXPECT_EQ(rendererA->SharedMaterial()->GetColor(), Color(0.9f, 0.9f, 0.9f, 1.0f));
    // The renderers hold the same MaterialFile but different Material objects: the description is
    // shared, and what was made from it is not.
    EXPECT_EQ(rendererA->material, rendererB->material);
    // Read through the type registry, the field gives back the path it was set from, so the
    // reference survives as text after loading.
    EXPECT_EQ(TypeRegistry::Get().TypeOf(*rendererA)->FindField("material")->getValue(*rendererA).AsString(),
              "materials/Chalk.json");

    // The address is compared, so the filter must use the mesh that RenderAssets keeps for quads
    // and not one built for it.
    EXPECT_EQ(a->GetComponent<MeshFilter>()->mesh.Get(),
              &test.world().System<RenderAssets>().PrimitiveMesh(PrimitiveType::Quad));
    EXPECT_EQ(b->GetComponent<MeshFilter>()->mesh.Get(), nullptr);
    EXPECT_EQ(rendererA->WorldBounds().center, Vector3(1, 2, 3));
    // Extents are half sizes. The quad reaches 0.5 from its centre in x and y, and the scale of 2
    // makes that 1; it is flat, so z stays 0 at any scale.
    EXPECT_EQ(rendererA->WorldBounds().extents, Vector3(1, 1, 0));

    // Taken before the object is destroyed, because rendererA must not be used after that. A Ref
    // tests false once its target is gone, where a raw pointer would dangle.
    const Ref<Material> made = rendererA->SharedMaterial();
    test.world().Destroy(a);
    // The check waits for a step after Destroy, so the removal of the object and its components
    // has been carried out by then.
    test.Step();
    EXPECT_FALSE(made) << "the material made for a renderer goes with it";
}

// The material file is never written. The error must lead from the object through the field to the
// path, so that someone editing the scene can find the entry.
TEST(MaterialFile, SceneNamingABadMaterialDoesNotLoad) {
    MaterialAssets assets;
    assets.Write("scenes/Room.json", R"({ "objects": [ { "name": "Wall", "components": [
        { "type": "MeshRenderer", "fields": { "material": "materials/Missing.json" } } ] } ] })");
    TestWorld test;
    InstallSceneFiles(test.world(), assets.root.string());
    std::string error;
    EXPECT_FALSE(test.world().Scenes().LoadSceneNow("Room", &error));
    EXPECT_NE(error.find("Wall"), std::string::npos) << error;
    EXPECT_NE(error.find("material"), std::string::npos) << error;
    EXPECT_NE(error.find("materials/Missing.json"), std::string::npos) << error;
    // A scene that fails to load leaves nothing in the world, not even the object whose only fault
    // is its material.
    EXPECT_EQ(test.world().Find("Wall"), nullptr);
}

} // namespace
} // namespace bl
