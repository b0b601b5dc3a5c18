#pragma once
#include "engine/render/RenderDevice.h"
#include "engine/render/gl/OpenGlFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace bl {

class Canvas;
class OpenGlWindow;
class Text;
class Texture;
class World;

/// What the OpenGL device did in one frame: the cost of submitting it.
struct OpenGlFrameStats {
    int drawCalls = 0;
    /// Vertex array binds, program binds and blend or depth-write switches.
    int stateChanges = 0;
    int itemsDrawn = 0;
    int textVertices = 0;
};

/// Draws frames with OpenGL 3.3 core into the current context's default framebuffer (a window's,
/// a hidden one's under Xvfb). Meshes are lit by the frame's lights (directional, point, spot
/// with its cone) with depth and back-face culling; transparent materials are drawn after the
/// opaque ones, farthest first. The built-in shaders map to a few modes: lit, unlit, and the UV
/// reveal, whose surface shows to the degree "_Reveal" and, with "_VisibleOnlyUnderUv" at 1, only
/// where a spot light (the UV torch) reaches it, glowing in "_EmissionColor" at
/// "_EmissionStrength". Canvases of the world are drawn over the scene: their text from a
/// TrueType font, faded by canvas groups; a canvas with a canvas group and no text is a fade panel
/// (black at the group's alpha). Materials' texture maps ("_BaseMap", "_BumpMap",
/// "_MetallicGlossMap", "_EmissionMap") are sampled where their textures have pixels: colour
/// maps as sRGB, normal and metallic-roughness maps as linear data, all with mipmaps;
/// "_AlphaClip" with "_Cutoff" discards what is more transparent, "_Surface" 1 blends. Skinned
/// meshes of skinned renderers are bent on the GPU by their bones.
///
/// On a desktop window each camera is drawn once from its centre with the window's aspect (the
/// stereo eyes of a headset camera would show the same room twice); with eye targets set (a
/// headset), each eye of a stereo camera is drawn into its own target instead. Steady-state frames allocate
/// nothing.
class OpenGlRenderDevice final : public RenderDevice {
public:
    /// Draws into `window`'s context (current on this thread) and reads the canvases of `world`.
    /// Both must outlive the device.
    OpenGlRenderDevice(OpenGlWindow& window, World& world);
    ~OpenGlRenderDevice() override;

    /// "opengl".
    std::string_view Name() const override { return "opengl"; }

    /// Lines drawn at the top-left corner over everything (help, hints, a frame-time readout);
    /// empty for none.
    void SetHudText(std::string_view text);
    /// A dot drawn over everything where a world point appears in the first camera's view.
    struct Marker {
        Vector3 position{0.0f};
        Color color{1.0f};
    };
    /// At most MaxMarkers points to mark on the next frames (the simulated hands, so a player
    /// sees where they reach in a dark room); none clears them. Allocates nothing.
    void SetMarkers(std::span<const Marker> markers);
    static constexpr int MaxMarkers = 4;
    /// = 0.02 each. Light that reaches every lit surface, so that shapes never go fully black.
    void SetAmbient(const Color& ambient) { ambient_ = ambient; }
    /// When on, every frame is read back after drawing (for CapturedPixels).
    void SetCapture(bool capture) { capture_ = capture; }
    /// The last frame read back: RGBA, top row first; empty before one was.
    const std::vector<std::uint8_t>& CapturedPixels() const { return captured_; }
    int CapturedWidth() const { return capturedWidth_; }
    int CapturedHeight() const { return capturedHeight_; }
    /// The cost of the last frame.
    const OpenGlFrameStats& LastFrameStats() const { return lastStats_; }
    /// Waits until OpenGL has finished every frame submitted so far (for timing the whole frame).
    void Finish();
    /// Whether the font loaded (text is drawn).
    bool HasFont() const { return fontLoaded_; }

    /// A framebuffer that one eye is drawn into (a headset's swapchain image is attached to it).
    struct EyeTarget {
        unsigned framebuffer = 0;
        int width = 1, height = 1;
    };
    /// While set, each eye of a stereo camera is drawn into its own target with the eye's view
    /// and asymmetric projection (a headset's located views), overlay canvases included, and the
    /// window mirrors the left eye. Null for both goes back to the desktop view.
    void SetEyeTargets(const EyeTarget* left, const EyeTarget* right);

protected:
    void BeginFrame(const RenderFrame& frame) override;
    void UploadMesh(const Mesh& mesh) override;
    void UploadMaterial(const Material& material) override;
    void UploadTransform(const RenderItem& item) override;
    void DrawView(const RenderFrame& frame, const RenderView& view) override;
    void ReleaseRenderer(ObjectId renderer) override;
    void ReleaseMesh(ObjectId mesh) override;
    void ReleaseMaterial(ObjectId material) override;
    void EndFrame(const RenderFrame& frame) override;

private:
    enum class Mode : int { Lit = 0, Unlit = 1, UvReveal = 2 };
    struct GpuMesh {
        unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        bool skinned = false;
    };
    /// The texture units of a material's maps: base colour, normal, metallic-roughness, emissive.
    static constexpr int MapCount = 4;
    struct GpuTexture {
        unsigned name = 0;
        std::uint64_t version = 0;
        ObjectId texture;
    };
    struct GpuMaterial {
        Mode mode = Mode::Lit;
        bool transparent = false;
        Color baseColor{1.0f};
        Color emission{0.0f}; // rgb, strength in a
        float reveal = 1.0f;
        float visibleOnlyUnderUv = 0.0f;
        std::array<unsigned, MapCount> maps{};
        int mapBits = 0;
        float normalScale = 1.0f;
        float cutoff = -1.0f;
    };
    struct GpuTransform {
        Matrix4 model{1.0f};
        glm::mat3 normal{1.0f};
        Vector3 position{0.0f};
    };
    struct Sorted {
        float distance = 0.0f;
        std::uint32_t item = 0;
    };

    void CreatePrograms();
    /// The OpenGL texture holding `texture`'s pixels (uploaded, with mipmaps, when new or
    /// changed), or 0 for a texture without pixels.
    unsigned TextureFor(const Texture& texture, bool srgb);
    /// Frees the OpenGL textures of textures that no longer exist.
    void ReleaseGoneTextures();
    /// Binds the material's maps and, for a skinned mesh, uploads the renderer's bones.
    void SetMapsAndSkin(const GpuMaterial& material, const GpuMesh& mesh, const RenderItem& item);
    void SetViewUniforms(const Matrix4& viewProjection, const Vector3& eye);
    void DrawItem(const RenderFrame& frame, const RenderItem& item);
    void SetTransparent(bool transparent);
    void BindVertexArray(unsigned vertexArray);
    void UseProgram(unsigned program);
    void GatherCanvases();
    void AppendCanvas(const Canvas& canvas, const Matrix4* world, float pixelScale, float width,
                      float height);
    void FlushUi(const Matrix4& transform, bool depthTest);
    void DrawEye(const RenderFrame& frame, const RenderView& view);
    void DrawScene(const RenderFrame& frame, const Camera& camera, const Matrix4& viewProjection,
                   const Vector3& eye);
    void DrawOverlays(float width, float height);

    OpenGlWindow& window_;
    World& world_;
    unsigned meshProgram_ = 0, uiProgram_ = 0;
    unsigned uiVertexArray_ = 0, uiVertexBuffer_ = 0, fontTexture_ = 0;
    std::size_t uiBufferCapacity_ = 0;
    struct MeshUniforms {
        int model, normal, viewProjection, eye, mode, baseColor, emission, reveal, visibleOnlyUnderUv,
            ambient, lightCount, lightPosition, lightDirection, lightColor;
        int maps, baseMap, normalMap, metallicMap, emissionMap, normalScale, cutoff, skinned;
    } mesh_{};
    int uiTransform_ = 0, uiAtlas_ = 0;

    std::unordered_map<std::uint64_t, GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, GpuMaterial> materials_;
    std::unordered_map<std::uint64_t, GpuTransform> transforms_;
    /// By texture id, twice over: colour (sRGB) and data uploads are different textures.
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<std::uint64_t> goneTextures_;
    std::vector<Matrix4> bones_;
    /// The uniform buffer of the bone matrices, at its own binding point.
    static constexpr unsigned BonesBinding = 4;
    unsigned bonesBuffer_ = 0;
    std::vector<Sorted> transparent_;
    std::vector<Canvas*> canvases_;
    std::vector<UiVertex> uiVertices_;
    std::vector<Vector4> lightPosition_, lightDirection_, lightColor_;
    int lightCount_ = 0;
    Color ambient_{0.02f, 0.02f, 0.02f, 1.0f};

    OpenGlFont font_;
    bool fontLoaded_ = false;
    std::string hud_;
    bool capture_ = false;
    std::vector<std::uint8_t> captured_;
    int capturedWidth_ = 0, capturedHeight_ = 0;
    int width_ = 1, height_ = 1;
    std::array<Marker, MaxMarkers> markers_{};
    int markerCount_ = 0;
    Matrix4 markerViewProjection_{1.0f};
    bool markerViewSet_ = false;
    OpenGlFrameStats stats_, lastStats_;
    unsigned boundVertexArray_ = 0, boundProgram_ = 0;
    int blendState_ = -1;
    std::array<EyeTarget, 2> eyeTargets_{};
    bool eyeTargetsSet_ = false;
    std::array<bool, 2> eyeCleared_{};
};

} // namespace bl
