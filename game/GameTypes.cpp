/*
 * Registers types through one free function instead of a plugin: first the engine's, then the
 * toolkit's, then the game components listed here, with the scene start-up hook added in between.
 */
#include "game/GameTypes.h"

#include "engine/EngineTypes.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/DrawerStorableItem.h"
#include "game/DrawerStorageZone.h"
#include "game/UVFlashlight.h"
#include "game/UVReactive.h"
#include "game/VRHandAnimator.h"
#include "game/VRSceneSettingsApplier.h"
#include "game/WindowLightningJumpscare.h"
#include "game/XRHeadClipFade.h"
#include "toolkit/ToolkitTypes.h"

namespace bl {

// This list is separate from the one in `GamePlugin.cpp`: a component added there is not
// registered here by that. The hook is added through the `SceneManager` class itself, so no world
// is needed to call this.
void RegisterAllTypes() {
    RegisterEngineTypes();
    RegisterToolkitTypes();
    SceneManager::AddStartupHook(&VRSceneSettingsApplier::Initialize); // adds nothing when already there
    TypeRegistry::Get().Register<XRHeadClipFade>("XRHeadClipFade");
    TypeRegistry::Get().Register<VRHandAnimator>("VRHandAnimator");
    TypeRegistry::Get().Register<DrawerStorageZone>("DrawerStorageZone");
    TypeRegistry::Get().Register<DrawerStorableItem>("DrawerStorableItem");
    TypeRegistry::Get().Register<UVReactive>("UVReactive");
    TypeRegistry::Get().Register<UVFlashlight>("UVFlashlight");
    TypeRegistry::Get().Register<CeilingMonsterJumpscare>("CeilingMonsterJumpscare");
    TypeRegistry::Get().Register<BehindYouMonsterJumpscare>("BehindYouMonsterJumpscare");
    TypeRegistry::Get().Register<WindowLightningJumpscare>("WindowLightningJumpscare");
}

} // namespace bl
