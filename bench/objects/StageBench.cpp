// A full stage per frame on the GL device (llvmpipe where there is no GPU): a background, four
// characters blinking and speaking, an event picture, flying accessories and a layout of 40
// buttons, updated and drawn into the screen target; and the composition of one character.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "controls/Accessory.h"
#include "controls/Button.h"
#include "debug/DebugManager.h"
#include "drawing/Camera.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Screen.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/LayoutObject.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "setting/SettingManager.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;
const std::string Game = std::string(ZANDREL_BINARY_DIR) + "/game";

struct StageWorld {
    std::unique_ptr<Debug::DebugManager> debug = std::make_unique<Debug::DebugManager>();
    std::unique_ptr<IO::FileManager> files = std::make_unique<IO::FileManager>(
        IO::FileManager::Locations{Game + "/System/zandrel", Game + "/user", Game + "/tmp"});
    std::unique_ptr<Setting::SettingManager> settings = std::make_unique<Setting::SettingManager>();
    std::unique_ptr<Drawing::DirectXGraphics> graphics;
    std::unique_ptr<Drawing::TextureBoardManager> boards;
    std::unique_ptr<Objects::ObjectManager> manager;
    std::vector<Objects::Character*> characters;

    bool Start()
    {
        if (!std::ifstream(Game + "/Resource/Layout/Title.qvlay")) return false;
        settings->voice.mouseThresholdLow = 2000;
        settings->voice.mouseThresholdHigh = 9000;
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(
            [] { return Platform::Graphics::CreateStandaloneGlAdapter(W, H); });
        graphics = std::make_unique<Drawing::DirectXGraphics>();
        if (!graphics->Initialize(W, H)) return false;
        boards = std::make_unique<Drawing::TextureBoardManager>();
        manager = std::make_unique<Objects::ObjectManager>();
        return true;
    }

    ~StageWorld()
    {
        manager.reset();
        boards.reset();
        graphics.reset();
        Drawing::DirectXGraphics::SetAdapterFactoryForTesting(nullptr);
    }

    Objects::Object* Load(const std::string& relative)
    {
        Objects::ObjectLoader loader;
        return loader.Load(files->GetPath(IO::FileManager::Object) + relative);
    }

    void Build()
    {
        auto* background = new Objects::Background();
        background->imageFile = "Background\\room.png";
        background->source = {0, 0, W, H};
        background->alpha = 255;
        background->Initialize();
        manager->AddObject(background, 0);
        const char* names[4] = {"Character\\sakura.qvobj", "Character\\kaede.qvobj", "Character\\sakura.qvobj",
                                "Character\\kaede.qvobj"};
        for (int i = 0; i < 4; ++i) {
            auto* c = dynamic_cast<Objects::Character*>(Load(names[i]));
            c->x = 62.0f + 200.0f * i;
            c->alpha = 255;
            c->EndFadeIn();
            c->SetFace(i % 3);
            c->backAnimations[0]->playMode = Objects::Animation::Looping;
            manager->AddObject(c, 10 + i);
            characters.push_back(c);
        }
        auto* event = new Objects::EventImage();
        event->Load(files->GetPath(IO::FileManager::Texture) + "Event\\pro02_1.png");
        event->SetBoardAlpha(64);
        manager->AddObject(event, 14);
        for (int i = 0; i < 8; ++i) {
            auto* petal = dynamic_cast<Controls::Accessory*>(Load("Accessory\\petal.qvobj"));
            petal->x = petal->startX = 40.0f * i;
            petal->y = petal->startY = 30.0f * i;
            petal->moveX = 2;
            petal->moveY = 1;
            petal->alpha = 255;
            petal->ComputeFlightPath();
            petal->animations[0]->visible = 1;
            petal->animations[0]->playMode = Objects::Animation::Looping;
            manager->AddObject(petal, 16);
        }
        auto* layout = new Objects::LayoutObject();
        for (int i = 0; i < 40; ++i) {
            auto* button = Load("UI\\tbD_SAVE.qvobj");
            button->x = static_cast<float>(10 + (i % 10) * 100);
            button->y = static_cast<float>(300 + (i / 10) * 30);
            layout->AddChild("b" + std::to_string(i), button, "");
        }
        layout->alpha = 255;
        manager->AddObject(layout, 20);
    }

    void Frame(int frame)
    {
        // The voice level changes every third frame, as the 50 ms sound tick does at 60 fps.
        if (frame % 3 == 0) {
            for (std::size_t i = 0; i < characters.size(); ++i) {
                characters[i]->OnGain((frame * 977 + static_cast<int>(i) * 4001) % 16000, frame * 16);
            }
        }
        manager->Update();
        auto& device = *graphics->device;
        device.BeginScene();
        graphics->screen->BeginRender(&device);
        Drawing::Camera camera;
        camera.SetupScreen(W, H);
        camera.Apply(device);
        manager->Draw();
        graphics->screen->EndRender(&device);
        device.EndScene();
    }
};

void BM_StageFrame(benchmark::State& state)
{
    StageWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or no GL device");
        return;
    }
    world.Build();
    int frame = 0;
    for (auto _ : state) world.Frame(frame++);
    // Make sure the GPU finished the last frame inside the measurement window's end.
    benchmark::DoNotOptimize(world.graphics->CaptureScreen(0));
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond);

void BM_ComposeCharacter(benchmark::State& state)
{
    StageWorld world;
    if (!world.Start()) {
        state.SkipWithError("no sample game or no GL device");
        return;
    }
    std::unique_ptr<Objects::Character> character(
        dynamic_cast<Objects::Character*>(world.Load("Character\\sakura.qvobj")));
    character->SetCheek(0, 1);
    for (auto _ : state) {
        character->mouths.MarkDirty();
        benchmark::DoNotOptimize(character->Compose());
    }
}
BENCHMARK(BM_ComposeCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
