/*
 * Checks how a renderer holds its materials: as a list of slots whose first entry is the shared
 * material, and with a private copy made when GetMaterial is called. The copy takes over the first
 * slot of that renderer alone, so other users of the original see no change, and it lives as long
 * as the renderer.
 */
#include "engine/render/Renderer.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderAssets.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Renderer, SharedMaterialIsTheFirstSlot) {
    TestWorld w;
    auto& renderer = w.Create("Box").AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer.SharedMaterial(), nullptr);

    Material* a = Material::Create(w.world(), Shader::Find(shaders::Lit), "A");
    Material* b = Material::Create(w.world(), Shader::Find(shaders::Lit), "B");
    renderer.SetSharedMaterial(a);
    ASSERT_EQ(renderer.SharedMaterials().size(), 1u);
    renderer.SetSharedMaterials({b, nullptr, a});
    EXPECT_EQ(renderer.SharedMaterial(), b);
    EXPECT_EQ(renderer.SharedMaterials()[1].Get(), nullptr);
    // Only slot 0 is replaced: {b, null, a} becomes {a, null, a}.
    renderer.SetSharedMaterial(a);
    EXPECT_EQ(renderer.SharedMaterials().size(), 3u) << "setting the first slot keeps the others";
    EXPECT_EQ(renderer.SharedMaterials()[2].Get(), a);

    RenderAsset::Destroy(a);
    EXPECT_EQ(renderer.SharedMaterial(), nullptr) << "a destroyed material reads as an empty slot";
}

TEST(Renderer, GetMaterialCopiesTheSharedMaterialOnce) {
    TestWorld w;
    Material* shared = Material::Create(w.world(), Shader::Find(shaders::Lit), "Wood");
    auto& first = w.Create("First").AddComponent<MeshRenderer>();
    auto& second = w.Create("Second").AddComponent<MeshRenderer>();
    first.SetSharedMaterial(shared);
    second.SetSharedMaterial(shared);

    Material* own = first.GetMaterial();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->Name(), "Wood (Instance)");
    EXPECT_EQ(first.SharedMaterial(), own);
    EXPECT_EQ(first.GetMaterial(), own) << "the copy is made once";
    own->SetColor(Color(1, 0, 0, 1));
    EXPECT_EQ(shared->GetColor(), Color(1.0f)) << "the shared material is untouched";
    EXPECT_EQ(second.SharedMaterial(), shared);

    // Put back the shared material and ask again: a fresh copy; the earlier one stays usable.
    first.SetSharedMaterial(shared);
    Material* again = first.GetMaterial();
    EXPECT_NE(again, own);
    // Refs are taken while both copies are alive, because the raw pointers could not be tested
    // after the destroy.
    Ref<Material> ownRef = own, againRef = again;
    EXPECT_TRUE(ownRef);

    // The first copy has not been in a slot since the shared material was put back, yet it must go
    // as well. The shared material has to survive.
    w.world().Destroy(&first.GetGameObject());
    w.Step();
    EXPECT_FALSE(ownRef) << "copies go with their renderer";
    EXPECT_FALSE(againRef);
    EXPECT_NE(Ref<Material>(shared).Get(), nullptr);

    auto& empty = w.Create("Empty").AddComponent<MeshRenderer>();
    // With no shared material there is nothing to copy, so callers must expect null.
    EXPECT_EQ(empty.GetMaterial(), nullptr);
}
