/*
 * Subscribes to its world's scene manager at creation, passes each notification on without the
 * scene and mode, and unsubscribes through the world pointer stored at creation.
 */
#include "toolkit/conditions/OnSceneLoad.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace bl {

void OnSceneLoad::OnCreate() {
    world_ = &GetWorld();
    world_->Scenes().sceneLoaded.Add(this, &OnSceneLoad::SceneLoaded);
}

void OnSceneLoad::OnDestroy() {
    // Null when OnCreate has not run, so there is nothing to unsubscribe.
    if (world_)
        world_->Scenes().sceneLoaded.Remove(this, &OnSceneLoad::SceneLoaded);
    world_ = nullptr;
}

void OnSceneLoad::SceneLoaded(Scene, LoadSceneMode) {
    OnLoad.Invoke();
}

void OnSceneLoad::Reflect(TypeBuilder<OnSceneLoad>& type) {
    type.Field("OnLoad", &OnSceneLoad::OnLoad);
}

} // namespace bl
