#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/SoundFixtures.h"
#include "audio/SoundManager.h"
#include "audio/SoundResources.h"
#include "debug/DebugManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "sqlite/Connection.h"
#include "sqlite/PreparedStatement.h"
#include "variable/Preference.h"

namespace {

using Audio::SoundManager;

struct Recorder : SoundManager::IGainListener {
    std::vector<std::pair<int, int>> calls;
    std::function<void()> onGain;
    void OnGain(int level, int position) override
    {
        calls.emplace_back(level, position);
        if (onGain) onGain();
    }
};

// Sounds at 8 kHz mono into an 8 kHz manual device: a tick of 50 ms is 400 frames exactly.
class SoundManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = AudioTest::TempFolder("sound-manager");
        auto write = [](const char* kindFolder, const char* name, double seconds) {
            AudioTest::WriteOgg(folder / kindFolder / (std::string(name) + ".ogg"),
                                AudioTest::Tone(1, 8000, seconds, 437, 10000), 1, 8000);
        };
        write("BGM", "bgm_a", 2.0);
        write("BGM", "bgm_b", 2.0);
        write("BGM", "bgm_once", 0.5);
        write("SE", "click", 0.3);
        write("SE", "rain", 0.5);
        write("Voice", "chA_001", 1.0);
        write("Voice", "chB_001", 1.0);
        write("Voice", "mob_001", 1.0);
    }

    void SetUp() override
    {
        Audio::Resources::Overrides overrides;
        overrides.soundFolder = folder.string() + "/";
        overrides.musicLoopPoints = [](const std::string& name, std::uint32_t& start, std::uint32_t& end) {
            if (name == "bgm_once") {
                start = 100;
                end = 3000;
            }
        };
        Audio::Resources::SetOverridesForTesting(overrides);
        ASSERT_TRUE(db_.Open(":memory:"));
        ASSERT_TRUE(db_.Execute("CREATE TABLE charactervoicedata (name TEXT, play INTEGER)"));
        ASSERT_TRUE(db_.Execute("CREATE TABLE sounddata (playdata_id INTEGER, filename TEXT, type INTEGER, loop INTEGER)"));
        auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
        auto timer = std::make_unique<Platform::ManualTimer>();
        device_ = device.get();
        timer_ = timer.get();
        manager_.Initialize(std::move(device), std::move(timer));
    }

    void TearDown() override { Audio::Resources::SetOverridesForTesting({}); }

    // One tick: 50 ms of sound, then the timer.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            device_->Advance(50);
            timer_->Tick();
        }
    }

    // The preferences' character voice switches, in list order.
    void SetVoiceSwitches(const std::vector<std::pair<std::string, int>>& switches)
    {
        ASSERT_TRUE(db_.Execute("DELETE FROM charactervoicedata"));
        auto insert = db_.Prepare("INSERT INTO charactervoicedata (name, play) VALUES (?, ?)");
        for (const auto& [name, play] : switches) {
            insert->Reset();
            ASSERT_TRUE(insert->BindText(1, name) && insert->BindInt(2, play) && insert->StepDone());
        }
        ASSERT_TRUE(preference_.DeserializeCharacterVoices(db_));
    }

    int Volume(const char* name) const { return manager_.GetBufferVolume(name); }

    // The volumes of `name` after each of `count` ticks.
    std::vector<int> VolumesOver(const char* name, int count)
    {
        std::vector<int> volumes;
        for (int i = 0; i < count; ++i) {
            Tick();
            volumes.push_back(Volume(name));
        }
        return volumes;
    }

    static inline std::filesystem::path folder;
    Debug::DebugManager debug_;
    Variable::Preference preference_;
    SQLite::Connection db_;
    SoundManager manager_;
    Platform::ManualAudioDevice* device_ = nullptr;
    Platform::ManualTimer* timer_ = nullptr;
};

bool Logged(const std::string& text)
{
    for (const std::string& line : Debug::DebugManager::GetInstance()->Lines()) {
        if (line == text) return true;
    }
    return false;
}

// The rows of a slot as "name/type/loop", in table order.
std::vector<std::string> SoundRows(SQLite::Connection& db, int slot)
{
    std::vector<std::string> rows;
    auto select = db.Prepare("SELECT filename, type, loop FROM sounddata WHERE playdata_id = " + std::to_string(slot) +
                             " ORDER BY rowid");
    while (select->StepRow()) {
        rows.push_back(select->ColumnText(0) + "/" + std::to_string(select->ColumnInt(1)) + "/" +
                       std::to_string(select->ColumnInt(2)));
    }
    return rows;
}

TEST(SoundManagerVolume, MasterVolumesMapToHundredthsOfADecibel)
{
    struct Case {
        double volume;
        int buffer;
    };
    for (const Case& c : {Case{1.0, 0}, Case{0.81, -570}, Case{0.5, -1500}, Case{0.41, -1770}, Case{0.21, -2370},
                          Case{0.1, -2700}, Case{0.0999, -10000}, Case{0.01, -10000}, Case{0.0, -10000}}) {
        EXPECT_EQ(SoundManager::ToBufferVolume(c.volume), c.buffer) << c.volume;
    }
}

TEST(SoundManagerWithoutDevice, RunsSilentWithoutMessages)
{
    Debug::DebugManager debug;
    SoundManager manager;
    manager.Initialize(nullptr, std::make_unique<Platform::ManualTimer>());
    EXPECT_FALSE(manager.Load("bgm_a", 0));
    manager.Play("bgm_a", 1);
    manager.OnTimer();
    EXPECT_FALSE(manager.IsLoaded("bgm_a"));
    EXPECT_EQ(manager.Device(), nullptr);
    EXPECT_TRUE(debug.Lines().empty());
}

TEST_F(SoundManagerTest, LoadingAndItsFailures)
{
    EXPECT_TRUE(manager_.Load("click", 1));
    EXPECT_EQ(manager_.GetState("click"), Audio::SoundStateLoaded);
    EXPECT_FALSE(manager_.Load("click", 1));
    EXPECT_FALSE(manager_.Load("", 1));

    // A missing file: one line with the sound's name and the file tried, so that a game maker
    // sees where the sound was looked for.
    const std::size_t before = debug_.Lines().size();
    EXPECT_FALSE(manager_.Load("nothing", 2));
    EXPECT_EQ(debug_.Lines().size(), before + 1);
    EXPECT_TRUE(Logged("サウンドファイルの読み込みに失敗しました。(nothing)(" + folder.string() + "/Voice/nothing.ogg)"))
        << debug_.Lines().back();
    // A kind from a damaged save row is refused, never used to pick a folder.
    for (int kind : {3, -1, 100}) EXPECT_FALSE(manager_.Load("click2", kind));
    EXPECT_TRUE(Logged("SoundManager: unknown sound type(3).(click2)\n"));

    // Loaded, never started: the tick leaves it alone.
    Tick(5);
    EXPECT_TRUE(manager_.IsLoaded("click"));
}

// With nothing loaded and the device at rest the tick has nothing to do and rests as well; a sound
// loaded, or a movie's sound waking the device, brings it back until both rest again.
TEST_F(SoundManagerTest, TheTickRestsWhileNothingIsLoadedAndTheDeviceRests)
{
    auto tickUntilResting = [&] {
        for (int i = 0; i < 40 && !timer_->Resting(); ++i) Tick();
        return timer_->Resting();
    };
    ASSERT_TRUE(tickUntilResting());
    EXPECT_FALSE(device_->Pulling());

    ASSERT_TRUE(manager_.Load("click", 1));
    EXPECT_FALSE(timer_->Resting());
    manager_.Play("click", 0);
    EXPECT_TRUE(device_->Pulling());
    Tick(7);
    EXPECT_FALSE(manager_.IsLoaded("click"));
    ASSERT_TRUE(tickUntilResting());

    auto movieSound = device_->CreateStream(Platform::PcmFormat{2, 8000});
    EXPECT_TRUE(device_->Pulling());
    EXPECT_FALSE(timer_->Resting());
    Tick(20);
    EXPECT_FALSE(timer_->Resting()) << "the device pulls while the stream exists";
    movieSound.reset();
    EXPECT_TRUE(tickUntilResting());
    EXPECT_FALSE(device_->Pulling());
}

TEST_F(SoundManagerTest, OneShotsEndAndAreRemovedLoopsGoOn)
{
    ASSERT_TRUE(manager_.Load("click", 1));
    ASSERT_TRUE(manager_.Load("rain", 1));
    manager_.Play("click", 0);
    manager_.Play("rain", 1);
    EXPECT_EQ(manager_.GetLoopFlag("click"), 0);
    EXPECT_EQ(manager_.GetLoopFlag("rain"), 1);
    Tick(6);  // 300 ms: the click has just ended
    EXPECT_FALSE(manager_.IsLoaded("click"));
    Tick(20);
    EXPECT_TRUE(manager_.IsLoaded("rain"));
    EXPECT_EQ(manager_.GetState("rain"), Audio::SoundStatePlaying);

    manager_.Stop("rain");
    EXPECT_EQ(manager_.GetState("rain"), Audio::SoundStateStopped);
    EXPECT_EQ(manager_.GetPositionMs("rain"), 0);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("rain"));
}

TEST_F(SoundManagerTest, MusicLoopsAndANewMusicStopsTheOld)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 0);  // music ignores the loop argument
    EXPECT_EQ(manager_.GetLoopFlag("bgm_a"), 1);
    Tick(50);  // 2.5 s of a 2 s music
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_a"));
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 500);

    ASSERT_TRUE(manager_.Load("bgm_b", 0));
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateStopped);
    manager_.Play("bgm_b", 1);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("bgm_a"));
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_b"));

    // A music with a loop end in its settings plays once, but counts as looping.
    ASSERT_TRUE(manager_.Load("bgm_once", 0));
    manager_.Play("bgm_once", 1);
    EXPECT_EQ(manager_.GetLoopFlag("bgm_once"), 1);
    Tick(9);
    EXPECT_TRUE(manager_.IsLoaded("bgm_once"));
    Tick(1);
    EXPECT_FALSE(manager_.IsLoaded("bgm_once"));
}

TEST_F(SoundManagerTest, PauseKeepsThePlaceAndPlayingResumesOrRestarts)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    ASSERT_TRUE(manager_.Load("rain", 1));
    manager_.Play("bgm_a", 1);
    manager_.Play("rain", 1);
    Tick(4);
    manager_.PauseType(0);
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStatePaused);
    Tick(10);  // paused sounds are never removed
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 200);
    manager_.Play("bgm_a", 1);  // resumes
    Tick();
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 250);
    manager_.Play("bgm_a", 1);  // not paused: restarts
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 0);

    manager_.PauseType(1);
    Tick(2);
    manager_.PlayType(1);
    EXPECT_EQ(manager_.GetState("rain"), Audio::SoundStatePlaying);
    EXPECT_EQ(manager_.GetPositionMs("rain"), 250);

    manager_.StopType(0);
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 0);
    EXPECT_FALSE(manager_.IsBufferPlaying("bgm_a"));
}

TEST_F(SoundManagerTest, FadeOutMovesByItsStepThenSlowlyThenStops)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    manager_.FadeOut("bgm_a", 1000);  // 20 steps of -150, then -50 a tick down to -5000
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateFadingOut);
    auto volumes = VolumesOver("bgm_a", 60);
    EXPECT_EQ(volumes[0], -150);
    EXPECT_EQ(volumes[19], -3000);
    EXPECT_EQ(volumes[20], -3050);
    EXPECT_EQ(volumes[58], -4950);
    EXPECT_EQ(volumes[59], -5000);
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateStopped);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("bgm_a"));

    // Under 50 ms: stopped at once. 50 to 99 ms: straight to -3000 on the first tick.
    ASSERT_TRUE(manager_.Load("rain", 1));
    ASSERT_TRUE(manager_.Load("bgm_b", 0));
    manager_.Play("rain", 1);
    manager_.Play("bgm_b", 1);
    manager_.FadeOut("rain", 49);
    EXPECT_EQ(manager_.GetState("rain"), Audio::SoundStateStopped);
    manager_.FadeOutType(0, 99);
    EXPECT_EQ(VolumesOver("bgm_b", 2), (std::vector<int>{-3000, -3050}));
}

TEST_F(SoundManagerTest, TypeVolumesReachEverySoundOfTheKindAndRefuseBadValues)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    ASSERT_TRUE(manager_.Load("click", 1));
    manager_.SetTypeVolume(0.5, 0);
    EXPECT_EQ(Volume("bgm_a"), -1500);
    EXPECT_EQ(Volume("click"), 0);
    for (auto [volume, kind] : {std::pair{1.5, 0}, std::pair{-0.1, 0}, std::pair{0.3, 3}, std::pair{0.3, -1}}) {
        manager_.SetTypeVolume(volume, kind);
    }
    EXPECT_EQ(manager_.GetTypeVolume(0), 0.5);
    EXPECT_EQ(manager_.GetTypeVolume(3), 0.0);
    EXPECT_EQ(Volume("bgm_a"), -1500);
    manager_.SetTypeVolume(0.05, 1);
    EXPECT_EQ(Volume("click"), -10000);
    // A sound loaded later starts at its kind's volume.
    ASSERT_TRUE(manager_.Load("rain", 1));
    EXPECT_EQ(Volume("rain"), -10000);
}

TEST_F(SoundManagerTest, MusicDucksUnderAVoiceAndComesBack)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    Tick();
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 0);
    Tick();  // the lowering is queued
    EXPECT_TRUE(manager_.IsDucked());
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateLowering);
    EXPECT_EQ(VolumesOver("bgm_a", 5), (std::vector<int>{-300, -600, -900, -1200, -1500}));
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStatePlaying);
    Tick(14);  // the voice (1 s) has ended and is gone: the restoring is queued
    EXPECT_FALSE(manager_.IsLoaded("chA_001"));
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateRestoring);
    EXPECT_EQ(VolumesOver("bgm_a", 5), (std::vector<int>{-1200, -900, -600, -300, 0}));
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStatePlaying);
    EXPECT_EQ(manager_.FadeEntryCount(), 0u);

    // At a music master volume of 0.21 the music goes from -2370 to half of it, -2685.
    manager_.SetTypeVolume(0.21, 0);
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 0);
    Tick();
    EXPECT_EQ(VolumesOver("bgm_a", 5), (std::vector<int>{-2433, -2496, -2559, -2622, -2685}));
}

TEST_F(SoundManagerTest, AVoiceStoppedSoonAfterItStartedNeverLeavesTheMusicLow)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(manager_.Load("chA_001", 2));
        manager_.Play("chA_001", 0);
        Tick(2);
        manager_.Stop("chA_001");  // clicked through after 100 ms
        Tick(12);
        EXPECT_FALSE(manager_.IsLoaded("chA_001"));
        EXPECT_EQ(Volume("bgm_a"), 0) << round;
        EXPECT_EQ(manager_.FadeEntryCount(), 0u) << round;
    }
    // Ducking still works in full afterwards.
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 0);
    Tick(6);
    EXPECT_EQ(Volume("bgm_a"), -1500);
}

// A music faded out while a voice holds it low goes down from where it is and stops: the end of
// the lowering, or of the voice, never lifts it again, and no slot saves it as playing.
TEST_F(SoundManagerTest, AFadeOutWinsOverTheDucking)
{
    struct Case {
        const char* what;
        int ticksBeforeFade;  // after the voice started
    };
    for (const Case& c : {Case{"while lowering", 3}, Case{"lowered", 8}, Case{"while restoring", 23}}) {
        SCOPED_TRACE(c.what);
        manager_.Clear();
        ASSERT_TRUE(manager_.Load("bgm_a", 0));
        manager_.Play("bgm_a", 1);
        Tick();
        ASSERT_TRUE(manager_.Load("chA_001", 2));  // 1 s: gone after about 21 ticks
        manager_.Play("chA_001", 0);
        Tick(c.ticksBeforeFade);
        manager_.FadeOut("bgm_a", 1000);
        int ticks = 0;
        while (manager_.IsLoaded("bgm_a") && ticks < 100) {
            const int state = manager_.GetState("bgm_a");
            ASSERT_TRUE(state == Audio::SoundStateFadingOut || state == Audio::SoundStateStopped)
                << state << " at tick " << ticks;
            if (ticks == 15) {
                manager_.Serialize(db_, 1);
                EXPECT_EQ(SoundRows(db_, 1), std::vector<std::string>{});
            }
            const int before = Volume("bgm_a");
            Tick();
            ++ticks;
            if (manager_.IsLoaded("bgm_a")) { ASSERT_LE(Volume("bgm_a"), before) << "tick " << ticks; }
        }
        // At most 21 steps down to -3000 and 40 from there to -5000, then the removal.
        EXPECT_LE(ticks, 62);
    }
}

// A music loaded and not started yet stays when the ducking changes: it is what a slot loaded
// during a voiced line, or the next scene, is about to play.
TEST_F(SoundManagerTest, AMusicNotStartedYetOutlivesTheDucking)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 0);
    Tick(3);
    ASSERT_TRUE(manager_.IsDucked());

    // Loaded under the voice: the voice ends and the ducking lets go.
    ASSERT_TRUE(manager_.Load("bgm_b", 0));
    Tick(25);
    EXPECT_FALSE(manager_.IsLoaded("chA_001"));
    EXPECT_FALSE(manager_.IsDucked());
    EXPECT_EQ(manager_.GetState("bgm_b"), Audio::SoundStateLoaded);
    manager_.Play("bgm_b", 1);
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_b"));
    EXPECT_EQ(Volume("bgm_b"), 0);

    // Everything cleared under a voice (a slot being loaded), then the slot's music loaded: the
    // ticks before it is started must not take it away.
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 0);
    Tick(3);
    ASSERT_TRUE(manager_.IsDucked());
    manager_.Clear();
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    Tick(3);
    EXPECT_EQ(manager_.GetState("bgm_a"), Audio::SoundStateLoaded);
    manager_.PlayType(0);
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_a"));
    EXPECT_EQ(Volume("bgm_a"), 0);
}

TEST_F(SoundManagerTest, VoicesOfSwitchedOffCharactersPlayMutedAndStillDuck)
{
    SetVoiceSwitches({{"chA", 1}, {"chB", 0}, {"Other", 0}});
    EXPECT_EQ(manager_.IsVoiceEnabled("chA_001"), 1);
    EXPECT_EQ(manager_.IsVoiceEnabled("chB_001"), 0);
    EXPECT_EQ(manager_.IsVoiceEnabled("mob_001"), 0);  // "Other"

    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    ASSERT_TRUE(manager_.Load("chB_001", 2));
    EXPECT_EQ(Volume("chB_001"), -9900);
    manager_.Play("chB_001", 0);
    manager_.SetTypeVolume(1.0, 2);  // reaches the muted voice too, until the next tick
    EXPECT_EQ(Volume("chB_001"), 0);
    Tick();
    EXPECT_EQ(Volume("chB_001"), -9900);
    EXPECT_TRUE(manager_.IsDucked());
    EXPECT_EQ(Volume("bgm_a"), 0);
    Tick();
    EXPECT_EQ(Volume("bgm_a"), -300);

    // The player switches the character back on: the next tick gives the voice its volume.
    preference_.GetCharacterVoice(1)->play = 1;
    Tick();
    EXPECT_EQ(Volume("chB_001"), 0);
}

TEST_F(SoundManagerTest, CharacterVoiceSwitchesMatchByPrefixInListOrder)
{
    struct Case {
        std::vector<std::pair<std::string, int>> switches;
        const char* voice;
        int enabled;
    };
    const Case cases[] = {
        {{{"ch", 0}, {"chA", 1}}, "chA_001", 0},             // the earlier entry decides
        {{{"chA", 1}, {"ch", 0}}, "chA_001", 1},
        {{{"chA", 0}}, "mob_001", 1},                         // no "Other": enabled
        {{{"Other", 0}, {"chA", 1}}, "chA_001", 1},           // "Other" is no prefix
        {{{"chA", 1}, {"", 0}, {"mob", 0}}, "mob_001", 1},     // the list ends at an empty name
        {{{"CHA", 0}, {"Other", 1}}, "chA_001", 1},           // case-sensitive
    };
    for (const Case& c : cases) {
        SetVoiceSwitches(c.switches);
        EXPECT_EQ(manager_.IsVoiceEnabled(c.voice), c.enabled) << c.voice;
    }
}

TEST_F(SoundManagerTest, AVoiceFadeOutFadesDespiteTheVoiceMute)
{
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 1);
    Tick();
    manager_.FadeOutType(-1, 100);
    auto volumes = VolumesOver("chA_001", 42);
    EXPECT_EQ(volumes[0], -1500);
    EXPECT_EQ(volumes[1], -3000);
    EXPECT_EQ(volumes[2], -3050);
    EXPECT_EQ(volumes[40], -4950);
    EXPECT_EQ(manager_.GetState("chA_001"), Audio::SoundStateStopped);  // reached -5000 on the 42nd tick
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("chA_001"));

    // A muted voice at -9900 completes its fade on the first tick.
    SetVoiceSwitches({{"chB", 0}});
    ASSERT_TRUE(manager_.Load("chB_001", 2));
    manager_.Play("chB_001", 1);
    manager_.FadeOut("chB_001", 100);
    Tick();
    EXPECT_EQ(manager_.GetState("chB_001"), Audio::SoundStateStopped);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("chB_001"));
}

TEST_F(SoundManagerTest, ListenersHearLevelAndPositionThenTheEnd)
{
    ASSERT_TRUE(manager_.Load("click", 1));
    Recorder mouth, window;
    manager_.AddGainListener("click", mouth);
    manager_.AddGainListener("click", mouth);  // bound once
    manager_.AddGainListener("click", window);
    manager_.AddGainListener("nothing", window);
    manager_.Play("click", 0);
    Tick(6);
    ASSERT_EQ(mouth.calls.size(), 7u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(mouth.calls[i].second, 50 * (i + 1));
    int loudest = 0;
    for (auto [level, position] : mouth.calls) loudest = std::max(loudest, level);
    EXPECT_GT(loudest, 1000);
    EXPECT_LE(loudest, 32768);
    EXPECT_EQ(mouth.calls.back(), std::make_pair(0, -1));
    EXPECT_EQ(window.calls, mouth.calls);
    EXPECT_FALSE(manager_.IsLoaded("click"));

    // Remove and Clear tell nobody.
    ASSERT_TRUE(manager_.Load("click", 1));
    ASSERT_TRUE(manager_.Load("rain", 1));
    Recorder quiet;
    manager_.AddGainListener("click", quiet);
    manager_.AddGainListener("rain", quiet);
    manager_.Remove("click");
    manager_.Clear();
    Tick(3);
    EXPECT_TRUE(quiet.calls.empty());
}

TEST_F(SoundManagerTest, ListenersMayChangeBindingsFromInsideTheirCall)
{
    ASSERT_TRUE(manager_.Load("rain", 1));
    ASSERT_TRUE(manager_.Load("click", 1));
    manager_.Play("rain", 1);
    manager_.Play("click", 0);
    Recorder leaving, joiner, late, remover;
    leaving.onGain = [&] { manager_.RemoveGainListener(leaving); };
    joiner.onGain = [&] { manager_.AddGainListener("rain", late); };
    // Removes the other listener of its sound before that one is reached.
    remover.onGain = [&] { manager_.RemoveGainListener(joiner); };
    manager_.AddGainListener("rain", leaving);
    manager_.AddGainListener("click", remover);
    manager_.AddGainListener("click", joiner);
    Tick();
    EXPECT_EQ(leaving.calls.size(), 1u);
    EXPECT_TRUE(joiner.calls.empty());
    Tick();
    EXPECT_EQ(leaving.calls.size(), 1u);

    // A listener that removes its own sound when told of its end.
    Recorder stopper;
    stopper.onGain = [&] { manager_.Remove("rain"); };
    manager_.AddGainListener("rain", stopper);
    manager_.AddGainListener("rain", late);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("rain"));
    EXPECT_EQ(stopper.calls.size(), 1u);
}

TEST_F(SoundManagerTest, ASlotKeepsTheMusicAndTheLoopingEffectsOnly)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    ASSERT_TRUE(manager_.Load("bgm_b", 0));  // replaces bgm_a, which waits for the tick to go
    manager_.Play("bgm_b", 1);
    for (const char* effect : {"rain", "click"}) ASSERT_TRUE(manager_.Load(effect, 1));
    manager_.Play("rain", 1);
    manager_.Play("click", 0);
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 1);
    ASSERT_TRUE(db_.Execute("INSERT INTO sounddata VALUES (3, 'old', 0, 1), (4, 'other slot', 0, 1)"));

    manager_.Serialize(db_, 3);
    EXPECT_EQ(SoundRows(db_, 3), (std::vector<std::string>{"bgm_b/0/1", "rain/1/1"}));
    EXPECT_EQ(SoundRows(db_, 4), (std::vector<std::string>{"other slot/0/1"}));

    // A music fading out is not saved; a paused one is.
    Tick();
    manager_.FadeOut("bgm_b", 1000);
    manager_.Serialize(db_, 5);
    EXPECT_EQ(SoundRows(db_, 5), (std::vector<std::string>{"rain/1/1"}));
    manager_.Play("bgm_b", 1);
    manager_.PauseType(0);
    manager_.Serialize(db_, 5);
    EXPECT_EQ(SoundRows(db_, 5), (std::vector<std::string>{"bgm_b/0/1", "rain/1/1"}));
}

TEST_F(SoundManagerTest, AFailedSaveKeepsTheSlotsPreviousRows)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    ASSERT_TRUE(manager_.Load("rain", 1));
    manager_.Play("rain", 1);
    manager_.Serialize(db_, 1);
    ASSERT_EQ(SoundRows(db_, 1), (std::vector<std::string>{"bgm_a/0/0", "rain/1/1"}));  // bgm_a never played
    ASSERT_TRUE(db_.Execute("CREATE TRIGGER refuse BEFORE INSERT ON sounddata WHEN NEW.filename = 'rain' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    manager_.Remove("bgm_a");
    ASSERT_TRUE(manager_.Load("bgm_b", 0));
    manager_.Serialize(db_, 1);
    EXPECT_EQ(SoundRows(db_, 1), (std::vector<std::string>{"bgm_a/0/0", "rain/1/1"}));
    // No transaction is left open behind.
    EXPECT_TRUE(db_.Execute("BEGIN;"));
    EXPECT_TRUE(db_.Execute("ROLLBACK;"));
}

TEST_F(SoundManagerTest, LoadingASlotReplacesEverySoundAndStartsTheSaved)
{
    ASSERT_TRUE(db_.Execute("INSERT INTO sounddata VALUES (2, 'bgm_a', 0, 1), (2, 'rain', 1, 1), (2, 'click', 1, 0), "
                            "(2, 'bgm_a', 0, 1), (2, 'missing', 1, 1), (2, 'bgm_b', 3, 1)"));
    ASSERT_TRUE(manager_.Load("chA_001", 2));
    manager_.Play("chA_001", 1);
    Recorder listener;
    manager_.AddGainListener("chA_001", listener);

    manager_.Deserialize(db_, 2);
    EXPECT_FALSE(manager_.IsLoaded("chA_001"));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(Logged("SoundManager: unknown sound type(3).(bgm_b)\n"));
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_a"));
    EXPECT_EQ(manager_.GetPositionMs("bgm_a"), 0);
    EXPECT_EQ(manager_.GetLoopFlag("rain"), 1);
    EXPECT_EQ(manager_.GetState("click"), Audio::SoundStatePlaying);  // a one-shot row plays once
    Tick(10);
    EXPECT_TRUE(manager_.IsLoaded("rain"));
    EXPECT_FALSE(manager_.IsLoaded("click"));

    // Two musics in one slot (an older save): only the last one comes back.
    ASSERT_TRUE(db_.Execute("INSERT INTO sounddata VALUES (6, 'bgm_a', 0, 1), (6, 'bgm_b', 0, 1)"));
    manager_.Deserialize(db_, 6);
    EXPECT_FALSE(manager_.IsLoaded("bgm_a"));
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_b"));

    // A slot without rows leaves silence.
    manager_.Deserialize(db_, 9);
    EXPECT_FALSE(manager_.IsLoaded("bgm_b"));

    ASSERT_TRUE(db_.Execute("DROP TABLE sounddata"));
    manager_.Deserialize(db_, 7);
    EXPECT_TRUE(Logged("sound deserialize error(7)"));
}

// A crafted slot: a name too long to be one is no sound, and the slot's first MaxSlotSounds rows
// are all of it.
TEST_F(SoundManagerTest, ASlotsSoundsAreReadBounded)
{
    ASSERT_TRUE(db_.Execute("INSERT INTO sounddata VALUES (4, replace(hex(zeroblob(513)), '0', 'x'), 1, 1), (4, 'rain', 1, 1);"
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 62)"
                            "  INSERT INTO sounddata SELECT 4, 'click', 1, 1 FROM n;"
                            "INSERT INTO sounddata VALUES (4, 'bgm_b', 0, 1);"));
    manager_.Deserialize(db_, 4);
    EXPECT_TRUE(manager_.IsBufferPlaying("rain"));
    EXPECT_FALSE(manager_.IsLoaded("bgm_b")) << "past the bound";
    EXPECT_TRUE(Logged("sounddata(4): only the first 64 rows are read"));
    EXPECT_TRUE(Logged("sounddata(4): a text of 1026 bytes in filename was not read (longer than 1024 bytes)"));
}

TEST_F(SoundManagerTest, ASlotSavedRightAfterAMusicChangeRestoresOneMusic)
{
    ASSERT_TRUE(manager_.Load("bgm_a", 0));
    manager_.Play("bgm_a", 1);
    Tick(3);
    ASSERT_TRUE(manager_.Load("bgm_b", 0));
    manager_.Play("bgm_b", 1);
    manager_.Serialize(db_, 8);  // within the tick: bgm_a is stopped but still in the table
    manager_.Deserialize(db_, 8);
    Tick();
    EXPECT_FALSE(manager_.IsLoaded("bgm_a"));
    EXPECT_TRUE(manager_.IsBufferPlaying("bgm_b"));
}

}  // namespace
