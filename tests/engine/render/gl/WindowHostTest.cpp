/*
 * Runs a WindowHost over a hidden OpenGL window and judges it by the pixels it leaves behind, read
 * back from the device or from the PNG it writes. Each test opens the window, hands the render
 * device to the world's RenderSystem while keeping a reference for reading pixels, then lets the
 * host drive the world for a set number of frames. Where input matters it comes from a struct the
 * test fills in, so no real keyboard or mouse is involved.
 */
#include "engine/render/gl/WindowHost.h"

#include "engine/assembly/ViewFadeOverlay.h"
#include "engine/core/World.h"
#include "engine/input/DesktopSimulatorSource.h"
#include "engine/input/InputSystem.h"
#include "engine/input/TrackedPoseDriver.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

// Private to this file, so it cannot clash with a library's copy of the decoder.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace bl {
namespace {

/// Keyboard and mouse that a test sets by hand.
class HeldKeys final : public DesktopInput {
public:
    // Handed out as it stands on each read, so a key set between two runs is seen by the next one.
    DesktopInputState state;
    DesktopInputState ReadDesktopInput() override { return state; }
};

// The pixel ranges checked below depend on this size: the hint is looked for in rows 0 to 39 and
// the key list from row 60 down, both in columns 0 to 159.
constexpr int Width = 480;
constexpr int Height = 360;

/// Bright pixels of the captured frame in rows [top, bottom) of its left third (the hud).
int BrightPixels(const OpenGlRenderDevice& device, int top, int bottom) {
    // Only the red byte of each RGBA pixel is compared, so white text counts but a pure blue or
    // green would not.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < Width / 3; ++x)
            count += device.CapturedPixels()[(std::size_t(y) * Width + x) * 4] > 128;
    return count;
}

TEST(WindowHost, ShowsTheHintThenTheKeyListOnF1AndStopsAfterItsFrames) {
    if (!OpenGlWindow::DisplayAvailable())
        GTEST_SKIP() << "no DISPLAY: the window host needs a display (run the tests under xvfb-run)";
    std::string error;
    auto window = OpenGlWindow::Open(
        {.width = Width, .height = Height, .visible = false, .verticalSync = false}, error);
    ASSERT_NE(window, nullptr) << error;
    {
        // The world, which is given the device, ends with this inner block and so before the
        // window that the device was built on.
        testing::TestWorld w;
        auto made = std::make_unique<OpenGlRenderDevice>(*window, w.world());
        // The reference is taken before the move, because `made` no longer owns the device
        // afterwards.
        OpenGlRenderDevice& device = *made;
        w.world().System<RenderSystem>().SetDevice(std::move(made));
        HeldKeys keys;
        keys.state.windowSize = Vector2(Width, Height);
        // The cursor rests on the middle of the window, (240, 180), the same pixel that is checked
        // for the hand's mark further down.
        keys.state.cursor = Vector2(Width / 2, Height / 2);
        GameObject& head = w.Create("Head");
        head.AddComponent<Camera>().fieldOfView = 90.0f;
        head.AddComponent<TrackedPoseDriver>().device = InputDevice::Head;
        w.Create("Right Hand").AddComponent<TrackedPoseDriver>().device = InputDevice::RightHand;
        auto source = std::make_unique<DesktopSimulatorSource>(keys);
        DesktopSimulatorSource& simulator = *source;
        w.world().System<InputSystem>().SetSource(std::move(source));
        const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                           ("blacklight-host-" + std::to_string(::getpid()) + ".png");

        WindowHost first(*window, device, &simulator,
                         {.fixedStep = 0.02f, .frames = 3, .screenshot = shot.string()});
        EXPECT_EQ(first.Run(w.world()), 3u);
        EXPECT_TRUE(first.Error().empty()) << first.Error();
        EXPECT_NEAR(w.world().GetClock().unscaledTime, 0.06, 1e-6) << "fixed steps";
        EXPECT_GT(BrightPixels(device, 0, 40), 50) << "the one-line hint";
        // Nothing bright from row 60 down shows that the key list is still closed before F1.
        EXPECT_EQ(BrightPixels(device, 60, Height), 0);
        EXPECT_GT(std::filesystem::file_size(shot), 0u);
        // Row 180, column 240 is pixel 180 * 480 + 240 = 86640, and its red byte lies at four
        // times that, 346560.
        const std::size_t centre = (std::size_t(Height / 2) * Width + Width / 2) * 4;
        EXPECT_GT(int(device.CapturedPixels()[centre]), 128) << "the hand under the mouse is marked";

        // The key stays down for both frames of the second run, so the help has to open on the
        // press and not flip shut again while the key is held.
        keys.state.keys[static_cast<int>(DesktopKey::F1)] = true;
        WindowHost second(*window, device, &simulator,
                          {.fixedStep = 0.02f, .frames = 2, .screenshot = shot.string()});
        second.Run(w.world());
        // Removed before the ASSERT, which would leave the test early and the file behind.
        std::filesystem::remove(shot);
        ASSERT_TRUE(simulator.HelpVisible());
        EXPECT_GT(BrightPixels(device, 60, Height), 500) << "the key list runs down the screen";
    }
}

TEST(WindowHost, WritesAnOpaqueScreenshotMidFade) {
    if (!OpenGlWindow::DisplayAvailable())
        GTEST_SKIP() << "no DISPLAY: the window host needs a display (run the tests under xvfb-run)";
    std::string error;
    auto window = OpenGlWindow::Open(
        {.width = Width, .height = Height, .visible = false, .verticalSync = false}, error);
    ASSERT_NE(window, nullptr) << error;
    // Declared after the window, so it is destroyed first, while the window that the device refers
    // to still exists.
    testing::TestWorld w;
    auto made = std::make_unique<OpenGlRenderDevice>(*window, w.world());
    OpenGlRenderDevice& device = *made;
    w.world().System<RenderSystem>().SetDevice(std::move(made));
    GameObject& head = w.Create("Head");
    Camera& camera = head.AddComponent<Camera>();
    // Half-way through a fade to white: blending leaves a partial alpha in the framebuffer.
    ViewFadeOverlay fade;
    ASSERT_TRUE(fade.Ensure(w.world(), head.GetTransform(), "Fade", "Fade", Color(1, 1, 1, 0), error)) << error;
    fade.Place(&camera, 1.0f, 0.2f);
    fade.Apply(Color(1, 1, 1, 1), 0.5f);
    const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                       ("blacklight-fade-" + std::to_string(::getpid()) + ".png");
    WindowHost host(*window, device, nullptr, {.fixedStep = 0.02f, .frames = 2, .screenshot = shot.string()});
    host.Run(w.world());
    ASSERT_TRUE(host.Error().empty()) << host.Error();

    int width = 0, height = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so byte 3 of each pixel is
    // its alpha; a file stored without alpha reads as 255 there.
    stbi_uc* pixels = stbi_load(shot.string().c_str(), &width, &height, &channels, 4);
    std::filesystem::remove(shot);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    // Red from 65 to 191 counts as half-way, which rules out both a dark view without the fade and
    // a fully white one. More than half the picture must fall in that band, over 86400 of its
    // 172800 pixels.
    int translucent = 0, grey = 0;
    for (int i = 0; i < width * height; ++i) {
        translucent += pixels[i * 4 + 3] != 255;
        grey += pixels[i * 4] > 64 && pixels[i * 4] < 192;
    }
    stbi_image_free(pixels);
    EXPECT_EQ(width, Width);
    EXPECT_EQ(translucent, 0) << "pixels a viewer would wash over its background";
    EXPECT_GT(grey, width * height / 2) << "the view shows the fade half-way";
}

} // namespace
} // namespace bl
