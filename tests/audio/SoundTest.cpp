/*
 * Tests Audio::Sound's Ogg loading against files generated once per suite: a short mono file
 * decoded entirely inside Open, a long stereo file whose tail is finished by a worker, and files
 * that must fail to open. SetUpTestSuite writes every file into one temporary folder, and each
 * test opens sounds on its own ManualAudioDevice built with 44100. TearDown puts back the resource
 * overrides and the threaded worker mode, so a test that switches to stepped or archive reading
 * does not affect the next. The last two tests call OggMemoryFileMediator's stdio-style Read,
 * Seek, Tell and Close callbacks directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "support/SoundFixtures.h"
#include "audio/Sound.h"
#include "io/ResourceFile.h"
#include "platform/audio/AudioDevice.h"

namespace {

using Audio::OggMemoryFileMediator;
using Audio::Sound;

std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SoundDecoding : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = AudioTest::TempFolder("sound-decoding");
        // Short mono: decoded completely while opening.
        AudioTest::WriteOgg(folder / "short.ogg", AudioTest::Tone(1, 22050, 0.5, 440, 12000), 1, 22050);
        // Long stereo: a second of silence, then a loud tone; the tail is left to the worker.
        auto samples = AudioTest::Tone(2, 44100, 3.0, 300, 20000);
        // The first 2 * 44100 values cover one second of both interleaved channels, so the tone
        // starts at 1.0 s of the 3.0 s file.
        std::fill(samples.begin(), samples.begin() + 2 * 44100, 0);
        AudioTest::WriteOgg(folder / "long.ogg", samples, 2, 44100);
        // Not Ogg at all, and Ogg headers followed by garbage.
        std::ofstream(folder / "text.ogg") << "this is not a sound";
        // Keeping the first 4000 bytes of long.ogg makes the file start like a real stream. The
        // appended bytes are computed from the loop index only, so the file is the same on every
        // run.
        std::string cut = ReadBytes(folder / "long.ogg");
        std::string broken = cut.substr(0, 4000);
        for (std::size_t i = 0; i < 200000; ++i) broken.push_back(static_cast<char>((i * 2654435761u) >> 13));
        std::ofstream(folder / "broken.ogg", std::ios::binary) << broken;
    }

    void TearDown() override
    {
        // The overrides are set through a free function, not on the fixture, so they outlive the
        // test unless cleared; an archive-only setting left behind would make the next test's
        // loose files fail to open.
        IO::SetResourceOverridesForTesting({});
        // The worker mode is static on Sound; the long-file test switches it to Stepped, and this
        // restores Thread for the tests that follow.
        Sound::SetWorkerMode(Sound::WorkerMode::Thread);
    }

    static std::string Path(const char* name) { return (folder / name).string(); }

    static inline std::filesystem::path folder;
    Platform::ManualAudioDevice device{44100};
};

TEST_F(SoundDecoding, AShortFileIsDecodedWhileOpeningAndHasNoWorker)
{
    Sound sound(Audio::SoundTypeSe);
    ASSERT_TRUE(sound.Open(device, Path("short.ogg"), 0, 0));
    EXPECT_EQ(sound.state, Audio::SoundStateLoaded);
    EXPECT_FALSE(sound.HasWorker());
    EXPECT_EQ(sound.Format().channels, 1);
    EXPECT_EQ(sound.Format().samplesPerSec, 22050);
    // 22050 samples * 1 channel * 2 bytes = 44100 bytes per second, so half a second is the 22050
    // bytes checked next.
    EXPECT_EQ(sound.BytesPerSecond(), 44100u);
    // The buffer holds the whole playing time: half a second.
    EXPECT_EQ(sound.Buffer()->SizeBytes(), 22050u);
    EXPECT_EQ(sound.DecodedBytes(), 22050u);
    EXPECT_FALSE(sound.Open(device, Path("short.ogg"), 0, 0));  // already open
    sound.Close();
    EXPECT_EQ(sound.state, Audio::SoundStateClosed);
    // Close releases the buffer, so Buffer() returns null afterwards.
    EXPECT_EQ(sound.Buffer(), nullptr);
}

TEST_F(SoundDecoding, ALongFileFinishesOnItsWorkerAndMeasuresItsLevel)
{
    // In Stepped mode the worker advances only when StepWorker is called, which lets the test see
    // a partly decoded buffer.
    Sound::SetWorkerMode(Sound::WorkerMode::Stepped);
    Sound sound(Audio::SoundTypeBgm);
    ASSERT_TRUE(sound.Open(device, Path("long.ogg"), 10, 20));
    EXPECT_EQ(sound.LoopStart(), 10u);
    EXPECT_EQ(sound.LoopEnd(), 20u);
    EXPECT_TRUE(sound.HasWorker());
    EXPECT_EQ(sound.Format().channels, 2);
    const std::uint32_t size = sound.Buffer()->SizeBytes();
    // 3 s * 44100 frames * 4 bytes per 16-bit stereo frame = 529200: the buffer is sized for the
    // whole file before decoding ends.
    EXPECT_EQ(size, 3u * 44100 * 4);
    // More than a second was decoded on the caller's thread, and the worker then goes on.
    EXPECT_GT(sound.DecodedBytes(), 176400u);
    EXPECT_LT(sound.DecodedBytes(), size);
    int steps = 0;
    while (!sound.StepWorker()) ASSERT_LT(++steps, 1000) << "the worker never reaches the end";
    EXPECT_FALSE(sound.HasWorker());
    EXPECT_GE(sound.DecodedBytes(), size);

    // Silence at the start, the tone's magnitude later: the level follows the play cursor.
    sound.Buffer()->SetCurrentPosition(44100 * 4 / 4);
    EXPECT_LT(sound.GetLevel(), 300);
    int loudest = 0;
    // An offset of ms * 176 bytes is about ms milliseconds (176.4 bytes per ms). Twenty positions
    // from 1500 ms lie inside the tone, and the largest level is kept because a single frame may
    // sit near a zero crossing.
    for (std::uint32_t ms = 1500; ms < 1520; ++ms) {
        sound.Buffer()->SetCurrentPosition(ms * 176);
        loudest = std::max<int>(loudest, sound.GetLevel());
    }
    // The tone was written with amplitude 20000, so the peak level is expected near it, within the
    // tolerance of lossy encoding.
    EXPECT_GT(loudest, 15000);
    EXPECT_LT(loudest, 25000);
}

TEST_F(SoundDecoding, ClosingWhileTheWorkerDecodesWaitsForItAndReleasesEverything)
{
    // Three rounds check that each Close, made while the buffer plays and the threaded worker may
    // still be decoding, leaves nothing behind for the next Open.
    for (int i = 0; i < 3; ++i) {
        Sound sound(Audio::SoundTypeBgm);
        ASSERT_TRUE(sound.Open(device, Path("long.ogg"), 0, 0));
        sound.Buffer()->Play(true);
        sound.Close();
        EXPECT_FALSE(sound.HasWorker());
        EXPECT_EQ(sound.Buffer(), nullptr);
        EXPECT_EQ(sound.GetLevel(), 0);
        // Running the device after Close shows the released buffer is no longer attached to it.
        device.Advance(10);  // the mixer no longer sees it
    }
}

TEST_F(SoundDecoding, FilesThatAreNotSoundsFailToOpen)
{
    // missing.ogg is never written, text.ogg holds plain text and broken.ogg has headers followed
    // by noise; each must leave the sound closed with no buffer.
    for (const char* name : {"missing.ogg", "text.ogg", "broken.ogg"}) {
        Sound sound(Audio::SoundTypeSe);
        EXPECT_FALSE(sound.Open(device, Path(name), 0, 0)) << name;
        EXPECT_EQ(sound.Buffer(), nullptr) << name;
        EXPECT_EQ(sound.state, Audio::SoundStateClosed) << name;
    }
}

TEST_F(SoundDecoding, LevelIsTheMeanMagnitudeOfTheFrameAtTheCursor)
{
    struct Case {
        const char* file;
        std::int16_t frame[2];
        int level;
    };
    // Each expected level is the mean of the absolute values of the frame's channels: (32768 +
    // 32768) / 2 = 32768, (100 + 300) / 2 = 200. short.ogg is mono, so only -5 is written and
    // read, giving 5.
    for (const Case& c : {Case{"long.ogg", {-32768, -32768}, 32768}, Case{"long.ogg", {100, -300}, 200},
                          Case{"short.ogg", {-5, 0}, 5}}) {
        Sound sound(Audio::SoundTypeVoice);
        ASSERT_TRUE(sound.Open(device, Path(c.file), 0, 0));
        // Closing and reopening the same object checks that Open works again after Close.
        sound.Close();
        ASSERT_TRUE(sound.Open(device, Path(c.file), 0, 0));
        // Overwrite frame 1000 once the decoder is past it; the cursor sits on it.
        const std::uint32_t at = 1000u * sound.Format().BlockAlign();
        ASSERT_TRUE(sound.Buffer()->Write(at, c.frame, sound.Format().BlockAlign()));
        sound.Buffer()->SetCurrentPosition(at);
        EXPECT_EQ(sound.GetLevel(), c.level) << c.frame[0] << "," << c.frame[1];
    }
}

TEST_F(SoundDecoding, WithArchivesOnSoundsComeOnlyFromTheArchives)
{
    const std::string bytes = ReadBytes(folder / "short.ogg");
    IO::ResourceOverrides overrides;
    // With pack set, sounds are read only through readArchive, so the loose-file open below fails.
    overrides.pack = 1;
    overrides.readArchive = [&](const std::string& path, std::vector<std::uint8_t>& data) {
        // Only this exact name, with backslash separators, is served; any other path reports not
        // found.
        if (path != "Sound\\SE\\packed") return false;
        data.assign(bytes.begin(), bytes.end());
        return true;
    };
    IO::SetResourceOverridesForTesting(overrides);

    Sound fromArchive(Audio::SoundTypeSe);
    ASSERT_TRUE(fromArchive.Open(device, "Sound\\SE\\packed", 0, 0));
    // The archived bytes are short.ogg itself, so the sizes match the loose-file test: 22050
    // bytes, all decoded during Open.
    EXPECT_EQ(fromArchive.Buffer()->SizeBytes(), 22050u);
    EXPECT_EQ(fromArchive.DecodedBytes(), 22050u);

    Sound looseFile(Audio::SoundTypeSe);
    EXPECT_FALSE(looseFile.Open(device, Path("short.ogg"), 0, 0));

    // An archived entry that is not Vorbis fails (its memory copy is freed; ASan reports no leak).
    overrides.readArchive = [](const std::string&, std::vector<std::uint8_t>& data) {
        // 5000 bytes of one repeated value hold no Ogg page, so Open fails after the archive data
        // was copied into memory.
        data.assign(5000, 0x4F);
        return true;
    };
    IO::SetResourceOverridesForTesting(overrides);
    Sound notVorbis(Audio::SoundTypeSe);
    EXPECT_FALSE(notVorbis.Open(device, "Sound\\SE\\packed", 0, 0));

    // An empty archived entry fails too (nothing is copied from its empty storage).
    overrides.readArchive = [](const std::string&, std::vector<std::uint8_t>& data) {
        data.clear();
        return true;
    };
    IO::SetResourceOverridesForTesting(overrides);
    Sound empty(Audio::SoundTypeSe);
    EXPECT_FALSE(empty.Open(device, "Sound\\SE\\packed", 0, 0));
}

TEST(OggMemoryFileMediator, SeekAndTellFollowTheStreamRules)
{
    // Seek and Tell are static callbacks that take the mediator as an untyped pointer, so it is
    // created on the heap and passed by pointer.
    auto* mediator = new OggMemoryFileMediator(std::vector<std::uint8_t>(100, 7));
    struct Case {
        std::int64_t offset;
        int origin;
        int result;
        long position;
    };
    // The cases share one position and run in order; a failed seek leaves it unchanged. 101 from
    // SEEK_SET fails and stays at 100, -30 from SEEK_CUR moves 100 to 70, 31 from SEEK_CUR would
    // reach 101 and fails, and origin 7 is not a valid origin and fails, keeping 0.
    const Case cases[] = {
        {100, SEEK_SET, 0, 100}, {101, SEEK_SET, -1, 100}, {-1, SEEK_SET, -1, 100}, {-30, SEEK_CUR, 0, 70},
        {31, SEEK_CUR, -1, 70},  {0, SEEK_END, 0, 100},    {-100, SEEK_END, 0, 0},  {5, 7, -1, 0},
        // Only the low 32 bits of the offset count.
        {(std::int64_t{1} << 32) + 10, SEEK_SET, 0, 10},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OggMemoryFileMediator::Seek(mediator, c.offset, c.origin), c.result) << c.offset << "/" << c.origin;
        EXPECT_EQ(OggMemoryFileMediator::Tell(mediator), c.position) << c.offset << "/" << c.origin;
    }
    EXPECT_EQ(OggMemoryFileMediator::Close(mediator), 0);
}

TEST(OggMemoryFileMediator, ReadsZeroFillAndStopAtTheEnd)
{
    std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    // Read returns whole items up to the end and zero-fills the rest of the requested span; the
    // first read of 3 returns 3 and leaves out[3] untouched.
    OggMemoryFileMediator mediator(bytes);
    std::uint8_t out[8];
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(OggMemoryFileMediator::Read(out, 1, 3, &mediator), 3u);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 0xAA);
    std::memset(out, 0xAA, sizeof out);
    // Only 2 bytes remain, so 2 is returned and the other 6 requested bytes are zeroed, as out[7]
    // shows.
    EXPECT_EQ(OggMemoryFileMediator::Read(out, 1, 8, &mediator), 2u);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[7], 0);
    std::memset(out, 0xAA, sizeof out);
    // At the end nothing is read, and the whole span of 4 is still zeroed.
    EXPECT_EQ(OggMemoryFileMediator::Read(out, 1, 4, &mediator), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 0);

    // An empty buffer behaves like one read to its end.
    OggMemoryFileMediator empty(std::vector<std::uint8_t>{});
    std::memset(out, 0xAA, sizeof out);
    EXPECT_EQ(OggMemoryFileMediator::Read(out, 1, 4, &empty), 0u);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
