#include "toolkit/ToolkitTypes.h"

#include "engine/core/Reflection.h"
#include "toolkit/actions/FadeCanvas.h"
#include "toolkit/actions/FadeCanvasOnOverlap.h"
#include "toolkit/controls/XRButton.h"
#include "toolkit/controls/XRJoystick.h"
#include "toolkit/controls/XRKnob.h"
#include "toolkit/controls/XRLever.h"
#include "toolkit/controls/XRSlider.h"

namespace bl {

void RegisterToolkitTypes() {
    TypeRegistry::Get().Register<XRSlider>("XRSlider");
    TypeRegistry::Get().Register<XRLever>("XRLever");
    TypeRegistry::Get().Register<XRKnob>("XRKnob");
    TypeRegistry::Get().Register<XRButton>("XRButton");
    TypeRegistry::Get().Register<XRJoystick>("XRJoystick");
    TypeRegistry::Get().Register<FadeCanvas>("FadeCanvas");
    TypeRegistry::Get().Register<FadeCanvasOnOverlap>("FadeCanvasOnOverlap");
}

} // namespace bl
