#include "game/VRSceneSettingsApplier.h"

#include "engine/core/World.h"
#include "engine/ui/CaptionDisplay.h"
#include "engine/xr/NearFarInteractor.h"
#include "engine/xr/SnapTurnProvider.h"
#include "game/VRGameSettings.h"
#include "game/XRHeadClipFade.h"

#include <vector>

namespace bl {
namespace {

// The search covers every loaded scene; only components of `scene` are touched. Components are
// collected first, so handlers run by SetEnabled cannot disturb the walk over the objects.
template <class T, class Apply> void ForEachInScene(World& world, Scene scene, Apply apply) {
    std::vector<T*> found;
    world.FindAllOfType<T>(found, /*includeInactive=*/true);
    for (T* component : found)
        if (!component->IsDestroyed() && component->GetGameObject().GetScene() == scene)
            apply(*component);
}

} // namespace

void VRSceneSettingsApplier::Initialize(World& world) {
    world.Service<VRSceneSettingsApplier>().Start();
}

VRSceneSettingsApplier::~VRSceneSettingsApplier() {
    // Looked up, never made: the world may already have destroyed its settings, and making them
    // again while the world tears its services down would leave them behind.
    if (VRGameSettings* settings = subscribed_ ? world_.FindService<VRGameSettings>() : nullptr)
        settings->SettingsChanged.Remove(this, &VRSceneSettingsApplier::ApplyActiveSceneSettings);
}

void VRSceneSettingsApplier::Start() {
    VRGameSettings& settings = VRGameSettings::Of(world_);
    settings.Load();
    if (!subscribed_) {
        subscribed_ = true;
        world_.Scenes().sceneLoaded.Add(this, &VRSceneSettingsApplier::OnSceneLoaded);
        settings.SettingsChanged.Add(this, &VRSceneSettingsApplier::ApplyActiveSceneSettings);
    }
    ApplySceneSettings(world_.Scenes().ActiveScene());
}

void VRSceneSettingsApplier::OnSceneLoaded(Scene scene, LoadSceneMode) {
    ApplySceneSettings(scene);
}

void VRSceneSettingsApplier::ApplyActiveSceneSettings() {
    ApplySceneSettings(world_.Scenes().ActiveScene());
}

void VRSceneSettingsApplier::ApplySceneSettings(Scene scene) {
    if (!scene.IsValid() || !scene.IsLoaded())
        return;
    const bool gameplayScene = scene.Name() == EscapeRoomSceneName;
    VRGameSettings& settings = VRGameSettings::Of(world_);

    ForEachInScene<SnapTurnProvider>(world_, scene, [&](SnapTurnProvider& provider) {
        provider.SetEnabled(settings.SnapTurningEnabled());
    });
    ForEachInScene<XRHeadClipFade>(world_, scene,
                                   [&](XRHeadClipFade& fade) { fade.SetEnabled(settings.HeadClipFadeEnabled()); });
    ForEachInScene<CaptionDisplay>(world_, scene,
                                   [&](CaptionDisplay& captions) { captions.SetEnabled(settings.CaptionsEnabled()); });
    if (gameplayScene)
        ForEachInScene<NearFarInteractor>(world_, scene, [&](NearFarInteractor& interactor) {
            interactor.SetEnableFarCasting(settings.DistanceGrabEnabled());
        });
}

} // namespace bl
