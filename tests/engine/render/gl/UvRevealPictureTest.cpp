#include "engine/assembly/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialFile.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/gl/OpenGlRenderDevice.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "support/GltfFixtures.h"
#include "support/GlPictureWorld.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bl {
namespace {

namespace fs = std::filesystem;

constexpr int Width = 320;
constexpr int Height = 240;

/// A camera at the origin looking along +z at a white lit wall 2 m away, a UV mark just in front
/// of it whose material file samples a striped ink texture (fully revealed, visible only under UV
/// light), and a spot light beside the camera aimed at the mark's left half; skips without a
/// display.
class UvRevealPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OpenGlWindow::DisplayAvailable())
            GTEST_SKIP() << "no DISPLAY: the OpenGL tests need a display (run them under xvfb-run)";
        std::string error;
        ASSERT_TRUE(testing::OpenGlPictureWorld(Width, Height, window, w, device, error)) << error;

        // 16 upright stripes of ink with clear gaps between them; the ink is in the alpha.
        fs::create_directories(folder / "textures");
        fs::create_directories(folder / "materials");
        std::vector<std::uint8_t> stripes;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 64; ++x)
                stripes.insert(stripes.end(), {230, 230, 255, std::uint8_t((x / 4) % 2 ? 0 : 255)});
        const std::vector<std::uint8_t> png = testing::EncodePng(64, 8, stripes);
        std::ofstream(folder / "textures/stripes.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        std::ofstream(folder / "materials/Mark.json") << R"({ "shader": "Custom/UV Reveal",
            "colors": { "_BaseColor": [1, 1, 1, 1], "_EmissionColor": [0.55, 0, 1, 1] },
            "floats": { "_Reveal": 1, "_VisibleOnlyUnderUv": 1, "_EmissionStrength": 5 },
            "textures": { "_BaseMap": "textures/stripes.png" } })";
        w->world().Assets().SetFolder(folder.string());

        w->Create("Eye").AddComponent<Camera>().fieldOfView = 60.0f;
        GameObject& wall = Primitives::Create(w->world(), PrimitiveType::Quad, "Wall");
        wall.GetTransform().SetPosition({0.0f, 0.0f, 2.0f});
        wall.GetTransform().SetLocalScale({4.0f, 4.0f, 1.0f});
        // A grey wall: a white one under the lamp comes out of the tone mapping so near white
        // that the ink's glow on it could not stand out.
        Material* grey = Material::Create(w->world(), Shader::Find(shaders::Lit), "Grey");
        grey->SetColor(Color(0.3f, 0.3f, 0.3f, 1.0f));
        wall.GetComponent<MeshRenderer>()->SetSharedMaterial(grey);
        mark = &Primitives::Create(w->world(), PrimitiveType::Quad, "Mark");
        mark->GetTransform().SetPosition({0.0f, 0.0f, 1.9f});
        mark->GetTransform().SetLocalScale({1.6f, 0.8f, 1.0f});
        auto file = w->world().Assets().Load<MaterialFile>("materials/Mark.json", error);
        ASSERT_NE(file, nullptr) << error;
        mark->GetComponent<MeshRenderer>()->SetSharedMaterial(file->CreateMaterial(w->world()));

        // A narrow spot from beside the camera: its cone (12 degrees each way) covers the mark
        // from its left edge to its middle, x -0.8 to 0 at the mark's depth.
        GameObject& lamp = w->Create("Lamp", Vector3(-0.4f, 0.0f, 0.0f));
        beam = &lamp.AddComponent<Light>();
        beam->type = LightType::Spot;
        beam->spotAngle = 24.0f;
        beam->intensity = 1.5f;
    }
    void TearDown() override {
        w.reset();
        window.reset();
        fs::remove_all(folder);
    }

    /// The frame's pixels (RGBA), drawn now.
    std::vector<std::uint8_t> Frame() {
        w->Step();
        return device->CapturedPixels();
    }
    /// Largest difference of red, green or blue between two frames at a pixel.
    static int Difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int x, int y) {
        const std::size_t at = (std::size_t(y) * Width + x) * 4;
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c)
            most = std::max(most, std::abs(int(a[at + c]) - int(b[at + c])));
        return most;
    }
    /// Largest difference anywhere in the columns from `x0` up to `x1`.
    static int MostDifferent(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int x0, int x1) {
        int most = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = x0; x < x1; ++x)
                most = std::max(most, Difference(a, b, x, y));
        return most;
    }

    fs::path folder = fs::temp_directory_path() / ("blacklight-uv-picture-" + std::to_string(::getpid()));
    std::unique_ptr<OpenGlWindow> window;
    std::unique_ptr<testing::TestWorld> w;
    OpenGlRenderDevice* device = nullptr;
    GameObject* mark = nullptr;
    Light* beam = nullptr;
};

TEST_F(UvRevealPicture, ATexturedMarkShowsItsInkOnlyInsideAUvBeam) {
    beam->ultraviolet = true;
    mark->SetActive(false);
    const std::vector<std::uint8_t> wallAlone = Frame();
    mark->SetActive(true);
    const std::vector<std::uint8_t> withMark = Frame();

    // Along the row through the beam's middle (the beam's axis meets the wall at about x 116),
    // the ink stripes stand out of the lit wall and the gaps between them do not.
    int inkRuns = 0, gapRuns = 0;
    bool inInk = false, inGap = false;
    for (int x = 100; x < 132; ++x) {
        const int difference = Difference(withMark, wallAlone, x, Height / 2);
        if (difference > 40 && !inInk)
            ++inkRuns;
        if (difference < 6 && !inGap)
            ++gapRuns;
        inInk = difference > 40;
        inGap = difference < 6;
    }
    EXPECT_GE(inkRuns, 2) << "the stripes of ink show one by one, not as one patch";
    EXPECT_GE(gapRuns, 2) << "where the texture holds no ink the wall shows through";

    // The mark's right half lies outside the cone: the picture there is the wall's alone.
    EXPECT_LE(MostDifferent(withMark, wallAlone, Width / 2 + 6, Width), 1);
}

TEST_F(UvRevealPicture, ASpotThatIsNotUltravioletRevealsNothing) {
    beam->ultraviolet = false;
    mark->SetActive(false);
    const std::vector<std::uint8_t> wallAlone = Frame();
    mark->SetActive(true);
    const std::vector<std::uint8_t> withMark = Frame();
    EXPECT_LE(MostDifferent(withMark, wallAlone, 0, Width), 1) << "the lamp lights the wall, not the ink";

    // The same lamp made ultraviolet shows the mark where it shines.
    beam->ultraviolet = true;
    EXPECT_GT(MostDifferent(Frame(), wallAlone, 0, Width / 2), 40);
}

} // namespace
} // namespace bl
