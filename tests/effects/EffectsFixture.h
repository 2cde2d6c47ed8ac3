#pragma once

// The managers effects need, on the recording device: debug log, file manager over a temporary
// game folder, drawing device, board manager, settings, the effect manager with every built-in
// effect registered, and one scene's object lists standing for the current scene. Frames run as
// the scene manager runs them: the objects update, the script may start effects, finished
// effects go.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "effects/EffectManager.h"
#include "io/FileManager.h"
#include "objects/ObjectManager.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/image/Png.h"
#include "support/ObjectsFixture.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"

namespace EffectsTesting {

class EffectsFixture : public ObjectsTesting::ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        if (HasFatalFailure()) return;
        settings->system.gameFps = 60;
        effects = std::make_unique<Effects::EffectManager>();
        effects->LoadRegistrations();
        stage = std::make_unique<Objects::ObjectManager>();
        effects->currentObjects = [this] { return stage.get(); };
        effects->setStoryInputOff = [this](Objects::ObjectManager*, int value) { inputOff = value; };
        Utility::srand(12345);
    }

    void TearDown() override
    {
        stage.reset();
        effects.reset();
        ObjectsFixture::TearDown();
    }

    // What the effect command does: create and place; a transition name becomes the running
    // transition and switches the story window's input off.
    Effects::Effect* Start(const std::string& name, const std::string& argument = "", const std::string& position = "")
    {
        Effects::Effect* effect = effects->CreateAndPlace(name, argument, position);
        if (effect != nullptr && Effects::EffectManager::IsTransitionName(name) && effects->currentTransition == nullptr) {
            effects->currentTransition = effect;
            inputOff = 1;
        }
        return effect;
    }

    // One frame: the scene's objects, then the script, then the removal of finished effects.
    void Frame(const std::function<void()>& script = {})
    {
        stage->Update();
        if (script) script();
        effects->RemoveFinished();
    }

    // Frames until the running transition is over (the script goes on); -1 after `limit`.
    int FramesUntilTransitionEnds(int limit = 200)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (!effects->TransitionRunning()) return frame;
        }
        return -1;
    }

    std::vector<Objects::Object*> Layer(int layer) const
    {
        std::vector<Objects::Object*> list;
        stage->GetLayerObjects(layer, list);
        return list;
    }

    std::unique_ptr<Effects::EffectManager> effects;
    std::unique_ptr<Objects::ObjectManager> stage;
    int inputOff = 0;
};

// The alpha byte of texel (x, y).
inline int TexelAlpha(Platform::Graphics::Texture& texture, int x, int y)
{
    Platform::Graphics::LockedRect rect;
    if (!texture.Lock(&rect)) return -1;
    const int value = rect.bits[y * rect.pitch + x * 4 + 3];
    texture.Unlock();
    return value;
}

}  // namespace EffectsTesting
