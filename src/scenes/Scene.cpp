#include "scenes/Scene.h"

#include "drawing/DirectXGraphics.h"
#include "scenes/SceneManager.h"

namespace Scenes {

Scene::Scene()
{
    SetupCamera();
    if (SceneManager* manager = SceneManager::GetInstance()) manager->AddScene(this);
}

Scene::~Scene() = default;

void Scene::SetupCamera()
{
    const Drawing::DirectXGraphics* graphics = Drawing::DirectXGraphics::GetInstance();
    camera.SetupScreen(graphics != nullptr ? graphics->gameWidth : 0, graphics != nullptr ? graphics->gameHeight : 0);
}

}  // namespace Scenes
