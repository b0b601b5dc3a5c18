/*
 * Draws the scene and its user interface with OpenGL, from buffers that outlive a frame. The
 * upload methods and ItemChanged fill mesh buffers, texel buffers and the draw list. BeginFrame
 * then gathers lights and canvases, the first DrawView brings the shadow maps up to date, each
 * drawn view sends its constants and submits its batches, and EndFrame adds overlays, markers and
 * the HUD. Caches of the bound program, vertex array, blend state and maps skip repeated GL calls,
 * so code that changes one of these directly has to update its cache too.
 */
#include "engine/render/gl/OpenGlRenderDevice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/OpenGlWindow.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>

namespace bl {
namespace {

// Equals the length of the light arrays in the Frame block. Raising it means changing those arrays
// and FrameConstants along with it, since BeginFrame indexes them with a count bounded by this
// number alone.
constexpr int MaxLights = 8;
/// Canvas units are pixels of a 720-pixel-high screen, scaled with the window.
constexpr float ReferenceHeight = 720.0f;

// The generation fills the upper 32 bits and the index the lower ones: generation 2 with index 5
// gives 0x200000005. An index used again under a new generation is therefore a different key, and
// cannot find the handle of the object that had it before.
std::uint64_t Key(ObjectId id) {
    return (static_cast<std::uint64_t>(id.generation) << 32) | id.index;
}

// Every mesh is drawn instanced: the instance list holds the object slots of one batch in draw
// order (from uFirstInstance), each slot 8 texels of the object buffer (the model matrix's columns,
// the normal matrix's columns with the material's handle in the first one's w, one texel kept for
// later), and each material 4 texels of the material buffer (base colour, emission, reveal and
// visible-only-under-UV, one kept for later). The per-frame constants (the view, the eye, ambient
// light and the lights) are the Frame block, one buffer shared by every program. Lights:
// position.xyz and type in w (0 directional, 1 point, 2 spot); direction.xyz and the cosine of
// the cone's half angle in w; colour times intensity in rgb and the range in a. A light's shadow:
// its first layer of the shadow maps (-1 for none) in x, 1 for a softened edge in y, in w how far
// a surface is pushed along its normal before it is looked up, per metre from the light (per map
// for a directional light) so that a surface never shadows itself. Each layer's matrix takes
// world points to its map's texture coordinates and depth. uFog is the view's fog colour and its
// density in w. uLightCount.y has bit i set when light i is ultraviolet.
const char* MeshFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProjection;
    vec4 uEye;
    vec4 uAmbient;
    ivec4 uLightCount;
    vec4 uLightPosition[8];
    vec4 uLightDirection[8];
    vec4 uLightColor[8];
    vec4 uLightShadow[8];
    vec4 uFog;
    mat4 uShadowMatrix[16];
};
)";

// Has no version line of its own: CreatePrograms puts one in the prefix, together with MODE and
// the Frame block, because GLSL wants it first. The picture and the shadow maps are both built
// from this source, so they place a vertex alike. As gl_InstanceID counts from 0 in every draw,
// uFirstInstance is added to find the entry; slot 3 then starts at texel 24 of the object buffer,
// and material 2 at texel 8 of the material buffer.
const char* MeshVertexSource = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 tangent;
layout(location = 4) in vec4 joints;
layout(location = 5) in vec4 weights;
// A skinned mesh's vertices follow up to four of these bone matrices (bind pose to the bone's
// pose, in the renderer's space) by their weights. They sit in a buffer of their own: in the
// default uniform block their 8 KiB would be sent again with every draw's other uniforms.
uniform int uSkinned;
layout(std140) uniform Bones {
    mat4 uBones[128];
};
uniform samplerBuffer uObjects;
uniform samplerBuffer uMaterials;
uniform usamplerBuffer uInstances;
uniform int uFirstInstance;
#ifdef SHADOW_PASS
uniform mat4 uShadowViewProjection;
#endif
out vec3 worldPosition;
out vec3 worldNormal;
out vec4 worldTangent;
out vec2 texCoord;
flat out vec4 baseColor;
flat out vec4 emission;
flat out vec2 revealShown;
void main() {
    int object = int(texelFetch(uInstances, uFirstInstance + gl_InstanceID).r) * 8;
    mat4 model = mat4(texelFetch(uObjects, object), texelFetch(uObjects, object + 1),
                      texelFetch(uObjects, object + 2), texelFetch(uObjects, object + 3));
    vec4 normal0 = texelFetch(uObjects, object + 4);
    mat3 normalMatrix = mat3(normal0.xyz, texelFetch(uObjects, object + 5).xyz, texelFetch(uObjects, object + 6).xyz);
    int material = int(normal0.w + 0.5) * 4;
    baseColor = texelFetch(uMaterials, material);
    emission = texelFetch(uMaterials, material + 1);
    revealShown = texelFetch(uMaterials, material + 2).xy;
    vec4 local = vec4(position, 1.0);
    vec3 localNormal = normal;
    vec3 localTangent = tangent.xyz;
    // Only skinned draws pay for the bones.
    if (uSkinned != 0) {
        mat4 skin = weights.x * uBones[int(joints.x)] + weights.y * uBones[int(joints.y)] +
                    weights.z * uBones[int(joints.z)] + weights.w * uBones[int(joints.w)];
        local = skin * local;
        localNormal = mat3(skin) * localNormal;
        localTangent = mat3(skin) * localTangent;
    }
    vec4 world = model * local;
    worldPosition = world.xyz;
    worldNormal = normalMatrix * localNormal;
    worldTangent = vec4(mat3(model) * localTangent, tangent.w);
    texCoord = uv;
#ifdef SHADOW_PASS
    gl_Position = uShadowViewProjection * world;
#else
    gl_Position = uViewProjection * world;
#endif
}
)";

// The depth passes of the shadow maps write depth only.
const char* ShadowFragmentSource = R"(
void main() {
}
)";

// MODE is the program: 0 lit, 1 unlit, 2 the UV reveal (SurfaceProgram).
const char* MeshFragmentSource = R"(
in vec3 worldPosition;
in vec3 worldNormal;
in vec2 texCoord;
in vec4 worldTangent;
flat in vec4 baseColor;
flat in vec4 emission;
flat in vec2 revealShown;
// Texture maps (bits of uMaps: 1 base colour, 2 normal, 4 metallic-roughness, 8 emissive),
// sampled with v down the image as stored; colour maps are sRGB textures, read as linear.
uniform int uMaps;
uniform sampler2D uBaseMap;
uniform sampler2D uNormalMap;
uniform sampler2D uMetallicMap;
uniform sampler2D uEmissionMap;
uniform float uNormalScale;
uniform float uCutoff;
uniform sampler2DArrayShadow uShadowMaps;
out vec4 fragment;

// How much of light i reaches the point: 1 where nothing in its shadow map stands in front of
// it, 0 in full shadow. A point light's six maps face +x, -x, +y, -y, +z, -z: the point's major
// axis from the light picks the one that holds it. Each lookup compares against four texels
// (filtered); a soft edge averages nine lookups around the point.
float ShadowOf(int i, int type, vec3 toLight, float distance, vec3 n) {
    vec4 shadow = uLightShadow[i];
    if (shadow.x < -0.5)
        return 1.0;
    float layer = shadow.x;
    if (type == 1) {
        vec3 d = worldPosition - uLightPosition[i].xyz;
        vec3 a = abs(d);
        layer += a.x >= a.y && a.x >= a.z ? (d.x > 0.0 ? 0.0 : 1.0)
               : a.y >= a.z              ? (d.y > 0.0 ? 2.0 : 3.0)
                                         : (d.z > 0.0 ? 4.0 : 5.0);
    }
    vec3 towards = dot(n, toLight) < 0.0 ? -n : n;
    vec3 at = worldPosition + towards * shadow.w * (type == 0 ? 1.0 : distance);
    vec4 clip = uShadowMatrix[int(layer + 0.5)] * vec4(at, 1.0);
    if (clip.w <= 0.0)
        return 1.0;
    vec3 coord = clip.xyz / clip.w;
    if (coord.z >= 1.0 || any(lessThan(coord.xy, vec2(0.0))) || any(greaterThan(coord.xy, vec2(1.0))))
        return 1.0;
    if (shadow.y < 0.5)
        return texture(uShadowMaps, vec4(coord.xy, layer, coord.z));
    vec2 texel = 1.5 / vec2(textureSize(uShadowMaps, 0).xy);
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMaps, vec4(coord.xy + vec2(x, y) * texel, layer, coord.z));
    return lit / 9.0;
}

// What the display shows of a colour in linear light: fogged by distance from the eye, its
// highlights rolled off where lights and glows can take it past 1 (below the knee a colour stays
// as it is; above, it approaches white but never reaches it, so what glows brighter than 1 still
// shows its colour and its gradations; an unlit surface shows its colour as it is) and encoded as
// sRGB, which is how the window and the headset's images store it.
vec3 Displayed(vec3 color) {
    float fog = exp(-uFog.w * distance(worldPosition, uEye.xyz));
    color = mix(uFog.rgb, color, fog);
#if MODE == 1
    return mix(color * 12.92, 1.055 * pow(color, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, color));
#endif
    const float knee = 0.6;
    vec3 over = max(color - knee, 0.0) / (1.0 - knee);
    color = min(color, knee) + (1.0 - knee) * over / (1.0 + over);
    vec3 low = color * 12.92, high = 1.055 * pow(color, vec3(1.0 / 2.4)) - 0.055;
    return mix(low, high, step(0.0031308, color));
}

void main() {
    vec2 imageCoord = vec2(texCoord.x, 1.0 - texCoord.y);
    vec4 base = baseColor;
    if ((uMaps & 1) != 0)
        base *= texture(uBaseMap, imageCoord);
    if (base.a < uCutoff)
        discard;
#if MODE == 1
    fragment = base;
#else
    vec3 n = normalize(worldNormal);
    if ((uMaps & 2) != 0 && worldTangent.w != 0.0) {
        vec3 t = normalize(worldTangent.xyz - n * dot(n, worldTangent.xyz));
        vec3 b = cross(n, t) * worldTangent.w;
        vec3 m = texture(uNormalMap, imageCoord).xyz * 2.0 - 1.0;
        n = normalize(t * (m.x * uNormalScale) + b * (m.y * uNormalScale) + n * m.z);
    }
    // Surfaces are lit from the side the viewer sees, so a quad seen from behind is not black.
    if (dot(n, uEye.xyz - worldPosition) < 0.0)
        n = -n;
    vec3 emissive = emission.rgb;
    if ((uMaps & 8) != 0)
        emissive *= texture(uEmissionMap, imageCoord).rgb;
    // Metals have no diffuse colour; the map's blue holds metalness (its green the roughness,
    // which this diffuse light does not use).
    if ((uMaps & 4) != 0)
        base.rgb *= 1.0 - 0.8 * texture(uMetallicMap, imageCoord).b;
    vec3 diffuse = uAmbient.rgb;
    float ultraviolet = 0.0;
    for (int i = 0; i < uLightCount.x; ++i) {
        vec3 toLight;
        float reach = 1.0;
        float distance = 0.0;
        int type = int(uLightPosition[i].w + 0.5);
        if (type == 0) {
            toLight = -uLightDirection[i].xyz;
        } else {
            vec3 offset = uLightPosition[i].xyz - worldPosition;
            distance = length(offset);
            toLight = offset / max(distance, 1e-4);
            float fall = clamp(1.0 - distance / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
            reach = fall * fall;
            if (type == 2) {
                float cosine = dot(-toLight, uLightDirection[i].xyz);
                float edge = uLightDirection[i].w;
                reach *= smoothstep(edge, mix(edge, 1.0, 0.25), cosine);
            }
        }
        float facing = max(dot(n, normalize(toLight)), 0.0);
        if (reach > 0.0)
            reach *= ShadowOf(i, type, toLight, distance, n);
        vec3 light = uLightColor[i].rgb * reach;
        diffuse += light * facing;
        // Only an ultraviolet spot reveals, and only inside its cone (reach is 0 outside it).
        if (type == 2 && ((uLightCount.y >> i) & 1) != 0)
            ultraviolet += max(max(light.r, light.g), light.b) * (0.35 + 0.65 * facing);
    }
#if MODE == 0
    fragment = vec4(base.rgb * diffuse + emissive, base.a);
#else
    float underUv = clamp(ultraviolet, 0.0, 1.0);
    float shown = revealShown.y > 0.5 ? underUv : 1.0;
    vec3 glow = emission.rgb * emission.a * 0.2 * shown;
    fragment = vec4(base.rgb * diffuse + glow, clamp(base.a * revealShown.x * shown, 0.0, 1.0));
#endif
#endif
    fragment.rgb = Displayed(fragment.rgb);
}
)";

// Linked without a prefix, so it carries its own version line. uTransform is either a
// view-projection, for canvases placed in the world, or a pixel projection with y running down,
// which lets one program serve both.
const char* UiVertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 uTransform;
out vec2 texCoord;
out vec4 tint;
void main() {
    texCoord = uv;
    tint = color;
    gl_Position = uTransform * vec4(position, 1.0);
}
)";

// The atlas's red channel is coverage and scales the alpha. A plain rectangle points all its
// corners at one fully covered texel, so rectangles and glyphs can share a draw in the order they
// were appended.
const char* UiFragmentSource = R"(#version 330 core
in vec2 texCoord;
in vec4 tint;
uniform sampler2D uAtlas;
out vec4 fragment;
void main() {
    fragment = vec4(tint.rgb, tint.a * texture(uAtlas, texCoord).r);
}
)";

// GL joins the two strings, prefix first, so one source can be built in several variants. A shader
// that fails is logged and its name still returned; the caller owns the name either way and has to
// delete it.
unsigned Compile(unsigned type, const char* source, const char* prefix = "") {
    const unsigned shader = glCreateShader(type);
    const char* parts[] = {prefix, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    int ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed and of fixed size: a longer log is cut at 1023 characters and stays terminated.
        char message[1024] = {};
        glGetShaderInfoLog(shader, sizeof message, nullptr, message);
        Log::Error(std::string("OpenGL shader did not compile: ") + message);
    }
    return shader;
}

// Returns the program's name even when linking failed, after logging the reason, so callers have
// no failure to test for. The caller deletes the program.
unsigned Link(const char* vertex, const char* fragment, const char* prefix = "") {
    const unsigned program = glCreateProgram();
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, prefix), fs = Compile(GL_FRAGMENT_SHADER, fragment, prefix);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL frees it when the program goes, so nothing
    // else needs to remember the two names.
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char message[1024] = {};
        glGetProgramInfoLog(program, sizeof message, nullptr, message);
        Log::Error(std::string("OpenGL program did not link: ") + message);
    }
    return program;
}

/// A colour channel as picked (sRGB) in linear light; what lies above 1 (a glow) is taken as
/// linear already.
float LinearFromSrgb(float value) {
    // The sRGB curve is a straight line near black and a power above. For example 0.5 becomes
    // about 0.214. Negative input also takes this branch, which keeps it away from pow, where a
    // negative base would give NaN.
    if (value <= 0.04045f)
        return value / 12.92f;
    return value < 1.0f ? std::pow((value + 0.055f) / 1.055f, 2.4f) : value;
}

// Alpha is coverage or strength rather than light, so it passes through unconverted.
Vector4 LinearFromSrgb(const Vector4& color) {
    return Vector4(LinearFromSrgb(color.r), LinearFromSrgb(color.g), LinearFromSrgb(color.b), color.a);
}

/// World to the clip space of a view from `position` along `forward` (the engine's conventions).
Matrix4 LightView(const Vector3& position, const Vector3& forward, const Vector3& up) {
    // Translation times rotation is the light's pose in the world; its inverse takes world points
    // into the light's space.
    return glm::inverse(glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(math::LookRotation(forward, up)));
}

/// The up of a view along `forward`: the world's up unless the view looks (nearly) straight up
/// or down.
Vector3 UpFor(const Vector3& forward) {
    // A forward vector parallel to the up vector leaves no sideways axis to build a rotation from.
    // The limit of 0.99 switches to z within about 8 degrees of the vertical.
    return std::abs(forward.y) > 0.99f ? Vector3(0.0f, 0.0f, 1.0f) : Vector3(0.0f, 1.0f, 0.0f);
}

/// Clip space (x, y, z from -1 to 1) to a shadow map's texture coordinates and depth (0 to 1).
const Matrix4 ClipToMap = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));

// An object without a group, or with a disabled one, counts as 1, so AppendCanvas can multiply the
// result down the hierarchy without a special case.
float ClampedGroupAlpha(const GameObject& object) {
    const CanvasGroup* group = object.GetComponent<CanvasGroup>();
    return group && group->Enabled() ? std::clamp(group->alpha, 0.0f, 1.0f) : 1.0f;
}

} // namespace

// Makes the GL objects that last as long as the device, apart from the shadow maps, which wait for
// the first light that casts. The GL context has to be current already. The order within matters
// little, except that a buffer must exist before the texture or vertex array that refers to it.
OpenGlRenderDevice::OpenGlRenderDevice(OpenGlWindow& window, World& world) : window_(window), world_(world) {
    CreatePrograms();
    glGenVertexArrays(1, &uiVertexArray_);
    glGenBuffers(1, &uiVertexBuffer_);
    // The vertex array remembers the attribute layout and the buffer behind it, so FlushUi only
    // has to bind it. The offsets come from UiVertex itself and follow the struct if its members
    // move.
    glBindVertexArray(uiVertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    std::string error;
    const std::string fontPath = OpenGlFont::DefaultFontPath();
    // An empty path is not tried. Without a font there is no covered texel either, so images,
    // markers and the HUD's box are skipped along with text: all of them test fontLoaded_.
    fontLoaded_ = !fontPath.empty() && font_.Load(fontPath, error);
    if (!fontLoaded_)
        Log::Warning(fontPath.empty()
                         ? std::string("No DejaVu font is installed (fonts-dejavu-core): text is not drawn")
                         : error + ": text is not drawn");
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // The atlas has one byte per pixel and no padding between rows; GL's default alignment of 4
    // would suit only widths divisible by four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fontLoaded_)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, OpenGlFont::AtlasSize, OpenGlFont::AtlasSize, 0, GL_RED,
                     GL_UNSIGNED_BYTE, font_.Atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // The constants, object, material and instance buffers, each read through its own binding:
    // the Frame block at uniform binding 0, the buffer textures at units 1 to 3.
    glGenBuffers(1, &frameBuffer_);
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    // FrameConstants is sent as raw bytes, so its members have to match the Frame block's in
    // order, type and std140 padding. This call only reserves the store; SetViewUniforms fills it.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameConstants), nullptr, GL_STREAM_DRAW);
    for (TexelBuffer* texels : {&objects_, &materialTexels_}) {
        glGenBuffers(1, &texels->buffer);
        glGenTextures(1, &texels->texture);
        glBindBuffer(GL_TEXTURE_BUFFER, texels->buffer);
        glBufferData(GL_TEXTURE_BUFFER, sizeof(Vector4) * 8, nullptr, GL_DYNAMIC_DRAW);
        glBindTexture(GL_TEXTURE_BUFFER, texels->texture);
        // The texture refers to the buffer object rather than to its present store, so Send can
        // give the buffer a larger store later without attaching it again.
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, texels->buffer);
    }
    glGenBuffers(1, &instanceBuffer_);
    glGenTextures(1, &instanceTexture_);
    glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer_);
    // Gives the texture something to refer to from the start. The size is of no consequence, since
    // the store is replaced whenever a list of instances is sent.
    glBufferData(GL_TEXTURE_BUFFER, sizeof(std::uint32_t) * 64, nullptr, GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_BUFFER, instanceTexture_);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R32UI, instanceBuffer_);
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    // Handle 0: the material of an item without one, lit white.
    const Vector4 none[4] = {Vector4(1.0f), Vector4(0.0f), Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f)};
    // In order: white base colour, no emission, then a reveal of 1 with no need for ultraviolet
    // light, and the spare texel. An item whose material is missing or was not uploaded points
    // here.
    materialTexels_.Write(0, none);
    // Entry 0 stands for no mesh and, in the next list, for no material. ItemChanged falls back to
    // 0 when it finds no handle, and SetMaps reads entry 0 for a handle past the end of its list.
    meshes_.resize(1);
    materialMaps_.resize(1);
    bones_.resize(SkinnedMeshRenderer::MaxBones);
    glGenBuffers(1, &bonesBuffer_);
    glBindBuffer(GL_UNIFORM_BUFFER, bonesBuffer_);
    // Sized once for MaxBones matrices, and draws overwrite the front of it. It has to cover the
    // shader's Bones block, 128 matrices of 64 bytes or 8192 bytes, because GL leaves reads from a
    // block larger than its buffer undefined.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bones_.size() * sizeof(Matrix4)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    goneTextures_.reserve(64);

    // Room for 682 quads of six vertices, so ordinary frames append without allocating; a larger
    // canvas grows the vector, which then keeps its size.
    uiVertices_.reserve(4096);
    canvases_.reserve(32);
    hud_.reserve(1024);
}

// Deletes GL names directly, so the context must still be current. GL ignores the name 0, which
// covers whatever was not created.
OpenGlRenderDevice::~OpenGlRenderDevice() {
    for (GpuMesh& mesh : meshes_) {
        // Entries emptied by ReleaseMesh hold no names any more.
        if (!mesh.vertexArray)
            continue;
        glDeleteVertexArrays(1, &mesh.vertexArray);
        glDeleteBuffers(1, &mesh.vertexBuffer);
        glDeleteBuffers(1, &mesh.indexBuffer);
    }
    for (TexelBuffer* texels : {&objects_, &materialTexels_}) {
        glDeleteTextures(1, &texels->texture);
        glDeleteBuffers(1, &texels->buffer);
    }
    glDeleteTextures(1, &instanceTexture_);
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteBuffers(1, &frameBuffer_);
    for (auto& [key, texture] : textures_)
        glDeleteTextures(1, &texture.name);
    glDeleteBuffers(1, &bonesBuffer_);
    glDeleteVertexArrays(1, &uiVertexArray_);
    glDeleteBuffers(1, &uiVertexBuffer_);
    glDeleteTextures(1, &fontTexture_);
    for (const MeshProgram& program : meshPrograms_)
        glDeleteProgram(program.program);
    glDeleteProgram(shadowProgram_);
    // Stays 0 when no light has cast a shadow, and then there are no framebuffers to delete.
    if (shadowMaps_) {
        glDeleteTextures(1, &shadowMaps_);
        glDeleteFramebuffers(MaxShadowMaps, shadowFramebuffers_.data());
    }
    glDeleteProgram(uiProgram_);
}

// Changes the copy in memory and widens the range to send; the GPU sees nothing until Send. There
// is one range, not a list: writes to texels 8..15 and 80..87 later send 8..87. Texels skipped by
// growth are zero.
void OpenGlRenderDevice::TexelBuffer::Write(std::size_t at, std::span<const Vector4> values) {
    if (at + values.size() > texels.size())
        texels.resize(at + values.size(), Vector4(0.0f));
    std::copy(values.begin(), values.end(), texels.begin() + static_cast<std::ptrdiff_t>(at));
    dirtyFirst = std::min(dirtyFirst, at);
    dirtyEnd = std::max(dirtyEnd, at + values.size());
}

// Uploads what Write has changed since the last call and returns false when there was nothing. It
// is cheap to repeat, which is why both DrawShadows and DrawMeshes call it before they draw.
bool OpenGlRenderDevice::TexelBuffer::Send() {
    if (dirtyFirst >= dirtyEnd)
        return false;
    glBindBuffer(GL_TEXTURE_BUFFER, buffer);
    if (texels.size() > capacity) {
        // Grown past the buffer: a new one, twice as large, takes everything.
        capacity = std::max(texels.size(), capacity * 2);
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(capacity * sizeof(Vector4)), nullptr,
                     GL_DYNAMIC_DRAW);
        // The new store starts with undefined contents, so the dirty range alone would not be
        // enough.
        dirtyFirst = 0;
        dirtyEnd = texels.size();
    }
    glBufferSubData(GL_TEXTURE_BUFFER, static_cast<GLintptr>(dirtyFirst * sizeof(Vector4)),
                    static_cast<GLsizeiptr>((dirtyEnd - dirtyFirst) * sizeof(Vector4)), texels.data() + dirtyFirst);
    // The empty range is written as first above end, which lets the next Write take its own bounds
    // through min and max and makes the test at the top of Send fail until then.
    dirtyFirst = SIZE_MAX;
    dirtyEnd = 0;
    return true;
}

// Gives an object a small number that stays the same until it is released, for use as an index
// into a vector or a buffer. A new id takes the handle freed last, or else the next unused one:
// after 1, 2 and 3 were given out and 2 released, the next object gets 2. The caller has to grow
// its own vector to fit.
std::uint32_t OpenGlRenderDevice::HandleOf(std::unordered_map<std::uint64_t, std::uint32_t>& handles,
                                           std::vector<std::uint32_t>& free, std::uint32_t& next, ObjectId id) {
    auto [it, added] = handles.try_emplace(Key(id), 0u);
    if (added) {
        if (!free.empty()) {
            it->second = free.back();
            free.pop_back();
        } else {
            it->second = next++;
        }
    }
    return it->second;
}

// The loop index serves as MODE in the shader and as the position in meshPrograms_ and
// mapUniforms_, while SubmitBatches indexes both by SurfaceProgram. That enum must therefore keep
// the order lit, unlit, reveal. A uniform that a variant does not use has location -1, and GL
// ignores values set there.
void OpenGlRenderDevice::CreatePrograms() {
    for (int index = 0; index < SurfaceProgramCount; ++index) {
        const std::string header =
            "#version 330 core\n#define MODE " + std::to_string(index) + "\n" + MeshFrameBlock;
        MeshProgram& mesh = meshPrograms_[static_cast<std::size_t>(index)];
        mesh.program = Link(MeshVertexSource, MeshFragmentSource, header.c_str());
        mesh.firstInstance = glGetUniformLocation(mesh.program, "uFirstInstance");
        // A program without a block of this name, such as one that did not link, reports
        // GL_INVALID_INDEX, and passing that on would raise a GL error.
        if (const unsigned block = glGetUniformBlockIndex(mesh.program, "Frame"); block != GL_INVALID_INDEX)
            glUniformBlockBinding(mesh.program, block, 0);
        // The buffer textures' units never change, so they are set once here.
        glUseProgram(mesh.program);
        // Samplers start out on unit 0, and GL refuses to draw when samplers of different types
        // share a unit. So each is given its own: buffers on 1 to 3, then the maps and the shadow
        // array. Unit 0 is left for the interface's atlas and for uploads.
        glUniform1i(glGetUniformLocation(mesh.program, "uObjects"), 1);
        glUniform1i(glGetUniformLocation(mesh.program, "uInstances"), 2);
        glUniform1i(glGetUniformLocation(mesh.program, "uMaterials"), 3);
        if (const unsigned block = glGetUniformBlockIndex(mesh.program, "Bones"); block != GL_INVALID_INDEX)
            glUniformBlockBinding(mesh.program, block, BonesBinding);
        glUniform1i(glGetUniformLocation(mesh.program, "uBaseMap"), FirstMapUnit);
        glUniform1i(glGetUniformLocation(mesh.program, "uNormalMap"), FirstMapUnit + 1);
        glUniform1i(glGetUniformLocation(mesh.program, "uMetallicMap"), FirstMapUnit + 2);
        glUniform1i(glGetUniformLocation(mesh.program, "uEmissionMap"), FirstMapUnit + 3);
        glUniform1i(glGetUniformLocation(mesh.program, "uShadowMaps"), ShadowMapUnit);
        // Uniform values belong to a program, so the value last sent is remembered for each
        // program separately, next to its location.
        MapUniforms& maps = mapUniforms_[static_cast<std::size_t>(index)];
        maps.maps = glGetUniformLocation(mesh.program, "uMaps");
        maps.normalScale = glGetUniformLocation(mesh.program, "uNormalScale");
        maps.cutoff = glGetUniformLocation(mesh.program, "uCutoff");
        maps.skinned = glGetUniformLocation(mesh.program, "uSkinned");
    }
    // Meshes without tangents or bones leave those attributes off: they read zero.
    for (unsigned location = 3; location < 6; ++location)
        glVertexAttrib4f(location, 0.0f, 0.0f, 0.0f, 0.0f);
    // The shadow maps' depth pass: the lit program's vertices, no colour.
    const std::string shadowHeader = std::string("#version 330 core\n#define MODE 0\n#define SHADOW_PASS\n") + MeshFrameBlock;
    // Built with MODE 0, but the fragment stage is empty, so depth is all that it produces.
    shadowProgram_ = Link(MeshVertexSource, ShadowFragmentSource, shadowHeader.c_str());
    glUseProgram(shadowProgram_);
    // Same units as in the mesh programs, so the bindings made in BeginFrame serve both passes.
    glUniform1i(glGetUniformLocation(shadowProgram_, "uObjects"), 1);
    glUniform1i(glGetUniformLocation(shadowProgram_, "uInstances"), 2);
    glUniform1i(glGetUniformLocation(shadowProgram_, "uMaterials"), 3);
    if (const unsigned block = glGetUniformBlockIndex(shadowProgram_, "Bones"); block != GL_INVALID_INDEX)
        glUniformBlockBinding(shadowProgram_, block, BonesBinding);
    if (const unsigned block = glGetUniformBlockIndex(shadowProgram_, "Frame"); block != GL_INVALID_INDEX)
        glUniformBlockBinding(shadowProgram_, block, 0);
    shadowViewProjection_ = glGetUniformLocation(shadowProgram_, "uShadowViewProjection");
    shadowFirstInstance_ = glGetUniformLocation(shadowProgram_, "uFirstInstance");
    shadowSkinned_ = glGetUniformLocation(shadowProgram_, "uSkinned");
    glUseProgram(0);
    uiProgram_ = Link(UiVertexSource, UiFragmentSource);
    uiTransform_ = glGetUniformLocation(uiProgram_, "uTransform");
    uiAtlas_ = glGetUniformLocation(uiProgram_, "uAtlas");
}

// Blocks the caller until the GPU has completed everything submitted so far.
void OpenGlRenderDevice::Finish() {
    glFinish();
}

// Copies the markers, so the span may go away after the call. They stay until the next call and an
// empty span removes them; entries beyond MaxMarkers are dropped.
void OpenGlRenderDevice::SetMarkers(std::span<const Marker> markers) {
    markerCount_ = static_cast<int>(std::min<std::size_t>(markers.size(), MaxMarkers));
    std::copy_n(markers.begin(), markerCount_, markers_.begin());
}

// Kept as a copy and drawn at the end of each frame until replaced. An empty text draws neither
// letters nor box.
void OpenGlRenderDevice::SetHudText(std::string_view text) {
    hud_.assign(text);
}

// Skips the call when the program is in use already. This holds as long as programs are switched
// through this method during a frame; BeginFrame clears the memory, because others may use GL
// between frames.
void OpenGlRenderDevice::UseProgram(unsigned program) {
    if (boundProgram_ == program)
        return;
    glUseProgram(program);
    boundProgram_ = program;
    ++stats_.stateChanges;
}

// Works as UseProgram does. UploadMesh binds an array without coming through here and sets
// boundVertexArray_ itself.
void OpenGlRenderDevice::BindVertexArray(unsigned vertexArray) {
    if (boundVertexArray_ == vertexArray)
        return;
    glBindVertexArray(vertexArray);
    boundVertexArray_ = vertexArray;
    ++stats_.stateChanges;
}

// blendState_ is -1 at the start of a frame, which equals neither 0 nor 1, so the first call sets
// the GL state whatever it was. Transparent surfaces are tested against depth but do not write it,
// so one of them cannot hide another drawn after it.
void OpenGlRenderDevice::SetTransparent(bool transparent) {
    if (blendState_ == static_cast<int>(transparent))
        return;
    blendState_ = transparent;
    ++stats_.stateChanges;
    if (transparent) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        // Depth writing comes back together with opaque drawing. Clears depend on this, since
        // glClear leaves the depth buffer alone while the mask is off.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
}

// Resets what is kept for one frame, clears the window, and turns the frame's lights into shader
// constants and a list of shadow casters. It has to run before DrawView, which relies on the
// caches, the lights and the canvas list set up here.
void OpenGlRenderDevice::BeginFrame(const RenderFrame& frame) {
    stats_ = {};
    // No real vertex array or program is named 0, so the first use of either in this frame reaches
    // GL.
    boundVertexArray_ = boundProgram_ = 0;
    blendState_ = -1;
    markerViewSet_ = false;
    eyeCleared_ = {};
    shadowsDrawn_ = false;
    shadowCasterCount_ = 0;
    width_ = window_.FramebufferWidth();
    height_ = window_.FramebufferHeight();
    glViewport(0, 0, width_, height_);
    // A clear obeys the depth mask, which may have been left off between frames.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The engine winds the triangles it sees from the front clockwise.
    glFrontFace(GL_CW);

    int lightCount = 0, layersUsed = 0, ultraviolet = 0;
    for (const RenderLight& entry : frame.lights) {
        const Light* light = entry.light;
        // Skipped lights take no slot, so the slots in use stay contiguous and the shader can loop
        // up to the count. Once eight are taken, the rest of the list is passed over in the
        // frame's order.
        if (!light || !light->IsActiveAndEnabled() || lightCount == MaxLights)
            continue;
        // The same numbers as the shader tests: 0 has no position, 1 has no cone, and any other
        // kind is treated as a spot.
        const float type = light->type == LightType::Directional ? 0.0f
                           : light->type == LightType::Point     ? 1.0f
                                                                 : 2.0f;
        // spotAngle is the full opening, so 60 degrees gives the cosine of 30, about 0.866. The
        // limits keep the cone from closing completely or opening to a half space.
        const float cosHalf = std::cos(std::clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * Deg2Rad);
        const Vector3 direction = glm::normalize(entry.direction);
        const auto at = static_cast<std::size_t>(lightCount);
        constants_.lightPosition[at] = Vector4(entry.position, type);
        constants_.lightDirection[at] = Vector4(direction, cosHalf);
        // The colour is made linear before the intensity multiplies it, because light adds up in
        // linear space. A negative intensity counts as none.
        constants_.lightColor[at] =
            Vector4(Vector3(LinearFromSrgb(light->color)) * std::max(light->intensity, 0.0f), light->range);
        // Shadow maps go to the lights in the frame's order while layers are left.
        constants_.lightShadow[at] = Vector4(-1.0f, 0.0f, 0.0f, 0.0f);
        // A light takes all its layers or none. With 16 layers, two point lights use 0 to 11, a
        // third finds too few left and casts no shadow, and a spot after it still gets layer 12.
        const int layers = light->type == LightType::Point ? 6 : 1;
        if (light->shadows != LightShadows::None && layersUsed + layers <= MaxShadowMaps) {
            // Carries the light's slot along, so that DrawShadows can fill in the w of its shadow
            // entry, which depends on the size of a texel in that map. The range is kept above the
            // near plane of the projection built from it.
            shadowCasters_[static_cast<std::size_t>(shadowCasterCount_++)] = {
                light->type, entry.position, direction, std::clamp(light->spotAngle, 1.0f, 179.0f),
                std::max(light->range, 0.1f), layersUsed, lightCount};
            constants_.lightShadow[at] = Vector4(static_cast<float>(layersUsed),
                                                 light->shadows == LightShadows::Soft ? 1.0f : 0.0f, 0.0f, 0.0f);
            layersUsed += layers;
        }
        // One bit per slot: ultraviolet lights in slots 2 and 5 give 4 + 32 = 36.
        if (light->ultraviolet)
            ultraviolet |= 1 << lightCount;
        ++lightCount;
    }
    constants_.lightCount = glm::ivec4(lightCount, ultraviolet, 0, 0);
    constants_.ambient = Vector4(Vector3(LinearFromSrgb(ambient_)), 0.0f);
    // The buffers the mesh programs read, bound once for the frame (the window host or the
    // headset binding may have bound others between frames).
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameBuffer_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, objects_.texture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_BUFFER, instanceTexture_);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_BUFFER, materialTexels_.texture);
    // The other methods expect unit 0 to be active: TextureFor binds to whichever unit is active,
    // and would otherwise disturb one that a program reads.
    glActiveTexture(GL_TEXTURE0);
    glBindBufferBase(GL_UNIFORM_BUFFER, BonesBinding, bonesBuffer_);
    // Once per frame, since every view and the overlays walk the same list.
    GatherCanvases();
    // Textures belong to materials and models, which tell nothing when they go: look now and then.
    if (frame.frameNumber % 256 == 0)
        ReleaseGoneTextures();
    // Others (the window host, a headset binding) may bind textures between frames, and a
    // texture just freed leaves its units: every unit is unknown (~0) until this frame binds it.
    boundMaps_.fill(~0u);
}

// Creates the GPU copy of a mesh or refills it. A mesh uploaded again keeps its handle and its GL
// names, so items that refer to it still find it. It has to come before ItemChanged for the items
// that use it, because that method looks handles up without creating them.
void OpenGlRenderDevice::UploadMesh(const Mesh& mesh) {
    const std::uint32_t handle = HandleOf(meshHandles_, freeMeshes_, nextMesh_, mesh.Id());
    // The vector grows before the reference below is taken; growing it afterwards would leave the
    // reference dangling.
    if (handle >= meshes_.size())
        meshes_.resize(handle + 1);
    GpuMesh& gpu = meshes_[handle];
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    // Interleaved position, normal and texture coordinate, then tangent, bone indices and
    // weights for a mesh that has them; what the mesh lacks is zero (a zero tangent turns normal
    // mapping off). A mesh without the extra ones keeps the short layout: the software
    // rasteriser fetches every enabled attribute of every vertex.
    const auto& vertices = mesh.Vertices();
    const bool skinned = mesh.IsSkinned();
    // 8 floats are position 3, normal 3 and coordinates 2; 20 adds tangent, bone indices and
    // weights at 4 each. A mesh with tangents but no bones takes the long layout too and leaves
    // its last 8 floats at zero.
    const std::size_t Floats = skinned || !mesh.Tangents().empty() ? 20 : 8;
    std::vector<float> interleaved(vertices.size() * Floats, 0.0f);
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        float* out = &interleaved[i * Floats];
        out[0] = vertices[i].x, out[1] = vertices[i].y, out[2] = vertices[i].z;
        if (i < mesh.Normals().size())
            out[3] = mesh.Normals()[i].x, out[4] = mesh.Normals()[i].y, out[5] = mesh.Normals()[i].z;
        if (i < mesh.Uv().size())
            out[6] = mesh.Uv()[i].x, out[7] = mesh.Uv()[i].y;
        // Tangents go to floats 8 to 11, with the sign of the bitangent last. A vertex beyond the
        // end of the list keeps the zero tangent.
        if (Floats > 8 && i < mesh.Tangents().size())
            std::copy_n(&mesh.Tangents()[i].x, 4, out + 8);
        // Indices travel as floats, which hold whole numbers this small exactly, and the shader
        // turns them back into integers. Both lists are read by vertex number, so a skinned mesh
        // must have one entry per vertex in each.
        if (skinned) {
            for (int b = 0; b < 4; ++b)
                out[12 + b] = static_cast<float>(mesh.BoneIndices()[i][static_cast<std::size_t>(b)]);
            std::copy_n(&mesh.BoneWeights()[i].x, 4, out + 16);
        }
    }
    gpu.skinned = skinned;
    // Bound before the buffers, because a vertex array records its index buffer and its
    // attributes; bound later, they would be written into some other mesh's array.
    glBindVertexArray(gpu.vertexArray);
    // Tells the cache of BindVertexArray about a binding made behind its back.
    boundVertexArray_ = gpu.vertexArray;
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(std::uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(Floats * sizeof(float));
    const int sizes[] = {3, 3, 2, 4, 4, 4};
    const unsigned used = Floats > 8 ? 6 : 3;
    // The mesh may have had the long layout when it was last uploaded, and then its old attributes
    // would still be on, reading with a wrong stride.
    for (unsigned location = used; location < 6; ++location)
        glDisableVertexAttribArray(location); // reads the zero set at start-up
    // The offset advances by the size just used and the location with it, giving floats 0, 3, 6,
    // 8, 12 and 16. The stride is 32 bytes for the short layout and 80 for the long one.
    for (unsigned location = 0, offset = 0; location < used;
         offset += static_cast<unsigned>(sizes[location++])) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, sizes[location], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
    }
    // A mesh without triangles ends up with 0, and both ItemChanged and SubmitBatches take that to
    // mean there is nothing to draw.
    gpu.indexCount = static_cast<int>(mesh.Indices().size());
}

// Spreads a material over three places under one handle: four texels for the shader, texture names
// and scalars for SetMaps, and program and transparency for the draw list. Like UploadMesh, it has
// to precede ItemChanged for the items that use it.
void OpenGlRenderDevice::UploadMaterial(const Material& material) {
    const std::uint32_t handle = HandleOf(materialHandles_, freeMaterials_, nextMaterial_, material.Id());
    const Surface surface = SurfaceOf(material);
    // Colours are converted here once, so the shader can work in linear light throughout. The
    // emission keeps its alpha, because the reveal program multiplies the glow by it.
    const Vector4 texels[4] = {LinearFromSrgb(surface.baseColor), LinearFromSrgb(surface.emission),
                               Vector4(surface.reveal, surface.visibleOnlyUnderUv, 0.0f, 0.0f), Vector4(0.0f)};
    materialTexels_.Write(std::size_t(handle) * 4, texels);
    if (handle >= materialMaps_.size())
        materialMaps_.resize(handle + 1);
    MaterialMaps& maps = materialMaps_[handle];
    // Starts over, so a texture or cutoff the material no longer has does not linger from the last
    // upload or from the handle's previous owner.
    maps = {};
    // Texture maps, as the model files set them.
    static const int mapIds[MapCount] = {Shader::PropertyToId("_BaseMap"), Shader::PropertyToId("_BumpMap"),
                                         Shader::PropertyToId("_MetallicGlossMap"),
                                         Shader::PropertyToId("_EmissionMap")};
    // Static, so the names are looked up on the first call and compared as numbers from then on.
    static const int mainTex = Shader::PropertyToId("_MainTex");
    static const int bumpScale = Shader::PropertyToId("_BumpScale");
    static const int surfaceType = Shader::PropertyToId("_Surface");
    static const int alphaClip = Shader::PropertyToId("_AlphaClip");
    static const int cutoff = Shader::PropertyToId("_Cutoff");
    // Map number n sets bit n, matching the 1, 2, 4 and 8 of uMaps. A texture without pixels comes
    // back as 0 and leaves its bit clear, so the shader uses the material's plain value. The base
    // colour alone has a second name to fall back on.
    for (int map = 0; map < MapCount; ++map) {
        const Texture* texture = material.GetTexture(mapIds[map]);
        if (!texture && map == 0)
            texture = material.GetTexture(mainTex);
        // Colour maps hold sRGB values; normals and metallic-roughness are data.
        if (texture && (maps.maps[static_cast<std::size_t>(map)] = TextureFor(*texture, map == 0 || map == 3)))
            maps.mapBits |= 1 << map;
    }
    // A scale of 0 counts as not set and becomes 1, so it does not flatten the normal map.
    maps.normalScale = material.GetFloat(bumpScale) != 0.0f ? material.GetFloat(bumpScale) : 1.0f;
    // Unless clipping is on, the cutoff keeps the value it has in a fresh MaterialMaps.
    if (material.GetFloat(alphaClip) > 0.5f)
        maps.cutoff = material.GetFloat(cutoff);
    // The program and the transparency decide whether a batch casts a shadow. The layers do not
    // record which materials were drawn into them, so all of them become stale.
    if (draws_.SetMaterial(handle, surface.program, surface.transparent || material.GetFloat(surfaceType) > 0.5f))
        everyShadowStale_ = true;
}

// Returns the GL texture for an image, uploading it when it is new or its change version differs.
// The low bit of the key separates colour from data, so one image used both ways has two GL
// textures. A new version goes into the same name, which keeps the names stored in materialMaps_
// valid.
unsigned OpenGlRenderDevice::TextureFor(const Texture& texture, bool srgb) {
    if (texture.Pixels().empty())
        return 0;
    GpuTexture& gpu = textures_[(Key(texture.Id()) << 1) | (srgb ? 1u : 0u)];
    if (gpu.name && gpu.version == texture.ChangeVersion())
        return gpu.name;
    if (!gpu.name)
        glGenTextures(1, &gpu.name);
    gpu.version = texture.ChangeVersion();
    // The key cannot be turned back into an id conveniently, so the id is stored for
    // ReleaseGoneTextures to test.
    gpu.texture = texture.Id();
    glBindTexture(GL_TEXTURE_2D, gpu.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With the sRGB format the sampler returns linear colours; data maps must keep their numbers
    // as they are. Either way the pixels are read as four bytes each, rows packed together.
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, texture.Width(), texture.Height(), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, texture.Pixels().data());
    // Follows each upload, as the smaller levels are made from level 0. The filter set below reads
    // them, and a texture lacking them would count as incomplete and sample as black.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return gpu.name;
}

// Works in two passes, because erasing from the map during the walk would invalidate its iterator.
// The list of keys is a member so that it keeps its capacity between calls.
void OpenGlRenderDevice::ReleaseGoneTextures() {
    goneTextures_.clear();
    for (const auto& [key, texture] : textures_)
        if (!Object::Resolve(texture.texture))
            goneTextures_.push_back(key);
    for (std::uint64_t key : goneTextures_) {
        glDeleteTextures(1, &textures_[key].name);
        textures_.erase(key);
    }
}

// Sets the uniforms and texture units that a batch's material needs. The program has to be in use
// already, since glUniform acts on the current one; SubmitBatches takes care of that order. Values
// and bindings equal to the remembered ones are not sent again.
void OpenGlRenderDevice::SetMaps(std::size_t program, std::uint32_t material) {
    const MaterialMaps& maps = material < materialMaps_.size() ? materialMaps_[material] : materialMaps_[0];
    MapUniforms& at = mapUniforms_[program];
    if (at.mapsValue != maps.mapBits) {
        glUniform1i(at.maps, at.mapsValue = maps.mapBits);
        ++stats_.uniformUploads;
    }
    if (at.normalScaleValue != maps.normalScale) {
        glUniform1f(at.normalScale, at.normalScaleValue = maps.normalScale);
        ++stats_.uniformUploads;
    }
    if (at.cutoffValue != maps.cutoff) {
        glUniform1f(at.cutoff, at.cutoffValue = maps.cutoff);
        ++stats_.uniformUploads;
    }
    // A unit that a batch does not use is emptied rather than left on an earlier batch's map:
    // Mesa's software rasteriser runs both sides of the shader's branch on the maps, so a map
    // left bound is sampled, at full cost, by every pixel of every later batch.
    bool switched = false;
    for (std::size_t map = 0; map < MapCount; ++map) {
        // With mapBits 5, for instance, the base colour and metallic units get their textures and
        // the other two get 0.
        const unsigned texture = maps.mapBits & (1 << map) ? maps.maps[map] : 0;
        if (boundMaps_[map] == texture)
            continue;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + FirstMapUnit + map));
        glBindTexture(GL_TEXTURE_2D, texture);
        boundMaps_[map] = texture;
        ++stats_.stateChanges;
        switched = true;
    }
    // Back to the unit the rest of the code expects.
    if (switched)
        glActiveTexture(GL_TEXTURE0);
}

// Brings one renderer up to date in the draw list and the object buffer. Items are touched here
// only when they change, so a still scene sends no object data. Handles are looked up, not
// created: a mesh or material that has not been uploaded counts as 0.
void OpenGlRenderDevice::ItemChanged(const RenderFrame& frame, const RenderItem& item) {
    // The first material that is there is the one drawn.
    std::uint32_t material = 0;
    // The search stops at the first slot that holds a material, even if that material has no
    // handle, and the item is then drawn with entry 0.
    for (const RenderMaterialSlot& slot : frame.MaterialsOf(item)) {
        if (!slot.material)
            continue;
        if (auto found = materialHandles_.find(Key(slot.material->Id())); found != materialHandles_.end())
            material = found->second;
        break;
    }
    std::uint32_t mesh = 0;
    if (item.mesh)
        if (auto found = meshHandles_.find(Key(item.mesh->Id())); found != meshHandles_.end())
            mesh = found->second;
    const Matrix4 model = item.transform->LocalToWorldMatrix();
    // The slot belongs to the renderer until it is released. It is the number the instance list
    // carries, and so also the position of the item's texels.
    const std::uint32_t slot = draws_.Place(item.rendererId);
    if (slot >= skinnedOf_.size())
        skinnedOf_.resize(std::size_t(slot) + 1, nullptr);
    // Remembers the renderer whose bones SubmitBatches will ask for. The pointer does not own it,
    // so ReleaseRenderer has to be called before the renderer goes. Going through the mesh first
    // spares rigid items the cast.
    skinnedOf_[slot] = mesh != 0 && meshes_[mesh].skinned ? dynamic_cast<const SkinnedMeshRenderer*>(item.renderer)
                                                          : nullptr;
    // The place the item is leaving: read before SetObject overwrites it, because shadows there
    // have to be drawn again without the item.
    Bounds place;
    if (draws_.ObjectBounds(slot, place))
        ShadowsChangedAt(place);
    // False keeps an item with no mesh, or with an empty one, from being drawn, while its slot
    // remains for when a mesh arrives.
    draws_.SetObject(slot, mesh != 0 && meshes_[mesh].indexCount > 0, mesh, material, model,
                     item.mesh ? item.mesh->LocalBounds() : Bounds{});
    // And the place it has moved to. For an item that changed without moving, the same box is
    // noted twice, which costs a place in the list but changes no result.
    if (draws_.ObjectBounds(slot, place))
        ShadowsChangedAt(place);
    // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by
    // 2 has to halve a normal's x. The shader normalizes the result.
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    // The material's handle rides in the fifth texel's w as a float, exact up to 16777216; the
    // shader adds 0.5 before cutting it to an integer.
    const Vector4 texels[8] = {model[0],
                               model[1],
                               model[2],
                               model[3],
                               Vector4(normal[0], static_cast<float>(material)),
                               Vector4(normal[1], 0.0f),
                               Vector4(normal[2], 0.0f),
                               Vector4(0.0f)};
    objects_.Write(std::size_t(slot) * 8, texels);
}

// Sends the whole Frame block, not just the view. Lights, fog, and the shadow entries and matrices
// therefore have to be in constants_ by now; whatever is set later waits for the next view.
void OpenGlRenderDevice::SetViewUniforms(const Matrix4& viewProjection, const Vector3& eye) {
    constants_.viewProjection = viewProjection;
    constants_.eye = Vector4(eye, 0.0f);
    // A new store each view, so that writing it never waits for the draws of the view before.
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffer_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameConstants), &constants_, GL_STREAM_DRAW);
    ++stats_.uniformUploads;
}

// Draws the meshes that one view sees. Changed texels go out first, because the instances about to
// be drawn point at them. Build then replaces the draw list's batches and instances with those for
// this view.
void OpenGlRenderDevice::DrawMeshes(const Matrix4& viewProjection, const Vector3& eye) {
    objects_.Send();
    materialTexels_.Send();
    draws_.Build(viewProjection, eye);
    stats_.itemsCulled += draws_.Stats().culled;
    const std::span<const std::uint32_t> instances = draws_.Instances();
    // Nothing in view needs no constants either, since the canvases drawn next take their
    // transform from a uniform of their own.
    if (instances.empty())
        return;
    SetViewUniforms(viewProjection, eye);
    glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer_);
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(instances.size_bytes()), instances.data(),
                 GL_STREAM_DRAW);
    SubmitBatches(false);
}

// Issues the batches of the latest Build, whose instance list must already be in the instance
// buffer. Pictures and shadow maps share the loop. A shadow pass uses the one depth program that
// DrawShadows has bound, with its own uniform locations and remembered values, and touches neither
// blending nor maps.
void OpenGlRenderDevice::SubmitBatches(bool shadowPass) {
    const std::span<const std::uint32_t> instances = draws_.Instances();
    int& drawCalls = shadowPass ? stats_.shadowDraws : stats_.drawCalls;
    for (const DrawBatch& batch : draws_.Batches()) {
        const GpuMesh& mesh = meshes_[batch.mesh];
        if (mesh.indexCount == 0)
            continue;
        // Glass, glows and marks let light through; only the opaque lit surfaces cast.
        if (shadowPass && (batch.transparent || batch.program != SurfaceProgram::Lit))
            continue;
        const MeshProgram& program = meshPrograms_[static_cast<std::size_t>(batch.program)];
        const int firstInstance = shadowPass ? shadowFirstInstance_ : program.firstInstance;
        const int skinnedAt = shadowPass ? shadowSkinned_ : mapUniforms_[static_cast<std::size_t>(batch.program)].skinned;
        int& skinnedValue =
            shadowPass ? shadowSkinnedValue_ : mapUniforms_[static_cast<std::size_t>(batch.program)].skinnedValue;
        // The remembered value belongs to the program in use, so switching programs does not by
        // itself cause the flag to be sent again.
        auto setSkinned = [&](int value) {
            if (skinnedValue == value)
                return;
            glUniform1i(skinnedAt, skinnedValue = value);
            ++stats_.uniformUploads;
        };
        if (!shadowPass) {
            SetTransparent(batch.transparent);
            UseProgram(program.program);
        }
        // Shared with the shadow pass: the vertex layout is the same for both.
        BindVertexArray(mesh.vertexArray);
        if (!shadowPass)
            SetMaps(static_cast<std::size_t>(batch.program), batch.material);
        if (!mesh.skinned) {
            setSkinned(0);
            // Where the batch starts in the instance list. With 12 here, the batch's third
            // instance reads entry 14.
            glUniform1i(firstInstance, static_cast<GLint>(batch.firstInstance));
            ++stats_.uniformUploads;
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(batch.instanceCount));
            ++drawCalls;
            if (!shadowPass)
                stats_.itemsDrawn += static_cast<int>(batch.instanceCount);
            continue;
        }
        // Each skinned renderer has bones of its own: one draw each, after its bones are sent.
        for (std::uint32_t i = 0; i < batch.instanceCount; ++i) {
            // Looks up the same entry the shader will read, in order to find whose bones to send.
            const std::uint32_t slot = instances[batch.firstInstance + i];
            const SkinnedMeshRenderer* skinned = slot < skinnedOf_.size() ? skinnedOf_[slot] : nullptr;
            // A skinned mesh on a renderer of another kind has no bones to follow, so it is drawn
            // in its rest pose.
            setSkinned(skinned ? 1 : 0);
            if (skinned) {
                // Overwrites the front of the store between draws. GL keeps commands in order, so
                // the draw before still sees its own bones. Matrices past the count are left from
                // earlier draws, and the mesh's bone indices must stay below it.
                const std::size_t count = skinned->SkinMatrices(bones_);
                glBindBuffer(GL_UNIFORM_BUFFER, bonesBuffer_);
                glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(Matrix4)),
                                bones_.data());
            }
            glUniform1i(firstInstance, static_cast<GLint>(batch.firstInstance + i));
            ++stats_.uniformUploads;
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
            ++drawCalls;
            if (!shadowPass)
                ++stats_.itemsDrawn;
        }
    }
}

// Notes a box in the world where something changed since the shadow maps were last looked at. The
// list has a fixed size; once it is full, everything counts as stale, which costs time but misses
// no change. DrawShadows empties it.
void OpenGlRenderDevice::ShadowsChangedAt(const Bounds& box) {
    if (changedBoxCount_ == static_cast<int>(changedBoxes_.size()))
        everyShadowStale_ = true;
    else
        changedBoxes_[static_cast<std::size_t>(changedBoxCount_++)] = box;
}

// Decides whether a layer has to be drawn again, with the cheap tests first: a general change, a
// layer not kept, or a light view that differs in any number. After that a changed box matters
// only if this light's view touches it.
bool OpenGlRenderDevice::ShadowStale(int layer, const Matrix4& viewProjection) const {
    const auto at = static_cast<std::size_t>(layer);
    if (everyShadowStale_ || !layerKept_[at] || layerViewProjection_[at] != viewProjection)
        return true;
    for (int box = 0; box < changedBoxCount_; ++box)
        if (DrawList::Touches(viewProjection, changedBoxes_[static_cast<std::size_t>(box)]))
            return true;
    // Skinned meshes bend every frame without saying so.
    for (std::size_t slot = 0; slot < skinnedOf_.size(); ++slot) {
        Bounds box;
        if (skinnedOf_[slot] && draws_.ObjectBounds(static_cast<std::uint32_t>(slot), box) &&
            DrawList::Touches(viewProjection, box))
            return true;
    }
    return false;
}

// Brings the shadow maps up to date for the frame. The maps depend on the lights and not on the
// camera, so the first DrawView calls this and the other views reuse the result. It must finish
// before constants are sent, because it fills in the shadow matrices and the normal offsets.
void OpenGlRenderDevice::DrawShadows() {
    // Set ahead of the early return, so a frame without casters does not come back here for every
    // view.
    shadowsDrawn_ = true;
    // What changed has been looked at once this frame's maps are drawn; a layer left unused
    // this frame no longer follows the changes, so it is drawn anew when used again.
    std::array<bool, MaxShadowMaps> used{};
    // Doing this in a destructor covers every way out of the method. On the early return nothing
    // is marked used, so all layers stop being kept.
    struct Done {
        OpenGlRenderDevice& device;
        std::array<bool, MaxShadowMaps>& used;
        ~Done() {
            for (std::size_t layer = 0; layer < used.size(); ++layer)
                device.layerKept_[layer] = device.layerKept_[layer] && used[layer];
            device.changedBoxCount_ = 0;
            device.everyShadowStale_ = false;
        }
    } done{*this, used};
    if (shadowCasterCount_ == 0)
        return;
    if (!shadowMaps_) {
        // Made on the first frame that casts, at their full size: later frames allocate nothing.
        glGenTextures(1, &shadowMaps_);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMaps_);
        // Reserves the layers without contents. A layer is not kept until it has been drawn, and
        // drawing begins with a clear, so the undefined depths are not read.
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, ShadowMapSize, ShadowMapSize, MaxShadowMaps, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Filtered comparisons: each lookup weighs the four nearest texels (PCF in the sampler).
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Makes a lookup return the result of a comparison instead of a depth: 1 where the point
        // is no farther from the light than what the map holds, otherwise 0, blended between
        // texels.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // A framebuffer per layer: attaching another layer each pass would make the driver build
        // its view of the layer anew every time.
        glGenFramebuffers(MaxShadowMaps, shadowFramebuffers_.data());
        for (int layer = 0; layer < MaxShadowMaps; ++layer) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffers_[static_cast<std::size_t>(layer)]);
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMaps_, 0, layer);
            // These framebuffers have no colour image; without naming none for both drawing and
            // reading, GL would treat them as incomplete.
            glDrawBuffer(GL_NONE);
            glReadBuffer(GL_NONE);
        }
    }
    // This runs ahead of DrawMeshes, so changes from ItemChanged have to be sent here. The later
    // Send in DrawMeshes then finds nothing left to do.
    objects_.Send();
    materialTexels_.Send();
    glViewport(0, 0, ShadowMapSize, ShadowMapSize);
    // Turns depth writing on, which the clears and the passes below both need.
    SetTransparent(false);
    UseProgram(shadowProgram_);
    // Both faces cast (a quad or a thin wall seen edge-on from the light); the slope-scaled
    // offset and the normal offset of the lookup keep lit surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    // The shader picks a face by the same order. A point mostly towards -y from the light uses
    // face 3, which is layer 9 for a light whose layers start at 6.
    static const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float texels = static_cast<float>(ShadowMapSize);
    for (int c = 0; c < shadowCasterCount_; ++c) {
        const ShadowCaster& caster = shadowCasters_[static_cast<std::size_t>(c)];
        // A reference into constants_, so what is written here reaches the shader with the next
        // view.
        Vector4& info = constants_.lightShadow[static_cast<std::size_t>(caster.light)];
        const int passes = caster.type == LightType::Point ? 6 : 1;
        for (int face = 0; face < passes; ++face) {
            Matrix4 viewProjection(1.0f);
            Vector3 from = caster.position;
            // Surfaces nearer than this to the light are its own fitting (a bulb's glass, a
            // torch's head) and cast nothing.
            constexpr float NearClip = 0.05f;
            if (caster.type == LightType::Directional) {
                // One map around everything drawn, seen along the light from outside it.
                Bounds bounds;
                // With nothing drawn there is no box to fit a map around. The light is marked as
                // having no map, and the layer, not being marked used, is no longer kept.
                if (!draws_.DrawnBounds(bounds)) {
                    info.x = -1.0f;
                    continue;
                }
                // The half diagonal of the box: a sphere this large encloses it from any
                // direction, so turning the light does not change the map's scale. The lower limit
                // avoids dividing by zero.
                const float radius = std::max(glm::length(bounds.extents), 0.01f);
                from = bounds.center - caster.direction * radius;
                Matrix4 projection(1.0f);
                // A parallel projection written by hand: sideways, -radius to radius becomes -1 to
                // 1, and depth from 0 to twice the radius becomes -1 to 1. With a radius of 10,
                // depth 5 gives 5 / 10 - 1 = -0.5.
                projection[0][0] = projection[1][1] = projection[2][2] = 1.0f / radius;
                projection[3][2] = -1.0f;
                viewProjection = projection * LightView(from, caster.direction, UpFor(caster.direction));
                // The width of one texel in the world, used as the offset along the normal. A
                // radius of 10 over 1000 texels would give 0.02.
                info.w = 2.0f * radius / texels;
            } else if (caster.type == LightType::Spot) {
                // The cone with a little margin, so that its edge is not the map's.
                const float angle = std::min(caster.spotAngle + 4.0f, 170.0f);
                viewProjection = Camera::PerspectiveProjection(angle, 1.0f, NearClip, caster.range) *
                                 LightView(from, caster.direction, UpFor(caster.direction));
                // Here a texel widens with distance, so this is its width at one metre, which the
                // shader multiplies by the distance. A 90 degree view over 1000 texels gives
                // 0.002, or 0.01 at 5 metres.
                info.w = 2.0f * std::tan(0.5f * angle * Deg2Rad) / texels;
            } else {
                // A little wider than a cube's face, so that a point near the face's edge finds
                // its lookup, pushed along its normal and spread by the filter, still inside.
                const float halfTangent = 1.0f + 16.0f / texels;
                const Vector3& axis = faces[face];
                // The tangent is turned back into a full angle. For maps of 1024 texels it would
                // be 1.015625, which makes about 90.9 degrees instead of 90.
                viewProjection =
                    Camera::PerspectiveProjection(2.0f * std::atan(halfTangent) * Rad2Deg, 1.0f, NearClip, caster.range) *
                    LightView(from, axis, UpFor(axis));
                info.w = 2.0f * halfTangent / texels;
            }
            const int layer = caster.firstLayer + face;
            // Written for kept layers too, because the shader needs the matrix whether or not the
            // map was drawn in this frame.
            constants_.shadowMatrix[static_cast<std::size_t>(layer)] = ClipToMap * viewProjection;
            // Marked before the test for staleness, so that a layer left as it is also survives
            // the cleanup at the end.
            used[static_cast<std::size_t>(layer)] = true;
            if (!ShadowStale(layer, viewProjection)) {
                ++stats_.shadowMapsKept;
                continue;
            }
            // Recorded together with the matrix the map is drawn with, which the next frame
            // compares against.
            layerKept_[static_cast<std::size_t>(layer)] = true;
            layerViewProjection_[static_cast<std::size_t>(layer)] = viewProjection;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffers_[static_cast<std::size_t>(layer)]);
            glClear(GL_DEPTH_BUFFER_BIT);
            ++stats_.shadowPasses;
            // Replaces the batches of the draw list with those the light sees. DrawMeshes builds
            // again for the camera, so nothing from here carries over into the picture.
            draws_.Build(viewProjection, from);
            const std::span<const std::uint32_t> instances = draws_.Instances();
            // The cleared layer is already right: with no casters in view every point compares as
            // lit, and the layer stays kept.
            if (instances.empty())
                continue;
            glBindBuffer(GL_TEXTURE_BUFFER, instanceBuffer_);
            glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(instances.size_bytes()), instances.data(),
                         GL_STREAM_DRAW);
            // The light's view goes into a uniform of its own, as the Frame block is not sent
            // until the camera's view is drawn.
            glUniformMatrix4fv(shadowViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
            ++stats_.uniformUploads;
            SubmitBatches(true);
        }
    }
    // Puts back what BeginFrame set up for the views that follow: culling on, no offset, the
    // window's framebuffer and its viewport.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + ShadowMapUnit));
    // Left bound for the rest of the frame. A frame without casters does not get here, and each
    // light's first layer is then -1, which makes the shader return before the lookup.
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMaps_);
    glActiveTexture(GL_TEXTURE0);
}

// Takes both targets or neither: a null for one of them goes back to drawing in the window. The
// targets are copied, so the pointers need not outlive the call.
void OpenGlRenderDevice::SetEyeTargets(const EyeTarget* left, const EyeTarget* right) {
    eyeTargetsSet_ = left && right;
    if (eyeTargetsSet_)
        eyeTargets_ = {*left, *right};
}

// Draws one eye's view into its own image. Scene and overlays take their size from width_ and
// height_, so these are switched to the target's for the duration and restored at the end, where
// EndFrame needs the window's again.
void OpenGlRenderDevice::DrawEye(const RenderFrame& frame, const RenderView& view) {
    const std::size_t index = view.eye == Eye::Left ? 0 : 1;
    const EyeTarget& target = eyeTargets_[index];
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const int windowWidth = width_, windowHeight = height_;
    width_ = std::max(1, target.width);
    height_ = std::max(1, target.height);
    glViewport(0, 0, width_, height_);
    // Several stereo cameras share the eye's image: only the first one clears it.
    if (!eyeCleared_[index]) {
        // The colour is still the black set in BeginFrame. The mask must be on, or the depths of
        // the eye's previous frame would remain.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        eyeCleared_[index] = true;
    }
    const Camera& camera = *view.camera;
    // Each eye has its own projection and position, in contrast to the window, whose projection is
    // built from the window's shape.
    DrawScene(frame, camera, camera.ProjectionMatrix(view.eye) * camera.ViewMatrix(view.eye),
              camera.EyePosition(view.eye));
    // A headset has no screen over the eyes: overlay canvases (fades, menus) are drawn in each eye.
    DrawOverlays(static_cast<float>(width_), static_cast<float>(height_));
    SetTransparent(false);
    width_ = windowWidth;
    height_ = windowHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
}

// Routes a view. With eye targets set, left and right views go to their images and a mono view is
// not drawn; without them everything goes to the window. The shadow maps come first in both cases,
// and the first view drawn in a frame pays for them.
void OpenGlRenderDevice::DrawView(const RenderFrame& frame, const RenderView& view) {
    if (!view.camera)
        return;
    if (!shadowsDrawn_)
        DrawShadows();
    if (eyeTargetsSet_) {
        if (view.eye != Eye::Mono)
            DrawEye(frame, view);
        return;
    }
    // A desktop window shows a stereo camera once, from between the eyes.
    if (view.eye == Eye::Right)
        return;
    const Camera& camera = *view.camera;
    const float aspect = static_cast<float>(width_) / static_cast<float>(height_);
    const Matrix4 projection =
        Camera::PerspectiveProjection(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane);
    const Matrix4 viewMatrix = camera.ViewMatrix(Eye::Mono);
    const Matrix4 viewProjection = projection * viewMatrix;
    const Vector3 eye = camera.EyePosition(Eye::Mono);
    // The first camera drawn in the window is the one EndFrame projects the markers with; later
    // cameras do not replace it.
    if (!markerViewSet_) {
        markerViewProjection_ = viewProjection;
        markerViewSet_ = true;
    }
    DrawScene(frame, camera, viewProjection, eye);
    // Leaves depth writing on for whatever draws or clears next.
    SetTransparent(false);
}

// Draws the meshes and then the canvases on top, in the current framebuffer, with width_ and
// height_ as its size. The fog is set first because DrawMeshes sends it along with the view's
// other constants.
void OpenGlRenderDevice::DrawScene(const RenderFrame& /*frame*/, const Camera& camera, const Matrix4& viewProjection,
                                   const Vector3& eye) {
    constants_.fog = Vector4(Vector3(LinearFromSrgb(camera.fogColor)), std::max(camera.fogDensity, 0.0f));
    DrawMeshes(viewProjection, eye);

    // Canvases drawn by this camera, and those placed in the world.
    const float pixelScale = static_cast<float>(height_) / ReferenceHeight;
    for (const Canvas* canvas : canvases_) {
        // A canvas in the world is laid out in its own units and moved by its matrix, so no pixel
        // scale or view size is needed. It is tested against depth, which lets the scene stand in
        // front of it.
        if (canvas->renderMode == RenderMode::WorldSpace) {
            uiVertices_.clear();
            const Matrix4 world = canvas->GetTransform().LocalToWorldMatrix();
            AppendCanvas(*canvas, &world, 1.0f, 0.0f, 0.0f);
            FlushUi(viewProjection, true);
        } else if (canvas->renderMode == RenderMode::ScreenSpaceCamera &&
                   canvas->worldCamera.Get() == &camera) {
            uiVertices_.clear();
            AppendCanvas(*canvas, nullptr, pixelScale, static_cast<float>(width_),
                         static_cast<float>(height_));
            // Top and bottom are swapped, so pixel (0, 0) is the upper left corner and y runs
            // down. Each canvas is sent before the next one starts, in the order of the list.
            FlushUi(glm::ortho(0.0f, static_cast<float>(width_), static_cast<float>(height_), 0.0f), false);
        }
    }
}

// The list holds plain pointers, collected anew each frame, and is meant for use within that
// frame.
void OpenGlRenderDevice::GatherCanvases() {
    canvases_.clear();
    world_.FindAllOfType<Canvas>(canvases_);
}

// Turns a canvas into triangles at the end of uiVertices_; nothing is drawn until FlushUi. With a
// world matrix the vertices are world points and the size arguments go unused. Without one they
// are pixels, measured from the centre of a view of the given size.
void OpenGlRenderDevice::AppendCanvas(const Canvas& canvas, const Matrix4* world, float pixelScale,
                                      float width, float height) {
    const GameObject& root = canvas.GetGameObject();
    const float rootAlpha = ClampedGroupAlpha(root);
    bool anyDrawn = false;
    // Depth-first through the canvas's active objects, carrying the groups' alpha and the
    // elements' offsets; recursion depth is the hierarchy's.
    auto visit = [&](auto& self, const GameObject& object, float alpha, Vector3 offset,
                     Vector2 scale) -> void {
        // The lambda receives itself as its first argument, because a lambda has no name to call
        // itself by.
        for (Transform* child : object.GetTransform().Children()) {
            const GameObject& element = child->GetGameObject();
            // Leaves out the whole subtree as well, since its children are reached only through
            // it.
            if (!element.ActiveInHierarchy())
                continue;
            // Group alphas multiply on the way down: a group at 0.5 inside another at 0.5 shows
            // its contents at 0.25.
            const float elementAlpha = alpha * ClampedGroupAlpha(element);
            const RectTransform* rect = element.GetComponent<RectTransform>();
            const Vector3 local = rect ? rect->anchoredPosition3D : child->LocalPosition();
            const Vector2 elementScale = scale * Vector2(child->LocalScale());
            // An element's position is scaled by its parents, while its own scale applies to its
            // content and its children. Under a parent scaled by 2, an element at x 10 sits at 20.
            // Depth is not scaled.
            const Vector3 elementOffset = offset + Vector3(Vector2(local) * scale, local.z);
            const Image* image = element.GetComponent<Image>();
            // The size comes from the rectangle, so an image needs one. It also needs the font's
            // atlas, which holds the covered texel. Images too faint to see add no vertices.
            if (image && image->Enabled() && rect && fontLoaded_ && image->color.a * elementAlpha > 0.001f) {
                // The element's rectangle in its colour, drawn before its children so that a
                // panel's buttons and a button's label lie on top of it.
                anyDrawn = true;
                const Color color(Vector3(image->color), image->color.a * elementAlpha);
                const Vector2 half = 0.5f * Vector2(rect->width, rect->height) * elementScale;
                const Vector2 solid = font_.SolidTexel();
                Vector3 corners[4];
                for (int i = 0; i < 4; ++i) {
                    // Numbered round the rectangle from the lower left: left below, left above,
                    // right above, right below. The six indices further down cut it into two
                    // triangles along one diagonal. On a 1280 by 720 screen at scale 1, a corner
                    // at (100, 50) lands on pixel (740, 310), since y turns over.
                    const Vector2 corner(i < 2 ? -half.x : half.x, i == 0 || i == 3 ? -half.y : half.y);
                    if (world)
                        corners[i] = Vector3(*world * Vector4(Vector2(elementOffset) + corner, elementOffset.z, 1.0f));
                    else
                        corners[i] = Vector3(0.5f * width + (elementOffset.x + corner.x) * pixelScale,
                                             0.5f * height - (elementOffset.y + corner.y) * pixelScale, 0.0f);
                }
                for (int index : {0, 1, 2, 0, 2, 3})
                    uiVertices_.push_back({corners[index], solid, color});
            }
            const Text* text = element.GetComponent<Text>();
            if (text && text->Enabled() && !text->text.empty() && fontLoaded_) {
                anyDrawn = true;
                const Color color(Vector3(text->color), text->color.a * elementAlpha);
                // Needed for centring: AppendText starts at the top edge, so the origin moves up
                // by half the height of all lines. Two lines at font size 16 move it 0.5 * 2 *
                // 38.4 * 0.5 = 19.2 units.
                const float lines = static_cast<float>(OpenGlFont::LineCount(text->text));
                // Glyphs are baked at one size; the text's size scales them.
                const Vector2 textScale =
                    elementScale * (static_cast<float>(text->fontSize) / OpenGlFont::BakedPixelHeight);
                if (world) {
                    // Canvas units in the canvas's plane, y up; the text is centred on its position.
                    const Vector3 origin(elementOffset.x,
                                         elementOffset.y + 0.5f * lines * font_.LineHeight() * textScale.y,
                                         elementOffset.z);
                    const std::size_t first = uiVertices_.size();
                    font_.AppendText(text->text, origin, Vector3(textScale.x, 0, 0),
                                     Vector3(0, textScale.y, 0), 1.0f, color, true, uiVertices_);
                    // Glyphs are laid out flat in the canvas first and then moved into the world.
                    // Starting at first leaves alone the vertices appended earlier, which have
                    // been moved already.
                    for (std::size_t i = first; i < uiVertices_.size(); ++i)
                        uiVertices_[i].position = Vector3(*world * Vector4(uiVertices_[i].position, 1.0f));
                } else {
                    // Screen pixels, y down, from the centre of the view.
                    const Vector3 origin(0.5f * width + elementOffset.x * pixelScale,
                                         0.5f * height - elementOffset.y * pixelScale -
                                             0.5f * lines * font_.LineHeight() * textScale.y * pixelScale,
                                         0.0f);
                    // Screen y runs down, so the up vector is negative; the pixel scale is passed
                    // separately and applies to both directions.
                    font_.AppendText(text->text, origin, Vector3(textScale.x, 0, 0),
                                     Vector3(0, -textScale.y, 0), pixelScale, color, true, uiVertices_);
                }
            }
            self(self, element, elementAlpha, elementOffset, elementScale);
        }
    };
    visit(visit, root, rootAlpha, Vector3(0.0f), Vector2(1.0f));

    // A canvas whose group fades and that shows nothing of its own covers the view: the fade
    // panel of a scene transition.
    if (!anyDrawn && !world && root.GetComponent<CanvasGroup>() && rootAlpha > 0.001f) {
        const Vector2 solid = font_.SolidTexel();
        const Color black(0.0f, 0.0f, 0.0f, rootAlpha);
        const Vector3 corners[4] = {{0, height, 0}, {0, 0, 0}, {width, 0, 0}, {width, height, 0}};
        for (int index : {0, 1, 2, 0, 2, 3})
            uiVertices_.push_back({corners[index], solid, black});
    }
}

// Draws the collected triangles in one call and empties the list, so the next canvas starts clean.
// The transform has to suit the space they were built in: the view-projection for world points,
// the pixel projection for screen points. Culling and depth testing are put back to the state the
// meshes expect.
void OpenGlRenderDevice::FlushUi(const Matrix4& transform, bool depthTest) {
    if (uiVertices_.empty())
        return;
    SetTransparent(true);
    UseProgram(uiProgram_);
    BindVertexArray(uiVertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertexBuffer_);
    const std::size_t bytes = uiVertices_.size() * sizeof(UiVertex);
    // Grows to at least twice the old size, so a slowly growing interface seldom reallocates:
    // needing 1100 bytes with room for 1000 makes it 2000. The old contents can go, as the whole
    // list is written next.
    if (bytes > uiBufferCapacity_) {
        uiBufferCapacity_ = std::max(bytes, uiBufferCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiBufferCapacity_), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), uiVertices_.data());
    glUniformMatrix4fv(uiTransform_, 1, GL_FALSE, glm::value_ptr(transform));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glUniform1i(uiAtlas_, 0);
    stats_.uniformUploads += 2;
    // A canvas in the world can be seen from behind, and turning y over on the screen reverses the
    // winding, so neither side may be culled.
    glDisable(GL_CULL_FACE);
    if (!depthTest)
        glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(uiVertices_.size()));
    ++stats_.drawCalls;
    // Counts all interface vertices, rectangles as well as glyphs.
    stats_.textVertices += static_cast<int>(uiVertices_.size());
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    uiVertices_.clear();
}

// Forgets a renderer that is going away. No box is noted for where it stood, so every shadow map
// is drawn again to be rid of its shadow. Clearing the pointer keeps ShadowStale and SubmitBatches
// from reaching a renderer that no longer exists.
void OpenGlRenderDevice::ReleaseRenderer(ObjectId renderer) {
    everyShadowStale_ = true;
    std::uint32_t slot = 0;
    if (draws_.Remove(renderer, &slot) && slot < skinnedOf_.size())
        skinnedOf_[slot] = nullptr;
}

// Frees a mesh's GL objects and hands its handle back for reuse; an id that was not uploaded is
// ignored. The emptied entry has no triangles, so a batch that still names it is skipped until
// another mesh takes the handle.
void OpenGlRenderDevice::ReleaseMesh(ObjectId mesh) {
    auto it = meshHandles_.find(Key(mesh));
    if (it == meshHandles_.end())
        return;
    GpuMesh& gpu = meshes_[it->second];
    glDeleteVertexArrays(1, &gpu.vertexArray);
    glDeleteBuffers(1, &gpu.vertexBuffer);
    glDeleteBuffers(1, &gpu.indexBuffer);
    // GL falls back to array 0 when the bound one is deleted, and may give the same name out
    // again. The cache has to follow, or a later bind of that name would be skipped.
    if (boundVertexArray_ == gpu.vertexArray)
        boundVertexArray_ = 0;
    gpu = {};
    // The handle is read through the iterator, so this comes before the erase.
    freeMeshes_.push_back(it->second);
    meshHandles_.erase(it);
}

// Returns the handle only. The texels and maps stay in place until the next owner's UploadMaterial
// overwrites them, and textures are freed by ReleaseGoneTextures once their objects are gone,
// because several materials may share one.
void OpenGlRenderDevice::ReleaseMaterial(ObjectId material) {
    auto it = materialHandles_.find(Key(material));
    if (it == materialHandles_.end())
        return;
    freeMaterials_.push_back(it->second);
    materialHandles_.erase(it);
}

// Draws the canvases that belong over the whole view: once for the window in EndFrame, or in each
// eye's image from DrawEye. The scale comes from the height alone, so at 1080 pixels one canvas
// unit is 1.5 pixels whatever the width.
void OpenGlRenderDevice::DrawOverlays(float width, float height) {
    const Matrix4 screen = glm::ortho(0.0f, width, height, 0.0f);
    const float pixelScale = height / ReferenceHeight;
    // A camera canvas without its camera is drawn over the screen, as an overlay.
    for (const Canvas* canvas : canvases_)
        if (canvas->renderMode == RenderMode::ScreenSpaceOverlay ||
            (canvas->renderMode == RenderMode::ScreenSpaceCamera && !canvas->worldCamera)) {
            uiVertices_.clear();
            AppendCanvas(*canvas, nullptr, pixelScale, width, height);
            FlushUi(screen, false);
        }
}

// Finishes the picture in the order it is stacked: overlay canvases, then markers, then the HUD,
// and last the capture, which therefore contains all of them. With eye targets set, the window
// gets a copy of an eye's image instead, without markers or HUD.
void OpenGlRenderDevice::EndFrame(const RenderFrame& /*frame*/) {
    const float width = static_cast<float>(width_), height = static_cast<float>(height_);
    const Matrix4 screen = glm::ortho(0.0f, width, height, 0.0f);
    if (eyeTargetsSet_) {
        // The window mirrors the left eye, stretched to the window.
        const EyeTarget& left = eyeTargets_[0];
        // Reading and drawing are bound apart here so the copy can go from one framebuffer to the
        // other. Only colour is copied, with linear filtering because the sizes may differ.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, left.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, left.width, left.height, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    } else {
        DrawOverlays(width, height);
    }
    if (!eyeTargetsSet_ && markerViewSet_ && markerCount_ > 0 && fontLoaded_) {
        const Vector2 solid = font_.SolidTexel();
        // Half the side of a marker's square in pixels: 6 at a height of 1080, and not below 3 in
        // a small window, where 360 would give 2.
        const float half = std::max(3.0f, 4.0f * height / ReferenceHeight);
        for (int i = 0; i < markerCount_; ++i) {
            const Vector4 clip = markerViewProjection_ * Vector4(markers_[i].position, 1.0f);
            // A point at or behind the eye has no place on the screen; dividing by its w would
            // blow up or mirror it into view.
            if (clip.w <= 1e-4f)
                continue;
            const Vector2 ndc = Vector2(clip) / clip.w;
            // From -1..1 with y up to pixels with y down: (0, 0.5) in a 1280 by 720 window becomes
            // (640, 180).
            const Vector2 at((ndc.x * 0.5f + 0.5f) * width, (0.5f - ndc.y * 0.5f) * height);
            const Vector3 corners[4] = {{at.x - half, at.y + half, 0},
                                        {at.x - half, at.y - half, 0},
                                        {at.x + half, at.y - half, 0},
                                        {at.x + half, at.y + half, 0}};
            for (int index : {0, 1, 2, 0, 2, 3})
                uiVertices_.push_back({corners[index], solid, markers_[i].color});
        }
        // One draw for all the markers, and none at all if they were all behind the camera.
        FlushUi(screen, false);
    }
    if (!eyeTargetsSet_ && !hud_.empty() && fontLoaded_) {
        // Sized with the window, so the key list fits a small window and stays readable on a big one.
        const float scale = 0.55f * std::clamp(height / ReferenceHeight, 0.6f, 2.0f);
        // Leaves 8 pixels on either side of the text and, with the 12 below, 6 above and under it.
        // That is why the text starts at (12, 10) when the box starts at (4, 4).
        const float boxWidth = font_.MeasureWidth(hud_) * scale + 16.0f;
        const float boxHeight =
            static_cast<float>(OpenGlFont::LineCount(hud_)) * font_.LineHeight() * scale + 12.0f;
        const Vector2 solid = font_.SolidTexel();
        const Color shade(0.0f, 0.0f, 0.0f, 0.6f);
        const Vector3 corners[4] = {
            {4, 4 + boxHeight, 0}, {4, 4, 0}, {4 + boxWidth, 4, 0}, {4 + boxWidth, 4 + boxHeight, 0}};
        for (int index : {0, 1, 2, 0, 2, 3})
            uiVertices_.push_back({corners[index], solid, shade});
        // Appended after the box and drawn in the same call; triangles blend in order, so the
        // letters lie on top.
        font_.AppendText(hud_, Vector3(12, 10, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), scale,
                         Color(0.9f, 0.9f, 0.85f, 1.0f), false, uiVertices_);
        FlushUi(screen, false);
    }
    // Restores opaque drawing and depth writes after the interface, even if nothing was drawn.
    SetTransparent(false);
    // Reads the finished picture from the back buffer, before it is shown. The call waits until
    // the GPU has drawn everything, so a capturing frame takes longer.
    if (capture_) {
        captured_.resize(static_cast<std::size_t>(width_) * height_ * 4);
        // Rows are written without padding, which matches the size just reserved and the row
        // length used for turning the image over.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, captured_.data());
        // OpenGL's rows start at the bottom; images start at the top.
        const std::size_t row = static_cast<std::size_t>(width_) * 4;
        // Swaps rows from both ends towards the middle, in place. With 5 rows, 0 changes with 4
        // and 1 with 3, and the middle row stays.
        for (int y = 0; y < height_ / 2; ++y)
            std::swap_ranges(captured_.begin() + static_cast<std::ptrdiff_t>(y * row),
                             captured_.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                             captured_.begin() + static_cast<std::ptrdiff_t>((height_ - 1 - y) * row));
        capturedWidth_ = width_;
        capturedHeight_ = height_;
    }
    // Keeps the totals of the finished frame, since BeginFrame sets stats_ back to zero.
    lastStats_ = stats_;
}

} // namespace bl
