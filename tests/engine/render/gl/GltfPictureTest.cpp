#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GltfModel.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "support/GltfFixtures.h"
#include "support/GlPictureWorld.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace bl {
namespace {

namespace fs = std::filesystem;

constexpr int Width = 320;
constexpr int Height = 240;

/// A hidden window with the OpenGL device in a test world, a camera and a light along the
/// camera's view, and models read from a fresh assets folder; skips without a display.
class GltfPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OpenGlWindow::DisplayAvailable())
            GTEST_SKIP() << "no DISPLAY: the OpenGL tests need a display (run them under xvfb-run)";
        std::string error;
        ASSERT_TRUE(testing::OpenGlPictureWorld(Width, Height, window, w, device, error)) << error;
        fs::create_directories(folder);
        w->world().Assets().SetFolder(folder.string());
    }
    void TearDown() override {
        w.reset();
        window.reset();
        fs::remove_all(folder);
    }

    /// The camera at `position` looking along +z (or, `back`, along -z), with a light the same way.
    void LookFrom(const Vector3& position, bool back = false) {
        GameObject& eye = w->Create("Eye", position);
        eye.AddComponent<Camera>().fieldOfView = 60.0f;
        GameObject& lamp = w->Create("Lamp", position);
        Light& light = lamp.AddComponent<Light>();
        light.type = LightType::Directional;
        if (back) {
            eye.GetTransform().SetLocalEulerAngles(Vector3(0, 180, 0));
            lamp.GetTransform().SetLocalEulerAngles(Vector3(0, 180, 0));
        }
    }
    /// The model's objects, built into the world at `position`.
    GameObject& Place(const std::string& name, const testing::GltfWriter& gltf, const Vector3& position) {
        gltf.Save(folder / name);
        std::string error;
        auto model = w->world().Assets().Load<GltfModel>(name, error);
        EXPECT_NE(model, nullptr) << error;
        std::vector<std::unique_ptr<GameObject>> objects;
        GameObject& root = model->Build(w->world(), objects);
        w->world().Adopt(std::move(objects), w->world().Scenes().ActiveScene());
        root.GetTransform().SetPosition(position);
        return root;
    }
    /// Red channel at a pixel of the last frame (x from the left, y from the top).
    int Red(int x, int y) const { return device->CapturedPixels()[(std::size_t(y) * Width + x) * 4]; }
    /// Lowest and highest red and its spread over the middle `fraction` of the frame.
    struct Spread {
        int lowest = 255, highest = 0;
        double deviation = 0;
    };
    Spread Middle(float fraction) const {
        Spread spread;
        double sum = 0, squares = 0;
        int count = 0;
        const int x0 = int(Width * (0.5f - fraction / 2)), x1 = int(Width * (0.5f + fraction / 2));
        const int y0 = int(Height * (0.5f - fraction / 2)), y1 = int(Height * (0.5f + fraction / 2));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const int red = Red(x, y);
                spread.lowest = std::min(spread.lowest, red);
                spread.highest = std::max(spread.highest, red);
                sum += red;
                squares += double(red) * red;
                ++count;
            }
        const double mean = sum / count;
        spread.deviation = std::sqrt(std::max(0.0, squares / count - mean * mean));
        return spread;
    }

    fs::path folder = fs::temp_directory_path() / ("blacklight-gltf-picture-" + std::to_string(::getpid()));
    std::unique_ptr<OpenGlWindow> window;
    std::unique_ptr<testing::TestWorld> w;
    OpenGlRenderDevice* device = nullptr;
};

std::vector<std::uint8_t> Checker(int size, int cell) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t v = (x / cell + y / cell) % 2 ? 230 : 20;
            rgba.insert(rgba.end(), {v, v, v, 255});
        }
    return rgba;
}

TEST_F(GltfPicture, ATexturedWallShowsDetailInsideOneMaterial) {
    LookFrom(Vector3(0, 0, -2.5f));
    GameObject& wall = Place("models/wall.gltf",
                             testing::TexturedWall(testing::EncodePng(8, 8, Checker(8, 1))), Vector3(0.0f));
    w->Step();
    const Spread textured = Middle(0.4f);
    EXPECT_LT(textured.lowest, 45) << "the dark squares of the checker (stored 20, shown as stored)";
    EXPECT_GT(textured.highest, 150) << "the light squares of the checker";

    // The same wall without its texture is one even colour.
    wall.SetActive(false);
    Place("models/plain.gltf", testing::TexturedWall({}), Vector3(0.0f));
    w->Step();
    const Spread plain = Middle(0.4f);
    EXPECT_LE(plain.highest - plain.lowest, 4);
    EXPECT_GT(plain.lowest, 200) << "white, lit head on";
}

TEST_F(GltfPicture, ColourTexturesAreSrgbAndFarDetailIsMipmappedToItsAverage) {
    LookFrom(Vector3(0, 0, -2.5f));
    // sRGB 188 is half the linear light of white: lit head on, read as linear light and written
    // out as sRGB, it shows as stored (taken as linear data it would show at about 225).
    GameObject& grey = Place(
        "models/grey.gltf",
        testing::TexturedWall(testing::EncodePng(2, 2, std::vector<std::uint8_t>(16, 188))), Vector3(0.0f));
    w->Step();
    EXPECT_NEAR(Red(Width / 2, Height / 2), 188, 8) << "decoded when read, encoded when written";

    // A 1-texel checker 256 wide, far away: each pixel covers many texels, and the mipmaps
    // average them into one even grey instead of picking texels at random.
    grey.SetActive(false);
    Place("models/fine.gltf", testing::TexturedWall(testing::EncodePng(256, 256, Checker(256, 1))),
          Vector3(0, 0, 10.0f));
    w->Step();
    const Spread far = Middle(0.1f);
    EXPECT_GT(far.lowest, 40);
    EXPECT_LT(far.deviation, 12.0);
}

TEST_F(GltfPicture, ASkinnedCharactersSilhouetteChangesOverAClip) {
    // The strip faces +z; the camera looks back at it.
    LookFrom(Vector3(0, 1, 4.0f), true);
    GameObject& figure = Place("models/figure.gltf", testing::SkinnedStrip(), Vector3(0.0f));
    std::string error;
    auto clip = w->world().Assets().Load<AnimationClip>("models/figure.gltf#BendLoop", error);
    ASSERT_NE(clip, nullptr) << error;
    AnimatorState state;
    state.name = "Bend";
    state.clip = clip;
    auto& animator = figure.AddComponent<Animator>();
    animator.runtimeAnimatorController = std::make_shared<AnimatorController>(
        "test", std::vector<AnimatorControllerParameter>{}, std::vector<AnimatorState>{state},
        std::vector<AnimatorStateTransition>{});

    auto silhouette = [&] {
        std::vector<bool> mask(std::size_t(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                mask[std::size_t(y) * Width + x] = Red(x, y) > 40;
        return mask;
    };
    auto columns = [&](const std::vector<bool>& mask) {
        int lo = Width, hi = -1;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (mask[std::size_t(y) * Width + x])
                    lo = std::min(lo, x), hi = std::max(hi, x);
        return hi - lo + 1;
    };
    w->Step();
    const std::vector<bool> upright = silhouette();
    w->StepSeconds(0.6);
    const std::vector<bool> bent = silhouette();
    int changed = 0, shown = 0;
    for (std::size_t i = 0; i < upright.size(); ++i) {
        changed += upright[i] != bent[i];
        shown += upright[i];
    }
    ASSERT_GT(shown, 500) << "the strip is drawn";
    EXPECT_GT(changed, shown / 3) << "the upper half has swung aside";
    EXPECT_GT(columns(bent), 2 * columns(upright)) << "bent over, the strip is wider than upright";
}

} // namespace
} // namespace bl
