// The sample game's sounds: music, effects and voices synthesised here and encoded to Ogg Vorbis
// into Resource/Sound/{BGM,SE,Voice}. Names match the settings (music loop table, effect names)
// and the character voice switches of the save database ("say", "aka", "mob", anything else is
// "Other"). Short and at a low quality so the build stays fast.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Generator.h"
#include "OggEncoder.h"
#include "SampleVoices.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr float Quality = 0.0f;

struct Pcm {
    int channels;
    int rate;
    std::vector<float> samples;  // interleaved, -1..1

    Pcm(int c, int r, double seconds)
        : channels(c), rate(r), samples(static_cast<std::size_t>(seconds * r) * static_cast<std::size_t>(c), 0.0f)
    {
    }
    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    void Add(std::size_t frame, int channel, double value)
    {
        samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] +=
            static_cast<float>(value);
    }

    std::vector<std::int16_t> ToInt16() const
    {
        std::vector<std::int16_t> out(samples.size());
        std::transform(samples.begin(), samples.end(), out.begin(), [](float v) {
            return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        });
        return out;
    }
};

double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A soft plucked tone: a few harmonics under an exponential decay.
void AddNote(Pcm& pcm, double start, double length, int note, double level, double pan)
{
    const double f = Midi(note);
    const auto first = static_cast<std::size_t>(start * pcm.rate);
    const auto count = static_cast<std::size_t>(length * pcm.rate);
    for (std::size_t i = 0; i < count && first + i < pcm.Frames(); ++i) {
        const double t = static_cast<double>(i) / pcm.rate;
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (length - t) / 0.05);
        const double envelope = attack * std::max(0.0, release) * std::exp(-2.5 * t / length);
        const double v = level * envelope *
                         (std::sin(2 * Pi * f * t) + 0.3 * std::sin(4 * Pi * f * t) + 0.1 * std::sin(6 * Pi * f * t));
        if (pcm.channels == 1) {
            pcm.Add(first + i, 0, v);
        } else {
            pcm.Add(first + i, 0, v * (1.0 - pan));
            pcm.Add(first + i, 1, v * (1.0 + pan));
        }
    }
}

// Chords and a melody on a steady beat; the last bar leads back to the first so it loops.
Pcm Music(int channels, int rate, int bars, double beat, const std::vector<int>& roots, const std::vector<int>& melody)
{
    Pcm pcm(channels, rate, bars * 4 * beat);
    for (int bar = 0; bar < bars; ++bar) {
        const int root = roots[static_cast<std::size_t>(bar) % roots.size()];
        for (int beatIndex = 0; beatIndex < 4; ++beatIndex) {
            const double at = (bar * 4 + beatIndex) * beat;
            for (int interval : {0, 4, 7}) AddNote(pcm, at, beat * 0.95, root + interval, 0.08, -0.3);
            AddNote(pcm, at, beat * 0.9, root - 12, 0.12, 0.0);
            const int step = bar * 4 + beatIndex;
            AddNote(pcm, at, beat * 0.8, melody[static_cast<std::size_t>(step) % melody.size()], 0.15, 0.3);
        }
    }
    return pcm;
}

// A sweep from one frequency to another with a short fade at both ends.
Pcm Sweep(int rate, double seconds, double from, double to, double level)
{
    Pcm pcm(1, rate, seconds);
    double phase = 0;
    for (std::size_t i = 0; i < pcm.Frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double f = from + (to - from) * t / seconds;
        phase += 2 * Pi * f / rate;
        const double envelope = std::min({1.0, t / 0.005, (seconds - t) / 0.03});
        pcm.Add(i, 0, level * envelope * std::sin(phase));
    }
    return pcm;
}

// Soft low-passed noise: it has no tone whose phase a loop could break, so it loops without a click.
Pcm Rain(int rate, double seconds)
{
    Pcm pcm(1, rate, seconds);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double low = 0;
    for (std::size_t i = 0; i < pcm.Frames(); ++i) {
        low = low * 0.8 + noise(random) * 0.2;
        pcm.Add(i, 0, 0.25 * low);
    }
    return pcm;
}

// A speaking voice: a buzzing glottal tone shaped by two moving formants, in syllables of
// 120 to 260 ms with short pauses, each rising and falling in loudness, so a mouth following
// the level opens and closes as if the line were spoken.
Pcm Voice(int rate, double seconds, double pitch, unsigned seed)
{
    Pcm pcm(1, rate, seconds);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> syllableLength(0.12, 0.26);
    std::uniform_real_distribution<double> pauseLength(0.03, 0.12);
    std::uniform_real_distribution<double> loudness(0.45, 1.0);
    std::uniform_real_distribution<double> formant(500.0, 1800.0);
    double t0 = 0.1;
    double phase = 0;
    while (t0 < seconds - 0.3) {
        const double length = syllableLength(random);
        const double peak = loudness(random);
        const double f1 = formant(random);
        const double f2 = f1 * 1.8;
        const auto first = static_cast<std::size_t>(t0 * rate);
        const auto count = static_cast<std::size_t>(length * rate);
        for (std::size_t i = 0; i < count && first + i < pcm.Frames(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double envelope = peak * std::sin(Pi * t / length);
            const double f0 = pitch * (1.0 + 0.08 * std::sin(2 * Pi * 3.0 * (t0 + t)));
            phase += 2 * Pi * f0 / rate;
            // Harmonics of the glottal tone, weighted by their distance to the formants.
            double v = 0;
            for (int h = 1; h <= 12; ++h) {
                const double fh = f0 * h;
                const double weight = std::exp(-std::pow((fh - f1) / 300.0, 2)) +
                                      0.6 * std::exp(-std::pow((fh - f2) / 400.0, 2)) + 0.5 / h;
                v += weight * std::sin(phase * h);
            }
            pcm.Add(first + i, 0, 0.18 * envelope * v);
        }
        t0 += length + pauseLength(random);
    }
    return pcm;
}

void WriteSound(const Sample::Game& game, const char* folder, const char* name, const Pcm& pcm)
{
    game.WriteFile(game.ResourceFolder() / "Sound" / folder / (std::string(name) + ".ogg"),
                   Sample::EncodeOggVorbis(pcm.ToInt16(), pcm.channels, pcm.rate, Quality));
}

}  // namespace

void Sample::WriteSpokenLine(const Game& game, const std::string& name, double seconds, double pitch, unsigned seed)
{
    WriteSound(game, "Voice", name.c_str(), Voice(22050, seconds, pitch, seed));
}

SAMPLE_STEP(30, "sounds")
{
    // Music: two looping titles at different rates, and an ending with a loop end (plays once).
    WriteSound(game, "BGM", "BGM06", Music(2, 44100, 4, 0.4, {60, 57, 53, 55}, {72, 74, 76, 79, 76, 74, 72, 71}));
    WriteSound(game, "BGM", "BGM16", Music(2, 22050, 4, 0.3, {62, 59, 55, 57}, {74, 69, 71, 74, 78, 76, 74, 73}));
    WriteSound(game, "BGM", "BGM_ending", Music(2, 44100, 2, 0.5, {60, 65}, {79, 77, 76, 72}));

    // Effects of the settings, and a loopable one.
    WriteSound(game, "SE", "SE_click", Sweep(44100, 0.08, 1800, 1200, 0.5));
    WriteSound(game, "SE", "SE_open", Sweep(22050, 0.3, 400, 900, 0.4));
    WriteSound(game, "SE", "SE_close", Sweep(22050, 0.3, 900, 400, 0.4));
    WriteSound(game, "SE", "SE_exchange", Sweep(22050, 0.5, 300, 1500, 0.35));
    WriteSound(game, "SE", "SE_rain", Rain(22050, 2.0));

    // Voices of the switchable characters and one of nobody listed ("Other").
    WriteSound(game, "Voice", "say_0001", Voice(22050, 2.0, 230, 1));
    WriteSound(game, "Voice", "say_0002", Voice(22050, 1.4, 240, 2));
    WriteSound(game, "Voice", "aka_0001", Voice(22050, 1.8, 190, 3));
    WriteSound(game, "Voice", "mob_0001", Voice(22050, 1.2, 140, 4));
    WriteSound(game, "Voice", "nar_0001", Voice(22050, 1.5, 120, 5));

    // The title's spoken lines: per character (in the order of their codes) a greeting and one
    // answer to each of the start, load, configuration and extras buttons ("QOR_SYS_00010" ...).
    const char* codes[11] = {"QOR", "TSQ", "PLV", "ULB", "VNH", "MVK", "CDL", "ZLM", "DRX", "FNW", "OSK"};
    for (int character = 0; character < 11; ++character) {
        for (int line = 1; line <= 5; ++line) {
            const std::string name = std::string(codes[character]) + "_SYS_000" + std::to_string(line) + "0";
            WriteSound(game, "Voice", name.c_str(),
                       Voice(22050, 0.5 + 0.1 * line, 150 + 12 * character, static_cast<unsigned>(100 + 10 * character + line)));
        }
    }
}
