/*
 * Writes small glTF files into a temporary folder, loads them through a world's asset cache and
 * checks what comes out: meshes in the engine's axes, materials, object templates, clips and error
 * messages. A test writes its files first, then points a TestWorld at the folder and loads, either
 * directly or by way of a scene that names the model as a template. BuildSceneFile returns loose
 * objects, which Adopt then moves into the world. The folder is declared before the world in each
 * test, so the world is destroyed while its files still exist.
 */
#include "engine/render/GltfModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/GltfFixtures.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace bl {
namespace {

namespace fs = std::filesystem;

/// A fresh assets folder for one test, removed after it.
struct TempAssets {
    // The process id and the test's name go into the folder's name, so tests run at once in
    // separate processes do not share files. Two instances alive together in one test would get
    // the same folder.
    fs::path folder =
        fs::temp_directory_path() / ("blacklight-gltf-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempAssets() { fs::create_directories(folder); }
    ~TempAssets() { fs::remove_all(folder); }
    // An ofstream creates no folders, so the parent is made first. The stream is a temporary that
    // closes at the end of its statement, so the file is complete before a load follows.
    void Write(const std::string& name, const std::string& text) const {
        fs::create_directories((folder / name).parent_path());
        std::ofstream(folder / name, std::ios::binary) << text;
    }
};

// Pixels are appended row by row, four bytes each: a size of 8 gives 8 * 8 * 4 = 256 bytes.
std::vector<std::uint8_t> Checker(int size) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixel (0, 0) has the even sum 0 and gets 20, its neighbour (1, 0) has 1 and gets
            // 230. Their red values are bytes 0 and 4 of the result.
            const std::uint8_t v = (x + y) % 2 ? 230 : 20;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    return rgba;
}

TEST(GltfModel, ReadsATexturedMeshIntoTheEngineAxesWithItsMaterial) {
    TempAssets assets;
    testing::TexturedWall(testing::EncodePng(8, 8, Checker(8))).Save(assets.folder / "models/wall.gltf");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::string error;
    auto model = w.world().Assets().Load<GltfModel>("models/wall.gltf", error);
    ASSERT_NE(model, nullptr) << error;

    // The counts are asserted, not merely expected, because the lines below index into these
    // arrays and a failed ASSERT ends the test before they run.
    ASSERT_EQ(model->Meshes().size(), 1u);
    const Mesh& mesh = *model->Meshes()[0];
    ASSERT_EQ(mesh.Vertices().size(), 4u);
    // Mirroring a single axis turns glTF's right-handed space into a left-handed one. It also
    // reverses how triangles wind, which is why the index order is checked further down.
    EXPECT_EQ(mesh.Vertices()[0], Vector3(-1, -1, 0)) << "x is mirrored";
    EXPECT_EQ(mesh.Normals()[0], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.Uv()[0], Vector2(0, 0)) << "v runs up";
    EXPECT_EQ(mesh.Uv()[2], Vector2(1, 1));
    ASSERT_EQ(mesh.Tangents().size(), 4u) << "tangents are made where the file has none";
    // The absolute value pins the tangent to the x axis and leaves its direction along it open.
    EXPECT_NEAR(std::abs(mesh.Tangents()[0].x), 1.0f, 1e-5f);
    // The first triangle, seen from the camera at -z, winds clockwise (the engine's front).
    const Vector3 a = mesh.Vertices()[mesh.Indices()[0]], b = mesh.Vertices()[mesh.Indices()[1]],
                  c = mesh.Vertices()[mesh.Indices()[2]];
    // The sign of z tells the turn. With b above a and c to its right, (0, 1, 0) x (1, 0, 0) = (0,
    // 0, -1), which is clockwise for an eye at -z with x to its right.
    EXPECT_LT(glm::cross(b - a, c - a).z, 0.0f);

    ASSERT_EQ(model->Materials().size(), 1u);
    const Material& material = *model->Materials()[0];
    EXPECT_EQ(material.Name(), "Wall");
    EXPECT_NEAR(material.GetFloat(Shader::PropertyToId("_Smoothness")), 0.25f, 1e-6f);
    const Texture* texture = material.GetTexture(Shader::PropertyToId("_BaseMap"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 8);
    EXPECT_EQ(texture->Height(), 8);
    // The load reads the image's header only; the pixels come with the first upload.
    EXPECT_FALSE(texture->Decoded());
    // Pixels() below is what decodes, even on a const texture, while Width() and Height() above
    // must not. Calling Pixels() before these two checks would make them fail.
    EXPECT_LT(texture->HeldBytes(), 8u * 8u * 4u);
    ASSERT_EQ(texture->Pixels().size(), 8u * 8u * 4u);
    EXPECT_TRUE(texture->Decoded());
    EXPECT_EQ(texture->HeldBytes(), 8u * 8u * 4u);
    // These two bytes also catch an image read upside down: it would begin with pixel (0, 7),
    // whose sum 7 is odd, and give 230 here.
    EXPECT_EQ(texture->Pixels()[0], 20);
    EXPECT_EQ(texture->Pixels()[4], 230);
}

TEST(GltfModel, IsATemplateWhoseJointsTheSceneOverridesAndWhoseClipsControllersPlayByName) {
    TempAssets assets;
    testing::SkinnedStrip().Save(assets.folder / "models/figure.gltf");
    // The part after # picks one animation of the model by its name.
    assets.Write("animation/figure.controller.json",
                 R"({ "states": [ { "name": "Bend", "clip": "models/figure.gltf#BendLoop" } ] })");
    // Objects are named in two ways here. Override paths start at the instance, so an empty path
    // is its root and Figure a child. Object references in fields start from the scene, so they
    // begin with the instance's name, Crawler.
    assets.Write("scenes/room.json", R"({ "objects": [
        { "template": "models/figure.gltf", "name": "Crawler", "transform": { "position": [0, 0, 3] },
          "overrides": [
            { "path": "", "components": [ { "type": "Animator", "fields": {
                "runtimeAnimatorController": "animation/figure.controller.json",
                "hips": { "object": "Crawler/Root" }, "spine": { "object": "Crawler/Root/Middle" },
                "head": { "object": "Crawler/Root/Middle/Tip" } } } ] },
            { "path": "Figure", "components": [ { "type": "SkinnedMeshRenderer", "enabled": false } ] } ] } ] })");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    ASSERT_TRUE(BuildSceneFile(w.world(), (assets.folder / "scenes/room.json").string(), objects, error))
        << error;
    // Taken before the move below, which hands the vector's contents to the world. The object
    // itself stays where it is, so the pointer remains usable afterwards.
    GameObject* root = objects.front().get();
    w.world().Adopt(std::move(objects), w.world().Scenes().ActiveScene());

    EXPECT_EQ(root->Name(), "Crawler");
    EXPECT_EQ(root->GetTransform().Position(), Vector3(0, 0, 3));
    Transform* middle = root->GetTransform().Find("Root/Middle");
    ASSERT_NE(middle, nullptr);
    const auto* skinned =
        root->GetTransform().Find("Figure")->GetGameObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(skinned, nullptr);
    EXPECT_FALSE(skinned->Enabled()) << "the override set a field of the component the model made";
    ASSERT_EQ(skinned->bones.size(), 3u);
    EXPECT_EQ(skinned->bones[1].Get(), middle) << "bones are the joint objects";
    ASSERT_TRUE(skinned->sharedMesh->IsSkinned());

    const Animator* animator = root->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Spine), middle)
        << "the bone map points at glTF joints";
    EXPECT_EQ(animator->GetBoneTransform(HumanBodyBones::Head), middle->Find("Tip"));

    // Half a second into the clip the middle joint has turned 45 degrees (about -z: mirrored).
    w.StepSeconds(0.5);
    // glm::angle gives the size of the turn and leaves its direction to the axis. For 45 degrees
    // the quaternion's w is cos(22.5) = 0.924, and 2 * acos(0.924) is 45 again, so the sign needs
    // the separate check of the axis.
    const float angle = glm::degrees(glm::angle(middle->LocalRotation()));
    EXPECT_NEAR(angle, 45.0f, 3.0f);
    EXPECT_LT(glm::axis(middle->LocalRotation()).z, 0.0f);
    // The skin follows: the middle of the strip's top edge leans over by sin(45) and comes down.
    std::array<Matrix4, 3> matrices;
    // The caller provides the array and the return value says how many entries were filled, one
    // per bone. Index 2 is used below for the top of the strip.
    ASSERT_EQ(skinned->SkinMatrices(matrices), 3u);
    const auto& vertices = skinned->sharedMesh->Vertices();
    // Vertices 4 and 5 are the ends of the top edge, so half their sum is its middle. It sits one
    // unit above the middle joint, which is at y = 1. A turn of 45 degrees about -z takes it from
    // (0, 2) to (0.707, 1.707).
    const Vector3 tip = Vector3(matrices[2] * Vector4(0.5f * (vertices[4] + vertices[5]), 1.0f));
    // The expected place is computed from the measured angle, not from 45, so the tolerance of
    // 0.05 covers the skinning alone and not the 3 degrees allowed above.
    EXPECT_NEAR(tip.y, 1.0f + std::cos(glm::radians(angle)), 0.05f);
    EXPECT_NEAR(tip.x, std::sin(glm::radians(angle)), 0.05f);
}

TEST(GltfModel, ASceneOverridesTheMaterialOfAModelsPart) {
    TempAssets assets;
    testing::TexturedWall({}).Save(assets.folder / "models/wall.gltf");
    assets.Write("materials/red.json",
                 R"({ "shader": "Blacklight/Lit", "colors": { "_BaseColor": [1, 0, 0, 1] } })");
    // Both instances come from one model and only the first has an override, so the second shows
    // whether the change reached what they share. The first has no name either, which brings in
    // the name taken from the file.
    assets.Write("scenes/room.json", R"({ "objects": [ { "template": "models/wall.gltf", "overrides": [
        { "path": "Wall", "components": [ { "type": "MeshRenderer", "fields": { "material": "materials/red.json" } } ] } ] },
        { "template": "models/wall.gltf", "name": "Untouched" } ] })");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    ASSERT_TRUE(BuildSceneFile(w.world(), (assets.folder / "scenes/room.json").string(), objects, error))
        << error;
    GameObject* first = objects.front().get();
    w.world().Adopt(std::move(objects), w.world().Scenes().ActiveScene());
    EXPECT_EQ(first->Name(), "wall") << "an instance is named after the file";
    const auto* renderer = first->GetTransform().Find("Wall")->GetGameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    std::vector<MeshRenderer*> renderers;
    // GetComponent would return a renderer whether the override changed the existing one or added
    // another. Collecting them all tells the two apart.
    renderer->GetGameObject().GetComponents(renderers);
    ASSERT_EQ(renderers.size(), 1u) << "the override set, not added";
    EXPECT_EQ(renderer->SharedMaterial()->GetMainColor(), Color(1, 0, 0, 1));
    const GameObject* untouched = w.world().Find("Untouched");
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->GetTransform()
                  .Find("Wall")
                  ->GetGameObject()
                  .GetComponent<MeshRenderer>()
                  ->SharedMaterial()
                  ->Name(),
              "Wall")
        << "other instances keep the model's material";
}

// Wall exists and Frame does not, so the message has to give the full path and also the step at
// which the search stopped.
TEST(GltfModel, AnOverrideOfAnObjectTheModelLacksNamesThePath) {
    TempAssets assets;
    testing::TexturedWall({}).Save(assets.folder / "models/wall.gltf");
    assets.Write("scenes/room.json", R"({ "objects": [ { "template": "models/wall.gltf", "name": "Front",
        "overrides": [ { "path": "Wall/Frame", "active": false } ] } ] })");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    EXPECT_FALSE(BuildSceneFile(w.world(), (assets.folder / "scenes/room.json").string(), objects, error));
    EXPECT_TRUE(objects.empty());
    EXPECT_NE(error.find("object 'Front', field 'overrides': no object 'Wall/Frame' in the instance (no "
                         "'Frame' below 'Wall')"),
              std::string::npos)
        << error;
}

TEST(GltfModel, FieldsThatNameTemplatesAcceptAModelThatExists) {
    TempAssets assets;
    testing::TexturedWall({}).Save(assets.folder / "models/wall.gltf");
    testing::TestWorld w;
    // There is no SetFolder in this test: InstallSceneFiles gives the cache its folder as well.
    InstallSceneFiles(w.world(), assets.folder.string());
    std::string error;
    EXPECT_TRUE(TemplateExists(w.world(), "models/wall.gltf", error)) << error;
    EXPECT_FALSE(TemplateExists(w.world(), "models/door.glb", error));
    EXPECT_NE(error.find("'models/door.glb'"), std::string::npos) << error;
    GameObject* built = Instantiate(w.world(), "models/wall.gltf");
    ASSERT_NE(built, nullptr);
    EXPECT_NE(built->GetTransform().Find("Wall"), nullptr);
}

// One way to break a valid model. The name goes into the failure trace, spoil edits the parsed
// document in place, and expected is a part of the error text. A plain function pointer holds
// spoil, so its lambdas cannot capture anything.
struct Fault {
    const char* what;
    void (*spoil)(nlohmann::json& document);
    const char* expected;
};

TEST(GltfModel, RefusesAFaultyFileNamingItAndWhatIsWrongAndKeepsNothing) {
    // The expected numbers follow from the strip's 6 vertices. A position is three floats, 12
    // bytes, so view 0 holds 6 * 12 = 72 bytes and a count of 600 would need 7200. In the index
    // case 1.0f is 0x3F800000; read as little-endian halves it gives 0 at position 0 and 0x3F80 =
    // 16256 at position 1.
    const Fault faults[] = {
        {"accessor beyond its buffer view", [](nlohmann::json& d) { d["accessors"][0]["count"] = 600; },
         "accessor 0 reaches byte 7200 of buffer view 0, which holds 72"},
        {"missing buffer file", [](nlohmann::json& d) { d["buffers"][0]["uri"] = "missing.bin"; },
         "missing.bin"},
        {"buffer that does not exist", [](nlohmann::json& d) { d["bufferViews"][1]["buffer"] = 4; },
         "names buffer 4, which does not exist"},
        {"index out of range",
         // The weights' floats read as 16-bit indices: 1.0f holds 16256 in its upper half.
         [](nlohmann::json& d) { d["accessors"][2]["bufferView"] = 4; },
         "index 16256 at position 1 is beyond the 6 vertices"},
        {"joint index beyond the skin",
         [](nlohmann::json& d) {
             // Vertices store positions in this list, not node numbers. With two joints left only
             // 0 and 1 are valid, while the strip still has vertices that use 2.
             d["skins"][0]["joints"] = {1, 2};
         },
         "names joint 2, but skin 0 has 2 joints"},
        {"child that does not exist", [](nlohmann::json& d) { d["nodes"][1]["children"] = {9}; },
         "names child 9, which does not exist"},
        {"node with two parents",
         [](nlohmann::json& d) {
             // Node 3 is already the child of another node, so listing it here as well breaks the
             // rule that glTF nodes form trees.
             d["nodes"][1]["children"] = {2, 3};
         },
         "node 3 has more than one parent"},
        {"not glTF at all", [](nlohmann::json& d) { d = "junk"; }, "not a glTF 2.0 model"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        // Folder and world are made anew for each fault. The folder's name is the same every time,
        // which works because the previous one is removed at the end of its pass.
        TempAssets assets;
        testing::GltfWriter gltf = testing::SkinnedStrip();
        nlohmann::json document = nlohmann::json::parse(gltf.Text());
        fault.spoil(document);
        // The case that replaces the whole document still writes valid JSON, a quoted string, so
        // it must be refused for its shape and not for its syntax.
        assets.Write("models/bad.gltf", document.dump());
        testing::TestWorld w;
        w.world().Assets().SetFolder(assets.folder.string());
        // Counted before the load, so whatever the world holds already does not matter. The
        // comparison at the end catches a mesh, texture or material left behind by a load that
        // failed halfway.
        const std::size_t held = w.world().Assets().Count();
        std::string error;
        EXPECT_EQ(w.world().Assets().Load<GltfModel>("models/bad.gltf", error), nullptr);
        // A search backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the file's path.
        EXPECT_EQ(error.rfind("models/bad.gltf: ", 0), 0u) << error;
        EXPECT_NE(error.find(fault.expected), std::string::npos) << error;
        EXPECT_EQ(w.world().Assets().Count(), held) << "nothing of a faulty file is kept";
    }
}

TEST(GltfModel, RefusesANaNInAVertexAndASceneUsingTheFileLoadsNothing) {
    TempAssets assets;
    testing::GltfWriter gltf;
    // Nine floats make three positions, and the NaN is the x of the last, element 2. It has to go
    // in as binary data, since JSON has no way to write a NaN.
    const int positions = gltf.Floats({0, 0, 0, 1, 0, 0, std::nanf(""), 1, 0}, "VEC3");
    using Json = nlohmann::json;
    // A braced list whose items are all pairs starting with a string becomes a JSON object. Where
    // an array is wanted, Json::array says so.
    const Json primitive = {{"attributes", {{"POSITION", positions}}}};
    gltf.document["meshes"] = Json::array({Json{{"primitives", Json::array({primitive})}}});
    gltf.document["nodes"] = Json::array({Json{{"name", "Shard"}, {"mesh", 0}}});
    gltf.Save(assets.folder / "models/nan.gltf");
    // Before is a valid object listed ahead of the faulty one, so the empty result shows that
    // objects built earlier are dropped too.
    assets.Write("scenes/room.json", R"({ "objects": [ { "name": "Before" },
        { "template": "models/nan.gltf", "name": "Shard" } ] })");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::vector<std::unique_ptr<GameObject>> objects;
    std::string error;
    EXPECT_FALSE(BuildSceneFile(w.world(), (assets.folder / "scenes/room.json").string(), objects, error));
    EXPECT_TRUE(objects.empty());
    EXPECT_NE(error.find("object 'Shard'"), std::string::npos) << error;
    EXPECT_NE(
        error.find(
            "models/nan.gltf: mesh 0 primitive 0 POSITION: accessor 0: element 2 is not a finite number"),
        std::string::npos)
        << error;
}

TEST(GltfModel, AClipNameWithoutSuchAnAnimationSaysWhichTheModelHas) {
    TempAssets assets;
    testing::SkinnedStrip().Save(assets.folder / "models/figure.gltf");
    testing::TestWorld w;
    w.world().Assets().SetFolder(assets.folder.string());
    std::string error;
    // The whole message is compared, so both its wording and the list of the model's animations
    // are fixed here.
    EXPECT_EQ(w.world().Assets().Load<AnimationClip>("models/figure.gltf#Crawl", error), nullptr);
    EXPECT_EQ(error, "models/figure.gltf: no animation 'Crawl' (it has BendLoop)");
    auto clip = w.world().Assets().Load<AnimationClip>("models/figure.gltf#BendLoop", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_TRUE(clip->Loop()) << "a name ending in loop loops";
    EXPECT_FLOAT_EQ(clip->Length(), 1.0f);
    ASSERT_EQ(clip->Tracks().size(), 1u);
    // The path starts below the model's root and leaves out the root's own name, so a clip also
    // fits an instance that the scene calls something else, such as Crawler.
    EXPECT_EQ(clip->Tracks()[0].path, "Root/Middle");
}

} // namespace
} // namespace bl
