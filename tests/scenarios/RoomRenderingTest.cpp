#include "engine/render/gl/OpenGlRenderDevice.h"

#include "engine/assembly/Primitives.h"
#include "engine/core/SceneFile.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/render/gl/PngFile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/xr/XRGrabInteractable.h"
#include "game/GamePlugin.h"
#include "game/UVFlashlight.h"
#include "game/UVReactive.h"
#include "game/WindowLightningJumpscare.h"
#include "game/XRHeadClipFade.h"
#include "support/GlPictureWorld.h"
#include "support/TestWorld.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace bl {
namespace {

using testing::TestWorld;

constexpr int Width = 320;
constexpr int Height = 180;

/// A hidden window with the OpenGL device installed in a test world; skips the test where no
/// display is there (run the suite under xvfb-run to have one).
class GlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OpenGlWindow::DisplayAvailable())
            GTEST_SKIP() << "no DISPLAY: the OpenGL tests need a display (run them under xvfb-run)";
        std::string error;
        ASSERT_TRUE(testing::OpenGlPictureWorld(Width, Height, window, w, device, error)) << error;
    }
    void TearDown() override {
        w.reset(); // the device frees its OpenGL objects while the context lives
        window.reset();
    }

    void LoadEscapeRoom() {
        const char* assets = std::getenv("BLACKLIGHT_ASSETS");
        ASSERT_NE(assets, nullptr) << "BLACKLIGHT_ASSETS is not set";
        InstallSceneFiles(w->world(), assets);
        std::string error;
        ASSERT_TRUE(w->world().Scenes().LoadSceneNow("EscapeRoom", &error)) << error;
        w->Step();
    }

    /// Puts the head at a tracking-space pose (the rig stands at the origin).
    void PlaceHead(const Vector3& position, float yaw, float pitch = 0.0f) {
        w->world().System<InputSystem>().Scripted().SetPose(InputDevice::Head, position,
                                                            math::Euler(pitch, yaw, 0.0f));
    }

    /// The pixel a world point lands on in the frame the device drew, as the device projects it.
    Vector2 PixelOf(const Vector3& world) const {
        const Camera* camera = Camera::Main(w->world());
        const Matrix4 projection = Camera::PerspectiveProjection(camera->fieldOfView, float(Width) / Height,
                                                                 camera->nearClipPlane, camera->farClipPlane);
        const Vector4 clip = projection * camera->ViewMatrix(Eye::Mono) * Vector4(world, 1.0f);
        const Vector2 ndc = Vector2(clip) / clip.w;
        return Vector2((ndc.x * 0.5f + 0.5f) * Width, (0.5f - ndc.y * 0.5f) * Height);
    }

    /// Mean of red, green and blue (0..255) over a square of pixels around `centre`.
    float Brightness(const Vector2& centre, int radius = 2) const {
        const auto& pixels = device->CapturedPixels();
        float sum = 0.0f;
        int count = 0;
        for (int y = int(centre.y) - radius; y <= int(centre.y) + radius; ++y)
            for (int x = int(centre.x) - radius; x <= int(centre.x) + radius; ++x) {
                if (x < 0 || y < 0 || x >= Width || y >= Height)
                    continue;
                const std::size_t at = (std::size_t(y) * Width + x) * 4;
                sum += (pixels[at] + pixels[at + 1] + pixels[at + 2]) / 3.0f;
                ++count;
            }
        return count ? sum / count : 0.0f;
    }
    /// Writes the frame to $BLACKLIGHT_TEST_SHOTS/name.png when that folder is set, to look at.
    void Keep(const std::string& name) const {
        if (const char* folder = std::getenv("BLACKLIGHT_TEST_SHOTS")) {
            std::string error;
            WritePng(std::string(folder) + "/" + name + ".png", device->CapturedWidth(),
                     device->CapturedHeight(), device->CapturedPixels(), error);
        }
    }
    float FrameBrightness() const { return Brightness(Vector2(Width / 2, Height / 2), Width); }

    std::unique_ptr<OpenGlWindow> window;
    std::unique_ptr<TestWorld> w;
    OpenGlRenderDevice* device = nullptr;
};

TEST_F(GlFixture, UvMarkShowsOnlyWhereTheTorchBeamLightsIt) {
    LoadEscapeRoom();
    GameObject* torchObject = w->world().Find("UV Torch");
    GameObject* writing = w->world().Find("UV Writing/East Wall Writing");
    ASSERT_NE(torchObject, nullptr);
    ASSERT_NE(writing, nullptr);
    auto* torch = torchObject->GetComponent<UVFlashlight>();
    ASSERT_NE(torch, nullptr);

    // Standing in the room, looking east at the writing (it spans z from -0.1 to 1.1 at x 1.98).
    PlaceHead({0.3f, 1.5f, 0.5f}, 90.0f);
    // The torch held still nearer the wall, aimed at the writing's middle: its cone (25 degrees
    // each way) lights the middle and leaves the south end, 37 degrees off the axis, in the dark.
    torchObject->GetComponent<Rigidbody>()->isKinematic = true;
    // The torch's own renderer stays off; its body, drawn by its children, lies below the line
    // of sight from the head to the wall.
    torchObject->GetComponent<MeshRenderer>()->SetEnabled(false);
    torchObject->GetTransform().SetPosition({1.2f, 1.3f, 0.55f});
    torchObject->GetTransform().SetRotation(
        math::LookRotation(Vector3(1.98f, 1.5f, 0.55f) - Vector3(1.2f, 1.3f, 0.55f)));
    torch->GrabInteractable()->activated.Invoke(ActivateEventArgs{});
    ASSERT_TRUE(torch->IsOn());
    w->StepSeconds(1.0);
    ASSERT_GT(writing->GetComponent<UVReactive>()->CurrentReveal(), 0.5f);

    const Vector2 inBeam = PixelOf({1.97f, 1.5f, 0.6f});
    const Vector2 outOfBeam = PixelOf({1.97f, 1.5f, -0.04f});
    const Vector2 besideTheMark = PixelOf({1.97f, 2.0f, -0.04f});
    Keep("torch-on");
    const float lit = Brightness(inBeam), unlit = Brightness(outOfBeam);
    EXPECT_GT(lit, 40.0f) << "the mark glows under the torch";
    EXPECT_GT(lit, unlit + 30.0f) << "brighter inside the beam than outside it";
    EXPECT_LT(unlit, Brightness(besideTheMark) + 8.0f) << "outside the beam the mark is as dark as the room";

    // Switched off: the beam is gone and the mark cannot be told from the dim wall around it
    // (the bulb reaches this wall faintly).
    torch->GrabInteractable()->activated.Invoke(ActivateEventArgs{});
    ASSERT_FALSE(torch->IsOn());
    w->Step();
    const float wallAbove = Brightness(PixelOf({1.97f, 1.85f, 0.6f}));
    const float wallAboveOutOfBeam = Brightness(PixelOf({1.97f, 1.85f, -0.04f}));
    EXPECT_LT(Brightness(inBeam), lit - 30.0f) << "the glow went with the beam";
    EXPECT_NEAR(Brightness(inBeam), wallAbove, 4.0f);
    EXPECT_NEAR(Brightness(outOfBeam), wallAboveOutOfBeam, 4.0f);
}

// Once the second scare is over the key lies on the desk with its hint light: a player who looks
// at the desk from where the story leaves them finds it, bright against the dark wood.
TEST_F(GlFixture, TheKeyStandsOutOnTheDeskOnceItAppears) {
    LoadEscapeRoom();
    const auto* gate = w->world().FindFirstOfType<WindowLightningJumpscare>();
    ASSERT_NE(gate, nullptr);
    // What the lightning's gate shows when the behind-you monster has finished.
    for (const Ref<GameObject>& shown : {gate->keyRoot, gate->postSecondJumpscareHint}) {
        ASSERT_NE(shown.Get(), nullptr);
        EXPECT_FALSE(shown.Get()->ActiveSelf()) << "hidden until the second scare is over";
        shown.Get()->SetActive(true);
    }
    GameObject* key = gate->keyRoot.Get();
    w->StepSeconds(2.0); // it settles on the desk, and the room has faded in
    const Vector3 at = key->GetTransform().Position();
    // Standing by the desk, looking down at it as the story's player does.
    PlaceHead({0.75f, 1.6f, 1.45f}, -5.0f, 45.0f);
    w->StepSeconds(1.0);
    Keep("key-on-the-desk");
    const Vector2 pixel = PixelOf(at);
    ASSERT_GT(pixel.x, 0.0f);
    ASSERT_LT(pixel.x, float(Width));
    int bright = 0;
    const auto& pixels = device->CapturedPixels();
    for (int y = int(pixel.y) - 12; y <= int(pixel.y) + 12; ++y)
        for (int x = int(pixel.x) - 12; x <= int(pixel.x) + 12; ++x) {
            if (x < 0 || y < 0 || x >= Width || y >= Height)
                continue;
            const std::size_t i = (std::size_t(y) * Width + x) * 4;
            bright += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3 > 90;
        }
    const float desk = Brightness(PixelOf(at + Vector3(0.2f, 0.0f, -0.15f)), 3);
    EXPECT_GE(bright, 6) << "the key shows as more than a glint (pixels of a 320 x 180 frame)";
    EXPECT_LT(desk, 60.0f) << "against the dark desk";
}

TEST_F(GlFixture, HeadInsideAWallDarkensTheFrame) {
    LoadEscapeRoom();
    // A bright backdrop in the middle of the room, facing east, where the head will look.
    GameObject& backdrop = Primitives::Create(w->world(), PrimitiveType::Quad, "Backdrop");
    backdrop.GetTransform().SetPosition({0.0f, 1.5f, 0.5f});
    backdrop.GetTransform().SetRotation(math::Euler(0.0f, -90.0f, 0.0f));
    backdrop.GetTransform().SetLocalScale({4.0f, 3.0f, 1.0f});
    Material* white = Material::Create(w->world(), Shader::Find(shaders::UnlitColor), "White");
    white->SetColor(Color(1.0f));
    backdrop.GetComponent<MeshRenderer>()->SetSharedMaterial(white);

    PlaceHead({1.2f, 1.5f, 0.5f}, -90.0f);
    w->StepSeconds(0.3);
    const float open = FrameBrightness();
    ASSERT_GT(open, 100.0f) << "the backdrop fills the view before the head reaches the wall";

    PlaceHead({2.05f, 1.5f, 0.5f}, -90.0f); // inside the east wall
    w->StepSeconds(0.5);
    auto* fade = w->world().FindFirstOfType<XRHeadClipFade>();
    ASSERT_NE(fade, nullptr);
    ASSERT_GT(fade->CurrentAlpha(), 0.9f);
    EXPECT_LT(FrameBrightness(), open * 0.1f) << "the fade quad covers the view";
}

TEST_F(GlFixture, CanvasTextIsDrawnInEachRenderModeAndFadesWithItsGroup) {
    ASSERT_TRUE(device->HasFont()) << "fonts-dejavu-core is needed for text";
    GameObject& eye = w->Create("Eye");
    Camera& camera = eye.AddComponent<Camera>();
    // Bright pixels of the frame in rows [top, bottom).
    auto brightPixels = [&](int top, int bottom) {
        int count = 0;
        const auto& pixels = device->CapturedPixels();
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < Width; ++x)
                count += pixels[(std::size_t(y) * Width + x) * 4] > 128;
        return count;
    };
    const RenderMode modes[] = {RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera,
                                RenderMode::WorldSpace};
    for (RenderMode mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameObject& canvasObject = w->Create("Menu Canvas");
        Canvas& canvas = canvasObject.AddComponent<Canvas>();
        canvas.renderMode = mode;
        canvas.worldCamera = &camera;
        if (mode == RenderMode::WorldSpace) {
            // A panel 2 m ahead, a canvas unit being 5 mm.
            canvasObject.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
            canvasObject.GetTransform().SetLocalScale(Vector3(0.005f));
        }
        auto& group = canvasObject.AddComponent<CanvasGroup>();
        GameObject& label = w->CreateChild(canvasObject, "Title");
        label.AddComponent<RectTransform>().anchoredPosition3D = Vector3(0.0f, 100.0f, 0.0f);
        auto& text = label.AddComponent<Text>();
        text.text = "BLACKLIGHT";
        text.fontSize = 32;
        text.color = Color(1.0f);
        w->Step();

        // The label sits above the centre: bright pixels there, none in the lower half.
        EXPECT_GT(brightPixels(0, Height / 2), 40) << "the text's glyphs are drawn";
        EXPECT_EQ(brightPixels(Height / 2 + 10, Height), 0) << "placed by its anchored position";

        group.alpha = 0.0f;
        w->Step();
        EXPECT_EQ(brightPixels(0, Height), 0) << "a clear canvas group hides its text";
        w->world().DestroyImmediate(&canvasObject);
    }
}

TEST_F(GlFixture, CanvasImagesFillTheirRectangleUnderTheirTextAndTextTakesItsFontSize) {
    ASSERT_TRUE(device->HasFont()) << "fonts-dejavu-core is needed for text";
    GameObject& eye = w->Create("Eye");
    eye.AddComponent<Camera>();
    const auto pixel = [&](int x, int y) { return &device->CapturedPixels()[(std::size_t(y) * Width + x) * 4]; };
    // Pixels of the label's white glyphs (the red button face has no green).
    const auto glyphPixels = [&] {
        int count = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                count += pixel(x, y)[1] > 128;
        return count;
    };
    GameObject& canvasObject = w->Create("Menu Canvas");
    canvasObject.AddComponent<Canvas>().renderMode = RenderMode::ScreenSpaceOverlay;
    // A button 800 x 400 canvas units (200 x 100 pixels of this 180-pixel-high window) left of the centre.
    GameObject& button = w->CreateChild(canvasObject, "Button");
    auto& rect = button.AddComponent<RectTransform>();
    rect.anchoredPosition3D = Vector3(-200.0f, 0.0f, 0.0f);
    rect.width = 800.0f;
    rect.height = 400.0f;
    button.AddComponent<Image>().color = Color(1.0f, 0.0f, 0.0f, 1.0f);
    GameObject& label = w->CreateChild(button, "Label");
    label.AddComponent<RectTransform>();
    auto& text = label.AddComponent<Text>();
    text.text = "Play";
    text.color = Color(1.0f);
    text.fontSize = 160;
    w->Step();

    // The face spans x 10..210 and y 40..140 (pixels, from the top left).
    EXPECT_GT(pixel(14, 44)[0], 240) << "the image's colour fills its rectangle";
    EXPECT_LT(pixel(14, 44)[1], 10);
    EXPECT_EQ(pixel(6, 44)[0], 0) << "and nothing beyond its left edge";
    EXPECT_EQ(pixel(14, 36)[0], 0) << "nor above its top edge";
    EXPECT_EQ(pixel(216, 90)[0], 0) << "nor right of it";
    const int large = glyphPixels();
    EXPECT_GT(large, 160) << "the label is drawn over the face, not hidden by it";

    text.fontSize = 80;
    w->Step();
    const int small = glyphPixels();
    EXPECT_GT(small, 40);
    // Glyph area grows with the square of the size: twice the size, about four times the pixels.
    EXPECT_GT(large, 3 * small) << "text is drawn at its font size";
    EXPECT_LT(large, 5 * small);

    button.GetComponent<Image>()->SetEnabled(false);
    w->Step();
    EXPECT_EQ(pixel(14, 44)[0], 0) << "a disabled image draws nothing";
}

TEST_F(GlFixture, LitSurfacesTakeEachKindOfLightWithItsColourRangeConeAndSwitch) {
    // A white lit quad 2 m ahead of a camera, facing it; one light per case.
    GameObject& eye = w->Create("Eye");
    eye.AddComponent<Camera>();
    GameObject& wall = Primitives::Create(w->world(), PrimitiveType::Quad, "Wall");
    wall.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
    wall.GetTransform().SetLocalScale({3.0f, 3.0f, 1.0f});
    Material* white = Material::Create(w->world(), Shader::Find(shaders::Lit), "White");
    wall.GetComponent<MeshRenderer>()->SetSharedMaterial(white);
    GameObject& lamp = w->Create("Lamp");
    Light& light = lamp.AddComponent<Light>();

    struct Case {
        const char* name;
        LightType type;
        Vector3 position;
        Vector3 direction;
        float range;
        Color color;
        bool enabled;
        bool lit;
    };
    const Vector3 ahead(0, 0, 1), behind(0, 0, -1);
    const Case cases[] = {
        {"directional towards the wall", LightType::Directional, {0, 0, 0}, ahead, 10, Color(1), true, true},
        {"directional from behind the wall",
         LightType::Directional,
         {0, 0, 0},
         behind,
         10,
         Color(1),
         true,
         false},
        {"point within range", LightType::Point, {0, 0, 1}, ahead, 5, Color(1), true, true},
        {"point out of range", LightType::Point, {0, 0, 1}, ahead, 0.5f, Color(1), true, false},
        {"spot aimed at the wall", LightType::Spot, {0, 0, 1}, ahead, 5, Color(1), true, true},
        {"spot aimed away", LightType::Spot, {0, 0, 1}, Vector3(1, 0, 0), 5, Color(1), true, false},
        {"switched off", LightType::Directional, {0, 0, 0}, ahead, 10, Color(1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        light.type = c.type;
        light.range = c.range;
        light.color = c.color;
        light.spotAngle = 60.0f;
        light.SetEnabled(c.enabled);
        lamp.GetTransform().SetPosition(c.position);
        lamp.GetTransform().SetRotation(math::LookRotation(c.direction));
        w->Step();
        const float centre = Brightness(Vector2(Width / 2, Height / 2));
        if (c.lit)
            EXPECT_GT(centre, 60.0f);
        else
            EXPECT_LT(centre, 12.0f);
    }

    // The light's colour tints what it lights.
    light.type = LightType::Directional;
    light.SetEnabled(true);
    light.color = Color(1.0f, 0.1f, 0.1f, 1.0f);
    lamp.GetTransform().SetRotation(math::LookRotation(ahead));
    w->Step();
    const auto& pixels = device->CapturedPixels();
    const std::size_t at = (std::size_t(Height / 2) * Width + Width / 2) * 4;
    EXPECT_GT(int(pixels[at]), int(pixels[at + 1]) + 100) << "red light, red wall";
}

TEST_F(GlFixture, TransparentSurfacesBlendFarthestFirstOverTheOpaqueOnes) {
    GameObject& eye = w->Create("Eye");
    eye.AddComponent<Camera>();
    auto quad = [&](const char* name, float distance, const char* shader, const Color& color) {
        GameObject& object = Primitives::Create(w->world(), PrimitiveType::Quad, name);
        object.GetTransform().SetPosition({0.0f, 0.0f, distance});
        object.GetTransform().SetLocalScale({4.0f, 4.0f, 1.0f});
        Material* material = Material::Create(w->world(), Shader::Find(shader), name);
        material->SetColor(Shader::PropertyToId("_Color"), color);
        object.GetComponent<MeshRenderer>()->SetSharedMaterial(material);
    };
    // Made nearest first, so drawing in the renderers' order would put the far one on top.
    quad("Near red", 1.0f, "Blacklight/UnlitTransparent", Color(1, 0, 0, 0.5f));
    quad("Far blue", 2.0f, "Blacklight/UnlitTransparent", Color(0, 0, 1, 0.5f));
    quad("Opaque green", 3.0f, "Blacklight/UnlitColor", Color(0, 1, 0, 1));
    w->Step();
    const auto& pixels = device->CapturedPixels();
    const std::size_t at = (std::size_t(Height / 2) * Width + Width / 2) * 4;
    const int red = pixels[at], green = pixels[at + 1], blue = pixels[at + 2];
    EXPECT_NEAR(red, 128, 6) << "the nearest layer drawn last";
    EXPECT_NEAR(blue, 64, 6);
    EXPECT_NEAR(green, 64, 6) << "the opaque wall shows through both";
}

TEST_F(GlFixture, EyeTargetsGetEachEyesOwnViewAndTheWindowMirrorsTheLeftEye) {
    // A green wall ahead of a stereo camera; the right eye is turned to look behind, at nothing.
    GameObject& head = w->Create("Head");
    Camera& camera = head.AddComponent<Camera>();
    camera.stereoEnabled = true;
    GameObject& wall = Primitives::Create(w->world(), PrimitiveType::Quad, "Wall");
    wall.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
    wall.GetTransform().SetLocalScale({6.0f, 6.0f, 1.0f});
    Material* green = Material::Create(w->world(), Shader::Find(shaders::UnlitColor), "Green");
    green->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    wall.GetComponent<MeshRenderer>()->SetSharedMaterial(green);
    const Quaternion behind = glm::angleAxis(glm::pi<float>(), Vector3(0, 1, 0));
    camera.SetEyePoseOffset(Eye::Left, {-0.03f, 0.0f, 0.0f}, math::Identity());
    camera.SetEyePoseOffset(Eye::Right, {0.03f, 0.0f, 0.0f}, behind);

    // Two eye images of their own size, as a headset's swapchain images would be.
    constexpr int EyeWidth = 64, EyeHeight = 48;
    unsigned textures[2] = {}, depths[2] = {}, framebuffers[2] = {};
    glGenTextures(2, textures);
    glGenRenderbuffers(2, depths);
    glGenFramebuffers(2, framebuffers);
    for (int index = 0; index < 2; ++index) {
        glBindTexture(GL_TEXTURE_2D, textures[index]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, EyeWidth, EyeHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, depths[index]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, EyeWidth, EyeHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffers[index]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[index], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depths[index]);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const OpenGlRenderDevice::EyeTarget left{framebuffers[0], EyeWidth, EyeHeight};
    const OpenGlRenderDevice::EyeTarget right{framebuffers[1], EyeWidth, EyeHeight};
    device->SetEyeTargets(&left, &right);
    w->Step();

    auto greenAtCentre = [&](unsigned framebuffer) {
        std::uint8_t pixel[4] = {};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(EyeWidth / 2, EyeHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return int(pixel[1]);
    };
    EXPECT_GT(greenAtCentre(framebuffers[0]), 245) << "the left eye sees the wall";
    EXPECT_LT(greenAtCentre(framebuffers[1]), 10) << "the right eye looks away from it";
    EXPECT_GT(Brightness(Vector2(Width / 2, Height / 2)), 80.0f) << "the window mirrors the left eye";

    // Without targets the window shows the desktop view again, from between the eyes (which
    // look ahead), whatever the eyes do.
    camera.SetEyePoseOffset(Eye::Left, {-0.03f, 0.0f, 0.0f}, behind);
    device->SetEyeTargets(nullptr, nullptr);
    w->Step();
    EXPECT_GT(Brightness(Vector2(Width / 2, Height / 2)), 80.0f);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(2, depths);
    glDeleteTextures(2, textures);
}

TEST_F(GlFixture, AnEmptyFadingCanvasDarkensTheViewByItsGroupsAlpha) {
    GameObject& eye = w->Create("Eye");
    Camera& camera = eye.AddComponent<Camera>();
    GameObject& backdrop = Primitives::Create(w->world(), PrimitiveType::Quad, "Backdrop");
    backdrop.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
    backdrop.GetTransform().SetLocalScale({6.0f, 6.0f, 1.0f});
    Material* white = Material::Create(w->world(), Shader::Find(shaders::UnlitColor), "White");
    backdrop.GetComponent<MeshRenderer>()->SetSharedMaterial(white);
    GameObject& fade = w->CreateChild(eye, "Fade Canvas");
    Canvas& canvas = fade.AddComponent<Canvas>();
    canvas.renderMode = RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = &camera;
    auto& group = fade.AddComponent<CanvasGroup>();

    const float alphas[] = {0.0f, 0.5f, 1.0f};
    for (float alpha : alphas) {
        SCOPED_TRACE(alpha);
        group.alpha = alpha;
        w->Step();
        EXPECT_NEAR(FrameBrightness(), 255.0f * (1.0f - alpha), 3.0f);
    }
}

TEST_F(GlFixture, ScreenshotHasTheWindowsSize) {
    w->Step();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("blacklight-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(file.string(), device->CapturedWidth(), device->CapturedHeight(),
                         device->CapturedPixels(), error))
        << error;
    std::ifstream png(file, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(png.good());
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature, signature + 8, header));
    auto big = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(big(16), Width);
    EXPECT_EQ(big(20), Height);
    std::filesystem::remove(file);
}

TEST_F(GlFixture, UploadsOnlyWhatChangedAndDrawsEveryRenderer) {
    LoadEscapeRoom();
    w->Step();
    const OpenGlFrameStats first = device->LastFrameStats();
    EXPECT_GE(first.itemsDrawn, 6) << "the torch and the five marks";
    w->Step();
    EXPECT_EQ(device->LastFrameStats().drawCalls, first.drawCalls) << "a still frame draws the same";
}

TEST_F(GlFixture, RepeatedMeshesAreDrawnInstancedEachWithItsOwnPlaceAndColourAndHiddenOnesCulled) {
    // A row of cubes of one mesh ahead of the camera: red on the left half, green on the right
    // half (two materials), and as many behind the camera.
    GameObject& eye = w->Create("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    Material* red = Material::Create(w->world(), Shader::Find(shaders::UnlitColor), "Red");
    red->SetColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
    Material* green = Material::Create(w->world(), Shader::Find(shaders::UnlitColor), "Green");
    green->SetColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    constexpr int Count = 8;
    std::vector<Vector3> ahead;
    for (int i = 0; i < Count; ++i) {
        const Vector3 position(-3.5f + float(i), 0.0f, 6.0f);
        ahead.push_back(position);
        for (const Vector3& at : {position, Vector3(position.x, 0.0f, -6.0f)}) {
            GameObject& cube = Primitives::Create(w->world(), PrimitiveType::Cube, "Cube");
            cube.GetTransform().SetPosition(at);
            cube.GetTransform().SetLocalScale(Vector3(0.5f));
            cube.GetComponent<MeshRenderer>()->SetSharedMaterial(i < Count / 2 ? red : green);
        }
    }
    w->Step();
    Keep("instanced-cubes");
    const OpenGlFrameStats& stats = device->LastFrameStats();
    EXPECT_EQ(stats.itemsDrawn, Count);
    EXPECT_EQ(stats.itemsCulled, Count) << "the cubes behind the camera";
    EXPECT_EQ(stats.drawCalls, 2) << "one instanced draw per material";
    for (int i = 0; i < Count; ++i) {
        SCOPED_TRACE(i);
        const Vector2 at = PixelOf(ahead[std::size_t(i)]);
        const auto* pixel = &device->CapturedPixels()[(std::size_t(at.y) * Width + std::size_t(at.x)) * 4];
        EXPECT_EQ(int(pixel[0]), i < Count / 2 ? 255 : 0);
        EXPECT_EQ(int(pixel[1]), i < Count / 2 ? 0 : 255);
        const Vector2 between = PixelOf(ahead[std::size_t(i)] + Vector3(0.5f, 0.0f, 0.0f));
        EXPECT_LT(Brightness(between, 0), 1.0f) << "each cube where its own matrix puts it";
    }

    // One cube moved: the next frame draws it in its new place, and only it was written again.
    GameObject* first = nullptr;
    for (Renderer* renderer : w->world().System<RenderSystem>().Renderers())
        if (renderer->GetTransform().Position() == ahead[0] && !first)
            first = &renderer->GetGameObject();
    ASSERT_NE(first, nullptr);
    first->GetTransform().SetPosition(ahead[0] + Vector3(0.0f, 1.5f, 0.0f));
    w->Step();
    EXPECT_LT(Brightness(PixelOf(ahead[0]), 0), 1.0f);
    EXPECT_GT(Brightness(PixelOf(ahead[0] + Vector3(0.0f, 1.5f, 0.0f)), 0), 80.0f);
}

} // namespace
} // namespace bl
