#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "debug/DebugManager.h"
#include "platform/media/DeviceAudioSink.h"
#include "platform/media/MovieDecoder.h"
#include "platform/media/MoviePlayer.h"
#include "platform/system/Clock.h"
#include "support/TestMovies.h"

namespace {

using Platform::Media::DibPitch;
using Platform::Media::MoviePlayer;

using TestSupport::WaitUntil;
constexpr int Fps = TestSupport::MovieFps;
constexpr int FrameCount = TestSupport::MovieFrames;

// The fixtures are written once per test program.
class Fixtures : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::filesystem::create_directories(TestSupport::MovieFolder());
        TestSupport::MakeMovie("colours.dat", 160, 120, true);
        TestSupport::MakeMovie("silent.dat", 318, 120, false);
        TestSupport::MakeSoundOnlyMovie("soundonly.dat");
        std::ofstream(TestSupport::MovieFolder() / "notmovie.dat") << "This is a text file, not a movie.\n";
        // A movie whose second half is replaced by noise.
        std::ifstream in(TestSupport::MovieFolder() / "colours.dat", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::uint32_t seed = 12345;
        for (std::size_t i = bytes.size() / 2; i < bytes.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes[i] = char(seed >> 24);
        }
        std::ofstream(TestSupport::MovieFolder() / "damaged.dat", std::ios::binary) << bytes;
    }
    void TearDown() override { TestSupport::RemoveMovies(); }
};
const auto* const fixtures = ::testing::AddGlobalTestEnvironment(new Fixtures);

std::string Fixture(const char* name) { return TestSupport::MoviePath(name); }

struct Delivery {
    int index;         // read back from the picture
    double time;       // as handed over
    std::uint32_t clock;  // engine clock at delivery
    int bottomBlue;    // blue of the first row in memory
    int width, height, pitch;
};

class RecordingFrameSink : public Platform::Media::FrameSink {
public:
    void DeliverFrame(const std::uint8_t* dib, int width, int height, int pitch, double time) override
    {
        Delivery d{};
        // Rows are bottom-up: the last row in memory is the top of the picture.
        const std::uint8_t* top = dib + (height - 10) * pitch + (width / 2) * 3;
        const std::uint8_t* bottom = dib + 10 * pitch + (width / 2) * 3;
        d.index = TestSupport::FrameFromRed(top[2]);
        d.time = time;
        d.clock = Platform::timeGetTime();
        d.bottomBlue = bottom[0];
        d.width = width;
        d.height = height;
        d.pitch = pitch;
        std::lock_guard lock(mutex);
        deliveries.push_back(d);
        if (closed) deliveredAfterStop = true;
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return deliveries.size();
    }
    std::vector<Delivery> Deliveries()
    {
        std::lock_guard lock(mutex);
        return deliveries;
    }

    std::mutex mutex;
    std::vector<Delivery> deliveries;
    bool closed = false;
    bool deliveredAfterStop = false;
};

class RecordingAudioSink : public Platform::Media::AudioSink {
public:
    void BeginSound(int rate, int ch) override
    {
        std::lock_guard lock(mutex);
        sampleRate = rate;
        channels = ch;
        ++begins;
    }
    void WriteSound(double, const std::int16_t* samples, int count) override
    {
        std::lock_guard lock(mutex);
        frames += count;
        for (int i = 0; i < count * channels; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    }
    void StartSound(std::uint32_t, double) override {}
    void HoldSound() override {}
    void SetSoundVolume(int v) override
    {
        std::lock_guard lock(mutex);
        volumes.push_back(v);
    }
    void FlushSound() override
    {
        std::lock_guard lock(mutex);
        ++flushes;
    }
    long Frames()
    {
        std::lock_guard lock(mutex);
        return frames;
    }

    std::mutex mutex;
    int sampleRate = 0, channels = 0, begins = 0, flushes = 0, peak = 0;
    long frames = 0;
    std::vector<int> volumes;
};

std::atomic<std::uint32_t> now{0};

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        now = 5000;
        Platform::SetClockForTesting([] { return now.load(); });
        player.SetFrameSink(&frames);
        player.SetAudioSink(&sound);
    }
    void TearDown() override
    {
        player.Close();
        Platform::SetClockForTesting({});
    }
    // Moves the clock to the presentation time of frame `i` after Run at 5000.
    void MarkStopped()
    {
        std::lock_guard lock(frames.mutex);
        frames.closed = true;
    }
    static void ClockAtFrame(int i) { now = 5000 + std::uint32_t(std::ceil(i * 1000.0 / Fps)); }

    Debug::DebugManager log;
    RecordingFrameSink frames;
    RecordingAudioSink sound;
    MoviePlayer player;
};

TEST_F(MoviePlayerTest, OpensByContentAndReportsTheMovie)
{
    ASSERT_TRUE(player.Open(Fixture("colours.dat")));
    EXPECT_TRUE(player.HasVideo());
    EXPECT_EQ(player.VideoWidth(), 160);
    EXPECT_EQ(player.VideoHeight(), 120);
    EXPECT_TRUE(player.HasAudio());
    EXPECT_EQ(sound.sampleRate, 44100);
    EXPECT_EQ(sound.channels, 2);
    EXPECT_NEAR(player.StopTime(), FrameCount / double(Fps), 0.05);
    EXPECT_EQ(player.CurrentPosition(), 0.0);
    EXPECT_FALSE(player.EndOfStream());
    EXPECT_FALSE(player.IsRunning());
    EXPECT_EQ(frames.Count(), 0u);  // opened stopped
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MoviePlayerTest, FramesArriveInOrderAtTheirPresentationTimes)
{
    ASSERT_TRUE(player.Open(Fixture("colours.dat")));
    player.Run();
    for (int i = 0; i < FrameCount; ++i) {
        ClockAtFrame(i);
        ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= std::size_t(i + 1); })) << "frame " << i;
        // The clock stands still: the next frame is not due, so nothing more may come.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(frames.Count(), std::size_t(i + 1)) << "a frame came before its time";
        EXPECT_NEAR(player.CurrentPosition(), std::min((now - 5000) / 1000.0, player.StopTime()), 1e-9);
    }
    const auto got = frames.Deliveries();
    for (int i = 0; i < FrameCount; ++i) {
        EXPECT_EQ(got[i].index, i);
        EXPECT_NEAR(got[i].time, i / double(Fps), 0.002);
        EXPECT_LE(got[i].time, (got[i].clock - 5000) / 1000.0 + 0.001);
    }
    // The last picture is out but its sound still plays: the stream ends once the clock is past it,
    // and the position stands at the stop time.
    EXPECT_FALSE(player.EndOfStream());
    ClockAtFrame(FrameCount + 3);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    EXPECT_EQ(player.CurrentPosition(), player.StopTime());
    now += 10000;
    EXPECT_EQ(player.CurrentPosition(), player.StopTime());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MoviePlayerTest, FramesAreBottomUpRowsPaddedToFourBytes)
{
    ASSERT_TRUE(player.Open(Fixture("silent.dat")));
    player.Run();
    ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= 1; }));
    const Delivery first = frames.Deliveries()[0];
    EXPECT_EQ(first.width, 318);
    EXPECT_EQ(first.height, 120);
    EXPECT_EQ(first.pitch, 956);
    EXPECT_EQ(DibPitch(640), 1920);
    EXPECT_EQ(first.index, 0);          // top of the picture: last rows in memory
    EXPECT_NEAR(first.bottomBlue, 220, 8);  // bottom of the picture: first rows in memory
}

TEST_F(MoviePlayerTest, LateFramesAreSkippedButTheLastOneIsShown)
{
    ASSERT_TRUE(player.Open(Fixture("silent.dat")));
    player.Run();
    ClockAtFrame(FrameCount + 30);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    const auto got = frames.Deliveries();
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), std::size_t(FrameCount));
    EXPECT_EQ(got.back().index, FrameCount - 1);
}

TEST_F(MoviePlayerTest, RewindingToTheStartPlaysTheMovieAgain)
{
    ASSERT_TRUE(player.Open(Fixture("colours.dat")));
    player.Run();
    ClockAtFrame(FrameCount + 5);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    ASSERT_LE(player.StopTime(), player.CurrentPosition());  // what a looping owner checks

    const std::size_t before = frames.Count();
    const int flushes = sound.flushes;
    player.SetCurrentPosition(0.0);
    EXPECT_FALSE(player.EndOfStream());
    EXPECT_EQ(player.CurrentPosition(), 0.0);
    ASSERT_TRUE(WaitUntil([&] { return frames.Count() > before; }));
    EXPECT_EQ(frames.Deliveries()[before].index, 0);
    EXPECT_GT(sound.flushes, flushes);
    // Second pass, frame by frame from the new start.
    const std::uint32_t restart = now;
    for (int i = 1; i < FrameCount; ++i) {
        now = restart + std::uint32_t(std::ceil(i * 1000.0 / Fps));
        ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= before + i + 1; }));
    }
    const auto got = frames.Deliveries();
    for (int i = 0; i < FrameCount; ++i) EXPECT_EQ(got[before + i].index, i);
    now = restart + 1000;  // past the end of the sound
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
}

TEST_F(MoviePlayerTest, RewindingWhileStoppedStartsFromTheBeginningOnRun)
{
    ASSERT_TRUE(player.Open(Fixture("silent.dat")));
    player.Run();
    ClockAtFrame(6);
    ASSERT_TRUE(WaitUntil([&] { return frames.Count() >= 1 && frames.Deliveries().back().index == 6; }));
    player.Stop();
    EXPECT_NEAR(player.CurrentPosition(), 0.2, 0.001);
    player.SetCurrentPosition(0.0);
    const std::size_t before = frames.Count();
    now = 20000;
    player.Run();
    ASSERT_TRUE(WaitUntil([&] { return frames.Count() > before; }));
    EXPECT_EQ(frames.Deliveries()[before].index, 0);
}

TEST_F(MoviePlayerTest, StopAndCloseWhileTheDecodeThreadRuns)
{
    // A clock that runs fast keeps the decode thread delivering when Stop or Close comes.
    Platform::SetClockForTesting([] { return now.fetch_add(7); });
    for (int round = 0; round < 20; ++round) {
        {
            std::lock_guard lock(frames.mutex);
            frames.closed = false;
        }
        ASSERT_TRUE(player.Open(Fixture(round % 2 ? "colours.dat" : "silent.dat")));
        player.SetCurrentPosition(0.0);
        player.Run();
        WaitUntil([&] { return frames.Count() > std::size_t(round); });
        if (round % 3 == 0) {
            player.Stop();
            EXPECT_FALSE(player.IsRunning());
            MarkStopped();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            player.Close();
        } else {
            player.Close();  // stops first
            MarkStopped();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        player.Close();      // twice is harmless
        EXPECT_FALSE(player.IsOpen());
        std::lock_guard lock(frames.mutex);
        EXPECT_FALSE(frames.deliveredAfterStop) << "round " << round;
    }
    // Destroying a running player stops it as well.
    auto running = std::make_unique<MoviePlayer>();
    running->SetFrameSink(&frames);
    ASSERT_TRUE(running->Open(Fixture("colours.dat")));
    running->Run();
    running.reset();
}

TEST_F(MoviePlayerTest, SoundIsHandedOverAsSixteenBitPcmAtTheVolume)
{
    ASSERT_TRUE(player.Open(Fixture("colours.dat")));
    ASSERT_TRUE(player.SetVolume(-1200));
    EXPECT_FALSE(player.SetVolume(1));
    EXPECT_FALSE(player.SetVolume(-10001));
    EXPECT_EQ(player.Volume(), -1200);
    EXPECT_EQ(sound.volumes.back(), -1200);
    player.Run();
    ClockAtFrame(FrameCount + 30);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    player.Stop();
    // All of the track: 12 frames at 30 fps of 44.1 kHz, give or take one coded block.
    EXPECT_NEAR(double(sound.Frames()), FrameCount * 44100.0 / Fps, 1152 * 2);
    EXPECT_GT(sound.peak, 5000);
    EXPECT_LT(sound.peak, 11000);
}

TEST_F(MoviePlayerTest, SilentVolumeWritesNoSound)
{
    ASSERT_TRUE(player.Open(Fixture("colours.dat")));
    ASSERT_TRUE(player.SetVolume(-10000));
    player.Run();
    ClockAtFrame(FrameCount + 30);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    EXPECT_EQ(sound.Frames(), 0);
}

TEST_F(MoviePlayerTest, MovieWithoutSoundNeverTouchesTheAudioSink)
{
    ASSERT_TRUE(player.Open(Fixture("silent.dat")));
    EXPECT_FALSE(player.HasAudio());
    player.SetVolume(-1200);
    player.Run();
    ClockAtFrame(FrameCount + 30);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    EXPECT_EQ(sound.begins, 0);
    EXPECT_EQ(sound.Frames(), 0);
    EXPECT_TRUE(sound.volumes.empty());
    EXPECT_EQ(frames.Deliveries().back().index, FrameCount - 1);
}

TEST_F(MoviePlayerTest, MovieWithoutPicturesEndsWhenItsSoundHasPlayed)
{
    ASSERT_TRUE(player.Open(Fixture("soundonly.dat")));
    EXPECT_FALSE(player.HasVideo());
    EXPECT_TRUE(player.HasAudio());
    player.Run();
    now = 5000 + 200;
    ASSERT_TRUE(WaitUntil([&] { return sound.Frames() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(player.EndOfStream()) << "ended while its sound still plays";
    now = 5000 + 600;
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    EXPECT_NEAR(double(sound.Frames()), FrameCount * 44100.0 / Fps, 1152 * 2);
    EXPECT_EQ(frames.Count(), 0u);
}

TEST_F(MoviePlayerTest, FileThatCannotBePlayedEndsAsIfFinished)
{
    for (const std::string& path : {Fixture("notmovie.dat"), Fixture("missing.dat")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(player.Open(path));
        EXPECT_FALSE(player.IsOpen());
        EXPECT_TRUE(player.EndOfStream());
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_EQ(log.Lines().back(), "ムービーファイルの読み込みに失敗しました。(" + path + ")");
        player.Run();  // nothing to run
        EXPECT_FALSE(player.IsRunning());
        player.SetCurrentPosition(0.0);
        EXPECT_TRUE(player.EndOfStream());
        player.Stop();
        player.Close();
    }
    EXPECT_EQ(frames.Count(), 0u);
}

TEST_F(MoviePlayerTest, DamagedMovieEndsAndNeverHangs)
{
    ASSERT_TRUE(player.Open(Fixture("damaged.dat")));
    player.Run();
    ClockAtFrame(FrameCount + 30);
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    player.SetCurrentPosition(0.0);  // looping a damaged movie does not hang either
    now += 2000;
    ASSERT_TRUE(WaitUntil([&] { return player.EndOfStream(); }));
    player.Close();
}

// A sound track that turns from stereo to mono midway (two movies joined end to end) keeps the form
// the movie opened with: the mono half comes out as stereo, nothing is dropped, nothing crashes.
TEST(MovieDecoder, SoundThatChangesItsChannelsMidwayIsConvertedToTheOpeningForm)
{
    std::string bytes;
    for (const int channels : {2, 1}) {
        Sample::MovieDescription part;
        part.framesPerSecond = Fps;
        part.frameCount = 15;
        part.sampleRate = 44100;
        part.channels = channels;
        part.synthesize = [channels](std::int64_t first, std::int16_t* samples, int count) {
            for (int i = 0; i < count * channels; ++i) samples[i] = std::int16_t(8000 * std::sin(0.0627 * double(first + i / channels)));
        };
        const auto path = TestSupport::MovieFolder() / "part.dat";
        std::string error;
        ASSERT_TRUE(Sample::EncodeMovie(path, part, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(TestSupport::MovieFolder() / "tomono.dat", std::ios::binary) << bytes;

    Platform::Media::MovieDecoder decoder;
    ASSERT_TRUE(decoder.Open(Fixture("tomono.dat")));
    ASSERT_EQ(decoder.Info().channels, 2);
    std::vector<std::int16_t> all;
    for (;;) {
        auto out = decoder.NextSound();
        ASSERT_NE(out.kind, Platform::Media::MovieDecoder::Output::Kind::Failed) << decoder.Reason();
        if (out.kind != Platform::Media::MovieDecoder::Output::Kind::Audio) break;
        ASSERT_EQ(out.samples.size() % 2, 0u);
        all.insert(all.end(), out.samples.begin(), out.samples.end());
    }
    EXPECT_NEAR(double(all.size() / 2), 44100.0, 1152 * 4);
    // The mono half plays on both channels.
    const std::size_t last = all.size() - 2 * 4410 * 3;
    int left = 0, right = 0;
    for (std::size_t i = last; i + 1 < all.size(); i += 2) {
        left = std::max(left, std::abs(int(all[i])));
        right = std::max(right, std::abs(int(all[i + 1])));
    }
    EXPECT_GT(left, 5000);
    EXPECT_GT(right, 5000);
}

// The device's sink, noting how far the movie has handed over its sound.
class WatchedDeviceSink : public Platform::Media::DeviceAudioSink {
public:
    using DeviceAudioSink::DeviceAudioSink;
    void BeginSound(int sampleRate, int channels) override
    {
        DeviceAudioSink::BeginSound(sampleRate, channels);
        rate_.store(sampleRate);
    }
    void WriteSound(double time, const std::int16_t* samples, int frames) override
    {
        DeviceAudioSink::WriteSound(time, samples, frames);
        std::lock_guard lock(mutex_);
        until_ = std::max(until_, time + double(frames) / rate_.load());
    }
    double WrittenUntil()
    {
        std::lock_guard lock(mutex_);
        return until_;
    }

private:
    std::atomic<int> rate_{1};
    std::mutex mutex_;
    double until_ = 0.0;
};

constexpr int StepMs = 10;
constexpr int DeviceRate = 48000;

struct Playback {
    std::vector<std::int16_t> output;  // stereo at DeviceRate, from clock 5000 on
    int endAtMs = -1;                  // the clock (after 5000) at which the stream had ended
    double soundWritten = 0.0;         // seconds of the movie handed over in all
};

// Runs `movie` (opened, with `sink` on `device`) from clock 5000 and moves the clock and the device
// together in steps of 10 ms up to `untilMs`. At every step it first waits until the player has
// caught up with the clock (the pictures due were delivered, the sound of the step was handed
// over unless the movie is silent, or all of it was, or the stream ended after all of it), so the
// result never depends on the decode thread's speed.
Playback PlayInSteps(MoviePlayer& movie, Platform::ManualAudioDevice& device, WatchedDeviceSink& sink,
                     RecordingFrameSink& frames, int fps, int pictureCount, double soundLength, int untilMs,
                     bool audible = true)
{
    Playback result;
    now = 5000;
    movie.Run();
    for (int e = 0; e <= untilMs; e += StepMs) {
        now = 5000 + std::uint32_t(e);
        const int due = std::min(pictureCount, int(std::floor(e * fps / 1000.0 + 0.015)) + 1);
        const double need = audible ? std::min(e / 1000.0 + StepMs / 1000.0, soundLength) : 0.0;
        EXPECT_TRUE(WaitUntil([&] { return frames.Count() >= std::size_t(due) && sink.WrittenUntil() >= need; }))
            << "at " << e << " ms";
        if (e / 1000.0 >= std::max(sink.WrittenUntil(), soundLength) + 0.001) {
            EXPECT_TRUE(WaitUntil([&] { return movie.EndOfStream(); })) << "at " << e << " ms";
        }
        if (result.endAtMs < 0 && movie.EndOfStream()) result.endAtMs = e;
        const std::vector<std::int16_t> out = device.Advance(StepMs);
        result.output.insert(result.output.end(), out.begin(), out.end());
    }
    result.soundWritten = sink.WrittenUntil();
    return result;
}

int PeakOf(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to)
{
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

// The sound track through the audio layer: a stream of the device, mixed at the movie's volume.
TEST_F(MoviePlayerTest, SoundPlaysThroughTheAudioDeviceAtTheMovieVolume)
{
    struct Case {
        int volume;
        double gain;
    };
    for (const Case c : {Case{0, 1.0}, Case{-1200, 0.2512}, Case{-10000, 0.0}}) {
        SCOPED_TRACE(c.volume);
        Platform::ManualAudioDevice device(DeviceRate);
        WatchedDeviceSink sink(&device);
        RecordingFrameSink pictures;
        MoviePlayer movie;
        movie.SetFrameSink(&pictures);
        movie.SetAudioSink(&sink);
        ASSERT_TRUE(movie.Open(Fixture("colours.dat")));
        ASSERT_TRUE(movie.SetVolume(c.volume));
        const Playback played =
            PlayInSteps(movie, device, sink, pictures, Fps, FrameCount, FrameCount / double(Fps), 300, c.volume > -10000);
        EXPECT_NEAR(PeakOf(played.output, 0, played.output.size()), 8000 * c.gain, 8000 * c.gain * 0.15 + 1);
        movie.Close();
    }
}

// Pictures and sound on one clock: a movie whose quiet tone turns loud at 0.5, 1.0 and 1.5 s is
// played on the manual device; the loud sound must be heard with the picture of its time, the
// tone must never drop out, and the stream must not end before its sound has been heard.
TEST_F(MoviePlayerTest, SoundIsHeardWithItsPicturesWithoutGapsAndEndsAfterIt)
{
    constexpr int SyncFps = 30, SyncFrames = 60, Rate = 44100;
    static constexpr double Markers[] = {0.5, 1.0, 1.5};
    Sample::MovieDescription description;
    description.width = 160;
    description.height = 120;
    description.framesPerSecond = SyncFps;
    description.frameCount = SyncFrames;
    description.sampleRate = Rate;
    description.channels = 2;
    description.drawFrame = [](int frame, std::uint8_t* rgb, int pitch) {
        for (int y = 0; y < 120; ++y) std::fill_n(rgb + y * pitch, 160 * 3, std::uint8_t(frame * 4));
    };
    description.synthesize = [](std::int64_t first, std::int16_t* samples, int count) {
        for (int i = 0; i < count; ++i) {
            const double t = double(first + i) / Rate;
            bool loud = false;
            for (double m : Markers) loud = loud || (t >= m && t < m + 0.1);
            const auto v = std::int16_t((loud ? 12000 : 1500) * std::sin(2 * 3.14159265 * 1000 * t));
            samples[2 * i] = samples[2 * i + 1] = v;
        }
    };
    std::string error;
    ASSERT_TRUE(Sample::EncodeMovie(TestSupport::MovieFolder() / "sync.dat", description, &error)) << error;

    Platform::ManualAudioDevice device(DeviceRate);
    WatchedDeviceSink sink(&device);
    MoviePlayer movie;  // goes before the sink it uses
    movie.SetFrameSink(&frames);
    movie.SetAudioSink(&sink);
    ASSERT_TRUE(movie.Open(Fixture("sync.dat")));
    const double length = SyncFrames / double(SyncFps);
    const Playback played = PlayInSteps(movie, device, sink, frames, SyncFps, SyncFrames, length, 2200);
    const auto atMs = [](double ms) { return std::size_t(ms * DeviceRate / 1000.0) * 2; };

    const auto got = frames.Deliveries();
    for (double m : Markers) {
        SCOPED_TRACE(m);
        const auto picture =
            std::find_if(got.begin(), got.end(), [m](const Delivery& d) { return std::abs(d.time - m) < 0.002; });
        ASSERT_NE(picture, got.end());
        const double shownMs = picture->clock - 5000.0;
        std::size_t onset = atMs(m * 1000 - 200);
        while (onset < played.output.size() && std::abs(int(played.output[onset])) < 6000) onset += 2;
        ASSERT_LT(onset, played.output.size()) << "the loud sound never came";
        const double heardMs = double(onset / 2) * 1000.0 / DeviceRate;
        EXPECT_LE(std::abs(heardMs - shownMs), 20.0) << "picture at " << shownMs << " ms, sound at " << heardMs << " ms";
    }
    // No drop-out: every 5 ms of the track carries the tone, from the very start.
    for (double ms = 0; ms + 5 <= length * 1000; ms += 5)
        ASSERT_GE(PeakOf(played.output, atMs(ms), atMs(ms + 5)), 1000) << "gap at " << ms << " ms";
    // The stream ended only once its sound had been heard, and nothing was left to play then.
    EXPECT_GE(played.soundWritten, length);
    ASSERT_GE(played.endAtMs, 0);
    EXPECT_GE(played.endAtMs, played.soundWritten * 1000 - 1);
    EXPECT_EQ(PeakOf(played.output, atMs(played.endAtMs), played.output.size()), 0);
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
