/*
 * Describes the game as a plugin and assembles the plugin list it runs with. The plugin holds two
 * callbacks: `RegisterTypes` enters the component types in the global registry, and `Install`
 * works on the one world it is given. `GamePlugins` then appends the toolkit and this plugin to
 * the engine's list.
 */
#include "game/GamePlugin.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/types/EnginePlugins.h"
#include "game/BehindYouMonsterJumpscare.h"
#include "game/CeilingMonsterJumpscare.h"
#include "game/DoorUnlockStorySequence.h"
#include "game/DrawerSliderAudio.h"
#include "game/DrawerStorableItem.h"
#include "game/LostItemReturn.h"
#include "game/DrawerStorageZone.h"
#include "game/SocketDoorLock.h"
#include "game/FacePlayerMenu.h"
#include "game/MainMenuController.h"
#include "game/MainMenuIntroSequence.h"
#include "game/UVFlashlight.h"
#include "game/UVReactive.h"
#include "game/VRHandAnimator.h"
#include "game/VRSceneSettingsApplier.h"
#include "game/WindowLightningJumpscare.h"
#include "game/XRGrabSoundEvents.h"
#include "game/XRHeadClipFade.h"
#include "toolkit/ToolkitPlugin.h"

namespace bl {

namespace {

// Each string is the name its type is registered under, kept equal to the class name. A new game
// component needs its header included above and a line here to be registered through this plugin.
void RegisterTypes() {
    TypeRegistry::Get().Register<XRHeadClipFade>("XRHeadClipFade");
    TypeRegistry::Get().Register<VRHandAnimator>("VRHandAnimator");
    TypeRegistry::Get().Register<DrawerStorageZone>("DrawerStorageZone");
    TypeRegistry::Get().Register<DrawerStorableItem>("DrawerStorableItem");
    TypeRegistry::Get().Register<LostItemReturn>("LostItemReturn");
    TypeRegistry::Get().Register<DrawerSliderAudio>("DrawerSliderAudio");
    TypeRegistry::Get().Register<XRGrabSoundEvents>("XRGrabSoundEvents");
    TypeRegistry::Get().Register<UVReactive>("UVReactive");
    TypeRegistry::Get().Register<UVFlashlight>("UVFlashlight");
    TypeRegistry::Get().Register<CeilingMonsterJumpscare>("CeilingMonsterJumpscare");
    TypeRegistry::Get().Register<BehindYouMonsterJumpscare>("BehindYouMonsterJumpscare");
    TypeRegistry::Get().Register<WindowLightningJumpscare>("WindowLightningJumpscare");
    TypeRegistry::Get().Register<SocketDoorLock>("SocketDoorLock");
    TypeRegistry::Get().Register<DoorUnlockStorySequence>("DoorUnlockStorySequence");
    TypeRegistry::Get().Register<MainMenuIntroSequence>("MainMenuIntroSequence");
    TypeRegistry::Get().Register<MainMenuController>("MainMenuController");
    TypeRegistry::Get().Register<FacePlayerMenu>("FacePlayerMenu");
}

// The hook goes to this world's own scene manager, so each world that is installed gets it
// separately.
void Install(World& world) {
    world.Scenes().AddStartupHook(&VRSceneSettingsApplier::Initialize);
}

} // namespace

// The local static is built on the first call and lives until the program ends, so the address
// stored by `GamePlugins` stays valid.
const Plugin& GamePlugin() {
    static const Plugin plugin{"game", &RegisterTypes, &Install};
    return plugin;
}

// The list is built afresh on each call, so a caller may change its copy without affecting others.
PluginList GamePlugins() {
    PluginList plugins = EnginePlugins();
    plugins.push_back(&ToolkitPlugin());
    plugins.push_back(&GamePlugin());
    return plugins;
}

} // namespace bl
