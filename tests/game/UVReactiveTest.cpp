/*
 * Checks how a surface swaps its renderers' materials for runtime reveal copies, eases a level
 * towards a target, and puts the originals back. Set-up happens as the component is added or
 * enabled: it caches renderers and bounds, makes the copies and enters the surface in its world's
 * registry. SetRevealAmount, Reveal and Hide only store a target; the late update moves the level
 * and writes it to the copies, then pauses once the two agree. Disabling undoes the set-up but
 * keeps the level. A test must therefore build its renderers and materials before adding
 * UVReactive, and must step the world before expecting a level to change.
 */
#include "game/UVReactive.h"

#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assembly/Primitives.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace bl;
using bl::testing::TestWorld;

namespace {

// The text contains the object's name, so it matches only for a surface on an object called
// 'Mark', which is the default name in Room::Surface.
const char* const MissingShaderError =
    "UVReactive on 'Mark' could not load the shader 'Custom/UV Reveal'. The object will keep its original "
    "material, so UV reveal will not animate smoothly.";

// These ids are looked up during static initialisation, before any test has made a world, so the
// lookup cannot depend on one.
const int BaseMap = Shader::PropertyToId("_BaseMap");
const int BaseColor = Shader::PropertyToId("_BaseColor");
const int ColorProp = Shader::PropertyToId("_Color");
const int MainTex = Shader::PropertyToId("_MainTex");
const int EmissionColor = Shader::PropertyToId("_EmissionColor");
const int EmissionStrength = Shader::PropertyToId("_EmissionStrength");
const int RevealProp = Shader::PropertyToId("_Reveal");
const int VisibleOnlyUnderUv = Shader::PropertyToId("_VisibleOnlyUnderUv");


// A world with helpers for surfaces: quads with a mesh renderer and chosen materials.
struct Room {
    TestWorld w;

    Material* Lit(const std::string& name, const Color& baseColor = Color(1.0f)) {
        Material* material = Material::Create(w.world(), Shader::Find(shaders::Lit), name);
        material->SetColor(BaseColor, baseColor);
        return material;
    }
    // A 1 × 1 quad with a renderer showing `materials` (no materials when empty).
    MeshRenderer& Quad(GameObject& object, std::vector<Ref<Material>> materials) {
        // The mesh is needed for bounds as well as for drawing: the reveal point is the centre of
        // the renderers' bounds.
        object.AddComponent<MeshFilter>().mesh =
            &w.world().System<RenderAssets>().PrimitiveMesh(PrimitiveType::Quad);
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterials(std::move(materials));
        return renderer;
    }
    // A surface on its own quad with one lit material.
    UVReactive& Surface(const std::string& name = "Mark", const Vector3& position = Vector3(0.0f)) {
        GameObject& object = w.Create(name, position);
        // This must come before AddComponent, because the surface copies the materials that it
        // finds as it is added. The suffix gives a default surface the original 'Mark Paint', a
        // name that later tests look for.
        Quad(object, {Lit(name + " Paint")});
        return object.AddComponent<UVReactive>();
    }
};

// True for exactly one entry, so it also catches a surface registered twice. A false result means
// either none or more than one.
bool Listed(const UVReactive& surface) {
    const auto& all = UVReactive::All(surface.GetWorld());
    return std::count_if(all.begin(), all.end(),
                         [&](const Ref<UVReactive>& r) { return r.Get() == &surface; }) == 1;
}

} // namespace

TEST(UVReactive, ReplacesEverySlotOfEveryRendererWithARuntimeRevealCopy) {
    Room r;
    Texture* wallpaper = Texture::Create(r.w.world(), "Wallpaper", 64, 64);
    Material* painted = r.Lit("Paint", Color(0.2f, 0.3f, 0.4f, 1.0f));
    painted->SetTexture(BaseMap, wallpaper);
    painted->SetTextureScale(BaseMap, {2, 3});
    painted->SetTextureOffset(BaseMap, {0.25f, 0.5f});
    Material* sprite = Material::Create(r.w.world(), Shader::Find(shaders::Sprite), "Chalk");

    GameObject& mark = r.w.Create("Mark");
    // The empty middle slot checks that slots keep their places: skipping it would move the
    // sprite's copy from the third slot to the second and draw it on the wrong part of the mesh.
    MeshRenderer& own = r.Quad(mark, {painted, nullptr, sprite});
    GameObject& hidden = r.w.CreateChild(mark, "Hidden Stroke");
    MeshRenderer& child = r.Quad(hidden, {sprite});
    // Deactivated before the surface is added, so the search for renderers has to include inactive
    // children. Otherwise a stroke shown later would appear with its ordinary material.
    hidden.SetActive(false);
    UVReactive& surface = mark.AddComponent<UVReactive>();

    ASSERT_TRUE(surface.MaterialsInitialized());
    ASSERT_EQ(surface.Renderers().size(), 2u) << "inactive descendants count too";
    const auto& records = surface.RuntimeRendererMaterialsList();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Renderer(), &own);
    EXPECT_EQ(records[1].Renderer(), &child);
    ASSERT_EQ(records[0].OriginalSharedMaterials().size(), 3u);
    EXPECT_EQ(records[0].OriginalSharedMaterials()[0].Get(), painted);
    EXPECT_EQ(records[0].OriginalSharedMaterials()[1].Get(), nullptr);
    EXPECT_EQ(records[0].OriginalSharedMaterials()[2].Get(), sprite);

    const auto& runtime = records[0].RuntimeMaterials();
    ASSERT_EQ(runtime.size(), 3u);
    // The renderer must really show the copies, not merely have them recorded, since the level is
    // written to the copies alone.
    EXPECT_EQ(own.SharedMaterials(), runtime);
    EXPECT_EQ(child.SharedMaterials(), records[1].RuntimeMaterials());
    // The original's name comes first with the suffix in brackets; the empty slot has no name to
    // put first and gets the bare suffix.
    const char* names[] = {"Paint (UV Reveal Runtime)", "UV Reveal Runtime", "Chalk (UV Reveal Runtime)"};
    for (std::size_t i = 0; i < runtime.size(); ++i) {
        SCOPED_TRACE(names[i]);
        Material* material = runtime[i].Get();
        ASSERT_NE(material, nullptr) << "an empty slot gets a runtime material too";
        EXPECT_EQ(material->Name(), names[i]);
        EXPECT_EQ(material->GetShader(), Shader::Find("Custom/UV Reveal"));
        EXPECT_TRUE(material->DontSave());
        // A new surface starts at level 0, so the copies are written at once and the writing does
        // not flash up before the first frame.
        EXPECT_FLOAT_EQ(material->GetFloat(RevealProp), 0.0f);
        EXPECT_FLOAT_EQ(material->GetFloat(VisibleOnlyUnderUv), 1.0f);
        EXPECT_EQ(material->GetColor(EmissionColor), Color(0.55f, 0.0f, 1.0f, 1.0f));
        EXPECT_FLOAT_EQ(material->GetFloat(EmissionStrength), 5.0f);
    }
    Material* fromPaint = runtime[0].Get();
    EXPECT_EQ(fromPaint->GetTexture(BaseMap), wallpaper);
    EXPECT_EQ(fromPaint->GetTextureScale(BaseMap), Vector2(2, 3));
    EXPECT_EQ(fromPaint->GetTextureOffset(BaseMap), Vector2(0.25f, 0.5f));
    // The original declares only one of the two colours here, yet the copy carries it under both
    // names, so a shader reading either gets the same tint.
    EXPECT_EQ(fromPaint->GetColor(BaseColor), Color(0.2f, 0.3f, 0.4f, 1.0f));
    EXPECT_EQ(fromPaint->GetColor(ColorProp), Color(0.2f, 0.3f, 0.4f, 1.0f));
    Material* fromEmpty = runtime[1].Get();
    // With no original to copy from, the slot keeps neutral values: no texture, scale 1, offset 0
    // and white.
    EXPECT_EQ(fromEmpty->GetTexture(BaseMap), nullptr);
    EXPECT_EQ(fromEmpty->GetTextureScale(BaseMap), Vector2(1, 1));
    EXPECT_EQ(fromEmpty->GetTextureOffset(BaseMap), Vector2(0, 0));
    EXPECT_EQ(fromEmpty->GetColor(BaseColor), Color(1.0f));
    EXPECT_EQ(fromEmpty->GetColor(ColorProp), Color(1.0f));
    EXPECT_TRUE(r.w.log().Messages().empty());
}

TEST(UVReactive, CopiesTheBaseTextureAndColourFromWhicheverPropertyTheOriginalHas) {
    // Declared ahead of the rooms, so it outlives them, and the shaders registered below are gone
    // again before other tests run.
    ShaderLibraryScope restore;
    Shader::Register({"Test/BothTextures",
                      "",
                      true,
                      {{"_BaseMap", ShaderPropertyKind::Texture},
                       {"_MainTex", ShaderPropertyKind::Texture},
                       {"_BaseColor", ShaderPropertyKind::Color},
                       {"_Color", ShaderPropertyKind::Color}}});
    Shader::Register({"Test/Bare", "", true, {{"_Smoothness", ShaderPropertyKind::Float}}});
    struct Case {
        const char* name;
        const char* shader;
        bool expectTexture;
        Color expectColor;
    };
    // Three distinct colours, the second with its own alpha, so that the result tells which
    // property was read.
    const Color base(0.1f, 0.2f, 0.3f, 1.0f), plain(0.7f, 0.6f, 0.5f, 0.4f), white(1.0f);
    const Case cases[] = {
        {"_BaseMap and _BaseColor win over _MainTex and _Color", "Test/BothTextures", true, base},
        {"_MainTex and _Color only", "Blacklight/Sprite", true, plain},
        {"_BaseMap and _BaseColor only", "Blacklight/PipelineUnlit", true, base},
        {"_Color only: no texture", "Blacklight/UnlitColor", false, plain},
        {"neither: the start values", "Test/Bare", false, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Room r;
        Texture* baseTexture = Texture::Create(r.w.world(), "Base", 8, 8);
        Texture* mainTexture = Texture::Create(r.w.world(), "Main", 8, 8);
        Material* original = Material::Create(r.w.world(), Shader::Find(c.shader), "Original");
        // Values are set on every property, declared or not: only declared ones may be copied.
        original->SetTexture(BaseMap, baseTexture);
        // Scale and offset differ between the two textures (2 and 0.5 against 4 and 0.25), so a
        // copy that took the image from one and the tiling from the other would fail.
        original->SetTextureScale(BaseMap, {2, 2});
        original->SetTextureOffset(BaseMap, {0.5f, 0.5f});
        original->SetTexture(MainTex, mainTexture);
        original->SetTextureScale(MainTex, {4, 4});
        original->SetTextureOffset(MainTex, {0.25f, 0.25f});
        original->SetColor(BaseColor, base);
        original->SetColor(ColorProp, plain);
        GameObject& mark = r.w.Create("Mark");
        r.Quad(mark, {original});
        UVReactive& surface = mark.AddComponent<UVReactive>();
        // at() throws on an empty list, so a failed set-up ends the test with an error instead of
        // reading past the end.
        Material* copy = surface.RuntimeRendererMaterialsList().at(0).RuntimeMaterials().at(0).Get();
        ASSERT_NE(copy, nullptr);

        // The expected source follows the shader's declared properties: _BaseMap when it is there,
        // otherwise _MainTex, and nothing when neither is, even though both hold values.
        const bool fromBaseMap = original->HasProperty(BaseMap);
        Texture* expectedTexture = c.expectTexture ? (fromBaseMap ? baseTexture : mainTexture) : nullptr;
        EXPECT_EQ(copy->GetTexture(BaseMap), expectedTexture);
        EXPECT_EQ(copy->GetTextureScale(BaseMap),
                  c.expectTexture ? (fromBaseMap ? Vector2(2, 2) : Vector2(4, 4)) : Vector2(1, 1));
        EXPECT_EQ(copy->GetTextureOffset(BaseMap),
                  c.expectTexture ? (fromBaseMap ? Vector2(0.5f, 0.5f) : Vector2(0.25f, 0.25f))
                                  : Vector2(0, 0));
        EXPECT_EQ(copy->GetColor(BaseColor), c.expectColor);
        EXPECT_EQ(copy->GetColor(ColorProp), c.expectColor);
    }
}

TEST(UVReactive, LevelEasesTowardsTheTargetAtTheRevealAndHideSpeeds) {
    Room r;
    UVReactive& surface = r.Surface();
    // Kept as a plain pointer, which holds only while the surface stays enabled: disabling
    // destroys the copy.
    Material* material = surface.RuntimeRendererMaterialsList()[0].RuntimeMaterials()[0].Get();
    r.w.Step();

    surface.Reveal();
    EXPECT_FLOAT_EQ(surface.TargetReveal(), 1.0f);
    // 3 per second at 72 frames per second: 1/24 per frame, full after 24 frames.
    for (int frame = 1; frame <= 23; ++frame) {
        r.w.Step();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(surface.CurrentReveal(), frame * 3.0f / 72.0f, 1e-5f);
        EXPECT_FLOAT_EQ(material->GetFloat(RevealProp), surface.CurrentReveal());
    }
    // Frame 23 ends at 0.958. The next frame reaches 1 and the one after has nowhere to go, so an
    // overshoot would show here.
    r.w.Step(2);
    EXPECT_EQ(surface.CurrentReveal(), 1.0f) << "the level never passes the target";

    surface.Hide();
    // 2 per second: 1/36 per frame, gone after 36 frames.
    for (int frame = 1; frame <= 35; ++frame) {
        r.w.Step();
        SCOPED_TRACE(frame);
        EXPECT_NEAR(surface.CurrentReveal(), 1.0f - frame * 2.0f / 72.0f, 1e-5f);
    }
    // Frame 35 ends at 0.028, less than one step of 0.028 plus rounding allows for, so the last
    // step must land on 0 exactly and not below it.
    r.w.Step(2);
    EXPECT_EQ(surface.CurrentReveal(), 0.0f);
    EXPECT_EQ(material->GetFloat(RevealProp), 0.0f);

    // A partial target is approached at the same rate and held, neither higher nor lower.
    surface.SetRevealAmount(0.354f);
    // Eight frames give 0.333. A ninth full step would reach 0.375, past the target, so it is cut
    // short at 0.354.
    r.w.Step(8);
    EXPECT_NEAR(surface.CurrentReveal(), 8 * 3.0f / 72.0f, 1e-5f);
    r.w.Step(2);
    EXPECT_FLOAT_EQ(surface.CurrentReveal(), 0.354f);
    r.w.Step(30);
    EXPECT_FLOAT_EQ(surface.CurrentReveal(), 0.354f);

    // Callers may pass any amount: the stored target is held within 0 to 1, which keeps the level
    // in the shader's range too.
    surface.SetRevealAmount(7.0f);
    EXPECT_EQ(surface.TargetReveal(), 1.0f);
    surface.SetRevealAmount(-1.0f);
    EXPECT_EQ(surface.TargetReveal(), 0.0f);
}

TEST(UVReactive, ASettledSurfaceLeavesTheLateWalkUntilANewTargetSetInTheFramesUpdates) {
    // Sets the surface's target in its update, as the torch does.
    struct Aim : Component {
        UVReactive* surface = nullptr;
        float target = 0.0f;
        // Runs in the update phase, ahead of the late updates. It uses surface unchecked, so the
        // pointer has to be set before the first step.
        void OnUpdate(const Clock&) override { surface->SetRevealAmount(target); }
    };
    Room r;
    UVReactive& surface = r.Surface();
    Aim& aim = r.w.Create("Torch").AddComponent<Aim>();
    aim.surface = &surface;
    // Taken before the first step, while the new surface is still in the late walk. Aim has only
    // an update hook and does not add to this count.
    const std::size_t lates = r.w.world().ComponentsWithHook(LateUpdateHook);
    r.w.Step();
    EXPECT_EQ(r.w.world().ComponentsWithHook(LateUpdateHook), lates - 1) << "settled at 0";
    EXPECT_TRUE(surface.FrameHookPaused(LateUpdateHook));

    // The same target every frame keeps it off; a new one is followed in the frame it is set.
    aim.target = 0.5f;
    r.w.Step();
    // The paused hook has to be resumed by the new target in time for the same frame's late walk,
    // or the level would still be 0 here.
    EXPECT_NEAR(surface.CurrentReveal(), 3.0f / 72.0f, 1e-6f);
    // With the frame before, 13 frames allow 0.542, so the level has reached 0.5 and the hook can
    // pause again.
    r.w.Step(12);
    EXPECT_FLOAT_EQ(surface.CurrentReveal(), 0.5f);
    r.w.Step(2);
    EXPECT_TRUE(surface.FrameHookPaused(LateUpdateHook));
    aim.target = 0.25f;
    r.w.Step();
    EXPECT_NEAR(surface.CurrentReveal(), 0.5f - 2.0f / 72.0f, 1e-6f);
    // Still moving from 0.472 towards 0.25, so the hook has to stay active.
    EXPECT_FALSE(surface.FrameHookPaused(LateUpdateHook));
}

TEST(UVReactive, CustomSpeedsAndGlowAreWrittenEveryMovingFrameOnly) {
    Room r;
    UVReactive& surface = r.Surface();
    // Changed after set-up, when the copies already hold the starting glow. Setting the fields
    // does not touch the materials.
    surface.revealSpeed = 0.5f;
    surface.glowColor = Color(0, 1, 0, 1);
    surface.glowIntensity = 9;
    surface.visibleOnlyUnderUv = false;
    Material* material = surface.RuntimeRendererMaterialsList()[0].RuntimeMaterials()[0].Get();
    r.w.Step();
    EXPECT_EQ(material->GetFloat(EmissionStrength), 5.0f) << "a settled surface writes nothing";

    surface.Reveal();
    // 36 frames are half a second, and at 0.5 per second the level rises by 0.25. The glow fields
    // reach the material along with it.
    r.w.Step(36);
    EXPECT_NEAR(surface.CurrentReveal(), 0.25f, 1e-5f);
    EXPECT_NEAR(material->GetFloat(RevealProp), 0.25f, 1e-5f);
    EXPECT_EQ(material->GetColor(EmissionColor), Color(0, 1, 0, 1));
    EXPECT_EQ(material->GetFloat(EmissionStrength), 9.0f);
    EXPECT_EQ(material->GetFloat(VisibleOnlyUnderUv), 0.0f);

    // Once the level sits on its target nothing is written, so a value set from outside stays.
    surface.SetRevealAmount(surface.CurrentReveal());
    material->SetFloat(RevealProp, 0.9f);
    r.w.Step(3);
    EXPECT_EQ(material->GetFloat(RevealProp), 0.9f);
}

TEST(UVReactive, DisablingRestoresTheOriginalsAndEnablingMakesFreshCopies) {
    Room r;
    UVReactive& surface = r.Surface();
    MeshRenderer& renderer = *surface.GetGameObject().GetComponent<MeshRenderer>();
    // Copied by value, because disabling empties the record that this list belongs to.
    const std::vector<Ref<Material>> originals =
        surface.RuntimeRendererMaterialsList()[0].OriginalSharedMaterials();
    // A Ref rather than a pointer, so that it can be asked later whether the material still
    // exists.
    const Ref<Material> firstCopy = renderer.SharedMaterials()[0];
    const std::size_t assetsWithCopy = r.w.world().System<RenderAssets>().Count();
    surface.Reveal();
    r.w.Step(12);
    const float halfWay = surface.CurrentReveal();
    ASSERT_NEAR(halfWay, 0.5f, 1e-5f);

    surface.SetEnabled(false);
    EXPECT_EQ(renderer.SharedMaterials(), originals);
    // The reference reads as empty straight away, although the asset itself is counted until the
    // frame ends. That is why the count is checked only after a step.
    EXPECT_FALSE(firstCopy) << "the runtime copy is destroyed";
    EXPECT_FALSE(surface.MaterialsInitialized());
    EXPECT_TRUE(surface.RuntimeRendererMaterialsList().empty());
    EXPECT_FALSE(Listed(surface));
    EXPECT_EQ(surface.CurrentReveal(), halfWay);
    r.w.Step();
    EXPECT_EQ(r.w.world().System<RenderAssets>().Count(), assetsWithCopy - 1)
        << "freed at the end of the frame";
    EXPECT_EQ(surface.CurrentReveal(), halfWay) << "a disabled surface does not ease";

    surface.SetEnabled(true);
    ASSERT_TRUE(surface.MaterialsInitialized());
    EXPECT_TRUE(Listed(surface));
    Material* fresh = renderer.SharedMaterials()[0].Get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, originals[0].Get());
    EXPECT_EQ(fresh->Name(), "Mark Paint (UV Reveal Runtime)");
    // The level survives being disabled and is written to the new copy during set-up, so the
    // writing does not jump when it returns.
    EXPECT_FLOAT_EQ(fresh->GetFloat(RevealProp), halfWay) << "comes back at the level it left";
    EXPECT_FLOAT_EQ(surface.TargetReveal(), halfWay) << "the pending target is dropped";
    // Had the old target of 1 been kept, five frames would have raised the level from 0.5 to about
    // 0.708.
    r.w.Step(5);
    EXPECT_FLOAT_EQ(surface.CurrentReveal(), halfWay);
}

TEST(UVReactive, RestoreSkipsADestroyedRendererButStillDestroysItsCopies) {
    Room r;
    GameObject& mark = r.w.Create("Mark");
    MeshRenderer& own = r.Quad(mark, {r.Lit("Paint")});
    GameObject& stroke = r.w.CreateChild(mark, "Stroke");
    r.Quad(stroke, {r.Lit("Stroke Paint")});
    UVReactive& surface = mark.AddComponent<UVReactive>();
    ASSERT_EQ(surface.RuntimeRendererMaterialsList().size(), 2u);
    const Ref<Material> strokeCopy = surface.RuntimeRendererMaterialsList()[1].RuntimeMaterials()[0];
    ASSERT_TRUE(strokeCopy);

    // The record for the stroke stays behind with a renderer that no longer exists. Its copy
    // belongs to the surface, not to the renderer, so it would leak if the record were simply
    // skipped.
    r.w.world().DestroyImmediate(&stroke);
    surface.SetEnabled(false);
    EXPECT_FALSE(strokeCopy);
    // The dead entry must not stop the live renderer from getting its original back.
    EXPECT_EQ(own.SharedMaterial()->Name(), "Paint");
    EXPECT_TRUE(surface.RuntimeRendererMaterialsList().empty());
    EXPECT_TRUE(r.w.log().Messages().empty());
}

TEST(UVReactive, RegistryListsTheEnabledSurfacesOfItsWorldInEnableOrder) {
    Room r;
    Room other;
    UVReactive& elsewhere = other.Surface("X");
    EXPECT_TRUE(UVReactive::All(r.w.world()).empty()) << "another world's surface is not listed";
    UVReactive& a = r.Surface("A");
    UVReactive& b = r.Surface("B");
    UVReactive& c = r.Surface("C");
    // Joins the names in list order; single-letter names keep the result unambiguous.
    auto order = [&] {
        std::string names;
        for (const Ref<UVReactive>& surface : UVReactive::All(r.w.world()))
            names += surface->ObjectName();
        return names;
    };
    EXPECT_EQ(order(), "ABC");
    b.SetEnabled(false);
    EXPECT_EQ(order(), "AC");
    // Enabling adds to the end rather than returning to the old place, hence ACB. Nothing may rely
    // on a surface keeping its index.
    b.SetEnabled(true);
    EXPECT_EQ(order(), "ACB");
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(order(), "CB");
    r.w.world().Destroy(&c.GetGameObject());
    // Destroy takes effect with the step, so the list is read only after it.
    r.w.Step();
    EXPECT_EQ(order(), "B");
    EXPECT_TRUE(Listed(b));
    // The changes above must leave the other world's list alone: each world keeps its own.
    ASSERT_EQ(UVReactive::All(other.w.world()).size(), 1u);
    EXPECT_EQ(UVReactive::All(other.w.world())[0].Get(), &elsewhere);
}

TEST(UVReactive, WithoutTheShaderKeepsItsMaterialsLogsAtEachSetUpAndStaysListed) {
    ShaderLibraryScope restore;
    // Must happen before the surface is created, since the shader is looked up during its set-up.
    Shader::Unregister("Custom/UV Reveal");
    Room r;
    UVReactive& surface = r.Surface();
    MeshRenderer& renderer = *surface.GetGameObject().GetComponent<MeshRenderer>();
    Material* original = renderer.SharedMaterial();
    EXPECT_EQ(original->Name(), "Mark Paint");
    EXPECT_FALSE(surface.MaterialsInitialized());
    // Creation and the first enable both try.
    EXPECT_EQ(r.w.log().Count(LogLevel::Error, MissingShaderError), 2);
    ASSERT_FALSE(r.w.log().Messages().empty());
    EXPECT_EQ(r.w.log().Messages().back().text, MissingShaderError);
    EXPECT_EQ(r.w.log().Messages().back().context.Get(), &surface);
    // Staying listed means a torch goes on giving it targets, so a surface without materials has
    // to accept them quietly.
    EXPECT_TRUE(Listed(surface));

    surface.Reveal();
    r.w.Step(10);
    EXPECT_EQ(surface.CurrentReveal(), 0.0f) << "without runtime materials the look never changes";
    EXPECT_EQ(renderer.SharedMaterial(), original);
    surface.SetEnabled(false);
    // One enable means one more try and one more message, taking the count from 2 to 3. Waiting
    // does not log: the ten frames above added nothing.
    surface.SetEnabled(true);
    EXPECT_EQ(r.w.log().Count(LogLevel::Error, MissingShaderError), 3);
}

TEST(UVReactive, FallsBackToTheShaderAmongTheLoadableResources) {
    ShaderLibraryScope restore;
    Shader::Unregister("Custom/UV Reveal");
    // Its name differs from the usual one, so a lookup by that name cannot find it; 'UVReveal' is
    // what is left to find it by. It declares just _Reveal, and set-up must still succeed without
    // logging.
    Shader& resourceOnly = Shader::Register(
        {"Custom/UV Reveal (resource)", "UVReveal", false, {{"_Reveal", ShaderPropertyKind::Float}}});
    Room r;
    UVReactive& surface = r.Surface();
    ASSERT_TRUE(surface.MaterialsInitialized());
    EXPECT_EQ(surface.RuntimeRendererMaterialsList()[0].RuntimeMaterials()[0]->GetShader(), &resourceOnly);
    EXPECT_TRUE(r.w.log().Messages().empty());
}

TEST(UVReactive, WithoutMaterialsLogsNothingAndRetriesAtEveryEnable) {
    Room r;
    GameObject& mark = r.w.Create("Mark", {1, 2, 3});
    // Added to an object without a renderer on purpose. That is a valid state, not an error, so
    // nothing may be logged.
    UVReactive& surface = mark.AddComponent<UVReactive>();
    EXPECT_TRUE(surface.Renderers().empty());
    EXPECT_FALSE(surface.MaterialsInitialized());
    EXPECT_EQ(surface.RevealPoint(), Vector3(1, 2, 3)) << "no bounds: the object's own position";

    // Adding a renderer alone does not start a new set-up; the surface has to be disabled and
    // enabled to look again.
    MeshRenderer& renderer = r.Quad(mark, {});
    surface.SetEnabled(false);
    surface.SetEnabled(true);
    EXPECT_EQ(surface.Renderers().size(), 1u) << "an empty renderer list is cached again";
    EXPECT_FALSE(surface.MaterialsInitialized()) << "a renderer without materials gives no record";

    // The renderer is already cached from the last enable, and only its materials are new, so this
    // shows that they are read afresh each time.
    renderer.SetSharedMaterials({r.Lit("Late Paint")});
    surface.SetEnabled(false);
    surface.SetEnabled(true);
    EXPECT_TRUE(surface.MaterialsInitialized());
    EXPECT_EQ(renderer.SharedMaterial()->Name(), "Late Paint (UV Reveal Runtime)");
    EXPECT_TRUE(r.w.log().Messages().empty());
}

TEST(UVReactive, RevealPointIsTheCentreOfTheRendererBoundsCachedAtSetUp) {
    Room r;
    GameObject& mark = r.w.Create("Mark", {0, 1, 2});
    r.Quad(mark, {r.Lit("Paint")});
    // The child's position is relative to its parent, which puts its quad at (3, 1, 2) in the
    // world.
    GameObject& tail = r.w.CreateChild(mark, "Tail", {3, 0, 0});
    r.Quad(tail, {r.Lit("Paint")});
    UVReactive& surface = mark.AddComponent<UVReactive>();
    // Quads 1 × 1 at x = 0 and x = 3: together from x = -0.5 to 3.5.
    ASSERT_TRUE(surface.HasCachedBounds());
    EXPECT_EQ(surface.CachedBounds().center, Vector3(1.5f, 1, 2));
    // Extents are half sizes: the width from -0.5 to 3.5 gives 2, the height of 1 gives 0.5, and
    // flat quads have no depth.
    EXPECT_EQ(surface.CachedBounds().extents, Vector3(2, 0.5f, 0));
    EXPECT_EQ(surface.RevealPoint(), Vector3(1.5f, 1, 2));
    mark.GetTransform().SetPosition({5, 5, 5});
    // The step gives the surface a chance to refresh its bounds, which it must not do. Code that
    // moves a surface has to expect the torch to keep measuring the old point.
    r.w.Step();
    EXPECT_EQ(surface.RevealPoint(), Vector3(1.5f, 1, 2)) << "moving the object does not move its point";
}
