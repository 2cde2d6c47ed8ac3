/*
 * Tests the movie renderer against a recording graphics device and a test clock. It checks how
 * MovieWriter copies bottom-up 24-bit pictures into an A8R8G8B8 texture and how it waits for the
 * owner's lock, then covers the renderer's open, play, end, rewind, sound volume, failed open and
 * close paths. A global environment writes the generated movies once for the whole program and
 * removes them at the end. Each test pins the platform clock to the shared atomic `now`; a test
 * moves playback only by changing that value, and WaitUntil polls until the streaming side has
 * caught up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "support/TestMovies.h"
#include "audio/SoundManager.h"
#include "debug/DebugManager.h"
#include "drawing/MovieRenderer.h"
#include "platform/audio/AudioDevice.h"
#include "platform/graphics/RecordingDevice.h"
#include "platform/timer/PeriodicTimer.h"
#include "platform/system/Clock.h"

namespace {

using Platform::Graphics::Format;
using Platform::Graphics::RecordingDevice;
using TestSupport::WaitUntil;

class Fixtures : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Made once before any test runs; the sound test plays the track of colours.dat, and the
        // no-texture test needs soundonly.dat to carry no pictures.
        std::filesystem::create_directories(TestSupport::MovieFolder());
        TestSupport::MakeMovie("colours.dat", 160, 120, true);
        TestSupport::MakeSoundOnlyMovie("soundonly.dat");
    }
    void TearDown() override { TestSupport::RemoveMovies(); }
};
// gtest takes ownership of the environment; registering it at static initialisation runs it before
// the first test.
const auto* const fixtures = ::testing::AddGlobalTestEnvironment(new Fixtures);

// Each read locks and unlocks the whole texture and offsets rows by the locked pitch, not width *
// 4, since the fixture pads every row by 12 bytes. A failed lock yields 0, which matches no
// expected texel because every expected one is opaque.
std::uint32_t Texel(Platform::Graphics::Texture& texture, int x, int y)
{
    Platform::Graphics::LockedRect locked;
    if (!texture.Lock(&locked)) return 0;
    std::uint32_t texel;
    std::memcpy(&texel, locked.bits + y * locked.pitch + x * 4, 4);
    texture.Unlock();
    return texel;
}

int Red(std::uint32_t texel) { return (texel >> 16) & 0xFF; }
int Blue(std::uint32_t texel) { return texel & 0xFF; }

// Atomic because the streaming thread reads the clock while the test thread moves it.
std::atomic<std::uint32_t> now{0};

class MovieRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = 5000;
        Platform::SetClockForTesting([] { return now.load(); });
        // Makes any writer that assumes a row is exactly width * 4 bytes put pixels in the wrong
        // place.
        device.extraPitchBytes = 12;  // texture rows longer than the picture's
    }
    void TearDown() override
    {
        renderer.Close();
        Platform::SetClockForTesting({});
    }
    // The ceil puts the clock at or just past the frame's start: at 30 frames a second, frame 5
    // lands at 5167 rather than 5166, which would still fall inside frame 4.
    static void ClockAtFrame(int i) { now = 5000 + std::uint32_t(std::ceil(i * 1000.0 / TestSupport::MovieFps)); }

    Debug::DebugManager log;
    RecordingDevice device{Platform::Graphics::PresentParameters{1024, 576}};
    MovieLock lock;
    Drawing::MovieRenderer renderer;
};

// The pure copy: bottom-up 24-bit rows padded to 4 bytes become top-down opaque 0xFFRRGGBB texels.
TEST_F(MovieRendererTest, WriterTurnsBottomUpRowsIntoOpaqueTexels)
{
    struct Case {
        int width;
        int pitch;
    };
    // Each pitch is width * 3 rounded up to a multiple of 4: 5 -> 15 -> 16, 318 -> 954 -> 956, 640
    // -> 1920 unchanged, 3 -> 9 -> 12.
    for (const Case c : {Case{5, 16}, Case{318, 956}, Case{640, 1920}, Case{3, 12}}) {
        SCOPED_TRACE(c.width);
        const int height = 3;
        MovieWriter writer;
        writer.device = &device;
        ASSERT_TRUE(writer.SetMediaType(c.width, height));
        EXPECT_EQ(writer.sourcePitch, c.pitch);
        EXPECT_EQ(writer.textureFormat, Format::A8R8G8B8);
        ASSERT_TRUE(writer.texture);
        EXPECT_EQ(writer.texture->Width(), c.width);
        // Source row r, pixel x: blue x, green r, red 7; padding bytes that must not show.
        std::vector<std::uint8_t> dib(std::size_t(c.pitch) * height, 0xEE);
        // Every byte left at 0xEE is row padding, so any 0xEE that reaches a texel means padding
        // was copied.
        for (int r = 0; r < height; ++r) {
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = dib.data() + r * c.pitch + x * 3;
                p[0] = std::uint8_t(x);
                p[1] = std::uint8_t(r);
                p[2] = 7;
            }
        }
        writer.DoRenderSample(dib.data());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // The last source row becomes texture row 0. With height 3, texture row 0 holds
                // source row 2, so its green is 2; red 7 and alpha 0xFF come from every pixel.
                const std::uint32_t expected = 0xFF070000u | (std::uint32_t(height - 1 - y) << 8) | std::uint8_t(x);
                ASSERT_EQ(Texel(*writer.texture, x, y), expected) << x << "," << y;
            }
        }
        // Created once: a second media type changes nothing.
        const auto texture = writer.texture;
        // Returns true but keeps both the first texture and the first width.
        EXPECT_TRUE(writer.SetMediaType(c.width * 2, height));
        EXPECT_EQ(writer.texture, texture);
        EXPECT_EQ(writer.videoWidth, c.width);
    }
}

TEST_F(MovieRendererTest, WriterCopiesOnlyWhileHoldingTheOwnersLock)
{
    MovieWriter writer;
    writer.device = &device;
    writer.ownerLock = &lock;
    ASSERT_TRUE(writer.SetMediaType(4, 2));
    std::vector<std::uint8_t> dib(writer.sourcePitch * 2, 0x33);
    const auto before = writer.texture->Version();
    // While the test holds the owner's lock, the streaming thread must block inside
    // DoRenderSample; the 30 ms sleep gives it time to write if it did not wait.
    std::unique_lock held(lock);
    std::thread stream([&] { writer.DoRenderSample(dib.data()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(writer.texture->Version(), before) << "written while the owner held its lock";
    held.unlock();
    stream.join();
    EXPECT_GT(writer.texture->Version(), before);
    // Every source byte is 0x33, so the last texel reads 0x33 in each colour and 0xFF in alpha.
    EXPECT_EQ(Texel(*writer.texture, 3, 1), 0xFF333333u);
}

TEST_F(MovieRendererTest, WriterWithoutTextureDropsPictures)
{
    device.createTextureResult = Platform::Graphics::Result::OutOfMemory;
    MovieWriter writer;
    writer.device = &device;
    EXPECT_FALSE(writer.SetMediaType(8, 8));
    EXPECT_FALSE(writer.texture);
    // SourcePitch(8) is 24, so the buffer is large enough; the call must return without touching
    // anything.
    std::vector<std::uint8_t> dib(MovieWriter::SourcePitch(8) * 8, 0);
    writer.DoRenderSample(dib.data());  // nothing to write into, nothing happens
}

TEST_F(MovieRendererTest, PlaysKnownPicturesIntoItsTextureAndRewinds)
{
    renderer.lock = &lock;
    ASSERT_TRUE(renderer.Open(&device, TestSupport::MoviePath("colours.dat")));
    EXPECT_EQ(renderer.videoWidth, 160);
    EXPECT_EQ(renderer.videoHeight, 120);
    // 160 * 3 is already a multiple of 4, so there is no padding.
    EXPECT_EQ(renderer.sourcePitch, 480);
    EXPECT_EQ(renderer.device, &device);
    ASSERT_NE(renderer.writerFilter, nullptr);
    const auto texture = renderer.writerFilter->texture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 160);
    EXPECT_EQ(texture->GetFormat(), Format::A8R8G8B8);
    // A freshly opened movie reports volume 0, and -1200 is accepted.
    EXPECT_EQ(renderer.basicAudio->GetVolume(), 0);
    EXPECT_TRUE(renderer.basicAudio->SetVolume(-1200));
    EXPECT_FALSE(renderer.writerFilter->EndOfStreamDelivered());

    auto frameShown = [&](int frame) {
        // Reads under the owner's lock so a frame is never sampled halfway through a copy.
        std::lock_guard owner(lock);
        return std::abs(Red(Texel(*texture, 80, 10)) - TestSupport::TopRed(frame)) <= 6 &&
               std::abs(Blue(Texel(*texture, 80, 110)) - 220) <= 8;
    };
    renderer.mediaControl->Run();
    ClockAtFrame(5);
    ASSERT_TRUE(WaitUntil([&] { return frameShown(5); }));
    EXPECT_EQ(Texel(*texture, 0, 0) >> 24, 0xFFu);

    // Ten frames past the end, so playback must reach end of stream.
    ClockAtFrame(TestSupport::MovieFrames + 10);
    ASSERT_TRUE(WaitUntil([&] { return renderer.writerFilter->EndOfStreamDelivered(); }));
    EXPECT_TRUE(frameShown(TestSupport::MovieFrames - 1));
    EXPECT_LE(renderer.mediaPosition->GetStopTime(), renderer.mediaPosition->GetCurrentPosition());

    // What a looping owner does at the end: back to the start.
    renderer.mediaPosition->SetCurrentPosition(0.0);
    // Seeking back clears the end-of-stream flag before any new picture arrives.
    EXPECT_FALSE(renderer.writerFilter->EndOfStreamDelivered());
    ASSERT_TRUE(WaitUntil([&] { return frameShown(0); }));

    renderer.Close();
    EXPECT_EQ(renderer.mediaControl, nullptr);
    EXPECT_EQ(renderer.writerFilter, nullptr);
    // After Close the texture version must hold still even though the clock jumps 5 s.
    const auto version = texture->Version();
    now += 5000;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(texture->Version(), version) << "written after Close";
    renderer.Close();  // the second does nothing
}

// The sound track plays through the sound manager's device at the volume the owner sets.
TEST_F(MovieRendererTest, SoundReachesTheSoundManagersDeviceAtTheMovieVolume)
{
    Audio::SoundManager sounds;
    auto manual = std::make_unique<Platform::ManualAudioDevice>(44100);
    Platform::ManualAudioDevice& speaker = *manual;
    sounds.Initialize(std::move(manual), std::make_unique<Platform::ManualTimer>());
    ASSERT_TRUE(renderer.Open(&device, TestSupport::MoviePath("colours.dat")));
    // -1200 in hundredths of a decibel is -12 dB, a gain of 10^(-12/20), about 0.2512: the track's
    // 8000 peak should come out near 2010, within 15%.
    ASSERT_TRUE(renderer.basicAudio->SetVolume(-1200));
    // Run hands the first part of the sound over before the clock starts: the device, heard from
    // the start on, plays it at once.
    renderer.mediaControl->Run();
    int peak = 0;
    for (std::int16_t v : speaker.Advance(200)) peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, 8000 * 0.2512, 8000 * 0.2512 * 0.15);  // -12 dB of the track's 8000
    renderer.Close();
}

// Pictures that never reach the writer: the movie still opens, without a texture to show.
TEST_F(MovieRendererTest, MovieWithoutPicturesOpensWithoutTexture)
{
    // With no picture stream the writer still exists but never receives a media type, so there is
    // no texture and the width stays 0.
    ASSERT_TRUE(renderer.Open(&device, TestSupport::MoviePath("soundonly.dat")));
    ASSERT_NE(renderer.writerFilter, nullptr);
    EXPECT_FALSE(renderer.writerFilter->texture);
    EXPECT_EQ(renderer.videoWidth, 0);
    ASSERT_NE(renderer.mediaControl, nullptr);
    renderer.mediaControl->Run();
    // One second on is enough for the sound alone to finish.
    now += 1000;
    ASSERT_TRUE(WaitUntil([&] { return renderer.writerFilter->EndOfStreamDelivered(); }));
}

TEST_F(MovieRendererTest, MissingMovieIsLoggedAndCountsAsFinished)
{
    const std::string path = TestSupport::MoviePath("nothing.dat");
    // A failed open leaves no media control, but it leaves a writer that already reports end of
    // stream, so an owner waiting for the end does not wait forever.
    EXPECT_FALSE(renderer.Open(&device, path));
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back(), "ムービーファイルの読み込みに失敗しました。(" + path + ")");
    EXPECT_EQ(renderer.mediaControl, nullptr);
    ASSERT_NE(renderer.writerFilter, nullptr);
    EXPECT_FALSE(renderer.writerFilter->texture);
    EXPECT_TRUE(renderer.writerFilter->EndOfStreamDelivered());
    renderer.Close();
}

}  // namespace
