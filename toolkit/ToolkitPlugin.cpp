/*
 * Ties the toolkit's component classes to text names in the engine's TypeRegistry and offers that
 * work to the host as a Plugin. Nothing is registered by loading this code: ToolkitPlugin only
 * hands out a descriptor holding a pointer to RegisterTypes, and the names enter the registry when
 * that pointer is called. All the resulting state lives in the registry. A new component needs
 * both its header among the includes and a Register line in RegisterTypes; with the header alone
 * it compiles but gets no name from here.
 */
#include "toolkit/ToolkitPlugin.h"

#include "engine/core/Reflection.h"
#include "toolkit/actions/FadeCanvas.h"
#include "toolkit/actions/FadeCanvasOnOverlap.h"
#include "toolkit/actions/ChangeMaterial.h"
#include "toolkit/actions/ConvertValueToHue.h"
#include "toolkit/actions/CreateTrail.h"
#include "toolkit/actions/ManuallySelectObject.h"
#include "toolkit/actions/PlayAnimation.h"
#include "toolkit/actions/PlayContinuousSound.h"
#include "toolkit/actions/PlayQuickSound.h"
#include "toolkit/actions/PlaySoundsFromList.h"
#include "toolkit/actions/PlayVideo.h"
#include "toolkit/actions/SetInteractionLayer.h"
#include "toolkit/actions/SetLightColor.h"
#include "toolkit/actions/SetLightIntensity.h"
#include "toolkit/actions/SetMaterialColor.h"
#include "toolkit/actions/SetParticleRate.h"
#include "toolkit/actions/SetVolume.h"
#include "toolkit/actions/ShowMessageFromList.h"
#include "toolkit/actions/ToggleInterface.h"
#include "toolkit/actions/ToggleLight.h"
#include "toolkit/actions/ToggleParticle.h"
#include "toolkit/actions/ToggleRay.h"
#include "toolkit/actions/ToggleVisibility.h"
#include "toolkit/actions/VibrateController.h"
#include "toolkit/readouts/ClockController.h"
#include "toolkit/readouts/DisplayFPS.h"
#include "toolkit/readouts/Notes.h"
#include "toolkit/controls/XRButton.h"
#include "toolkit/controls/XRJoystick.h"
#include "toolkit/controls/XRKnob.h"
#include "toolkit/controls/XRLever.h"
#include "toolkit/controls/XRSlider.h"

// Conditions, object and motion actions, and the teleport targets with fade.
#include "toolkit/actions/ApplyPhysics.h"
#include "toolkit/actions/DestroyObject.h"
#include "toolkit/actions/LaunchProjectile.h"
#include "toolkit/actions/LoadScene.h"
#include "toolkit/actions/LookAtPlayer.h"
#include "toolkit/actions/MatchRotation.h"
#include "toolkit/actions/MoveWithVelocity.h"
#include "toolkit/actions/RemoveObjectsWithTag.h"
#include "toolkit/actions/RotateObject.h"
#include "toolkit/actions/ScaleObject.h"
#include "toolkit/actions/SpawnFromList.h"
#include "toolkit/actions/SpawnObject.h"
#include "toolkit/actions/StickToObject.h"
#include "toolkit/actions/TeleportPlayer.h"
#include "toolkit/actions/TranslateObject.h"
#include "toolkit/conditions/OnButtonPress.h"
#include "toolkit/conditions/OnCollision.h"
#include "toolkit/conditions/OnJoystickMove.h"
#include "toolkit/conditions/OnPull.h"
#include "toolkit/conditions/OnSceneLoad.h"
#include "toolkit/conditions/OnTilt.h"
#include "toolkit/conditions/OnTimedInterval.h"
#include "toolkit/conditions/OnTrigger.h"
#include "toolkit/conditions/OnVelocity.h"
#include "toolkit/teleport/TeleportAnchorWithFade.h"
#include "toolkit/teleport/TeleportAreaWithFade.h"

namespace bl {

namespace {

// Each line pairs a class with a string that the compiler cannot check against it. Renaming a
// class forces a change to the template argument but leaves the string as it was, and a mistyped
// string still builds. Here each string equals its class name, so keep the two in step, and
// remember that changing a string changes the name under which the registry knows the type.
void RegisterTypes() {
    TypeRegistry::Get().Register<XRSlider>("XRSlider");
    TypeRegistry::Get().Register<XRLever>("XRLever");
    TypeRegistry::Get().Register<XRKnob>("XRKnob");
    TypeRegistry::Get().Register<XRButton>("XRButton");
    TypeRegistry::Get().Register<XRJoystick>("XRJoystick");
    // The test rig puts a Canvas and a CanvasGroup on the same object before this component.
    // Neither is registered here, so this list alone does not cover all that a fade needs.
    TypeRegistry::Get().Register<FadeCanvas>("FadeCanvas");
    TypeRegistry::Get().Register<FadeCanvasOnOverlap>("FadeCanvasOnOverlap");
    // Conditions, object and motion actions, teleport targets with fade.
    TypeRegistry::Get().Register<OnButtonPress>("OnButtonPress");
    // No call uses the result of an earlier one, so a new line can simply join the group it
    // belongs to.
    TypeRegistry::Get().Register<OnJoystickMove>("OnJoystickMove");
    TypeRegistry::Get().Register<OnCollision>("OnCollision");
    TypeRegistry::Get().Register<OnTrigger>("OnTrigger");
    TypeRegistry::Get().Register<OnPull>("OnPull");
    TypeRegistry::Get().Register<OnTilt>("OnTilt");
    TypeRegistry::Get().Register<OnVelocity>("OnVelocity");
    TypeRegistry::Get().Register<OnTimedInterval>("OnTimedInterval");
    TypeRegistry::Get().Register<OnSceneLoad>("OnSceneLoad");
    TypeRegistry::Get().Register<ApplyPhysics>("ApplyPhysics");
    TypeRegistry::Get().Register<LaunchProjectile>("LaunchProjectile");
    TypeRegistry::Get().Register<MoveWithVelocity>("MoveWithVelocity");
    TypeRegistry::Get().Register<StickToObject>("StickToObject");
    TypeRegistry::Get().Register<LookAtPlayer>("LookAtPlayer");
    TypeRegistry::Get().Register<MatchRotation>("MatchRotation");
    TypeRegistry::Get().Register<RotateObject>("RotateObject");
    TypeRegistry::Get().Register<ScaleObject>("ScaleObject");
    TypeRegistry::Get().Register<TranslateObject>("TranslateObject");
    TypeRegistry::Get().Register<SpawnObject>("SpawnObject");
    TypeRegistry::Get().Register<SpawnFromList>("SpawnFromList");
    TypeRegistry::Get().Register<DestroyObject>("DestroyObject");
    TypeRegistry::Get().Register<RemoveObjectsWithTag>("RemoveObjectsWithTag");
    TypeRegistry::Get().Register<LoadScene>("LoadScene");
    TypeRegistry::Get().Register<TeleportPlayer>("TeleportPlayer");
    // These two look for a FadeCanvas in the world when their own setup does not supply one, and
    // teleport without a fade if there is none. The link is made between live objects, not through
    // the order of registration.
    TypeRegistry::Get().Register<TeleportAnchorWithFade>("TeleportAnchorWithFade");
    TypeRegistry::Get().Register<TeleportAreaWithFade>("TeleportAreaWithFade");

    // Sound, video, appearance and interaction actions; the clock, the frame-rate readout and notes.
    TypeRegistry::Get().Register<PlayContinuousSound>("PlayContinuousSound");
    TypeRegistry::Get().Register<PlayQuickSound>("PlayQuickSound");
    TypeRegistry::Get().Register<PlaySoundsFromList>("PlaySoundsFromList");
    TypeRegistry::Get().Register<PlayVideo>("PlayVideo");
    TypeRegistry::Get().Register<SetVolume>("SetVolume");
    TypeRegistry::Get().Register<ChangeMaterial>("ChangeMaterial");
    TypeRegistry::Get().Register<ConvertValueToHue>("ConvertValueToHue");
    TypeRegistry::Get().Register<SetMaterialColor>("SetMaterialColor");
    TypeRegistry::Get().Register<SetLightColor>("SetLightColor");
    TypeRegistry::Get().Register<SetLightIntensity>("SetLightIntensity");
    TypeRegistry::Get().Register<ToggleLight>("ToggleLight");
    TypeRegistry::Get().Register<ToggleVisibility>("ToggleVisibility");
    TypeRegistry::Get().Register<ToggleInterface>("ToggleInterface");
    TypeRegistry::Get().Register<ShowMessageFromList>("ShowMessageFromList");
    TypeRegistry::Get().Register<CreateTrail>("CreateTrail");
    TypeRegistry::Get().Register<SetParticleRate>("SetParticleRate");
    TypeRegistry::Get().Register<ToggleParticle>("ToggleParticle");
    TypeRegistry::Get().Register<PlayAnimation>("PlayAnimation");
    TypeRegistry::Get().Register<VibrateController>("VibrateController");
    TypeRegistry::Get().Register<ManuallySelectObject>("ManuallySelectObject");
    TypeRegistry::Get().Register<SetInteractionLayer>("SetInteractionLayer");
    TypeRegistry::Get().Register<ToggleRay>("ToggleRay");
    // The clock takes its time from the engine's LocalTime service, and the hands it turns are
    // assigned from outside; an unset hand is skipped. DisplayFPS finds its Text on a child object
    // by itself.
    TypeRegistry::Get().Register<ClockController>("ClockController");
    TypeRegistry::Get().Register<DisplayFPS>("DisplayFPS");
    TypeRegistry::Get().Register<Notes>("Notes");
}

} // namespace

// The descriptor is a function-local static: it is built on the first call, with initialisation
// that is thread-safe in C++, and each later call returns the same object. Callers may therefore
// keep the reference until static objects are destroyed at program exit. It is const, so they
// cannot alter it.
const Plugin& ToolkitPlugin() {
    // Taking the address of RegisterTypes does not run it. The function's name is private to this
    // source file, so this pointer is the way for outside code to reach it. The last slot is null
    // because the toolkit supplies no function for it.
    static const Plugin plugin{"toolkit", &RegisterTypes, nullptr};
    return plugin;
}

} // namespace bl
