#pragma once
#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

namespace bl {

/// Shows and hides its object's canvas.
class ToggleInterface : public Component {
public:
    /// = false. "Sets canvas starting visibility".
    bool enableOnStart = false;

    /// Inverts the canvas's enabled state.
    void Toggle();

    void OnCreate() override;
    void OnStart() override;

    static void Reflect(TypeBuilder<ToggleInterface>& type);

private:
    Ref<Canvas> canvas_;
};

} // namespace bl
