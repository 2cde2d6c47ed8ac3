// The sample game's sounds through the real file and settings managers.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "audio/SoundResources.h"
#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "io/ResourceFile.h"
#include "io/SettingsFile.h"
#include "setting/SettingManager.h"

namespace {

using Audio::SoundManager;

const std::filesystem::path GameFolder = std::filesystem::path(ZANDREL_BINARY_DIR) / "game";

struct Levels : SoundManager::IGainListener {
    std::vector<int> levels;
    bool ended = false;
    void OnGain(int level, int position) override
    {
        if (position == -1) {
            ended = true;
        } else {
            levels.push_back(level);
        }
    }
};

class SampleSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(GameFolder / "Resource" / "Sound" / "BGM" / "BGM06.ogg")) {
            GTEST_SKIP() << "the sample game has not been generated";
        }
        const auto temp = std::filesystem::temp_directory_path();
        files_ = std::make_unique<IO::FileManager>(
            IO::FileManager::Locations{(GameFolder / "System" / "zandrel").string(), temp.string(), temp.string()});
        settings_ = std::make_unique<Setting::SettingManager>();
        IO::LoadSettings(*settings_);
    }

    Debug::DebugManager debug_;
    std::unique_ptr<IO::FileManager> files_;
    std::unique_ptr<Setting::SettingManager> settings_;
};

TEST_F(SampleSounds, DecodeWithTheirFormatsAndLoopSettings)
{
    auto device = std::make_unique<Platform::ManualAudioDevice>(44100);
    auto timer = std::make_unique<Platform::ManualTimer>();
    auto* tick = timer.get();
    auto* output = device.get();
    SoundManager manager;
    manager.Initialize(std::move(device), std::move(timer));
    auto advance = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            output->Advance(50);
            tick->Tick();
        }
    };

    for (const char* effect : {"SE_click", "SE_open", "SE_close", "SE_exchange", "SE_rain"}) {
        EXPECT_TRUE(manager.Load(effect, 1)) << effect;
    }
    // The ending has a loop end in the settings: it plays once.
    ASSERT_TRUE(manager.Load("BGM_ending", 0));
    manager.Play("BGM_ending", 1);
    advance(79);  // 4 s long
    EXPECT_TRUE(manager.IsLoaded("BGM_ending"));
    advance(2);
    EXPECT_FALSE(manager.IsLoaded("BGM_ending"));

    // A title music loops; the one at 22.05 kHz is resampled and keeps its own cursor.
    ASSERT_TRUE(manager.Load("BGM16", 0));
    manager.Play("BGM16", 1);
    advance(100);  // 5 s of a 4.8 s music
    EXPECT_TRUE(manager.IsBufferPlaying("BGM16"));
    EXPECT_EQ(manager.GetPositionMs("BGM16"), 200);

    // A voice rises and falls like speech: the mouth has something to follow.
    ASSERT_TRUE(manager.Load("say_0001", 2));
    Levels mouth;
    manager.AddGainListener("say_0001", mouth);
    manager.Play("say_0001", 0);
    advance(45);
    EXPECT_TRUE(mouth.ended);
    ASSERT_GE(mouth.levels.size(), 35u);
    const auto quiet = std::count_if(mouth.levels.begin(), mouth.levels.end(), [](int l) { return l < 500; });
    const auto loud = std::count_if(mouth.levels.begin(), mouth.levels.end(), [](int l) { return l > 2500; });
    EXPECT_GE(quiet, 3);
    EXPECT_GE(loud, 5);
    manager.RemoveGainListener(mouth);
}

// With the archives on, the sounds come out of the sound archive.
TEST_F(SampleSounds, LoadFromTheArchives)
{
    if (!std::filesystem::exists(GameFolder / "Resource" / "sound.kzp")) GTEST_SKIP() << "no archives";
    IO::PackedFileManager archives;
    archives.Load(files_->GetPath(IO::FileManager::Resource));
    IO::ResourceOverrides overrides;
    overrides.pack = 1;
    IO::SetResourceOverridesForTesting(overrides);
    SoundManager manager;
    manager.Initialize(std::make_unique<Platform::ManualAudioDevice>(44100), std::make_unique<Platform::ManualTimer>());
    EXPECT_TRUE(manager.Load("BGM06", 0));
    EXPECT_TRUE(manager.Load("SE_rain", 1));
    EXPECT_TRUE(manager.Load("aka_0001", 2));
    EXPECT_FALSE(manager.Load("not_there", 1));
    archives.CloseAll();
    IO::SetResourceOverridesForTesting({});
}

// The real start-up path: SDL's audio device (the dummy driver in tests) and the 50 ms tick on
// its own thread.
TEST_F(SampleSounds, PlayThroughTheSystemAudioDevice)
{
    SoundManager manager;
    manager.Initialize();
    if (manager.Device() == nullptr) GTEST_SKIP() << "no audio device";
    ASSERT_TRUE(manager.Load("BGM06", 0));
    ASSERT_TRUE(manager.Load("SE_click", 1));
    manager.Play("BGM06", 1);
    manager.Play("SE_click", 0);
    // The click is 80 ms long: the tick removes it once it has played.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (manager.IsLoaded("SE_click") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(manager.IsLoaded("SE_click"));
    EXPECT_TRUE(manager.IsBufferPlaying("BGM06"));
    EXPECT_GT(manager.GetPositionMs("BGM06"), 0);
}

}  // namespace
