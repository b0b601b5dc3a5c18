/*
 * Sets a canvas's render mode through its reflected enum field, using the names a scene would
 * hold, and checks that an unknown name is refused.
 */
#include "engine/ui/Canvas.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace bl;
using bl::testing::TestWorld;

TEST(Canvas, RenderModeLoadsByName) {
    TestWorld w;
    auto& canvas = w.Create("FadeCanvas").AddComponent<Canvas>();
    const FieldInfo* field = TypeRegistry::Get().FindField(canvas, "renderMode", FieldKind::Enum);
    ASSERT_NE(field, nullptr);
    const std::pair<const char*, RenderMode> cases[] = {
        {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
        {"WorldSpace", RenderMode::WorldSpace},
        {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay}};
    // Each case starts from the mode the previous one left, so the final overlay case is a real
    // change too.
    for (const auto& [name, mode] : cases) {
        std::string error;
        EXPECT_TRUE(field->setValue(canvas, name, error)) << error;
        EXPECT_EQ(canvas.renderMode, mode) << name;
    }
    std::string error;
    EXPECT_FALSE(field->setValue(canvas, "Overlay", error));
    EXPECT_NE(error.find("ScreenSpaceCamera"), std::string::npos) << "the error lists the valid names";
}
