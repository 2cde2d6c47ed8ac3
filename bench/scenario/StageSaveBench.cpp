// The busiest sample stage built by the script's stage tags (background, four characters
// blinking with their mouths following a voice level, an event picture, a flying accessory):
// one frame of update and draw on the GL device (llvmpipe where there is no GPU), and the save
// and restore of that stage's rows in an in-memory save database.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "../support/FramePass.h"
#include "../support/GlWorld.h"
#include "../support/Process.h"
#include "objects/Character.h"
#include "objects/ObjectManager.h"
#include "scenario/ScenarioConductor.h"
#include "scenario/ScenarioScene.h"
#include "StoryFakes.h"
#include "scenario/StageArchive.h"
#include "scenario/commands/CharacterCommands.h"
#include "scenario/commands/StageCommands.h"

namespace {

constexpr int W = 1024;
constexpr int H = 576;

// The test programs' story screen (kept in step with the screen's interface), with real layers.
class BenchScene : public TestSupport::FakeScene {
public:
    Objects::ObjectManager* GetObjectManager() override { return objects.get(); }
    std::unique_ptr<Objects::ObjectManager> objects = std::make_unique<Objects::ObjectManager>();
};

struct StageWorld : BenchSupport::GlWorld {
    std::unique_ptr<BenchScene> scene;
    std::unique_ptr<Scenario::ScenarioConductor> conductor;
    SQLite::Connection db;

    bool Start()
    {
        if (!std::ifstream(BenchSupport::SampleGame() + "/Resource/Object/Character/sakura.qvobj")) return false;
        settings->voice.mouseThresholdLow = 2000;
        settings->voice.mouseThresholdHigh = 9000;
        auto& p = settings->position;
        p.characterLeftOut = {-200, 0};
        p.characterLeft = {50, 0};
        p.characterCenter = {300, 0};
        p.characterRight = {550, 0};
        p.effectUpper = {100, 100};
        if (!StartGraphics(W, H)) return false;
        scene = std::make_unique<BenchScene>();
        conductor = std::make_unique<Scenario::ScenarioConductor>(scene.get());
        scene->conductor = conductor.get();
        if (!db.Open(":memory:")) return false;
        std::ifstream schema(std::string(ZANDREL_SOURCE_DIR) + "/sample/schema/savedata.sql");
        std::stringstream text;
        text << schema.rdbuf();
        if (!db.Execute(text.str().c_str())) return false;
        Build();
        return scene->objects->FindObjectInAllLayers("petal") != nullptr;
    }

    void Run(Scenario::ScriptCommand& command, std::map<std::string, std::string> attributes)
    {
        Scenario::Element element("tag", 1);
        element.attributes = std::move(attributes);
        command.Execute(scene.get(), element);
    }

    void Build()
    {
        Scenario::SetCommand set;
        Scenario::AccessoryCommand accessory;
        Scenario::AnimationCommand animation;
        conductor->readingMode = Scenario::ReadSkipAll;  // everything at full alpha at once
        Run(set, {{"position", "背景下"}, {"object", "room.png"}});
        const char* layers[] = {"立ち絵左外", "立ち絵左", "立ち絵中", "立ち絵右"};
        for (int i = 0; i < 4; ++i) {
            Run(set, {{"position", layers[i]}, {"object", i % 2 == 0 ? "sakura" : "kaede"}, {"type", "表情２"}});
        }
        Run(set, {{"position", "イベント上"}, {"object", "pro02_1.png"}});
        Run(accessory, {{"position", "エフェクト上"}, {"object", "petal"}, {"movex", "1.5"}, {"movey", "0.75"}});
        Run(animation, {{"object", "petal"}, {"type", "flutter"}, {"loop", "on"}});
        conductor->readingMode = Scenario::ReadNormal;
    }

    ~StageWorld() override
    {
        if (scene) scene->objects.reset();
        conductor.reset();
        scene.reset();
    }
};

void BM_StageFrameFromScript(benchmark::State& state)
{
    StageWorld world;
    if (!world.Start()) {
        state.SkipWithError("sample game or GL device missing (build sample_game first)");
        return;
    }
    std::vector<Objects::Object*> characters;
    for (int layer = 3; layer <= 13; ++layer) world.scene->objects->GetLayerObjects(layer, characters);
    int frame = 0;
    const BenchSupport::CpuPerIteration cpu;
    for (auto _ : state) {
        // A voice's level every third frame, as the sound tick reports it.
        if (frame % 3 == 0) {
            for (Objects::Object* o : characters) {
                if (auto* c = dynamic_cast<Objects::Character*>(o)) c->OnGain((frame * 1700) % 12000, frame);
            }
        }
        ++frame;
        world.scene->objects->Update();
        BenchSupport::DrawFrame(*world.graphics, [&] { world.scene->objects->Draw(); });
    }
    cpu.Report(state);
    // The last frame is finished inside the measurement.
    benchmark::DoNotOptimize(world.graphics->CaptureScreen(0));
}

void BM_StageSave(benchmark::State& state)
{
    StageWorld world;
    if (!world.Start()) {
        state.SkipWithError("sample game or GL device missing (build sample_game first)");
        return;
    }
    for (auto _ : state) {
        // As the save manager writes a slot: its old rows go, the new ones in one unit.
        world.db.Begin();
        world.db.Execute("DELETE FROM objectdata WHERE playdata_id = 1; DELETE FROM accessorydata WHERE playdata_id "
                         "= 1; DELETE FROM animationdata WHERE playdata_id = 1;");
        benchmark::DoNotOptimize(Scenario::SaveStageObjects(world.db, 1, *world.scene->objects));
        world.db.Commit();
    }
}

void BM_StageRestore(benchmark::State& state)
{
    StageWorld world;
    if (!world.Start()) {
        state.SkipWithError("sample game or GL device missing (build sample_game first)");
        return;
    }
    Scenario::SaveStageObjects(world.db, 1, *world.scene->objects);
    for (auto _ : state) {
        world.scene->objects->DeleteAllObjects();
        benchmark::DoNotOptimize(Scenario::RestoreStageObjects(world.db, 1, world.scene.get()));
    }
}

BENCHMARK(BM_StageFrameFromScript)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageRestore)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
