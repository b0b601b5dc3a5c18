#pragma once
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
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
class SkinnedMeshRenderer;
class Text;
class Texture;
class World;

/// What the OpenGL device did in one frame: the cost of submitting it.
struct OpenGlFrameStats {
    int drawCalls = 0;
    /// Vertex array binds, program binds and blend or depth-write switches.
    int stateChanges = 0;
    /// glUniform calls and writes of uniform buffers (the per-frame constants).
    int uniformUploads = 0;
    /// Meshes drawn (instances, summed over the views), and those left out as outside the view.
    int itemsDrawn = 0;
    int itemsCulled = 0;
    int textVertices = 0;
    /// Depth passes into the shadow maps (one per spot or directional light that casts, six per
    /// point light), and their draw calls (not counted in drawCalls).
    int shadowPasses = 0;
    int shadowDraws = 0;
    /// Shadow maps kept from an earlier frame: nothing in their frustum changed.
    int shadowMapsKept = 0;
};

/// Draws frames with OpenGL 3.3 core into the current context's default framebuffer (a window's,
/// a hidden one's under Xvfb). Meshes are lit by the frame's lights (directional, point, spot
/// with its cone) with depth and back-face culling; transparent materials are drawn after the
/// opaque ones, farthest first. The built-in shaders map to one program each (SurfaceOf): lit,
/// unlit, and the UV reveal. Each view is culled to its frustum (each eye's own on a headset) and
/// its opaque draws sorted by program, material, mesh and distance; runs of one mesh and material
/// are one instanced draw. The per-frame constants are one uniform buffer, the objects' matrices
/// and material handles one buffer updated only where a renderer changed, the materials another. Canvases of the world are drawn over the scene: their text from a
/// TrueType font, faded by canvas groups; a canvas with a canvas group and no text is a fade panel
/// (black at the group's alpha). Materials' texture maps ("_BaseMap", "_BumpMap",
/// "_MetallicGlossMap", "_EmissionMap") are sampled where their textures have pixels: colour
/// maps as sRGB, normal and metallic-roughness maps as linear data, all with mipmaps;
/// "_AlphaClip" with "_Cutoff" discards what is more transparent, "_Surface" 1 blends. Skinned
/// meshes of skinned renderers are bent on the GPU by their bones.
///
/// Lights with shadows (Light::shadows) cast them from the opaque lit surfaces through depth maps
/// drawn once a frame, before the first view (both eyes of a headset read the same maps): one
/// layer of a fixed array of MaxShadowMaps for a spot light (its cone) or a directional light
/// (around everything drawn), six for a point light; lights past the array's end cast none. Each
/// pass draws only the surfaces inside its frustum, and a map is kept from the frame before when
/// neither its light nor anything inside its frustum changed (skinned meshes always do). What the
/// views show is fogged (the camera's fogDensity and fogColor), tone mapped where lights and glows
/// can take it past 1 (lit and UV reveal surfaces: colours above the knee roll off instead of
/// clipping) and encoded as sRGB in the shader; the colours of materials, lights and the ambient
/// light are taken as sRGB, the way a colour picker gives them, and lit in linear light.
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
    /// The layers of the shadow maps, and their size in texels.
    static constexpr int MaxShadowMaps = 16;
    static constexpr int ShadowMapSize = 512;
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
    void ItemChanged(const RenderFrame& frame, const RenderItem& item) override;
    void DrawView(const RenderFrame& frame, const RenderView& view) override;
    void ReleaseRenderer(ObjectId renderer) override;
    void ReleaseMesh(ObjectId mesh) override;
    void ReleaseMaterial(ObjectId material) override;
    void EndFrame(const RenderFrame& frame) override;

private:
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
    /// A material's texture maps and the uniforms that go with them, set per batch.
    struct MaterialMaps {
        std::array<unsigned, MapCount> maps{};
        int mapBits = 0;
        float normalScale = 1.0f;
        float cutoff = -1.0f;
    };
    /// A buffer of float texels read by the shaders through a buffer texture, with a copy here
    /// so that it can grow, and the range written since it was last sent.
    struct TexelBuffer {
        unsigned buffer = 0, texture = 0;
        std::vector<Vector4> texels;
        std::size_t capacity = 0;
        std::size_t dirtyFirst = SIZE_MAX, dirtyEnd = 0;
        void Write(std::size_t at, std::span<const Vector4> values);
        /// Sends what was written; true when it did.
        bool Send();
    };
    struct MeshProgram {
        unsigned program = 0;
        int firstInstance = -1;
    };

    void CreatePrograms();
    /// The OpenGL texture holding `texture`'s pixels (uploaded, with mipmaps, when new or
    /// changed), or 0 for a texture without pixels.
    unsigned TextureFor(const Texture& texture, bool srgb);
    /// Frees the OpenGL textures of textures that no longer exist.
    void ReleaseGoneTextures();
    /// Sets the batch's map uniforms and binds its material's maps.
    void SetMaps(std::size_t program, std::uint32_t material);
    void SetViewUniforms(const Matrix4& viewProjection, const Vector3& eye);
    void SetTransparent(bool transparent);
    void BindVertexArray(unsigned vertexArray);
    void UseProgram(unsigned program);
    /// A handle for an asset (0 for none), made on first use; releasing frees it for reuse.
    static std::uint32_t HandleOf(std::unordered_map<std::uint64_t, std::uint32_t>& handles,
                                  std::vector<std::uint32_t>& free, std::uint32_t& next, ObjectId id);
    void GatherCanvases();
    void AppendCanvas(const Canvas& canvas, const Matrix4* world, float pixelScale, float width,
                      float height);
    void FlushUi(const Matrix4& transform, bool depthTest);
    void DrawEye(const RenderFrame& frame, const RenderView& view);
    void DrawScene(const RenderFrame& frame, const Camera& camera, const Matrix4& viewProjection,
                   const Vector3& eye);
    void DrawMeshes(const Matrix4& viewProjection, const Vector3& eye);
    /// Draws the batches of the last DrawList build (after their instances were sent); the depth
    /// pass of a shadow map draws only the opaque lit ones, with its own program.
    void SubmitBatches(bool shadowPass);
    /// The depth passes of the frame's shadow-casting lights, once a frame before the first view.
    void DrawShadows();
    void DrawOverlays(float width, float height);

    OpenGlWindow& window_;
    World& world_;
    std::array<MeshProgram, SurfaceProgramCount> meshPrograms_{};
    unsigned uiProgram_ = 0;
    unsigned uiVertexArray_ = 0, uiVertexBuffer_ = 0, fontTexture_ = 0;
    std::size_t uiBufferCapacity_ = 0;
    int uiTransform_ = 0, uiAtlas_ = 0;

    /// The per-frame constants, laid out as the shaders' Frame block (std140).
    struct FrameConstants {
        Matrix4 viewProjection{1.0f};
        Vector4 eye{0.0f};
        Vector4 ambient{0.0f};
        glm::ivec4 lightCount{0};
        std::array<Vector4, 8> lightPosition{};
        std::array<Vector4, 8> lightDirection{};
        std::array<Vector4, 8> lightColor{};
        std::array<Vector4, 8> lightShadow{};
        Vector4 fog{0.0f};
        std::array<Matrix4, MaxShadowMaps> shadowMatrix{};
    };
    FrameConstants constants_;
    unsigned frameBuffer_ = 0;
    /// The object slots of each view's draws in order (unsigned texels).
    unsigned instanceBuffer_ = 0, instanceTexture_ = 0;
    TexelBuffer objects_, materialTexels_;

    DrawList draws_;
    // Meshes and materials by handle; handle 0 is none (a material-less item is lit white).
    std::vector<GpuMesh> meshes_;
    std::unordered_map<std::uint64_t, std::uint32_t> meshHandles_, materialHandles_;
    std::vector<std::uint32_t> freeMeshes_, freeMaterials_;
    std::uint32_t nextMesh_ = 1, nextMaterial_ = 1;
    /// Texture maps by material handle.
    std::vector<MaterialMaps> materialMaps_;
    /// The skinned renderer of each object slot, or none: its draws skip instancing.
    std::vector<const SkinnedMeshRenderer*> skinnedOf_;
    struct MapUniforms {
        int maps = -1, normalScale = -1, cutoff = -1, skinned = -1;
        /// The values the program holds (a program keeps its uniforms): a call is made only for
        /// a change, since the software rasteriser sends every uniform of both stages again after
        /// any one of them changed.
        int mapsValue = -1, skinnedValue = -1;
        float normalScaleValue = -1.0f, cutoffValue = -2.0f;
    };
    std::array<MapUniforms, SurfaceProgramCount> mapUniforms_{};
    int shadowSkinnedValue_ = -1;
    /// By texture id, twice over: colour (sRGB) and data uploads are different textures.
    std::unordered_map<std::uint64_t, GpuTexture> textures_;
    std::vector<std::uint64_t> goneTextures_;
    std::vector<Matrix4> bones_;
    /// The uniform buffer of the bone matrices, at its own binding point.
    static constexpr unsigned BonesBinding = 4;
    /// The first texture unit of the maps (units 1 to 3 hold the object, instance and material buffers).
    static constexpr int FirstMapUnit = 4;
    /// The texture unit of the shadow maps, after the material's maps.
    static constexpr int ShadowMapUnit = FirstMapUnit + MapCount;
    unsigned bonesBuffer_ = 0;
    std::vector<Canvas*> canvases_;
    std::vector<UiVertex> uiVertices_;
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
    /// The texture on each map unit, as this frame bound it (0: none; ~0: not yet bound this frame).
    std::array<unsigned, MapCount> boundMaps_{};
    int blendState_ = -1;
    std::array<EyeTarget, 2> eyeTargets_{};
    bool eyeTargetsSet_ = false;
    std::array<bool, 2> eyeCleared_{};

    /// A light that casts this frame: where it is, and its first layer of the shadow maps.
    struct ShadowCaster {
        LightType type = LightType::Spot;
        Vector3 position{0.0f};
        Vector3 direction{0.0f, 0.0f, 1.0f};
        float spotAngle = 30.0f;
        float range = 10.0f;
        int firstLayer = 0;
        int light = 0;
    };
    std::array<ShadowCaster, 8> shadowCasters_{};
    int shadowCasterCount_ = 0;
    bool shadowsDrawn_ = false;
    unsigned shadowProgram_ = 0, shadowMaps_ = 0;
    std::array<unsigned, MaxShadowMaps> shadowFramebuffers_{};
    /// What each layer was last drawn from, and whether it still holds that.
    std::array<Matrix4, MaxShadowMaps> layerViewProjection_{};
    std::array<bool, MaxShadowMaps> layerKept_{};
    /// Where renderers changed since the shadow maps were last drawn (old and new places), or
    /// that every map is stale (more changes than fit, a renderer gone, a material that starts
    /// or stops casting).
    std::array<Bounds, 64> changedBoxes_{};
    int changedBoxCount_ = 0;
    bool everyShadowStale_ = true;
    void ShadowsChangedAt(const Bounds& box);
    /// Whether the layer's map must be drawn anew from `viewProjection`.
    bool ShadowStale(int layer, const Matrix4& viewProjection) const;
    int shadowViewProjection_ = -1, shadowFirstInstance_ = -1, shadowSkinned_ = -1;
};

} // namespace bl
