// Characters: the composite picture built on the processor from body, mouth, cheek, eyes and
// face, the blink, the mouth following the voice level, fades, moves and the heroine switch.

#include <gtest/gtest.h>

#include <thread>

#include "support/ObjectsFixture.h"
#include "support/SoundFixtures.h"
#include "audio/SoundResources.h"
#include "platform/audio/AudioDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "objects/Character.h"
#include "objects/ObjectLoader.h"
#include "objects/ObjectManager.h"
#include "utility/Random.h"
#include "variable/Preference.h"

namespace {

using ObjectsTesting::ObjectsFixture;
using ObjectsTesting::PixelAt;
namespace SF = SampleFormats;

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Blue = 0xFF0000FFu;
constexpr std::uint32_t Eye0 = 0xFF00FF00u, Eye1 = 0xFFFFFF00u, Eye2 = 0xFF00FFFFu;
constexpr std::uint32_t Mouth0 = 0xFF101010u, Mouth1 = 0xFF202020u, Mouth2 = 0xFF303030u;
constexpr std::uint32_t Cheek = 0x80C80000u;  // alpha 128, red 200
constexpr std::uint32_t Face2 = 0xFFABCDEFu;

TEST(CharacterBlend, SpecExamplesAndClipping)
{
    std::uint32_t source[2] = {Cheek, 0xFF123456u};
    std::uint32_t target[4 + 2] = {0, 0, 0, 0, 0xA5A5A5A5u, 0xA5A5A5A5u};  // two guard pixels after a 2 x 2 target
    const Objects::PixelView s{reinterpret_cast<std::uint8_t*>(source), 8, 2, 1};
    const Objects::PixelView t{reinterpret_cast<std::uint8_t*>(target), 8, 2, 2};
    Objects::BlendRectangle(s, 0, 0, 2, 1, t, 0, 0);
    EXPECT_EQ(target[0], 0x40640000u);  // alpha 64, red 100
    EXPECT_EQ(target[1], 0xFF123456u);  // an opaque pixel is copied exactly
    // Rectangles reaching outside either picture are clipped; nothing outside is touched.
    Objects::BlendRectangle(s, 0, 0, 50, 50, t, 1, 1);
    Objects::BlendRectangle(s, -5, -5, 10, 10, t, -3, 0);
    Objects::BlendRectangle(s, 1, 0, 1000000, 1000000, t, 1, 1);
    Objects::BlendRectangle(s, 0, 0, 2, 1, t, 2, 0);
    Objects::BlendRectangle(s, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, t, -0x7FFFFFFF, -0x7FFFFFFF);
    EXPECT_EQ(target[3], 0xFF123456u);
    EXPECT_EQ(target[4], 0xA5A5A5A5u);
    EXPECT_EQ(target[5], 0xA5A5A5A5u);
    // A target alpha is never lowered.
    std::uint32_t opaque = 0xFF000000u;
    const Objects::PixelView o{reinterpret_cast<std::uint8_t*>(&opaque), 4, 1, 1};
    Objects::BlendRectangle(s, 0, 0, 1, 1, o, 0, 0);
    EXPECT_EQ(opaque >> 24, 0xFFu);
}

class CharacterFixture : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // The sheet: body 4 x 4 red at (0, 0); face 2 x 2 blue at (4, 0) and a second face at
        // (4, 2); three eye frames; three mouth frames; a half-transparent cheek; one pixel that
        // lies far outside the body for a face placed outside it.
        std::vector<std::uint32_t> sheet(16 * 4, 0);
        auto put = [&](int x, int y, std::uint32_t c) { sheet[y * 16 + x] = c; };
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) put(x, y, Red);
        for (int y = 0; y < 2; ++y)
            for (int x = 4; x < 6; ++x) put(x, y, Blue), put(x, y + 2, Face2);
        put(6, 0, Eye0), put(7, 0, Eye1), put(6, 1, Eye2);
        put(8, 0, Mouth0), put(9, 0, Mouth1), put(10, 0, Mouth2);
        put(11, 0, Cheek);
        WritePng("Texture/Character/girl.png", 16, 4, sheet);
        settings->voice.mouseThresholdLow = 1000;
        settings->voice.mouseThresholdHigh = 3000;

        SF::Character c;
        c.name = name;
        c.imageFile = "girl.png";
        c.body = {0, 0, 4, 4};
        c.faces = {{"表情１", 1, 1, {{4, 0, 2, 2}}}, {"表情２", 1, 1, {{4, 2, 2, 2}}}, {"outside", 3, 3, {{4, 0, 5, 5}}}};
        c.eyes = {{"目", 0, 0, {{6, 0, 1, 1}, {7, 0, 1, 1}, {6, 1, 1, 1}}}};
        c.cheeks = {{"照れ", 3, 0, {{11, 0, 1, 1}}}};
        c.mouths = {{"口", 3, 3, {{8, 0, 1, 1}, {9, 0, 1, 1}, {10, 0, 1, 1}}}};
        character.reset(dynamic_cast<Objects::Character*>(LoadBytes(SF::ObjectFile(c))));
        ASSERT_NE(character, nullptr);
        ASSERT_NE(character->compositeBoard, nullptr);
        character->alpha = 255;
    }

    void TearDown() override
    {
        character.reset();
        ObjectsFixture::TearDown();
    }

    std::uint32_t At(int x, int y) { return PixelAt(*character->compositeBoard->texture->texture, x, y); }

    std::string name = "少女";
    std::unique_ptr<Objects::Character> character;
};

TEST_F(CharacterFixture, ComposesBodyMouthCheekEyesAndFace)
{
    character->Draw();
    EXPECT_EQ(At(0, 0), Eye0);
    EXPECT_EQ(At(1, 1), Blue);
    EXPECT_EQ(At(2, 2), Blue);
    EXPECT_EQ(At(3, 3), Mouth0);
    EXPECT_EQ(At(3, 0), Red);  // cheek not shown yet
    EXPECT_EQ(At(0, 3), Red);
    ASSERT_FALSE(Recording().draws.empty());
    EXPECT_EQ(Recording().draws.back().texture, character->compositeBoard->texture->texture);

    character->SetCheek(0, 1);
    character->SetFace(1);
    character->Draw();
    EXPECT_EQ(At(1, 1), Face2);
    // Half-transparent red 200 over opaque red 255: 0.502 * 200 + 0.498 * 255.
    EXPECT_EQ(At(3, 0), 0xFFE30000u);

    // A face reaching past the body is clipped to the composite.
    character->SetFace(2);
    character->Draw();
    EXPECT_EQ(At(3, 3), Blue);
    EXPECT_EQ(At(0, 0), Eye0);
}

TEST_F(CharacterFixture, ComposesOnlyWhenSomethingChanged)
{
    character->Draw();
    EXPECT_FALSE(character->Compose());
    character->SetFace(0);
    EXPECT_TRUE(character->Compose());
}

TEST_F(CharacterFixture, BlinkShowsEveryFrameTwiceAndEndsWhereItStarted)
{
    character->EndFadeIn();
    character->eyes.blinkCountdown = 5;
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 5; ++i) {
        character->Update();
        character->Draw();
        seen.push_back(At(0, 0));
    }
    // Countdown 4, 3, 2, 1, 0: frames advance on 4, 2 and 0.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{Eye1, Eye1, Eye2, Eye2, Eye0}));
    Utility::srand(1);
    character->Update();  // at 0 a new countdown of 15 to 614 frames is drawn
    EXPECT_GE(character->eyes.blinkCountdown, 15);
    EXPECT_LE(character->eyes.blinkCountdown, 614);
}

TEST_F(CharacterFixture, MouthFollowsTheVoiceLevel)
{
    struct Case {
        int level, position;
        std::uint32_t mouth;
    };
    for (const Case& c : {Case{1000, 10, Mouth0}, Case{1001, 10, Mouth1}, Case{3000, 10, Mouth1},
                          Case{3001, 10, Mouth2}, Case{32768, -1, Mouth0}, Case{20000, 60, Mouth2}, Case{0, 70, Mouth0}}) {
        character->OnGain(c.level, c.position);
        character->Draw();
        EXPECT_EQ(At(3, 3), c.mouth) << c.level << " at " << c.position;
    }
    // A character leaving keeps its mouth closed.
    character->state = Objects::CharacterFadingOutKeep;
    character->OnGain(30000, 10);
    character->Draw();
    EXPECT_EQ(At(3, 3), Mouth0);
}

// The sound thread closes the mouth while the window thread is composing: the composition may
// already have read the old frame, so the change must still be there for the next frame.
TEST_F(CharacterFixture, AMouthChangeDuringCompositionIsComposedNextFrame)
{
    character->OnGain(30000, 10);
    character->Draw();
    ASSERT_EQ(At(3, 3), Mouth2);

    // Holding the picture stops the composition after it took the change marks and before it
    // blends; the voice's end arrives just then.
    Platform::Graphics::Texture& picture = *character->imageBoard->texture->texture;
    Platform::Graphics::LockedRect held;
    ASSERT_TRUE(picture.Lock(&held));
    character->mouths.MarkDirty();  // the last mark the composition takes
    std::thread window([this] { character->Compose(); });
    while (character->mouths.changed.load() != 0) std::this_thread::yield();
    character->OnGain(0, -1);
    picture.Unlock();
    window.join();

    EXPECT_TRUE(character->Compose()) << "the closed mouth was lost";
    EXPECT_EQ(At(3, 3), Mouth0);
}

// A character no one can see yet (placed again before its fade-in began) costs no composition
// and no draw; what changed meanwhile is composed once it shows.
TEST_F(CharacterFixture, AnUnseenCharacterIsNeitherComposedNorDrawn)
{
    character->alpha = 0;
    character->SetFace(1);
    const std::size_t drawsBefore = Recording().draws.size();
    character->Draw();
    EXPECT_EQ(Recording().draws.size(), drawsBefore);
    EXPECT_NE(At(1, 1), Face2) << "composed while nothing showed";

    character->alpha = 34;
    character->Draw();
    EXPECT_GT(Recording().draws.size(), drawsBefore);
    EXPECT_EQ(At(1, 1), Face2);
}

TEST_F(CharacterFixture, SetFaceBeyondOneListStillChangesTheOthers)
{
    character->SetFace(2);  // faces have index 2; eyes and mouths do not
    EXPECT_EQ(character->faces.selectedPart, 2);
    EXPECT_EQ(character->eyes.selectedPart, 0);
    EXPECT_EQ(character->faceIndex, 2);
    character->SetCheekByName("照れ");
    EXPECT_EQ(character->cheekIndex, 0);
    character->SetCheekByName("none");
    EXPECT_EQ(character->cheekIndex, 0);
}

TEST_F(CharacterFixture, FadesMovesAndLeaving)
{
    character->alpha = 0;
    character->state = Objects::CharacterFadingIn;
    character->fadeStep = 100;
    character->Update();
    character->Update();
    EXPECT_EQ(character->alpha, 200);
    character->Update();
    EXPECT_EQ(character->alpha, 255);
    EXPECT_EQ(character->state, Objects::CharacterShown);
    EXPECT_EQ(character->eyes.blinkSwitch, 1);

    character->x = 0;
    character->StartMove(100, 0, 5);
    for (int i = 0; i < 5; ++i) {
        character->Update();
        EXPECT_LT(character->x, 100.0f) << i;
    }
    character->Update();
    EXPECT_EQ(character->x, 100.0f);
    character->x = 3;
    character->Update();
    EXPECT_EQ(character->x, 100.0f);  // the finished move holds the target

    Objects::ObjectManager manager;
    auto* leaving = character.release();
    manager.AddObject(leaving, 9);
    manager.HideCharacters(9, 0);  // a fade of step 10
    EXPECT_EQ(leaving->state, Objects::CharacterFadingOutDelete);
    EXPECT_EQ(leaving->fadeStep, 10);
    for (int i = 0; i < 25; ++i) manager.Update();
    EXPECT_EQ(manager.FindObject(9, name), leaving);
    manager.Update();  // 255 - 26 * 10 < 0
    EXPECT_EQ(manager.FindObject(9, name), nullptr);
}

TEST_F(CharacterFixture, HidingAtOnceIsGoneWhenTheCallReturns)
{
    Objects::ObjectManager manager;
    manager.AddObject(character.release(), 5);
    manager.HideCharacters(5, 1);
    EXPECT_EQ(manager.FindObject(5, name), nullptr);
}

// A voice played through the sound manager moves the mouths of the characters of the layer
// attached to it, tick by tick, and closes them when it ends.
TEST_F(CharacterFixture, LipSyncThroughTheSoundManager)
{
    const auto folder = AudioTest::TempFolder("objects-lip-sync");
    AudioTest::WriteOgg(folder / "Voice" / "hana_001.ogg", AudioTest::Tone(1, 8000, 0.5, 437, 20000), 1, 8000);
    Audio::Resources::Overrides overrides;
    overrides.soundFolder = folder.string() + "/";
    Audio::Resources::SetOverridesForTesting(overrides);
    {
        Audio::SoundManager sound;
        auto device = std::make_unique<Platform::ManualAudioDevice>(8000);
        auto timer = std::make_unique<Platform::ManualTimer>();
        auto* deviceView = device.get();
        auto* timerView = timer.get();
        sound.Initialize(std::move(device), std::move(timer));
        Objects::ObjectManager manager;
        auto* speaker = character.release();
        manager.AddObject(speaker, Objects::ObjectManager::GetLayerIndex("立ち絵中"));
        ASSERT_TRUE(sound.Load("hana_001", 2));
        manager.AttachLayerToVoice("立ち絵中", "hana_001");
        manager.AttachLayerToVoice("no such layer", "hana_001");
        sound.Play("hana_001", 0);
        // The mouth drawn after each 50 ms tick.
        std::vector<std::uint32_t> mouths;
        for (int tick = 0; tick < 14; ++tick) {
            deviceView->Advance(50);
            timerView->Tick();
            speaker->Draw();
            mouths.push_back(PixelAt(*speaker->compositeBoard->texture->texture, 3, 3));
        }
        EXPECT_NE(std::find(mouths.begin(), mouths.end(), Mouth2), mouths.end());
        EXPECT_EQ(mouths.back(), Mouth0);  // the voice ended: the mouth is closed
    }
    Audio::Resources::SetOverridesForTesting({});
    std::filesystem::remove_all(folder);
}

class HeroineFixture : public CharacterFixture {
protected:
    void SetUp() override
    {
        name = "主人公の顔";
        CharacterFixture::SetUp();
    }
};

TEST_F(HeroineFixture, HiddenWhileThePreferenceSaysSo)
{
    Variable::Preference preference;
    preference.heroinefacevisible = 0;
    const std::size_t before = Recording().draws.size();
    character->Draw();
    EXPECT_EQ(Recording().draws.size(), before);
    character->SetFace(1);
    preference.heroinefacevisible = 1;
    character->Draw();
    EXPECT_EQ(Recording().draws.size(), before + 1);
    EXPECT_EQ(At(1, 1), Face2);  // the current expression reappears
}

}  // namespace
