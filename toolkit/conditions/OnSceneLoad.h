#pragma once
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"

namespace bl {

class World;

/// Relays every scene load of its world, whatever the scene and the mode, to OnLoad. Subscribed
/// from creation to destruction.
class OnSceneLoad : public Component {
public:
    /// Raised after each scene load.
    CallbackList<> OnLoad;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<OnSceneLoad>& type);

private:
    void SceneLoaded(Scene scene, LoadSceneMode mode);

    World* world_ = nullptr;
};

} // namespace bl
