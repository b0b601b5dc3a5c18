/*
 * Makes the user-interface components known to the type registry, through a function that the
 * plugin record points to.
 */
#include "engine/ui/UiPlugin.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CaptionDisplay.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace bl {

namespace {

void RegisterTypes() {
    auto& registry = TypeRegistry::Get();
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<Button>("Button");
    registry.Register<CaptionDisplay>("CaptionDisplay");
}

} // namespace

// The record is built on the first call and shared by later ones, so the returned reference stays
// valid until static objects are destroyed at exit.
const Plugin& UiPlugin() {
    static const Plugin plugin{"ui", &RegisterTypes, nullptr};
    return plugin;
}

} // namespace bl
