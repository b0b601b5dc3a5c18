#include "engine/render/RenderSystem.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/NoneRenderDevice.h"
#include "engine/render/Renderer.h"

#include <algorithm>

namespace bl {
namespace {

template <class T> void AddOnce(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end())
        list.push_back(&item);
}
template <class T> void RemoveKeepingOrder(std::vector<T*>& list, T& item) {
    // Order is kept so that frames (and what a device draws first) do not depend on which
    // component happened to leave.
    if (auto it = std::find(list.begin(), list.end(), &item); it != list.end())
        list.erase(it);
}

} // namespace

RenderSystem::RenderSystem(World& world) : WorldSystem(world), device_(std::make_unique<NoneRenderDevice>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::AddCamera(Camera& camera) {
    AddOnce(cameras_, camera);
}
void RenderSystem::RemoveCamera(Camera& camera) {
    RemoveKeepingOrder(cameras_, camera);
}
void RenderSystem::AddRenderer(Renderer& renderer) {
    if (IsListed(renderer))
        return;
    renderer.renderSlot_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&renderer);
}
void RenderSystem::RemoveRenderer(Renderer& renderer) {
    if (!IsListed(renderer))
        return;
    renderers_[static_cast<std::size_t>(renderer.renderSlot_)] = nullptr;
    renderer.renderSlot_ = -1;
    rendererGaps_ = true;
}

bool RenderSystem::IsListed(const Renderer& renderer) const {
    // The slot is checked against the list, so a renderer listed by another world's render world
    // is never taken for one of this list.
    const int slot = renderer.renderSlot_;
    return slot >= 0 && static_cast<std::size_t>(slot) < renderers_.size() &&
           renderers_[static_cast<std::size_t>(slot)] == &renderer;
}

const std::vector<Renderer*>& RenderSystem::Renderers() const {
    CompactRenderers();
    return renderers_;
}

void RenderSystem::CompactRenderers() const {
    if (!rendererGaps_)
        return;
    std::erase(renderers_, nullptr);
    for (std::size_t i = 0; i < renderers_.size(); ++i)
        renderers_[i]->renderSlot_ = static_cast<int>(i);
    rendererGaps_ = false;
}
void RenderSystem::AddLight(Light& light) {
    AddOnce(lights_, light);
}
void RenderSystem::RemoveLight(Light& light) {
    RemoveKeepingOrder(lights_, light);
}

void RenderSystem::SetDevice(std::unique_ptr<RenderDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<NoneRenderDevice>();
}

void RenderSystem::Present() {
    BuildFrame();
    device_->Render(frame_);
}

void RenderSystem::BuildFrame() {
    views_.clear();
    items_.clear();
    materials_.clear();
    frameLights_.clear();

    // A component destroyed during the frame reads as none at once but leaves the lists only at
    // the end of the frame, so it is skipped here.
    for (const Camera* camera : cameras_) {
        if (camera->IsDestroyed())
            continue;
        for (int index = 0; index < camera->ViewCount(); ++index) {
            const Eye eye = camera->ViewEye(index);
            views_.push_back({camera, camera->Id(), eye, camera->EyePosition(eye), camera->ViewMatrix(eye),
                              camera->ProjectionMatrix(eye)});
        }
    }
    CompactRenderers();
    for (const Renderer* renderer : renderers_) {
        if (renderer->IsDestroyed())
            continue;
        const Transform& transform = renderer->GetTransform();
        const Mesh* mesh = renderer->DrawnMesh();
        RenderItem item{renderer,
                        renderer->Id(),
                        &transform,
                        transform.ChangeVersion(),
                        mesh,
                        mesh ? mesh->ChangeVersion() : 0,
                        static_cast<std::uint32_t>(materials_.size()),
                        0};
        for (const Ref<Material>& slot : renderer->SharedMaterials()) {
            const Material* material = slot.Get();
            materials_.push_back({material, material ? material->ChangeVersion() : 0});
        }
        item.materialCount = static_cast<std::uint32_t>(materials_.size()) - item.firstMaterial;
        items_.push_back(item);
    }
    for (const Light* light : lights_) {
        if (light->IsDestroyed())
            continue;
        const Transform& transform = light->GetTransform();
        frameLights_.push_back({light, light->Id(), transform.Position(), transform.Forward()});
    }

    ++frame_.frameNumber;
    frame_.views = views_;
    frame_.items = items_;
    frame_.materials = materials_;
    frame_.lights = frameLights_;
}

} // namespace bl
