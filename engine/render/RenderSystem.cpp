/*
 * Keeps the live cameras, renderers and lights and, when the device wants frames, has Present()
 * turn them into a RenderFrame. renderers_ and items_ are parallel, and a listed renderer's
 * renderSlot_ is its index in both. BuildFrame drops destroyed renderers, closes the gaps, lays
 * out material slots where needed, polls versions and then points the frame's spans at the member
 * vectors. Those vectors must stay untouched until the device returns; Present then resets the
 * change records for the next frame.
 */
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

RenderSystem::RenderSystem(World& world)
    : WorldSystem(world), device_(std::make_unique<NoneRenderDevice>(NoneRenderDevice::Work::Nothing)) {}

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
    // The slot is the index the renderer is about to get, so it is read before the push.
    renderer.renderSlot_ = static_cast<int>(renderers_.size());
    renderers_.push_back(&renderer);
    RenderItem item;
    item.renderer = &renderer;
    item.rendererId = renderer.Id();
    item.transform = &renderer.GetTransform();
    // PollItems adds to the bits it finds here, so a new renderer is reported in full even where
    // its versions equal the item's defaults.
    item.changes = render_change::All;
    items_.push_back(item);
    relayout_ = true;
}
void RenderSystem::RemoveRenderer(Renderer& renderer) {
    if (!IsListed(renderer))
        return;
    // The item at this index stays behind, still pointing at the renderer, until CompactRenderers
    // runs. A renderer that leaves and returns between two frames gets a new slot and is both
    // removed and changed; the device releases before it uploads, so it ends up held.
    renderers_[static_cast<std::size_t>(renderer.renderSlot_)] = nullptr;
    renderer.renderSlot_ = -1;
    rendererGaps_ = true;
    // A device that takes no frames holds nothing to release (its next frame is a restart).
    if (device_->WantsFrames())
        removed_.push_back(renderer.Id());
}

bool RenderSystem::IsListed(const Renderer& renderer) const {
    // The slot is checked against the list, so a renderer listed by another world's render world
    // is never taken for one of this list.
    const int slot = renderer.renderSlot_;
    // The range check comes first because a slot given by another list can lie past the end of
    // this one.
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
    // kept never passes i, so nothing is overwritten before it is read. With [A, null, C], C moves
    // from 2 to 1, its renderSlot_ becomes 1 and both arrays shrink to two entries.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < renderers_.size(); ++i) {
        if (!renderers_[i])
            continue;
        renderers_[kept] = renderers_[i];
        items_[kept] = items_[i];
        renderers_[kept]->renderSlot_ = static_cast<int>(kept);
        ++kept;
    }
    renderers_.resize(kept);
    items_.resize(kept);
    rendererGaps_ = false;
    // Moved items keep their firstMaterial, so their old ranges can still be read; the new layout
    // drops the ranges of those that left.
    relayout_ = true;
}
void RenderSystem::AddLight(Light& light) {
    AddOnce(lights_, light);
}
void RenderSystem::RemoveLight(Light& light) {
    RemoveKeepingOrder(lights_, light);
}

void RenderSystem::SetDevice(std::unique_ptr<RenderDevice> device) {
    device_ = device ? std::move(device) : std::make_unique<NoneRenderDevice>(NoneRenderDevice::Work::Nothing);
    // The new device has seen none of these renderers: releases pending for the old one are
    // dropped, and the restart makes it take every item as changed.
    restart_ = true;
    removed_.clear();
}

void RenderSystem::Present() {
    if (!device_->WantsFrames()) {
        restart_ = true;
        removed_.clear();
        return;
    }
    BuildFrame();
    device_->Render(frame_);
    // After a finished poll only the items listed in changed_ have bits set, so clearing these is
    // enough. It has to happen before the list itself is cleared.
    for (std::uint32_t index : changed_)
        items_[index].changes = 0;
    changed_.clear();
    removed_.clear();
    restart_ = false;
}

void RenderSystem::LayOutMaterials() {
    laidOut_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RenderItem& item = items_[i];
        const auto count = static_cast<std::uint32_t>(renderers_[i]->SharedMaterials().size());
        const auto first = static_cast<std::uint32_t>(laidOut_.size());
        // Slots the item already had keep their material and version, so the poll does not report
        // them again without cause. Growing from 2 slots to 3 copies k = 0 and 1 and leaves k = 2
        // empty.
        for (std::uint32_t k = 0; k < count; ++k)
            laidOut_.push_back(k < item.materialCount ? materials_[item.firstMaterial + k] : RenderMaterialSlot{});
        // Without this a list that only lost its last slot would go unreported, since the poll
        // compares just the slots that remain.
        if (count != item.materialCount)
            item.changes |= render_change::Materials;
        item.firstMaterial = first;
        item.materialCount = count;
    }
    // Swapped only after the loop, which still reads the old ranges from materials_. The old
    // storage serves as scratch space next time.
    materials_.swap(laidOut_);
    relayout_ = false;
}

bool RenderSystem::PollItems() {
    changed_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RenderItem& item = items_[i];
        const Renderer& renderer = *renderers_[i];
        const std::vector<Ref<Material>>& slots = renderer.SharedMaterials();
        // Checked before any slot is written: a longer list would run past this item's range in
        // materials_.
        if (slots.size() != item.materialCount)
            return false;
        // Starts from the stored bits because an earlier pass may have been broken off after
        // updating this item's versions; the repeat finds no difference and would lose the change.
        std::uint8_t changes = item.changes;
        if (const std::uint64_t version = item.transform->ChangeVersion(); version != item.transformVersion) {
            item.transformVersion = version;
            changes |= render_change::Transform;
        }
        const Mesh* mesh = renderer.DrawnMesh();
        const std::uint64_t meshVersion = mesh ? mesh->ChangeVersion() : 0;
        if (mesh != item.mesh || meshVersion != item.meshVersion) {
            item.mesh = mesh;
            item.meshVersion = meshVersion;
            changes |= render_change::Mesh;
        }
        RenderMaterialSlot* kept = materials_.data() + item.firstMaterial;
        for (std::size_t k = 0; k < slots.size(); ++k) {
            const Material* material = slots[k].Get();
            const std::uint64_t version = material ? material->ChangeVersion() : 0;
            if (kept[k].material != material || kept[k].version != version) {
                kept[k] = {material, version};
                changes |= render_change::Materials;
            }
        }
        item.changes = changes;
        if (changes)
            changed_.push_back(static_cast<std::uint32_t>(i));
    }
    return true;
}

void RenderSystem::BuildFrame() {
    views_.clear();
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
    // A renderer destroyed during the frame reads as none at once: it leaves now, and its
    // component's own leaving at the end of the frame finds it gone.
    for (Renderer* renderer : renderers_)
        if (renderer && renderer->IsDestroyed())
            RemoveRenderer(*renderer);
    // RemoveRenderer only nulls entries, which lets the loop above remove while it iterates. The
    // gaps must be closed here, as the layout and the poll dereference every entry.
    CompactRenderers();
    do {
        if (relayout_)
            LayOutMaterials();
        // Set ahead of the poll so that a false result leads to a fresh layout in the next round;
        // it is cleared once a poll succeeds.
        relayout_ = true;
    } while (!PollItems());
    relayout_ = false;
    for (const Light* light : lights_) {
        if (light->IsDestroyed())
            continue;
        const Transform& transform = light->GetTransform();
        frameLights_.push_back({light, light->Id(), transform.Position(), transform.Forward()});
    }

    ++frame_.frameNumber;
    // The spans are taken last, when the vectors have stopped growing, since a reallocation would
    // leave them dangling.
    frame_.views = views_;
    frame_.items = items_;
    frame_.materials = materials_;
    frame_.lights = frameLights_;
    frame_.changedItems = changed_;
    frame_.removedRenderers = removed_;
    frame_.restart = restart_;
}

} // namespace bl
