#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/system/Clock.h"

namespace {

using Platform::ManualAudioDevice;
using Platform::PcmFormat;
using Platform::SoundBuffer;

// Mono 8 kHz into an 8 kHz device: one source frame per output frame, so positions are exact.
struct MonoBuffer : ::testing::Test {
    ManualAudioDevice device{8000};
    PcmFormat format{1, 8000};
    std::shared_ptr<SoundBuffer> buffer;

    void Make(std::uint32_t frames, std::int16_t value)
    {
        buffer = device.CreateSoundBuffer(format, frames * 2);
        ASSERT_NE(buffer, nullptr);
        std::vector<std::int16_t> samples(frames, value);
        ASSERT_TRUE(buffer->Write(0, samples.data(), frames * 2));
    }
};

TEST_F(MonoBuffer, OneShotPlaysToItsEndAndStopsThere)
{
    Make(4000, 1000);  // half a second
    EXPECT_FALSE(buffer->IsPlaying());
    buffer->Play(false);
    device.Advance(250);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 2000u * 2);
    auto out = device.Advance(300);
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 4000u * 2);
    // The last 50 ms after the end are silent.
    EXPECT_EQ(out[2 * 1999], 1000);
    EXPECT_EQ(out[2 * 2000], 0);
    EXPECT_EQ(out.back(), 0);
}

TEST_F(MonoBuffer, LoopingWrapsAroundAndKeepsPlaying)
{
    Make(4000, 1000);
    buffer->Play(true);
    device.Advance(750);
    EXPECT_TRUE(buffer->IsPlaying());
    EXPECT_EQ(buffer->GetCurrentPosition(), 2000u * 2);
    // Playing a playing buffer only changes the looping: it now ends at its end.
    buffer->Play(false);
    EXPECT_EQ(buffer->GetCurrentPosition(), 2000u * 2);
    device.Advance(300);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST_F(MonoBuffer, StopKeepsThePositionAndPlayResumesFromIt)
{
    Make(4000, 1000);
    buffer->Play(false);
    device.Advance(100);
    buffer->Stop();
    device.Advance(100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 800u * 2);
    buffer->Play(false);
    device.Advance(100);
    EXPECT_EQ(buffer->GetCurrentPosition(), 1600u * 2);

    EXPECT_TRUE(buffer->SetCurrentPosition(0));
    EXPECT_EQ(buffer->GetCurrentPosition(), 0u);
    EXPECT_TRUE(buffer->SetCurrentPosition(101));  // block aligned down
    EXPECT_EQ(buffer->GetCurrentPosition(), 100u);
    EXPECT_FALSE(buffer->SetCurrentPosition(8000));
    EXPECT_EQ(buffer->GetCurrentPosition(), 100u);
}

TEST_F(MonoBuffer, VolumeOutsideTheRangeIsRefused)
{
    Make(100, 0);
    EXPECT_EQ(buffer->GetVolume(), 0);
    struct Case {
        int volume;
        bool accepted;
    };
    for (const Case& c : {Case{-5000, true}, Case{-10001, false}, Case{1, false}, Case{-10000, true}, Case{0, true},
                          Case{-9900, true}}) {
        const int before = buffer->GetVolume();
        EXPECT_EQ(buffer->SetVolume(c.volume), c.accepted) << c.volume;
        EXPECT_EQ(buffer->GetVolume(), c.accepted ? c.volume : before) << c.volume;
    }
}

TEST_F(MonoBuffer, WritesPastTheEndAreDroppedAndUnwrittenBytesAreSilent)
{
    buffer = device.CreateSoundBuffer(format, 8);
    ASSERT_NE(buffer, nullptr);
    const std::int16_t first[3] = {100, 200, 300};
    EXPECT_TRUE(buffer->Write(2, first, 6));
    EXPECT_EQ(buffer->WrittenBytes(), 8u);
    EXPECT_FALSE(buffer->Write(8, first, 2));
    std::int16_t frame = -1;
    ASSERT_TRUE(buffer->ReadFrame(5, &frame));  // block aligned down
    EXPECT_EQ(frame, 200);
    EXPECT_FALSE(buffer->ReadFrame(8, &frame));

    // A decoder that has written only the first half: the rest plays as silence.
    Make(800, 0);
    std::vector<std::int16_t> half(400, 5000);
    auto partial = device.CreateSoundBuffer(format, 800 * 2);
    partial->Write(0, half.data(), 400 * 2);
    partial->Play(false);
    auto out = device.Advance(100);
    EXPECT_EQ(out[2 * 399], 5000);
    EXPECT_EQ(out[2 * 400], 0);
}

TEST(SoundDevice, RefusesFormatsAndSizesItCannotPlay)
{
    ManualAudioDevice device;
    EXPECT_EQ(device.CreateSoundBuffer(PcmFormat{3, 44100}, 1000), nullptr);
    EXPECT_EQ(device.CreateSoundBuffer(PcmFormat{0, 44100}, 1000), nullptr);
    EXPECT_EQ(device.CreateSoundBuffer(PcmFormat{2, 0}, 1000), nullptr);
    EXPECT_EQ(device.CreateSoundBuffer(PcmFormat{2, 44100}, 0), nullptr);
    EXPECT_EQ(device.CreateSoundBuffer(PcmFormat{2, 44100}, Platform::SoundBufferMaxBytes + 1), nullptr);
    EXPECT_NE(device.CreateSoundBuffer(PcmFormat{2, 44100}, 4), nullptr);
}

TEST(SoundMixer, SumsSoundsAtTheirVolumesAndClamps)
{
    ManualAudioDevice device{8000};
    auto make = [&](int channels, std::int16_t left, std::int16_t right) {
        auto buffer = device.CreateSoundBuffer(PcmFormat{channels, 8000}, 8000u * 2 * channels);
        std::vector<std::int16_t> samples;
        for (int i = 0; i < 8000; ++i) {
            samples.push_back(left);
            if (channels == 2) samples.push_back(right);
        }
        buffer->Write(0, samples.data(), static_cast<std::uint32_t>(samples.size() * 2));
        return buffer;
    };
    auto mono = make(1, 1000, 0);
    auto stereo = make(2, 2000, -4000);
    mono->Play(true);
    stereo->Play(true);
    stereo->SetVolume(-600);  // 10^(-600/2000) = 0.501
    auto out = device.Advance(10);
    const double half = std::pow(10.0, -0.3);
    EXPECT_NEAR(out[0], 1000 + 2000 * half, 1.0);
    EXPECT_NEAR(out[1], 1000 - 4000 * half, 1.0);

    mono->SetVolume(-10000);  // silent, but its cursor moves on
    out = device.Advance(10);
    EXPECT_NEAR(out[0], 2000 * half, 1.0);
    EXPECT_EQ(mono->GetCurrentPosition(), 160u * 2);

    auto loud1 = make(1, 30000, 0);
    auto loud2 = make(1, -30000, 0);
    stereo->Stop();
    mono->Stop();
    loud1->Play(false);
    out = device.Advance(10);
    EXPECT_EQ(out[0], 30000);
    loud2->Play(false);
    auto louder = make(1, 30000, 0);
    louder->Play(false);
    out = device.Advance(10);
    EXPECT_EQ(out[0], 30000);  // 30000 - 30000 + 30000
    loud2->Stop();
    out = device.Advance(10);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
}

TEST(SoundMixer, ResamplesToTheDeviceRateAndKeepsTheCursorInSourceBytes)
{
    ManualAudioDevice device{48000};
    // A 22.05 kHz stereo ramp.
    const int frames = 22050;
    auto buffer = device.CreateSoundBuffer(PcmFormat{2, 22050}, frames * 4);
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < frames; ++i) {
        ramp.push_back(static_cast<std::int16_t>(i));
        ramp.push_back(static_cast<std::int16_t>(-i));
    }
    buffer->Write(0, ramp.data(), frames * 4);
    buffer->Play(false);
    auto out = device.Advance(100);
    ASSERT_EQ(out.size(), 4800u * 2);
    EXPECT_EQ(buffer->GetCurrentPosition(), 2205u * 4);
    // Output frame k sits at source frame k * 22050 / 48000, interpolated.
    for (int k : {0, 1, 2, 100, 4799}) {
        const double at = k * 22050.0 / 48000.0;
        EXPECT_NEAR(out[2 * k], at, 1.0) << k;
        EXPECT_NEAR(out[2 * k + 1], -at, 1.0) << k;
    }
    // After a second of output exactly a second of source has played: the one-shot ended.
    device.Advance(899);
    EXPECT_TRUE(buffer->IsPlaying());
    device.Advance(1);
    EXPECT_FALSE(buffer->IsPlaying());
}

TEST(SoundMixer, ReleasedBuffersLeaveTheMix)
{
    ManualAudioDevice device{8000};
    auto buffer = device.CreateSoundBuffer(PcmFormat{1, 8000}, 800);
    std::vector<std::int16_t> samples(400, 7000);
    buffer->Write(0, samples.data(), 800);
    buffer->Play(true);
    EXPECT_EQ(device.Advance(10)[0], 7000);
    buffer.reset();
    EXPECT_EQ(device.Advance(10)[0], 0);
}

// A stream plays each block at its time on the clock: on time as written, early after silence,
// late from where the clock stands, held not at all; once playing, small unevenness in the blocks'
// times is played over. Mono 8 kHz into 8 kHz: one frame per frame.
TEST(SoundMixer, StreamsPlayTheirSoundAtItsTimeOnTheClock)
{
    struct Block {
        double time;
        int frames;
    };
    struct Span {
        int from, to;  // output frames
        std::int16_t value;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;  // block k holds the value 1000 * (k + 1)
        bool started;
        std::uint32_t startClock;  // the stream's time 0 is heard at this clock reading
        std::uint32_t mixClock;    // the clock reading at which the output is heard
        std::vector<Span> heard;   // of 800 output frames; the rest is silent
        std::size_t queuedAfter;
    };
    const Case cases[] = {
        {"on time", {{0.0, 80}}, true, 1000, 1000, {{0, 80, 1000}}, 0},
        {"early waits in silence", {{0.050, 80}}, true, 1000, 1000, {{400, 480, 1000}}, 0},
        {"a little early waits too", {{0.005, 80}}, true, 1000, 1000, {{40, 120, 1000}}, 0},
        {"late is skipped", {{-0.050, 80}}, true, 1000, 1000, {}, 0},
        {"less than a frame late plays on", {{-0.0001, 80}}, true, 1000, 1000, {{0, 80, 1000}}, 0},
        {"late plays from the clock on", {{-0.030, 400}}, true, 1000, 1000, {{0, 160, 1000}}, 0},
        {"a gap between blocks is silent", {{0.0, 80}, {0.060, 80}}, true, 1000, 1000, {{0, 80, 1000}, {480, 560, 2000}}, 0},
        {"contiguous blocks play on", {{0.0, 80}, {0.010, 80}}, true, 1000, 1000, {{0, 80, 1000}, {80, 160, 2000}}, 0},
        {"a block a little off plays on", {{0.0, 80}, {0.015, 80}}, true, 1000, 1000, {{0, 80, 1000}, {80, 160, 2000}}, 0},
        {"across the clock's wrap", {{0.010, 80}}, true, 0xFFFFFFFFu - 9, 0, {{0, 80, 1000}}, 0},
        {"held keeps its sound", {{0.0, 80}}, false, 1000, 1000, {}, 80},
    };
    std::uint32_t clock = 1000;
    Platform::SetClockForTesting([&clock] { return clock; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualAudioDevice device{8000};
        auto stream = device.CreateStream(PcmFormat{1, 8000});
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->SetVolume(10));
        std::int16_t value = 1000;
        for (const Block& block : c.blocks) {
            std::vector<std::int16_t> samples(std::size_t(block.frames), value);
            stream->Push(samples.data(), samples.size(), block.time);
            value = std::int16_t(value + 1000);
        }
        if (c.started) stream->Start(c.startClock, 0.0);
        clock = c.mixClock;
        const std::vector<std::int16_t> out = device.Advance(100);
        ASSERT_EQ(out.size(), 1600u);
        for (int i = 0; i < 800; ++i) {
            std::int16_t expected = 0;
            for (const Span& span : c.heard)
                if (i >= span.from && i < span.to) expected = span.value;
            ASSERT_EQ(out[2 * i], expected) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], expected) << "frame " << i;
        }
        EXPECT_EQ(stream->QueuedFrames(), c.queuedAfter);
    }
    Platform::SetClockForTesting({});
}

// A held stream goes on from where it stood once started again; a flush drops what it holds.
TEST(SoundMixer, HeldStreamsResumeAndFlushedStreamsForget)
{
    std::uint32_t clock = 1000;
    Platform::SetClockForTesting([&clock] { return clock; });
    ManualAudioDevice device{8000};
    auto stream = device.CreateStream(PcmFormat{1, 8000});
    std::vector<std::int16_t> samples(160, 1200);
    stream->Push(samples.data(), samples.size(), 0.0);
    stream->Start(1000, 0.0);
    EXPECT_EQ(device.Advance(10)[0], 1200);
    stream->Hold();
    clock = 1010;
    EXPECT_EQ(device.Advance(50)[0], 0);
    EXPECT_EQ(stream->QueuedFrames(), 80u);
    clock = 2000;
    stream->Start(2000, 0.010);  // resumed: the movie's 10 ms are heard now
    auto out = device.Advance(20);
    EXPECT_EQ(out[0], 1200);
    EXPECT_EQ(out[2 * 79], 1200);
    EXPECT_EQ(out[2 * 80], 0);
    stream->Push(samples.data(), samples.size(), 0.030);
    stream->Flush();
    EXPECT_EQ(stream->QueuedFrames(), 0u);
    clock = 2020;
    EXPECT_EQ(device.Advance(30)[2 * 100], 0);
    Platform::SetClockForTesting({});
}

}  // namespace

// Half a second of nothing to hear lets the device rest; a sound about to start (and any open
// stream) wakes it; a playing sound keeps it pulling.
TEST_F(MonoBuffer, TheDeviceRestsAfterHalfASecondOfSilenceAndWakesForTheNextSound)
{
    Make(8000, 1000);
    device.Advance(499);
    device.Service();
    EXPECT_TRUE(device.Pulling());
    device.Advance(1);
    device.Service();
    EXPECT_FALSE(device.Pulling());

    device.Wake();
    buffer->Play(false);
    EXPECT_TRUE(device.Pulling());
    device.Advance(900);
    device.Service();
    EXPECT_TRUE(device.Pulling()) << "still playing";
    device.Advance(100);  // the sound's last frame
    device.Advance(500);
    device.Service();
    EXPECT_FALSE(device.Pulling());

    auto stream = device.CreateStream(format);
    EXPECT_TRUE(device.Pulling());
    device.Advance(600);
    device.Service();
    EXPECT_TRUE(device.Pulling()) << "a movie's sound stream keeps it going";
}
