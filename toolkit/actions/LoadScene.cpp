/*
 * Forwards scene loads from event hooks to the world's scene manager.
 */
#include "toolkit/actions/LoadScene.h"

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace bl {

void LoadScene::LoadSceneUsingName(std::string sceneName) {
    GetWorld().Scenes().LoadScene(sceneName);
}

void LoadScene::ReloadCurrentScene() {
    SceneManager& scenes = GetWorld().Scenes();
    // Reloading goes through the name, so it takes the same path as a load by name.
    scenes.LoadScene(scenes.ActiveScene().Name());
}

void LoadScene::Reflect(TypeBuilder<LoadScene>& type) {
    type.Operation("LoadSceneUsingName", &LoadScene::LoadSceneUsingName)
        .Operation("ReloadCurrentScene", &LoadScene::ReloadCurrentScene);
}

} // namespace bl
