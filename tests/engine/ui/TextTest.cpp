/*
 * Writes a label's text, alignment and font size through reflected fields, as scene loading would,
 * and checks the lower limit on the size.
 */
#include "engine/ui/Text.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Text, LabelFieldsLoadFromSceneValuesWithinLimits) {
    TestWorld w;
    auto& label = w.Create("Label").AddComponent<Text>();
    const TypeInfo* type = TypeRegistry::Get().TypeOf(label);
    ASSERT_NE(type, nullptr);
    std::string error;
    EXPECT_TRUE(type->FindField("text")->setValue(label, "Enabled", error)) << error;
    EXPECT_TRUE(type->FindField("alignment")->setValue(label, "MiddleRight", error)) << error;
    EXPECT_TRUE(type->FindField("fontSize")->setValue(label, 36, error)) << error;
    EXPECT_EQ(label.text, "Enabled");
    EXPECT_EQ(label.alignment, TextAnchor::MiddleRight);
    EXPECT_EQ(label.fontSize, 36);
    // A refused value leaves the field as it was, so the size is still 36 and is not clamped to 1.
    EXPECT_FALSE(type->FindField("fontSize")->setValue(label, 0, error)) << "at least 1";
    EXPECT_EQ(label.fontSize, 36);
    EXPECT_NE(TypeRegistry::Get().FindField(label, "text", FieldKind::String), nullptr)
        << "a label is writable by the name \"text\"";
}
