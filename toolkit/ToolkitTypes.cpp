/*
 * Enters the toolkit's component classes in the engine's type registry, pairing a C++ class with a
 * text name. One function makes a run of calls on the registry that TypeRegistry::Get() returns,
 * with the class as template argument and the name as a string. The calls pass nothing to one
 * another and no state is kept here, so the result lives entirely in the registry.
 */
#include "toolkit/ToolkitTypes.h"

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
#include "toolkit/ClockController.h"
#include "toolkit/testing/DisplayFPS.h"
#include "toolkit/testing/Notes.h"
#include "toolkit/controls/XRButton.h"
#include "toolkit/controls/XRJoystick.h"
#include "toolkit/controls/XRKnob.h"
#include "toolkit/controls/XRLever.h"
#include "toolkit/controls/XRSlider.h"

namespace bl {

// Adding a component to this list takes two edits: its header among the includes, so that the
// class is known here, and a call below. The compiler does not compare the string with the class,
// so a misspelt name still builds, and renaming a class leaves its string as it was.
void RegisterToolkitTypes() {
    TypeRegistry::Get().Register<XRSlider>("XRSlider");
    TypeRegistry::Get().Register<XRLever>("XRLever");
    TypeRegistry::Get().Register<XRKnob>("XRKnob");
    TypeRegistry::Get().Register<XRButton>("XRButton");
    TypeRegistry::Get().Register<XRJoystick>("XRJoystick");
    // The Reflect of FadeCanvas names "CanvasGroup" as a requirement; that type comes from the
    // engine's UI headers and is not registered in this function.
    TypeRegistry::Get().Register<FadeCanvas>("FadeCanvas");
    // Independent of FadeCanvas in code: it only raises a closeness through OnValueChange, and
    // what that drives is a matter of hooking it up.
    TypeRegistry::Get().Register<FadeCanvasOnOverlap>("FadeCanvasOnOverlap");

    // Sound, video, appearance and interaction actions; the clock, the frame-rate readout and notes.
    TypeRegistry::Get().Register<PlayContinuousSound>("PlayContinuousSound");
    TypeRegistry::Get().Register<PlayQuickSound>("PlayQuickSound");
    TypeRegistry::Get().Register<PlaySoundsFromList>("PlaySoundsFromList");
    TypeRegistry::Get().Register<PlayVideo>("PlayVideo");
    TypeRegistry::Get().Register<SetVolume>("SetVolume");
    // Requires "MeshRenderer" by name, again an engine type that this function does not register.
    TypeRegistry::Get().Register<ChangeMaterial>("ChangeMaterial");
    // Registered as a component although it shows nothing itself: its SetHue operation takes a
    // float and its event passes on a colour.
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
    TypeRegistry::Get().Register<ClockController>("ClockController");
    TypeRegistry::Get().Register<DisplayFPS>("DisplayFPS");
    TypeRegistry::Get().Register<Notes>("Notes");
}

} // namespace bl
