// The busiest stage of the sample per frame on the GL device (llvmpipe where there is no GPU): a
// background, four characters blinking and speaking, an event picture, flying accessories and the
// message window typing a page, updated, drawn whole and presented; and the composition of one
// character.

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include "../support/FramePass.h"
#include "../support/GlWorld.h"
#include "../support/Process.h"
#include "controls/Accessory.h"
#include "io/SettingsFile.h"
#include "objects/BoardObject.h"
#include "objects/Character.h"
#include "objects/EventImage.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "platform/system/Clock.h"
#include "variable/Preference.h"
#include "windows/StoryView.h"
#include "windows/TextBox.h"

namespace {

// Sets up one stage world on a GL device and times whole frames of it, plus a second benchmark
// that times composing a single character. StageWorld holds the state the steps share: the clock
// value `now` that Start installs as the platform clock, the object manager that owns every stage
// object, and the message window whose page RestartPage rewinds. Start must succeed before Build
// or Load run. Each Frame feeds voice levels, moves the clock 16 ms and runs update and draw.
// BM_StageFrame warms up for 30 frames and then rewinds the page so typing never runs out.
constexpr int W = 1024;
constexpr int H = 576;
struct StageWorld : BenchSupport::GlWorld {
    std::unique_ptr<Variable::Preference> preference;
    std::unique_ptr<Objects::ObjectManager> manager;
    std::vector<Objects::Character*> characters;
    Objects::TextBox* window = nullptr;
    Scenario::ConductorView conductor;
    // The test clock installed in Start returns this value. Frame adds 16 per call, and
    // RestartPage stamps it as the moment the page starts to reveal.
    std::uint32_t now = 80000;

    bool Start()
    {
        // Without the sample game's layout file, Start fails and both benchmarks skip with an
        // error.
        if (!std::ifstream(BenchSupport::SampleGame() + "/Resource/Layout/TextBoxIcon.qvlay")) return false;
        if (!IO::LoadSettings(*settings)) return false;
        // These override the loaded settings. The gains Frame feeds lie in 0..15999, so they fall
        // below, between and above these two bounds.
        settings->voice.mouseThresholdLow = 2000;
        settings->voice.mouseThresholdHigh = 9000;
        if (!StartGraphics(W, H)) return false;
        preference = std::make_unique<Variable::Preference>();
        // The hook captures `this`, which is why the destructor must remove it while the world
        // still exists.
        Platform::SetClockForTesting([this] { return now; });
        manager = std::make_unique<Objects::ObjectManager>();
        return true;
    }

    ~StageWorld() override
    {
        // Order matters: the manager's objects are destroyed while the test clock still answers.
        // The hook is then cleared before `now` goes away.
        manager.reset();
        Platform::SetClockForTesting(nullptr);
        preference.reset();
    }

    Objects::Object* Load(const std::string& relative)
    {
        Objects::ObjectLoader loader;
        // Returns a raw object. Build hands it to the manager through AddObject, and
        // BM_ComposeCharacter owns it in a unique_ptr.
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
            // Characters stand at x = 62, 262, 462 and 662.
            c->x = 62.0f + 200.0f * i;
            c->alpha = 255;
            c->EndFadeIn();
            // The faces are 0, 1, 2, 0.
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
            // The petals start on a diagonal, from (0,0) to (280,210). ComputeFlightPath runs
            // after the start point and step are set.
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
        const Setting::TextBoxSetting::TextBox* entry = settings->textBox.FindFirst("dialogue");
        // Without a "dialogue" entry the stage has no window. RestartPage and the letters counter
        // both allow for that.
        if (entry == nullptr) return;
        window = new Objects::TextBox();
        window->name = "dialogue";
        window->isSlide = entry->isSlide;
        window->conductor = &conductor;
        window->Initialize(entry->object, entry->iconFile);
        Objects::DecorativeText& body = window->body;
        const std::uint32_t color = body.CurrentColor();
        const char* page[] = {"今", "日", "は", "朝", "か", "ら", "雨", "が", "降", "っ", "て", "い", "て", "、",
                              "桜", "の", "花", "び", "ら", "が", "窓", "に", "張", "り", "付", "い", "て", "い",
                              "た", "。", "楓", "は", "傘", "を", "持", "っ", "て", "来", "る", "と", "言", "っ",
                              "た", "け", "れ", "ど", "、", "ま", "だ", "来", "な", "い", "。", "遅", "い", "な"};
        // Adds 56 letters. Each uses the body's current colour, shadow and outline.
        for (const char* letter : page) {
            body.AddLetter(letter, body.fontKey, color, 1, 1, color, body.shadowColor, body.outlineColor);
        }
        window->SetOpenState(Objects::TextBoxOpen);
        manager->AddObject(window, 20);
        // Hides the letters just added, so the page types from its start.
        RestartPage();
    }

    // The page types again from its first letter.
    void RestartPage()
    {
        if (window == nullptr) return;
        for (const auto& letter : window->body.letters) {
            // Letters revealed earlier are made transparent again.
            if (letter->board != nullptr && letter->board->vertex) letter->board->vertex->alpha = 0;
        }
        window->body.revealedCount = 0;
        window->body.revealClock = now;
    }

    void Frame(int frame)
    {
        // The voice level changes every third frame, as the 50 ms sound tick does at 60 fps.
        if (frame % 3 == 0) {
            for (std::size_t i = 0; i < characters.size(); ++i) {
                // For example, frame 3 and character 1 give (2931 + 4001) % 16000 = 6932, which
                // lies between the thresholds.
                characters[i]->OnGain((frame * 977 + static_cast<int>(i) * 4001) % 16000, frame * 16);
            }
        }
        now += 16;
        manager->Update();
        BenchSupport::DrawFrame(*graphics, [&] { manager->Draw(); });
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
    // The rasterizer compiles its shader variants on the first frames: not part of the figure.
    while (frame < 30) world.Frame(frame++);
    // Restarts the page after warm-up, because 30 frames have already revealed some letters.
    world.RestartPage();
    // CPU time is reported apart from the real-time figure.
    const BenchSupport::CpuPerIteration cpu;
    for (auto _ : state) {
        // Every measured frame has letters still to type (the sample's speed: one a tenth of a second).
        if (++frame % 300 == 0) {
            state.PauseTiming();
            world.RestartPage();
            state.ResumeTiming();
        }
        world.Frame(frame);
    }
    cpu.Report(state);
    // Reports 56, or 0 when there is no window.
    state.counters["letters"] = world.window != nullptr ? static_cast<double>(world.window->body.letters.size()) : 0;
    // Make sure the GPU finished the last frame inside the measurement window's end.
    benchmark::DoNotOptimize(world.graphics->CaptureScreen(0));
}
// Real time counts waits on the device, which CPU time would miss.
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        // The mouth layer is marked dirty before each Compose, so no iteration finds it unchanged
        // since the last one.
        character->mouths.MarkDirty();
        benchmark::DoNotOptimize(character->Compose());
    }
}
BENCHMARK(BM_ComposeCharacter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
