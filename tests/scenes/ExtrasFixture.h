#pragma once

// The engine around one extras screen: on the screens' common managers, a game folder with the
// layouts, buttons and pictures a test writes, a game database built from the shipped schema and
// the test's own rows, the system and play variables, a silent sound manager ticked by hand and
// the scene manager with the real registry.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "controls/Button.h"
#include "io/DataBaseManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "scenes/Scene.h"
#include "scenes/SceneManager.h"
#include "sqlite/Connection.h"
#include "support/SchemaDatabase.h"
#include "support/ScreensFixture.h"
#include "support/SoundFixtures.h"
#include "variable/SystemVariableManager.h"
#include "variable/VariableManager.h"

namespace ExtrasTesting {

namespace SF = SampleFormats;

// A screen that stands in for another in the registry: counts how it was used.
struct ProbeScene : Scenes::Scene {
    void Initialize() override
    {
        Scene::Initialize();
        ++initialized;
    }
    void Resume() override { ++resumed; }
    bool StartScenario(const std::string& file) override
    {
        started = initialized > 0 ? file : "(not initialized)";
        return true;
    }
    int initialized = 0;
    int resumed = 0;
    std::string started;
};

class ExtrasFixture : public ScreensTesting::ScreensFixture {
protected:
    void SetUp() override
    {
        ScreensFixture::SetUp();
        systemVariables = std::make_unique<Variable::SystemVariableManager>();
        playVariables = std::make_unique<Variable::VariableManager>();
        databases = std::make_unique<IO::DataBaseManager>();
        sound = std::make_unique<Audio::SoundManager>();
        auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
        auto timer = std::make_unique<Platform::ManualTimer>();
        audioDevice = device.get();
        soundTimer = timer.get();
        sound->Initialize(std::move(device), std::move(timer));
        scenes = std::make_unique<Scenes::SceneManager>();
        scenes->LoadRegistry();
    }

    void TearDown() override
    {
        scenes.reset();
        sound.reset();
        databases.reset();
        playVariables.reset();
        systemVariables.reset();
        ScreensFixture::TearDown();
    }

    // A button object "Object/UI/<name>.qvobj" of w x h on the shared picture (names with '!' get
    // a file name of their own).
    std::string ButtonFile(const std::string& name, int w, int h)
    {
        std::string file = name;
        for (char& c : file)
            if (c == '!' || c == '.') c = '_';
        SF::Button b{name, "parts.png", "", {0, 0, w, h}, {0, 0, w, h}, {0, 0, w, h}, {0, 0, w, h}};
        WriteResource("Object/UI/" + file + ".qvobj", SF::ObjectFile(b));
        return file + ".qvobj";
    }
    SF::LayoutItem Button(int x, int y, const std::string& name, int w = 40, int h = 20)
    {
        return SF::FileItem(x, y, "button", ButtonFile(name, w, h));
    }
    static SF::LayoutItem Board(int x, int y, const std::string& name, int w = 8, int h = 8)
    {
        return SF::BoardItem(x, y, name, "parts.png", {0, 0, w, h});
    }

    // The game database: the shipped tables with the test's rows only.
    void GameRows(const std::string& sql)
    {
        databases = std::make_unique<IO::DataBaseManager>();
        std::filesystem::remove(root / "System" / "gamedata.qved");
        {
            SQLite::Connection db;
            ASSERT_TRUE(db.Open((root / "System" / "gamedata.qved").string()));
            TestSupport::ApplySchema(db, "gamedata", false);
            ASSERT_TRUE(db.Execute(sql.c_str())) << db.ErrorMessage();
        }
        ASSERT_TRUE(databases->OpenGameDb());
    }

    void Music(const std::string& kind, const std::string& name, double seconds)
    {
        const auto path = root / "Resource" / "Sound" / kind / (name + ".ogg");
        std::filesystem::create_directories(path.parent_path());
        AudioTest::WriteOgg(path, AudioTest::Tone(1, 8000, seconds, 440, 8000), 1, 8000);
    }

    // Makes the registered screen current and runs its first frame (which initializes it).
    template <class T>
    T* Open(const std::string& name)
    {
        auto* scene = dynamic_cast<T*>(scenes->CreateScene(name));
        EXPECT_NE(scene, nullptr) << name;
        scenes->current = scene;
        Frame();
        return scene;
    }
    // 50 ms of sound, then the sound manager's tick.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            audioDevice->Advance(50);
            soundTimer->Tick();
        }
    }
    // A real click on the screen: move, press, release, then frames until an enlarge effect ends.
    void ClickAt(int x, int y)
    {
        Input::Point p{x, y};
        scenes->OnMouseMove(p);
        scenes->OnLeftButtonDown(p);
        scenes->OnLeftButtonUp(p);
        Frame(16);
    }
    // The click handlers of a layout button, as its click raises them.
    static void Press(Controls::Button* button)
    {
        ASSERT_NE(button, nullptr);
        button->FireEvent(Controls::EventClick);
    }
    static Controls::Button* FindButton(Scenes::Scene& scene, const std::string& name)
    {
        return dynamic_cast<Controls::Button*>(scene.layout.FindChild(name));
    }
    // Creating `name` makes a probe, listed in `probes`.
    void RegisterProbe(const std::string& name)
    {
        probes.clear();
        scenes->registry[name] = [this] {
            auto* probe = new ProbeScene();
            probes.push_back(probe);
            return probe;
        };
    }

    std::unique_ptr<Variable::SystemVariableManager> systemVariables;
    std::unique_ptr<Variable::VariableManager> playVariables;
    std::unique_ptr<IO::DataBaseManager> databases;
    std::unique_ptr<Audio::SoundManager> sound;
    Platform::ManualAudioDevice* audioDevice = nullptr;
    Platform::ManualTimer* soundTimer = nullptr;
    std::vector<ProbeScene*> probes;
};

}  // namespace ExtrasTesting
