#include "scenes/Scene.h"

#include "scenes/SceneManager.h"

namespace Scenes {

Scene::Scene()
{
    if (SceneManager* manager = SceneManager::GetInstance()) manager->AddScene(this);
}

Scene::~Scene() = default;

}  // namespace Scenes
