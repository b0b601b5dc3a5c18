#pragma once
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace bl {

class AudioSystem;

/// The ear that 3D sources are heard from: its object's position and orientation (forward +z,
/// up +y). The head camera carries one. With several live listeners, the one that became live
/// last is heard.
class AudioListener final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<AudioListener>& type);

private:
    AudioSystem* audioSystem_ = nullptr;
};

} // namespace bl
