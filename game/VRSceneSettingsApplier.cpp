#include "game/VRSceneSettingsApplier.h"

#include "engine/core/World.h"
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

void VRSceneSettingsApplier::Initialize() {
    VRGameSettings::Load();
    World* world = World::TryCurrent();
    if (world) {
        auto& sceneLoaded = world->Scenes().sceneLoaded;
        sceneLoaded.Remove(&OnSceneLoaded);
        sceneLoaded.Add(&OnSceneLoaded);
    }
    VRGameSettings::SettingsChanged.Remove(&ApplyActiveSceneSettings);
    VRGameSettings::SettingsChanged.Add(&ApplyActiveSceneSettings);
    if (world)
        ApplySceneSettings(world->Scenes().ActiveScene());
}

void VRSceneSettingsApplier::OnSceneLoaded(Scene scene, LoadSceneMode) {
    ApplySceneSettings(scene);
}

void VRSceneSettingsApplier::ApplyActiveSceneSettings() {
    // The settings outlive any one world; with none current there is nothing to apply to.
    if (World* world = World::TryCurrent())
        ApplySceneSettings(world->Scenes().ActiveScene());
}

void VRSceneSettingsApplier::ApplySceneSettings(Scene scene) {
    World* world = World::TryCurrent();
    if (!world || !scene.IsValid() || !scene.IsLoaded())
        return;
    const bool gameplayScene = scene.Name() == EscapeRoomSceneName;

    ForEachInScene<SnapTurnProvider>(*world, scene, [](SnapTurnProvider& provider) {
        provider.SetEnabled(VRGameSettings::SnapTurningEnabled());
    });
    ForEachInScene<XRHeadClipFade>(
        *world, scene, [](XRHeadClipFade& fade) { fade.SetEnabled(VRGameSettings::HeadClipFadeEnabled()); });
    if (gameplayScene)
        ForEachInScene<NearFarInteractor>(*world, scene, [](NearFarInteractor& interactor) {
            interactor.SetEnableFarCasting(VRGameSettings::DistanceGrabEnabled());
        });
}

} // namespace bl
