/*
 * Steps a world and checks which components the render system lists, what it puts in the frame for
 * its device, and how much the device then uploads, releases and draws. The fixture installs a
 * counting NoneRenderDevice and one mesh and material that its renderers share. Tests that look
 * inside a frame swap in a small device whose BeginFrame copies what it is handed into a struct
 * owned by the test. Changes are made first and results read after Step, since the counts describe
 * only the last frame.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/NoneRenderDevice.h"
#include "engine/render/RenderAssets.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace bl;
using bl::testing::TestWorld;

namespace {

/// A world whose render world shows on a none device the test can read, with a shared triangle
/// mesh and a shared material for the renderers it makes.
class RenderFixture {
public:
    RenderFixture() {
        auto device = std::make_unique<NoneRenderDevice>();
        // The pointer has to be taken before the move, which leaves the unique_ptr empty. It does
        // not own the device; the render system does.
        device_ = device.get();
        render().SetDevice(std::move(device));
        mesh_ = Mesh::Create(w.world(), "Triangle");
        mesh_->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh_->SetIndices({0, 1, 2});
        material_ = Material::Create(w.world(), Shader::Find(shaders::Lit), "Shared");
    }

    TestWorld w;
    RenderSystem& render() { return w.world().System<RenderSystem>(); }
    // Reads the device installed by the constructor and does not follow a later SetDevice. Tests
    // that swap the device must read the new one through render().Device().
    const RenderDeviceCounts& last() const { return device_->LastFrame(); }
    Mesh& mesh() { return *mesh_; }
    Material& material() { return *material_; }

    // Each renderer gets its own object and filter but the same mesh and material, which is why
    // upload counts for those two stay at one however many renderers are added.
    MeshRenderer& AddRenderer(const std::string& name, const Vector3& position = Vector3(0.0f)) {
        GameObject& object = w.Create(name, position);
        object.AddComponent<MeshFilter>().mesh = mesh_;
        auto& renderer = object.AddComponent<MeshRenderer>();
        renderer.SetSharedMaterial(material_);
        return renderer;
    }

private:
    NoneRenderDevice* device_ = nullptr;
    Mesh* mesh_ = nullptr;
    Material* material_ = nullptr;
};

// Callers name T explicitly when the item is of a derived type: deduction would find Renderer from
// the list and MeshRenderer from the pointer and fail.
template <class T> bool Holds(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

} // namespace

// One long sequence: each block starts from the lists the block before it left, so adding or
// moving a step changes the expected order further down.
TEST(RenderSystem, KeepsLiveComponentsAcrossEnableDisableAndDestroy) {
    RenderFixture f;
    RenderSystem& render = f.render();
    MeshRenderer& first = f.AddRenderer("First");
    MeshRenderer& second = f.AddRenderer("Second");
    GameObject& head = f.w.Create("Head");
    auto& camera = head.AddComponent<Camera>();
    GameObject& lamp = f.w.Create("Lamp");
    auto& light = lamp.AddComponent<Light>();
    EXPECT_EQ(render.Renderers(), (std::vector<Renderer*>{&first, &second}));
    EXPECT_EQ(render.Cameras(), (std::vector<Camera*>{&camera}));
    EXPECT_EQ(render.Lights(), (std::vector<Light*>{&light}));

    // The renderer and camera leave through their own switch, the light through its object, so
    // both routes out of the lists are covered.
    first.SetEnabled(false);
    camera.SetEnabled(false);
    lamp.SetActive(false);
    EXPECT_EQ(render.Renderers(), (std::vector<Renderer*>{&second}));
    EXPECT_TRUE(render.Cameras().empty());
    EXPECT_TRUE(render.Lights().empty());

    first.SetEnabled(true);
    first.SetEnabled(true); // enabling twice lists it once
    camera.SetEnabled(true);
    lamp.SetActive(true);
    EXPECT_EQ(render.Renderers(), (std::vector<Renderer*>{&second, &first})) << "in the order enabled";
    EXPECT_EQ(render.Cameras(), (std::vector<Camera*>{&camera}));
    EXPECT_EQ(render.Lights(), (std::vector<Light*>{&light}));

    // A renderer on a disabled component, or on an inactive object, never joins.
    GameObject& hidden = f.w.Create("Hidden");
    // Switched off before the components are added, so the renderer has no moment at which it is
    // enabled.
    hidden.SetActive(false);
    hidden.AddComponent<MeshFilter>();
    auto& hiddenRenderer = hidden.AddComponent<MeshRenderer>();
    EXPECT_FALSE(Holds<Renderer>(render.Renderers(), &hiddenRenderer));

    // Destroyed during a frame: out of that frame at once, out of the lists at its end.
    GameObject& spectator = f.w.Create("Spectator");
    // This second camera stays alive so that the step below still has one view to draw. With the
    // first camera and the second renderer marked for destruction, one view and one item remain.
    auto& other = spectator.AddComponent<Camera>();
    f.w.world().Destroy(&second.GetGameObject());
    f.w.world().Destroy(&camera);
    f.w.Step();
    EXPECT_EQ(f.last().viewsDrawn, 1);
    EXPECT_EQ(f.last().itemsDrawn, 1);
    EXPECT_EQ(render.Renderers(), (std::vector<Renderer*>{&first}));
    EXPECT_EQ(render.Cameras(), (std::vector<Camera*>{&other}));

    // Checked without a step: an immediate destroy has to take the light out of the list by
    // itself.
    f.w.world().DestroyImmediate(&lamp);
    EXPECT_TRUE(render.Lights().empty());

    // Several leaving at once (a scene unloading) keep the others' order.
    std::vector<Renderer*> batch;
    for (int i = 0; i < 6; ++i)
        batch.push_back(&f.AddRenderer("Batch " + std::to_string(i)));
    batch[1]->SetEnabled(false);
    batch[4]->GetGameObject().SetActive(false);
    // batch[2] dangles after this and must not be used again; the entry stays only so that the
    // other indices hold.
    f.w.world().DestroyImmediate(&batch[2]->GetGameObject());
    // The list was first, 0 to 5. With 1, 4 and 2 gone it is first, 0, 3, 5, and enabling 1 again
    // puts it at the end and not back in its old place.
    batch[1]->SetEnabled(true);
    EXPECT_EQ(render.Renderers(), (std::vector<Renderer*>{&first, batch[0], batch[3], batch[5], batch[1]}));
    f.w.Step();
    EXPECT_EQ(f.last().itemsDrawn, 5);
}

TEST(RenderSystem, FrameDescribesEveryEyeRendererAndLight) {
    RenderFixture f;
    GameObject& rig = f.w.Create("Rig", {0, 1.6f, 0});
    auto& stereo = rig.AddComponent<Camera>();
    // A stereo camera gives a left and a right view, so with the mono camera the frame holds three
    // views from two cameras.
    stereo.stereoEnabled = true;
    GameObject& spectator = f.w.Create("Spectator", {0, 3, -5});
    auto& mono = spectator.AddComponent<Camera>();
    MeshRenderer& two = f.AddRenderer("TwoSlots", {1, 0, 0});
    Material* second = Material::Create(f.w.world(), Shader::Find(shaders::UnlitColor));
    // The empty slot in the middle must keep its place, so that the third material is still found
    // at index 2.
    two.SetSharedMaterials({&f.material(), nullptr, second});
    GameObject& bare = f.w.Create("NoFilter");
    // No filter and no materials: this renderer must still appear as an item, with a null mesh and
    // a material count of zero.
    bare.AddComponent<MeshRenderer>();
    GameObject& lamp = f.w.Create("Lamp", {0, 2, 0});
    lamp.GetTransform().SetRotation(math::Euler(90, 0, 0)); // shining down
    lamp.AddComponent<Light>().type = LightType::Spot;

    // Read the frame through a device that keeps a copy of what it was handed.
    struct Copy {
        std::vector<RenderView> views;
        std::vector<RenderItem> items;
        std::vector<RenderMaterialSlot> materials;
        std::vector<RenderLight> lights;
    };
    class CopyingDevice final : public RenderDevice {
    public:
        explicit CopyingDevice(Copy& copy) : copy_(copy) {}
        std::string_view Name() const override { return "copy"; }
        // The elements are copied while the call runs, so the checks after Step do not depend on
        // how long the frame's own arrays live.
        void BeginFrame(const RenderFrame& frame) override {
            copy_.views.assign(frame.views.begin(), frame.views.end());
            copy_.items.assign(frame.items.begin(), frame.items.end());
            copy_.materials.assign(frame.materials.begin(), frame.materials.end());
            copy_.lights.assign(frame.lights.begin(), frame.lights.end());
        }

    private:
        Copy& copy_;
    };
    Copy copy;
    f.render().SetDevice(std::make_unique<CopyingDevice>(copy));
    EXPECT_EQ(f.render().Device().Name(), "copy");
    f.w.Step();

    ASSERT_EQ(copy.views.size(), 3u);
    const Eye eyes[] = {Eye::Left, Eye::Right, Eye::Mono};
    const Camera* cameras[] = {&stereo, &stereo, &mono};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RenderView& view = copy.views[i];
        EXPECT_EQ(view.camera, cameras[i]);
        EXPECT_EQ(view.eye, eyes[i]);
        EXPECT_EQ(view.view, cameras[i]->ViewMatrix(eyes[i]));
        EXPECT_EQ(view.projection, cameras[i]->ProjectionMatrix(eyes[i]));
    }
    // The rig stands at x = 0, so the eyes lie half of their 0.064 separation to either side.
    EXPECT_NEAR(copy.views[0].position.x, -0.032f, 1e-6f);
    EXPECT_NEAR(copy.views[1].position.x, 0.032f, 1e-6f);

    ASSERT_EQ(copy.items.size(), 2u);
    const RenderItem& item = copy.items[0];
    EXPECT_EQ(item.renderer, &two);
    EXPECT_EQ(item.mesh, &f.mesh());
    EXPECT_EQ(item.meshVersion, f.mesh().ChangeVersion());
    EXPECT_EQ(item.transformVersion, two.GetTransform().ChangeVersion());
    ASSERT_EQ(item.materialCount, 3u);
    // An item's slots are a run in one list shared by the whole frame: firstMaterial is where the
    // run starts and materialCount its length, here slots 0 to 2.
    const RenderMaterialSlot* slots = &copy.materials[item.firstMaterial];
    EXPECT_EQ(slots[0].material, &f.material());
    EXPECT_EQ(slots[0].version, f.material().ChangeVersion());
    EXPECT_EQ(slots[1].material, nullptr);
    EXPECT_EQ(slots[2].material, second);
    EXPECT_EQ(copy.items[1].mesh, nullptr) << "a renderer without a mesh filter draws no mesh";
    EXPECT_EQ(copy.items[1].materialCount, 0u);

    ASSERT_EQ(copy.lights.size(), 1u);
    EXPECT_NEAR(glm::length(copy.lights[0].position - Vector3(0, 2, 0)), 0.0f, 1e-6f);
    // The light shines along its local z axis, and a quarter turn about x brings (0, 0, 1) to (0,
    // -1, 0), within float rounding.
    EXPECT_NEAR(glm::length(copy.lights[0].direction - Vector3(0, -1, 0)), 0.0f, 1e-5f);
}

TEST(RenderSystem, DeviceUploadsOnlyWhatChanged) {
    RenderFixture f;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 100; ++i)
        renderers.push_back(&f.AddRenderer("Renderer " + std::to_string(i), {float(i), 0, 0}));
    // The parent has no renderer, so turning it later shows whether a change higher up reaches the
    // child's matrix. The child is renderer 101.
    GameObject& parent = f.w.Create("Parent");
    GameObject& child = f.w.CreateChild(parent, "Child");
    child.AddComponent<MeshFilter>().mesh = &f.mesh();
    child.AddComponent<MeshRenderer>().SetSharedMaterial(&f.material());

    struct Expected {
        // Only the last count has a default, so most rows below can give three numbers and still
        // check that nothing was released.
        int meshes, materials, transforms, renderersReleased = 0;
    };
    // Runs exactly one frame and then compares its counts. An edit therefore belongs in front of
    // the call that expects it, and an extra step in between would lose the counts being tested.
    auto expect = [&](const char* step, Expected e) {
        SCOPED_TRACE(step);
        f.w.Step();
        EXPECT_EQ(f.last().meshUploads, e.meshes);
        EXPECT_EQ(f.last().materialUploads, e.materials);
        EXPECT_EQ(f.last().transformUploads, e.transforms);
        EXPECT_EQ(f.last().renderersReleased, e.renderersReleased);
    };

    expect("first frame: the shared mesh and material once, every renderer's matrix", {1, 1, 101});
    expect("nothing changed", {0, 0, 0});
    renderers[42]->GetTransform().SetPosition({0, 5, 0});
    expect("one renderer moved", {0, 0, 1});
    expect("and stayed", {0, 0, 0});
    parent.GetTransform().SetLocalRotation(math::Euler(0, 30, 0));
    expect("a parent without a renderer turned: its child's matrix", {0, 0, 1});
    f.material().SetColor(Color(1, 0, 0, 1));
    expect("the shared material edited", {0, 1, 0});
    f.mesh().SetVertices({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
    expect("the shared mesh edited", {1, 0, 0});
    // GetMaterial gives renderer 7 its own copy, a material the device has not seen. That costs
    // one upload; the shared one is not sent again.
    Material* own = renderers[7]->GetMaterial();
    expect("a renderer got its own material copy", {0, 1, 0});
    own->SetFloat(Shader::PropertyToId("_Smoothness"), 0.9f);
    expect("that copy edited", {0, 1, 0});

    renderers[3]->SetEnabled(false);
    expect("a renderer switched off is released", {0, 0, 0, 1});
    renderers[3]->SetEnabled(true);
    expect("and back on: its matrix again, not the mesh it shares", {0, 0, 1});
    f.w.world().Destroy(&renderers[9]->GetGameObject());
    expect("destroyed: released in the frame it reads as none", {0, 0, 0, 1});
    expect("and only then", {0, 0, 0});

    f.render().SetDevice(std::make_unique<NoneRenderDevice>());
    // The cast is valid because the line above has just installed a device of this type.
    auto& fresh = static_cast<NoneRenderDevice&>(f.render().Device());
    f.w.Step();
    EXPECT_EQ(fresh.LastFrame().meshUploads, 1) << "a new device starts from nothing";
    // Two materials are in use by now, the shared one and renderer 7's copy. The 100 matrices are
    // the 101 of the first frame less the destroyed renderer 9.
    EXPECT_EQ(fresh.LastFrame().materialUploads, 2);
    EXPECT_EQ(fresh.LastFrame().transformUploads, 100);
}

TEST(RenderSystem, AssetsAreReleasedWhenTheyNoLongerExist) {
    RenderFixture f;
    MeshRenderer& renderer = f.AddRenderer("Shown");
    f.w.Step();
    NoneRenderDevice& device = static_cast<NoneRenderDevice&>(f.render().Device());
    ASSERT_EQ(device.LastFrame().meshUploads, 1);

    renderer.SetEnabled(false);
    // The total is checked and not the last frame, since a release in the first or second of these
    // three frames would otherwise go unnoticed.
    f.w.Step(3);
    EXPECT_EQ(device.Total().meshesReleased, 0) << "an unshown mesh that still exists stays uploaded";
    renderer.SetEnabled(true);
    f.w.Step();
    // The renderer is back and its mesh is not sent again, which confirms that the device kept it.
    EXPECT_EQ(device.LastFrame().meshUploads, 0);

    // The material and the mesh are destroyed in separate frames so that each release is counted
    // on its own.
    RenderAsset::Destroy(&f.material());
    f.w.Step();
    EXPECT_EQ(device.LastFrame().materialsReleased, 1);
    RenderAsset::Destroy(&f.mesh());
    f.w.Step();
    EXPECT_EQ(device.LastFrame().meshesReleased, 1);
    EXPECT_EQ(device.LastFrame().itemsDrawn, 0) << "the filter's mesh now reads as none";
}

TEST(RenderSystem, FrameSaysWhatChangedSinceTheFrameBefore) {
    RenderFixture f;
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&f.AddRenderer("Renderer " + std::to_string(i), {float(i), 0, 0}));
    struct Seen {
        bool restart = false;
        std::vector<std::uint32_t> changed;
        std::vector<std::uint8_t> changes;
        std::vector<ObjectId> removed;
    };
    class ChangeDevice final : public RenderDevice {
    public:
        explicit ChangeDevice(Seen& seen) : seen_(seen) {}
        std::string_view Name() const override { return "changes"; }
        void BeginFrame(const RenderFrame& frame) override {
            // The whole struct is replaced each frame, with changes starting empty, so nothing
            // from an earlier frame can satisfy a check. Changed items arrive as indices into
            // frame.items, removed renderers as object ids.
            seen_ = {frame.restart, {frame.changedItems.begin(), frame.changedItems.end()}, {},
                     {frame.removedRenderers.begin(), frame.removedRenderers.end()}};
            // Filled in the order of changedItems, so changes[i] belongs to changed[i].
            for (std::uint32_t index : frame.changedItems)
                seen_.changes.push_back(frame.items[index].changes);
        }

    private:
        Seen& seen_;
    };
    Seen seen;
    f.render().SetDevice(std::make_unique<ChangeDevice>(seen));
    f.w.Step();
    EXPECT_TRUE(seen.restart) << "a new device's first frame";
    EXPECT_EQ(seen.changed.size(), 5u);

    struct Step {
        const char* what;
        std::vector<std::uint32_t> changed;
        std::uint8_t changes;
    };
    // The flags are compared for equality, so an item that reports an extra kind of change fails
    // as well. With no changed items the loop does not run, and the flags given for that step are
    // not looked at.
    auto expect = [&](const Step& step) {
        SCOPED_TRACE(step.what);
        f.w.Step();
        EXPECT_FALSE(seen.restart);
        EXPECT_EQ(seen.changed, step.changed);
        for (std::uint8_t changes : seen.changes)
            EXPECT_EQ(changes, step.changes);
    };
    expect({"nothing changed", {}, 0});
    renderers[3]->GetTransform().SetPosition({0, 5, 0});
    expect({"one moved", {3}, render_change::Transform});
    // Making the copy and colouring it both happen before the step, so they must show up as a
    // single material change of item 1.
    renderers[1]->GetMaterial()->SetColor(Color(1, 0, 0, 1));
    expect({"one got its own material", {1}, render_change::Materials});
    // Item 1 has its own copy since the step above, so an edit of the shared material reaches only
    // the other four.
    f.material().SetColor(Color(0, 1, 0, 1));
    expect({"the shared material edited", {0, 2, 3, 4}, render_change::Materials});
    // Losing its mesh does not remove the renderer: it stays in the frame as item 4 and reports a
    // mesh change.
    renderers[4]->GetGameObject().GetComponent<MeshFilter>()->mesh = nullptr;
    expect({"a mesh taken away", {4}, render_change::Mesh});

    const ObjectId leaving = renderers[2]->Id();
    // Items 3 and 4 move down to indices 2 and 3. A new index alone must not count as a change, or
    // one departure would make the device redo every item behind it.
    renderers[2]->SetEnabled(false);
    f.w.Step();
    EXPECT_EQ(seen.removed, (std::vector<ObjectId>{leaving}));
    EXPECT_TRUE(seen.changed.empty()) << "the others only closed up";
    f.w.Step();
    // A removal is reported in one frame only, so a device has to act on it then.
    EXPECT_TRUE(seen.removed.empty());
}

TEST(RenderSystem, DeviceThatWantsNoFramesIsHandedNone) {
    RenderFixture f;
    f.AddRenderer("Shown");
    // Null does not leave the system without a device: one named "none" takes its place, so
    // Device() can still be used.
    f.render().SetDevice(nullptr);
    EXPECT_EQ(f.render().Device().Name(), "none");
    EXPECT_FALSE(f.render().Device().WantsFrames()) << "headless runs collect no frame";

    int frames = 0;
    class IdleDevice final : public RenderDevice {
    public:
        explicit IdleDevice(int& frames) : frames_(frames) {}
        std::string_view Name() const override { return "idle"; }
        bool WantsFrames() const override { return false; }
        void BeginFrame(const RenderFrame&) override { ++frames_; }

    private:
        int& frames_;
    };
    f.render().SetDevice(std::make_unique<IdleDevice>(frames));
    // BeginFrame would raise the counter, so zero after three steps shows that WantsFrames is
    // respected.
    f.w.Step(3);
    EXPECT_EQ(frames, 0);

    // Renderers that come and go meanwhile are all there, uploaded once, when frames are wanted.
    f.AddRenderer("Later").SetEnabled(false);
    f.AddRenderer("Kept");
    f.render().SetDevice(std::make_unique<NoneRenderDevice>());
    auto& counting = static_cast<NoneRenderDevice&>(f.render().Device());
    f.w.Step();
    // "Shown" and "Kept" are the two. "Later" was switched off before any frame was collected, so
    // this device gets neither a matrix nor a release for it.
    EXPECT_EQ(counting.LastFrame().transformUploads, 2);
    EXPECT_EQ(counting.LastFrame().meshUploads, 1);
    EXPECT_EQ(counting.LastFrame().renderersReleased, 0);
}

TEST(RenderSystem, NoneDeviceCountsTheDrawsOfEachView) {
    RenderFixture f;
    // The device is created with Work::Draws here because this test reads the visible, culled and
    // draw call counts.
    f.render().SetDevice(std::make_unique<NoneRenderDevice>(NoneRenderDevice::Work::Draws));
    auto& device = static_cast<NoneRenderDevice&>(f.render().Device());
    GameObject& head = f.w.Create("Head");
    head.AddComponent<Camera>().stereoEnabled = true;
    // The x positions run from -2.5 to 2.5 at a distance of 5, in view of both eyes. That gives 6
    // × 2 = 12 visible items, and the one behind is culled twice.
    for (int i = 0; i < 6; ++i)
        f.AddRenderer("Ahead " + std::to_string(i), {float(i) - 2.5f, 0, 5});
    f.AddRenderer("Behind", {0, 0, -5});
    f.w.Step();
    EXPECT_EQ(device.LastFrame().viewsDrawn, 2);
    EXPECT_EQ(device.LastFrame().itemsVisible, 12) << "each eye culls on its own";
    EXPECT_EQ(device.LastFrame().itemsCulled, 2);
    EXPECT_EQ(device.LastFrame().drawCalls, 2) << "one mesh and material: one instanced draw per eye";
}
