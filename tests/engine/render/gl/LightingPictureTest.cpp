/*
 * Draws small scenes with the OpenGL device in a hidden window and judges shadows, fog and tone
 * mapping by the captured pixels and the frame's statistics. A test places quads, boxes and lamps,
 * calls Step to draw a frame, then finds the pixel of a world point with PixelOf and reads it.
 * Pixels and statistics belong to the last frame drawn, so a change to the scene shows only after
 * another Step. Expectations mostly compare two frames or two points with each other, rather than
 * naming exact colours.
 */
#include "engine/assembly/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "support/TestWorld.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace bl {
namespace {

// The window, the camera's aspect and the index into the captured pixels all use this size, so
// they have to change together.
constexpr int Width = 320;
constexpr int Height = 240;

/// A hidden window with the OpenGL device in a test world and a camera at the origin looking
/// along +z; skips without a display.
class LightingPicture : public ::testing::Test {
protected:
    // The order matters: the device is built from the window and the world, so both come first. A
    // skip or a failed assertion leaves here early with the pointers still null, which TearDown
    // copes with.
    void SetUp() override {
        if (!OpenGlWindow::DisplayAvailable())
            GTEST_SKIP() << "no DISPLAY: the OpenGL tests need a display (run them under xvfb-run)";
        std::string error;
        window = OpenGlWindow::Open({.width = Width, .height = Height, .visible = false, .verticalSync = false},
                                    error);
        ASSERT_NE(window, nullptr) << error;
        w = std::make_unique<testing::TestWorld>();
        auto made = std::make_unique<OpenGlRenderDevice>(*window, w->world());
        // The render system takes ownership below, so the plain pointer is fetched before the
        // move. It is valid for as long as the world lives.
        device = made.get();
        device->SetCapture(true);
        w->world().System<RenderSystem>().SetDevice(std::move(made));
        camera = &w->Create("Eye").AddComponent<Camera>();
        // The cast avoids a whole-number division, which would make 320 / 240 equal 1 instead of
        // 1.33.
        camera->aspect = float(Width) / Height;
    }
    // The world goes first because it owns the device, and the device was built on a reference to
    // the window.
    void TearDown() override {
        w.reset();
        window.reset();
    }

    /// A quad of `shader` in `color` at `position`, facing the camera (-z), `size` metres wide.
    GameObject& Quad(const char* name, const Vector3& position, float size, std::string_view shader,
                     const Color& color) {
        GameObject& quad = Primitives::Create(w->world(), PrimitiveType::Quad, name);
        quad.GetTransform().SetPosition(position);
        quad.GetTransform().SetLocalScale({size, size, 1.0f});
        // Each quad gets a material of its own, so a test can recolour one through SharedMaterial
        // without touching the others.
        Material* material = Material::Create(w->world(), Shader::Find(shader), name);
        material->SetColor(color);
        quad.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
        return quad;
    }
    /// The pixel a world point lands on, as the device projects it.
    Vector2 PixelOf(const Vector3& world) const {
        // Viewport coordinates run from 0 to 1 with y upwards, while captured rows count from the
        // top, hence the flip: a viewport y of 0.75 is row 60 of 240.
        const Vector3 viewport = camera->WorldToViewportPoint(world);
        return Vector2(viewport.x * Width, (1.0f - viewport.y) * Height);
    }
    /// Mean of red, green and blue (0..255) over a 5 x 5 square around a pixel.
    float Brightness(const Vector2& centre) const {
        // Averaging 25 pixels evens out small differences between neighbours. The centre has to
        // lie at least two pixels inside the frame, as the indices are not checked.
        const auto& pixels = device->CapturedPixels();
        float sum = 0.0f;
        for (int y = int(centre.y) - 2; y <= int(centre.y) + 2; ++y)
            for (int x = int(centre.x) - 2; x <= int(centre.x) + 2; ++x) {
                // Four bytes a pixel, row after row: pixel (160, 120) starts at (120 x 320 + 160)
                // x 4 = 154240. The fourth byte, alpha, is left out of the mean.
                const std::size_t at = (std::size_t(y) * Width + x) * 4;
                sum += (pixels[at] + pixels[at + 1] + pixels[at + 2]) / 3.0f;
            }
        return sum / 25.0f;
    }

    std::unique_ptr<OpenGlWindow> window;
    std::unique_ptr<testing::TestWorld> w;
    OpenGlRenderDevice* device = nullptr;
    Camera* camera = nullptr;
};

TEST_F(LightingPicture, AnOccluderShadowsTheWallBehindItFromEachKindOfLight) {
    // A white wall 4 m ahead; the light shines on it from the right, and a box half-way along
    // the light's path to one point of the wall stands out of the camera's line to that point.
    Quad("Wall", {0.0f, 0.0f, 4.0f}, 8.0f, shaders::Lit, Color(1.0f));
    // The lamp stands at `from` and aims at `shaded`. `lit` is 1.3 m higher on the wall, so the
    // light's path to it is at 0.65 m half-way, well above the box, whose top is at 0.25 m.
    const Vector3 shaded(-1.0f, 0.0f, 4.0f), lit(-1.0f, 1.3f, 4.0f), from(2.0f, 0.0f, 0.5f);
    GameObject& box = Primitives::Create(w->world(), PrimitiveType::Cube, "Box");
    // Half-way is (0.5, 0, 2.25). The camera's line to the shaded point is at x = -0.56 at that
    // depth, while the box begins at x = 0.25, so the box never hides the spot being measured.
    box.GetTransform().SetPosition(0.5f * (from + shaded));
    box.GetTransform().SetLocalScale(Vector3(0.5f));
    GameObject& lamp = w->Create("Lamp", from);
    lamp.GetTransform().SetRotation(math::LookRotation(shaded - from));
    Light& light = lamp.AddComponent<Light>();
    light.range = 20.0f;
    light.spotAngle = 70.0f;
    // No ambient light: what the shadow leaves is black.
    device->SetAmbient(Color(0.0f, 0.0f, 0.0f, 1.0f));

    // `passes` is the number of shadow map passes expected in one frame: one for a spot or
    // directional light, and one for each cube face of a point light.
    struct Case {
        const char* name;
        LightType type;
        LightShadows shadows;
        int passes;
    };
    const Case cases[] = {
        {"spot, soft", LightType::Spot, LightShadows::Soft, 1},
        {"spot, hard", LightType::Spot, LightShadows::Hard, 1},
        {"directional, soft", LightType::Directional, LightShadows::Soft, 1},
        {"point, hard (six faces)", LightType::Point, LightShadows::Hard, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light.type = c.type;
        // Each case first draws a frame without shadows as its own yardstick, because the light
        // types need not be equally bright. That frame also separates the two spot cases, and the
        // second must still draw its map anew.
        light.shadows = LightShadows::None;
        w->Step();
        const float shadedWithout = Brightness(PixelOf(shaded)), litWithout = Brightness(PixelOf(lit));
        // Without this check a wall that was dark from the start could pass for one in shadow.
        ASSERT_GT(shadedWithout, 60.0f) << "without shadows the light reaches the wall through the box";
        EXPECT_EQ(device->LastFrameStats().shadowPasses, 0);

        light.shadows = c.shadows;
        w->Step();
        EXPECT_EQ(device->LastFrameStats().shadowPasses, c.passes);
        EXPECT_GT(device->LastFrameStats().shadowDraws, 0);
        // Relative to the unshadowed frame: a brightness of 100 has to fall below 10.
        EXPECT_LT(Brightness(PixelOf(shaded)), 0.1f * shadedWithout) << "behind the box it is dark";
        // No acne: the rest of the wall is lit as it was.
        EXPECT_NEAR(Brightness(PixelOf(lit)), litWithout, 3.0f) << "beside the shadow the wall is lit";
    }
}

// Changes one thing at a time and counts shadow passes after each frame: 0 means that the stored
// map was used again, 1 that it was redrawn.
TEST_F(LightingPicture, AShadowMapIsKeptUntilItsLightOrSomethingInItsFrustumMoves) {
    Quad("Wall", {0.0f, 0.0f, 4.0f}, 8.0f, shaders::Lit, Color(1.0f));
    const Vector3 shaded(-1.0f, 0.0f, 4.0f), from(2.0f, 0.0f, 0.5f);
    GameObject& box = Primitives::Create(w->world(), PrimitiveType::Cube, "Box");
    box.GetTransform().SetPosition(0.5f * (from + shaded));
    box.GetTransform().SetLocalScale(Vector3(0.5f));
    GameObject& aside = Primitives::Create(w->world(), PrimitiveType::Cube, "Behind the light");
    // The lamp at (2, 0, 0.5) shines towards -x and +z, so this cube is behind it, both here and
    // after its later move to x = 3.5.
    aside.GetTransform().SetPosition({3.0f, 0.0f, -2.0f});
    GameObject& lamp = w->Create("Lamp", from);
    lamp.GetTransform().SetRotation(math::LookRotation(shaded - from));
    Light& light = lamp.AddComponent<Light>();
    light.type = LightType::Spot;
    light.spotAngle = 60.0f;
    light.range = 20.0f;
    light.shadows = LightShadows::Hard;
    device->SetAmbient(Color(0.0f, 0.0f, 0.0f, 1.0f));
    // Read anew at each call, so the answer is for the latest Step.
    auto passes = [&] { return device->LastFrameStats().shadowPasses; };
    w->Step();
    ASSERT_EQ(passes(), 1);
    const float dark = Brightness(PixelOf(shaded));

    w->Step();
    EXPECT_EQ(passes(), 0) << "nothing moved";
    EXPECT_EQ(device->LastFrameStats().shadowMapsKept, 1);
    // The pass count alone would also be 0 if shadows had been dropped, so the picture is checked
    // too.
    EXPECT_NEAR(Brightness(PixelOf(shaded)), dark, 1.0f) << "the kept map still shadows";

    aside.GetTransform().SetPosition({3.5f, 0.0f, -2.0f});
    w->Step();
    EXPECT_EQ(passes(), 0) << "what moved is outside the light's frustum";

    // Lifted by 2.5 m, the box has its underside at 2.25 m, far above the light's path to the
    // shaded point, which runs at height 0.
    box.GetTransform().SetPosition({0.5f, 2.5f, 2.25f});
    w->Step();
    EXPECT_EQ(passes(), 1) << "the box left the light's path";
    EXPECT_GT(Brightness(PixelOf(shaded)), dark + 60.0f) << "and its shadow went with it";

    // A shift of 0.1 m with the same rotation is enough to make the stored map out of date.
    lamp.GetTransform().SetPosition(from + Vector3(0.0f, 0.1f, 0.0f));
    w->Step();
    EXPECT_EQ(passes(), 1) << "the light moved";
}

// Gives the device two small framebuffers in place of a headset's eye images and checks that the
// shadow work is shared while the wall is drawn for each eye.
TEST_F(LightingPicture, ShadowMapsAreDrawnOnceAFrameForBothEyes) {
    camera->stereoEnabled = true;
    Quad("Wall", {0.0f, 0.0f, 3.0f}, 6.0f, shaders::Lit, Color(1.0f));
    GameObject& lamp = w->Create("Lamp", {0.0f, 0.5f, 0.0f});
    Light& light = lamp.AddComponent<Light>();
    light.type = LightType::Spot;
    light.shadows = LightShadows::Soft;
    // Each eye has a colour and a depth image: eye 0 uses images 0 and 1, eye 1 uses images 2 and
    // 3.
    unsigned framebuffers[2] = {}, images[4] = {};
    glGenFramebuffers(2, framebuffers);
    glGenRenderbuffers(4, images);
    for (int index = 0; index < 2; ++index) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[index]);
        for (const auto& [image, format, attachment] :
             {std::tuple{images[2 * index], GL_RGBA8, GL_COLOR_ATTACHMENT0},
              std::tuple{images[2 * index + 1], GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT}}) {
            glBindRenderbuffer(GL_RENDERBUFFER, image);
            // The 32 x 32 size is repeated in the eye targets below and has to match them.
            glRenderbufferStorage(GL_RENDERBUFFER, format, 32, 32);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, image);
        }
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    // Unbinds the last eye's framebuffer, so the device starts from the window's own.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const OpenGlRenderDevice::EyeTarget left{framebuffers[0], 32, 32}, right{framebuffers[1], 32, 32};
    device->SetEyeTargets(&left, &right);
    w->Step();
    // One pass for the whole frame; a map drawn per eye would give 2. The wall's draws into the
    // shadow map are not part of drawCalls, which is why that count is exactly one wall times two
    // eyes.
    EXPECT_EQ(device->LastFrameStats().shadowPasses, 1);
    EXPECT_EQ(device->LastFrameStats().drawCalls, 2) << "the wall in each eye";
    // The device is taken off the eye targets before their framebuffers are deleted, so it is not
    // left pointing at names that no longer exist.
    device->SetEyeTargets(nullptr, nullptr);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(4, images);
}

TEST_F(LightingPicture, FogDarkensAFarSurfaceMoreThanANearOne) {
    // Unlit grey walls, the near one on the left, the far one on the right, both filling their half.
    GameObject& nearWall = Quad("Near", {-1.0f, 0.0f, 2.0f}, 2.0f, shaders::UnlitColor, Color(0.6f, 0.6f, 0.6f, 1.0f));
    GameObject& farWall = Quad("Far", {3.0f, 0.0f, 6.0f}, 6.0f, shaders::UnlitColor, Color(0.6f, 0.6f, 0.6f, 1.0f));
    // The walls meet at x = 0 without overlapping. Both points have x / z of a quarter, -0.5 / 2
    // and 1.5 / 6, so they are seen at the same angle left and right of the centre and differ only
    // in distance.
    const Vector3 nearPoint(-0.5f, 0.0f, 2.0f), farPoint(1.5f, 0.0f, 6.0f);
    w->Step();
    const float nearClear = Brightness(PixelOf(nearPoint)), farClear = Brightness(PixelOf(farPoint));
    EXPECT_NEAR(nearClear, farClear, 2.0f) << "no fog unless the camera asks for it";

    // A darkness that grows with distance.
    camera->fogDensity = 0.2f;
    w->Step();
    // The order to hold is clear, then near, then far, each clearly darker than the one before,
    // with the far wall still visible.
    const float nearFog = Brightness(PixelOf(nearPoint)), farFog = Brightness(PixelOf(farPoint));
    EXPECT_LT(nearFog, nearClear - 10.0f);
    EXPECT_LT(farFog, nearFog - 20.0f) << "the far wall is darker";
    EXPECT_GT(farFog, 5.0f) << "but not gone at 6 m";

    // The fog takes its colour: a grey fog brightens a black wall with distance.
    camera->fogColor = Color(0.5f, 0.5f, 0.5f, 1.0f);
    // Unlit and black, the walls give no brightness of their own, so what is measured next is the
    // fog alone. This tells a blend towards the fog colour from mere darkening, and it turns the
    // order round: far is now the brighter.
    for (GameObject* wall : {&nearWall, &farWall})
        wall->GetComponent<MeshRenderer>()->SharedMaterial()->SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    w->Step();
    EXPECT_GT(Brightness(PixelOf(farPoint)), Brightness(PixelOf(nearPoint)) + 20.0f);
}

TEST_F(LightingPicture, ToneMappingKeepsGlowsAboveOneApartAndInOrder) {
    // Black lit quads in a row that only glow, from a quarter to eight times white.
    const float strengths[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    std::vector<Vector3> centres;
    for (int i = 0; i < 6; ++i) {
        // Centres run from x = -1.25 to 1.25 in steps of 0.5; at 0.45 wide the quads leave gaps of
        // 0.05 and do not overlap.
        const Vector3 centre(-1.25f + 0.5f * i, 0.0f, 2.0f);
        GameObject& quad = Quad("Glow", centre, 0.45f, shaders::Lit, Color(0.0f, 0.0f, 0.0f, 1.0f));
        // Red carries the strength, green a quarter of it, and blue stays at 0.1. At strength 8
        // that is 8, 2 and 0.1, so a curve that clips would turn red and green into the same full
        // value.
        quad.GetComponent<MeshRenderer>()->SharedMaterial()->SetColor(
            Shader::PropertyToId("_EmissionColor"), Color(strengths[i], 0.25f * strengths[i], 0.1f, 1.0f));
        centres.push_back(centre);
    }
    w->Step();
    const auto& pixels = device->CapturedPixels();
    // Gives the address of one pixel's bytes inside the captured frame, so that channels can be
    // compared separately. No further frame is drawn while these pointers are in use.
    auto pixel = [&](const Vector3& centre) {
        const Vector2 at = PixelOf(centre);
        return &pixels[(std::size_t(at.y) * Width + std::size_t(at.x)) * 4];
    };
    // Colours up to 1 are picked as sRGB: 0.5 shows as it was picked, untouched by the curve.
    EXPECT_NEAR(int(pixel(centres[1])[0]), 128, 3);
    // Starts at 1 because each quad is compared with the one before it. The comparison is strict,
    // so two strengths that both ended at 255 would fail.
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(strengths[i]);
        EXPECT_GT(pixel(centres[std::size_t(i)])[0], pixel(centres[std::size_t(i - 1)])[0]) << "brighter stays brighter";
        EXPECT_GT(pixel(centres[std::size_t(i)])[1], pixel(centres[std::size_t(i - 1)])[1]);
    }
    const std::uint8_t* brightest = pixel(centres[5]);
    EXPECT_LT(brightest[0], 255) << "eight times white still short of the top";
    EXPECT_GT(int(brightest[0]), int(brightest[1]) + 4) << "its red above its green: not flat white";
    EXPECT_GT(int(brightest[1]), int(brightest[2]) + 40) << "and its blue far below";
}

} // namespace
} // namespace bl
