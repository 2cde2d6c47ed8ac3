// Mixing cost per second of output, and decoding speed of a long music file.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "OggEncoder.h"
#include "audio/Sound.h"
#include "platform/audio/AudioDevice.h"

namespace {

// Mixes one second of 48 kHz stereo output from `n` looping 44.1 kHz stereo sounds (resampled),
// each at its own volume.
void BM_MixOneSecond(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Platform::ManualAudioDevice device(48000);
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    std::vector<std::shared_ptr<Platform::SoundBuffer>> buffers;
    const std::uint32_t frames = 44100 * 5;
    std::vector<std::int16_t> pcm(frames * 2);
    for (auto& s : pcm) s = static_cast<std::int16_t>(sample(random));
    for (int i = 0; i < count; ++i) {
        auto buffer = device.CreateSoundBuffer(Platform::PcmFormat{2, 44100}, frames * 4);
        buffer->Write(0, pcm.data(), frames * 4);
        buffer->SetVolume(-100 * i);
        buffer->Play(true);
        buffers.push_back(buffer);
    }
    std::vector<std::int16_t> out(48000 * 2);
    for (auto _ : state) {
        device.Mix(out.data(), 48000, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["sounds"] = count;
    state.SetLabel("per second of output");
}
BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

// A movie's sound: one second of 44.1 kHz stereo handed to a stream in blocks of 1152 frames with
// their times, then mixed on the clock into 48 kHz output.
void BM_MixMovieStreamOneSecond(benchmark::State& state)
{
    Platform::ManualAudioDevice device(48000);
    auto stream = device.CreateStream(Platform::PcmFormat{2, 44100});
    std::mt19937 random(3);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    std::vector<std::int16_t> block(1152 * 2);
    for (auto& s : block) s = static_cast<std::int16_t>(sample(random));
    std::vector<std::int16_t> out(48000 * 2);
    std::uint32_t clock = 0;
    for (auto _ : state) {
        stream->Flush();
        stream->Start(clock, 0.0);
        for (int i = 0; i * 1152 < 44100 + 1152; ++i) stream->Push(block.data(), 1152, i * 1152 / 44100.0);
        device.Mix(out.data(), 48000, clock);
        benchmark::DoNotOptimize(out.data());
        clock += 1000;
    }
    state.SetLabel("per second of output");
}
BENCHMARK(BM_MixMovieStreamOneSecond)->Unit(benchmark::kMillisecond);

std::filesystem::path LongMusic()
{
    static const std::filesystem::path path = [] {
        // Three minutes of 44.1 kHz stereo: a chord with a slow tremolo and some noise.
        const int rate = 44100;
        const std::size_t frames = static_cast<std::size_t>(rate) * 180;
        std::vector<std::int16_t> pcm(frames * 2);
        std::mt19937 random(2);
        std::uniform_real_distribution<double> noise(-1.0, 1.0);
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const double v = 0.2 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                                    std::sin(2 * M_PI * 329.6 * t)) *
                                 (0.7 + 0.3 * std::sin(2 * M_PI * 0.5 * t)) +
                             0.02 * noise(random);
            pcm[2 * i] = pcm[2 * i + 1] = static_cast<std::int16_t>(v * 20000);
        }
        auto file = std::filesystem::temp_directory_path() / "zandrel-bench-three-minutes.ogg";
        std::ofstream(file, std::ios::binary) << Sample::EncodeOggVorbis(pcm, 2, rate, 0.3f);
        return file;
    }();
    return path;
}

// Opens the file and waits until its worker has decoded all of it.
void BM_DecodeThreeMinuteMusic(benchmark::State& state)
{
    const std::string path = LongMusic().string();
    Platform::ManualAudioDevice device(44100);
    for (auto _ : state) {
        Audio::Sound sound(Audio::SoundTypeBgm);
        if (!sound.Open(device, path, 0, 0)) {
            state.SkipWithError("open failed");
            break;
        }
        while (sound.DecodedBytes() < sound.Buffer()->SizeBytes()) std::this_thread::yield();
    }
    state.counters["seconds_of_sound"] = 180;
}
BENCHMARK(BM_DecodeThreeMinuteMusic)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
