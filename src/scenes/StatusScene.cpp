/*
 * Fills the status screen's eight gauges from the play variables in AffectionVariables when it
 * opens, then updates and draws the layout and gauges each frame.
 */
#include "scenes/StatusScene.h"

#include "drawing/DirectXGraphics.h"
#include "scenes/SceneRegistry.h"
#include "variable/VariableManager.h"

namespace Scenes {

const std::array<const char*, 8> StatusScene::AffectionVariables = {
    "HXRTesquil好感度", "HXRPalvesh好感度", "HXRQorvik好感度", "HXRVarnoth好感度",
    "HXRUlbrin好感度",  "HXRCindrel好感度", "HXRMorvek好感度", "HXRZelmaun好感度"};

void StatusScene::Initialize()
{
    SetupCamera();
    layout.Load("Status");
    layout.visible = 1;
    layout.alpha = 255;
    BindSystemButtons();
    const Variable::VariableManager* variables = Variable::VariableManager::GetInstance();
    // Gauge index i reads AffectionVariables[i]; both arrays hold eight entries, so every gauge
    // gets exactly one variable.
    for (std::size_t index = 0; index < gauges.size(); ++index) {
        // A variable the play does not have counts as 0.
        int value = 0;
        if (variables != nullptr) variables->Get(AffectionVariables[index], value);
        // The layout is passed in so each gauge can place itself by its index within the loaded
        // "Status" layout.
        gauges[index].Setup(layout, static_cast<int>(index), value);
    }
}

void StatusScene::Update()
{
    layout.Update();
    for (auto& gauge : gauges) gauge.Update();
}

void StatusScene::Render()
{
    ApplyCamera(camera, Drawing::DirectXGraphics::Device());
    layout.Draw();
    objectManager.Draw();
}

void StatusScene::Finalize()
{
    // The scene's own teardown runs before the gauges are finalized.
    Scene::Finalize();
    for (auto& gauge : gauges) gauge.Finalize();
}

ZANDREL_REGISTER_SCENE(StatusScene);

}  // namespace Scenes
