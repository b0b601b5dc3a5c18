/*
 * Checks the library of shaders and the ids of their properties. Shaders are found in two ways, by
 * name through Find and by resource path through LoadResource, and a miss in either gives null.
 * Property names map to integer ids, which FindProperty and HasProperty take in place of the name.
 * The library is reached through static calls, so the test that changes it does so inside a
 * ShaderLibraryScope.
 */
#include "engine/render/Shader.h"

#include <gtest/gtest.h>

using namespace bl;

TEST(Shader, BuiltInsDeclareTheirProperties) {
    struct Case {
        std::string_view shader;
        std::vector<std::pair<const char*, ShaderPropertyKind>> properties;
    };
    const Case cases[] = {
        {shaders::Sprite, {{"_Color", ShaderPropertyKind::Color}, {"_MainTex", ShaderPropertyKind::Texture}}},
        {shaders::UnlitTransparent,
         {{"_Color", ShaderPropertyKind::Color}, {"_MainTex", ShaderPropertyKind::Texture}}},
        {shaders::PipelineUnlit,
         {{"_BaseColor", ShaderPropertyKind::Color}, {"_BaseMap", ShaderPropertyKind::Texture}}},
        {shaders::UnlitColor, {{"_Color", ShaderPropertyKind::Color}}},
        {"Custom/UV Reveal",
         {{"_BaseMap", ShaderPropertyKind::Texture},
          {"_BaseColor", ShaderPropertyKind::Color},
          {"_Color", ShaderPropertyKind::Color},
          {"_Reveal", ShaderPropertyKind::Float},
          {"_VisibleOnlyUnderUv", ShaderPropertyKind::Float},
          {"_EmissionColor", ShaderPropertyKind::Color},
          {"_EmissionStrength", ShaderPropertyKind::Float}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shader));
        Shader* shader = Shader::Find(c.shader);
        ASSERT_NE(shader, nullptr);
        // The names within a row are distinct, so an equal count together with every name found
        // below means the shader declares exactly this set.
        EXPECT_EQ(shader->Properties().size(), c.properties.size());
        for (const auto& [name, kind] : c.properties) {
            const ShaderProperty* property = shader->FindProperty(Shader::PropertyToId(name));
            ASSERT_NE(property, nullptr) << name;
            EXPECT_EQ(property->kind, kind) << name;
        }
    }
}

TEST(Shader, FindAndLoadResourceReportMissingShadersAsNone) {
    EXPECT_EQ(Shader::Find("Custom/UV Reveal"), Shader::LoadResource("UVReveal"));
    EXPECT_EQ(Shader::Find("Custom/Unknown"), nullptr);
    EXPECT_EQ(Shader::LoadResource("Unknown"), nullptr);
    EXPECT_EQ(Shader::LoadResource(""), nullptr);
    // Names and resource paths are separate: a resource path is not a shader name.
    EXPECT_EQ(Shader::Find("UVReveal"), nullptr);
}

TEST(Shader, PropertyIdsAreStablePerName) {
    const int color = Shader::PropertyToId("_Color");
    EXPECT_GT(color, 0);
    EXPECT_EQ(Shader::PropertyToId("_Color"), color);
    EXPECT_NE(Shader::PropertyToId("_BaseColor"), color);
    EXPECT_EQ(Shader::PropertyName(color), "_Color");
    EXPECT_EQ(Shader::PropertyName(0), "");
    // Neither 0 nor an id as high as 1073741824 has a name here, and both must give the empty
    // string instead of failing.
    EXPECT_EQ(Shader::PropertyName(1 << 30), "");
}

TEST(Shader, LibraryCanBeChangedAndRestored) {
    Ref<Shader> builtInSprite = Shader::Find(shaders::Sprite);
    {
        // Undoes the changes to the library at the closing brace; the checks after the block
        // depend on that, and so do other tests that look up the sprite shader.
        ShaderLibraryScope restore;
        EXPECT_TRUE(Shader::Unregister(shaders::Sprite));
        EXPECT_FALSE(Shader::Unregister(shaders::Sprite));
        EXPECT_EQ(Shader::Find(shaders::Sprite), nullptr);
        EXPECT_FALSE(builtInSprite) << "a removed shader reads as none";

        // Passing false leaves the shader out of Find, yet its resource path still leads to it.
        Shader& hidden = Shader::Register({"Test/ResourceOnly", "Shaders/Hidden", false, {}});
        EXPECT_EQ(Shader::Find("Test/ResourceOnly"), nullptr);
        EXPECT_EQ(Shader::LoadResource("Shaders/Hidden"), &hidden);

        // Held through Ref because the next Register call removes this shader; the Ref can then be
        // asked whether it is gone.
        Ref<Shader> first = &Shader::Register({"Test/Twice", "", true, {}});
        Shader& second = Shader::Register({"Test/Twice", "", true, {{"_Extra", ShaderPropertyKind::Float}}});
        EXPECT_FALSE(first) << "registering a name again replaces the earlier shader";
        EXPECT_EQ(Shader::Find("Test/Twice"), &second);
        EXPECT_TRUE(second.HasProperty(Shader::PropertyToId("_Extra")));
    }
    EXPECT_NE(Shader::Find(shaders::Sprite), nullptr);
    EXPECT_EQ(Shader::Find("Test/Twice"), nullptr);
    EXPECT_EQ(Shader::LoadResource("Shaders/Hidden"), nullptr);
}
