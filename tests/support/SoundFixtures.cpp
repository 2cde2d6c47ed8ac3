/*
 * Builds test audio. Tone synthesizes interleaved 16-bit sine samples. WriteOgg encodes them to
 * Ogg Vorbis at quality 0.1 and writes the bytes to disk. TempFolder gives each test process its
 * own emptied folder to write them into. Tone's output is meant to be passed to WriteOgg with the
 * same channel count and rate.
 */
#include "support/SoundFixtures.h"

#include <random>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "OggEncoder.h"

namespace AudioTest {

std::vector<std::int16_t> Tone(int channels, int rate, double seconds, double frequency, int amplitude)
{
    // The frame count truncates toward zero; for example, 0.5 s at 44100 Hz gives 22050 frames,
    // and each frame holds one sample per channel.
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase depends only on the frame index, so every channel of a frame gets the same
        // rounded value.
        const double v = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c) samples.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    return samples;
}

std::filesystem::path WriteOgg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                               int channels, int rate)
{
    std::filesystem::create_directories(path.parent_path());
    const std::string bytes = Sample::EncodeOggVorbis(samples, channels, rate, 0.1f);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so a failed open and a short write both throw.
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path;
}

std::filesystem::path TempFolder(const std::string& name)
{
    // One folder per process: CTest runs the tests of one suite as parallel processes, each of
    // which writes its own fixtures.
    static const std::string unique = std::to_string(std::random_device{}()) + "-" +
                                      std::to_string(std::hash<std::string>{}(ZANDREL_BINARY_DIR));
    auto folder = std::filesystem::temp_directory_path() / ("zandrel-" + name + "-" + unique);
    // `unique` is fixed for the whole process, so a second call with the same name returns the
    // same folder and wipes what the first call left in it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace AudioTest
