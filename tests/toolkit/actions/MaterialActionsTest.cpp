/*
 * Checks two actions that alter what a MeshRenderer shows, one by swapping the material and the
 * other by editing it. ChangeMaterial switches a renderer between the material it had and one read
 * from a file, so the renderer's shared pointer changes. SetMaterialColor leaves the pointers
 * alone and writes into the material itself, so the result is read through a second renderer that
 * holds the same one.
 */
#include "toolkit/actions/ChangeMaterial.h"
#include "toolkit/actions/SetMaterialColor.h"

#include "ActionRig.h"
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bl;
using bl::testing::MakeObject;
using bl::testing::TestWorld;

TEST(ChangeMaterial, TogglesBetweenTheOriginalAndTheOtherMaterial) {
    TestWorld w;
    const char* assets = std::getenv("BLACKLIGHT_ASSETS");
    // Without BLACKLIGHT_ASSETS the folder is the relative path "assets", so the test then depends
    // on the directory it is run from.
    w.world().Assets().SetFolder(assets ? assets : "assets");
    std::string error;
    auto file = w.world().Assets().Load<MaterialFile>("materials/TorchBody.json", error);
    ASSERT_TRUE(file) << error;
    Material* original = Material::Create(w.world(), Shader::Find(shaders::Lit), "Plain");
    MeshRenderer* renderer = nullptr;
    ChangeMaterial* action = nullptr;
    MakeObject(w, "Box", [&](GameObject& o) {
        renderer = &o.AddComponent<MeshRenderer>();
        renderer->SetSharedMaterial(original);
        action = &o.AddComponent<ChangeMaterial>();
        action->otherMaterial = file;
    });
    Material* other = action->OtherMaterial();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Name(), "Torch Body");

    action->ToggleMaterial();
    EXPECT_EQ(renderer->SharedMaterial(), other);
    EXPECT_TRUE(action->UsingOther());
    action->ToggleMaterial();
    EXPECT_EQ(renderer->SharedMaterial(), original) << "two toggles give back the first material";
    // Unlike a toggle, a repeated set must keep the other material, and must not take it for the
    // original that SetOriginalMaterial gives back below.
    action->SetOtherMaterial();
    action->SetOtherMaterial();
    EXPECT_EQ(renderer->SharedMaterial(), other);
    action->SetOriginalMaterial();
    EXPECT_EQ(renderer->SharedMaterial(), original);
    EXPECT_FALSE(action->UsingOther());
}

TEST(SetMaterialColor, ChangesTheSharedMaterialForEveryRendererShowingIt) {
    TestWorld w;
    Material* shared = Material::Create(w.world(), Shader::Find(shaders::Lit), "Paint");
    shared->SetMainColor(Color(0.5f, 0.25f, 0, 1));
    MeshRenderer* other = nullptr;
    MakeObject(w, "Other", [&](GameObject& o) {
        other = &o.AddComponent<MeshRenderer>();
        other->SetSharedMaterial(shared);
    });
    SetMaterialColor* action = nullptr;
    MakeObject(w, "Box", [&](GameObject& o) {
        o.AddComponent<MeshRenderer>().SetSharedMaterial(shared);
        action = &o.AddComponent<SetMaterialColor>();
    });
    ASSERT_EQ(action->material.Get(), shared) << "its renderer's material when none is set";
    // Only the hue changes: (0.5, 0.25, 0) has value 0.5 and full saturation, so hue 0.5, half way
    // round the wheel, gives (0, 0.5, 0.5).
    action->SetHue(0.5f);
    const Color cyan = other->SharedMaterial()->GetMainColor();
    EXPECT_NEAR(cyan.r, 0.0f, 1e-5f);
    EXPECT_NEAR(cyan.g, 0.5f, 1e-5f);
    EXPECT_NEAR(cyan.b, 0.5f, 1e-5f);
    action->SetColor(Color(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_EQ(other->SharedMaterial()->GetMainColor(), Color(0.1f, 0.2f, 0.3f, 0.5f));
}
