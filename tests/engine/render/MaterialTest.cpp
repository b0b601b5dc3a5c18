/*
 * Checks that a Material takes its properties from its shader, keeps what is written to it, and
 * counts every write in its change version. Each test builds its own TestWorld, creates its
 * materials in that world and reads them back through the property ids below. The rules under test
 * are that values and declared properties are separate things: a value may be held for a property
 * the shader does not declare, and it comes into use when a later shader declares it. Lifetime is
 * covered too, both of a material and of the shader and texture it refers to.
 */
#include "engine/render/Material.h"

#include "engine/render/RenderAssets.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>

using namespace bl;
using bl::testing::TestWorld;

namespace {
// These ids are set up during static initialization, so PropertyToId has to work with no TestWorld
// in existence.
const int Reveal = Shader::PropertyToId("_Reveal");
const int VisibleOnlyUnderUv = Shader::PropertyToId("_VisibleOnlyUnderUv");
const int BaseMap = Shader::PropertyToId("_BaseMap");
const int BaseColor = Shader::PropertyToId("_BaseColor");
const int MainTex = Shader::PropertyToId("_MainTex");
} // namespace

TEST(Material, StartsFromTheShaderDefaults) {
    TestWorld w;
    Material* material = Material::Create(w.world(), Shader::Find("Custom/UV Reveal"), "Surface");
    EXPECT_EQ(material->Name(), "Surface");
    EXPECT_EQ(material->GetShader(), Shader::Find("Custom/UV Reveal"));
    EXPECT_FLOAT_EQ(material->GetFloat(Reveal), 0.0f);
    // A default other than zero shows that the value was taken from the shader and not left over
    // from zeroed storage.
    EXPECT_FLOAT_EQ(material->GetFloat(VisibleOnlyUnderUv), 1.0f);
    EXPECT_EQ(material->GetColor(BaseColor), Color(1.0f));
    EXPECT_EQ(material->GetTexture(BaseMap), nullptr);
    EXPECT_EQ(material->GetTextureScale(BaseMap), Vector2(1, 1));
    EXPECT_EQ(material->GetTextureOffset(BaseMap), Vector2(0, 0));
}

TEST(Material, ReadsBackWhatIsWritten) {
    TestWorld w;
    Material* material = Material::Create(w.world(), Shader::Find("Custom/UV Reveal"));
    Texture* texture = Texture::Create(w.world(), "Wall", 256, 128);
    material->SetFloat(Reveal, 0.354f);
    material->SetColor(BaseColor, Color(0.1f, 0.2f, 0.3f, 0.4f));
    // The overload without an id writes another property than _BaseColor. The two colours differ
    // in every channel, so a write landing in the wrong one would show in the checks below.
    material->SetColor(Color(0.5f, 0.6f, 0.7f, 0.8f));
    material->SetTexture(BaseMap, texture);
    material->SetTextureScale(BaseMap, {2, 3});
    material->SetTextureOffset(BaseMap, {0.25f, 0.5f});

    EXPECT_FLOAT_EQ(material->GetFloat(Reveal), 0.354f);
    EXPECT_EQ(material->GetColor(BaseColor), Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(material->GetColor(Shader::PropertyToId("_Color")), Color(0.5f, 0.6f, 0.7f, 0.8f))
        << "the colour shortcut is \"_Color\"";
    EXPECT_EQ(material->GetColor(), Color(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(material->GetTexture(BaseMap), texture);
    EXPECT_EQ(material->GetTextureScale(BaseMap), Vector2(2, 3));
    EXPECT_EQ(material->GetTextureOffset(BaseMap), Vector2(0.25f, 0.5f));
    EXPECT_EQ(texture->Width(), 256);
    EXPECT_EQ(texture->Height(), 128);

    // The material's slot is not cleared first, so it is GetTexture that has to notice the texture
    // is gone. This comes last because the size checks above still use the texture.
    RenderAsset::DestroyImmediate(texture);
    EXPECT_EQ(material->GetTexture(BaseMap), nullptr) << "a destroyed texture reads as none";
}

TEST(Material, HasPropertyFollowsTheShaderNotTheWrites) {
    TestWorld w;
    Material* sprite = Material::Create(w.world(), Shader::Find(shaders::Sprite));
    EXPECT_TRUE(sprite->HasProperty("_Color"));
    EXPECT_TRUE(sprite->HasProperty(MainTex));
    EXPECT_FALSE(sprite->HasProperty(BaseMap));

    // Writing a property the sprite shader lacks stores the value for reading back, yet must not
    // make HasProperty true.
    sprite->SetFloat(Reveal, 0.5f);
    EXPECT_FLOAT_EQ(sprite->GetFloat(Reveal), 0.5f);
    EXPECT_FALSE(sprite->HasProperty(Reveal));
    EXPECT_EQ(sprite->GetColor(BaseColor), Color(0.0f)) << "an unknown colour reads as transparent black";

    // A null shader is accepted: the material exists but declares nothing, not even _Color.
    Material* bare = Material::Create(w.world(), nullptr);
    EXPECT_FALSE(bare->HasProperty("_Color"));
    EXPECT_EQ(bare->GetShader(), nullptr);
}

TEST(Material, CopyIsIndependentAndKeepsTheShader) {
    TestWorld w;
    Material* original = Material::Create(w.world(), Shader::Find("Custom/UV Reveal"), "Original");
    original->SetFloat(Reveal, 0.25f);
    // Set before the copy is made, so the check on the copy shows that the flag is carried over
    // with the values.
    original->SetDontSave(true);
    Material* copy = Material::CreateCopy(w.world(), *original);
    copy->SetFloat(Reveal, 0.75f);

    EXPECT_EQ(copy->Name(), "Original");
    EXPECT_EQ(copy->GetShader(), original->GetShader());
    EXPECT_TRUE(copy->DontSave());
    EXPECT_TRUE(copy->HasProperty(Reveal));
    EXPECT_FLOAT_EQ(original->GetFloat(Reveal), 0.25f);
    EXPECT_FLOAT_EQ(copy->GetFloat(Reveal), 0.75f);
}

TEST(Material, OutlivesItsShaderWithItsValues) {
    TestWorld w;
    ShaderLibraryScope restore;
    // The default of 0.5 is neither zero nor one, so reading it back after the shader is gone can
    // only come from this declaration.
    Shader::Register({"Test/Temporary", "", true, {{"_Level", ShaderPropertyKind::Float, 0, 0.5f}}});
    Material* material = Material::Create(w.world(), Shader::Find("Test/Temporary"));
    // The material is still using the shader here. Its shader must then read as null, while the
    // declared properties and their values stay with the material.
    Shader::Unregister("Test/Temporary");
    EXPECT_EQ(material->GetShader(), nullptr);
    EXPECT_TRUE(material->HasProperty("_Level"));
    EXPECT_FLOAT_EQ(material->GetFloat(Shader::PropertyToId("_Level")), 0.5f);
}

TEST(Material, DestroyReadsAsNoneAtOnceAndFreesAtFrameEnd) {
    TestWorld w;
    RenderAssets& assets = w.world().System<RenderAssets>();
    // The counts are compared with this starting value, so the test does not depend on the world
    // starting with no assets.
    const std::size_t before = assets.Count();
    Ref<Material> deferred = Material::Create(w.world(), Shader::Find(shaders::Sprite));
    Ref<Material> immediate = Material::Create(w.world(), Shader::Find(shaders::Sprite));
    EXPECT_EQ(assets.Count(), before + 2);

    // Both ways of destroying empty the Ref at once and differ only in the count: from before + 2,
    // the immediate one brings it to before + 1, and the deferred one brings it to before during
    // Step.
    RenderAsset::Destroy(deferred.Get());
    EXPECT_FALSE(deferred);
    RenderAsset::DestroyImmediate(immediate.Get());
    EXPECT_FALSE(immediate);
    EXPECT_EQ(assets.Count(), before + 1) << "the deferred one is held to the end of the frame";
    // Null is accepted, and the count after the step shows that it removed nothing extra.
    RenderAsset::Destroy(nullptr);
    w.Step();
    EXPECT_EQ(assets.Count(), before);
}

TEST(Material, ChangeVersionGrowsOnEveryWriteNotOnReads) {
    TestWorld w;
    Material* material = Material::Create(w.world(), Shader::Find(shaders::UVReveal));
    Texture* texture = Texture::Create(w.world(), "Noise", 4, 4);
    struct Case {
        const char* name;
        std::function<void(Material&)> write;
    };
    // The rows run in order on one material, so each starts from what the row above left. That is
    // what makes the second row write an equal value and the removal row clear a texture that is
    // really set.
    const Case cases[] = {
        {"float", [](Material& m) { m.SetFloat(Reveal, 0.5f); }},
        {"same float again", [](Material& m) { m.SetFloat(Reveal, 0.5f); }},
        {"colour", [](Material& m) { m.SetColor(BaseColor, Color(1, 0, 0, 1)); }},
        {"undeclared property", [](Material& m) { m.SetFloat(Shader::PropertyToId("_NotDeclared"), 1.0f); }},
        {"texture", [&](Material& m) { m.SetTexture(BaseMap, texture); }},
        {"texture removed", [](Material& m) { m.SetTexture(BaseMap, nullptr); }},
        {"texture scale", [](Material& m) { m.SetTextureScale(BaseMap, Vector2(2, 2)); }},
        {"texture offset", [](Material& m) { m.SetTextureOffset(BaseMap, Vector2(0.5f, 0)); }},
        {"shader", [](Material& m) { m.SetShader(Shader::Find(shaders::Lit)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = material->ChangeVersion();
        c.write(*material);
        // Kept because it is used twice: it must exceed the version before the write, and the
        // version must still equal it after the reads.
        const std::uint64_t after = material->ChangeVersion();
        EXPECT_GT(after, before);
        (void)material->GetFloat(Reveal), (void)material->GetColor(), (void)material->GetTexture(BaseMap);
        (void)material->HasProperty(Reveal);
        EXPECT_EQ(material->ChangeVersion(), after) << "reads change nothing";
    }
}

TEST(Material, SetShaderKeepsValuesAndDeclaresTheNewShadersProperties) {
    TestWorld w;
    Material* material = Material::Create(w.world(), Shader::Find(shaders::UnlitColor));
    material->SetColor(Color(0, 1, 0, 1));
    material->SetFloat(Reveal, 0.75f); // not declared by the unlit colour shader
    EXPECT_FALSE(material->HasProperty(Reveal));

    // Changing the shader merges: a property that already has a value keeps it, as Reveal does
    // with 0.75, and one without a value, such as VisibleOnlyUnderUv, gets the new shader's
    // default.
    material->SetShader(Shader::Find(shaders::UVReveal));
    EXPECT_EQ(material->GetShader(), Shader::Find(shaders::UVReveal));
    EXPECT_TRUE(material->HasProperty(Reveal));
    EXPECT_FLOAT_EQ(material->GetFloat(Reveal), 0.75f) << "a value held before keeps its value";
    EXPECT_EQ(material->GetColor(), Color(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(material->GetFloat(VisibleOnlyUnderUv), 1.0f) << "a new property starts at its default";
    EXPECT_TRUE(material->HasProperty(BaseMap));

    material->SetShader(Shader::Find(shaders::UnlitColor));
    EXPECT_FALSE(material->HasProperty(Reveal)) << "declared follows the shader now in use";
    EXPECT_TRUE(material->HasProperty(Material::ColorId()));
}
