// The story stage's own content: the looping sea movie shown as a moving background. The
// characters, still backgrounds, event pictures and the petal accessory it plays with are the
// display objects' step's.

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Generator.h"
#include "movie/MovieEncoder.h"

namespace {

constexpr int Width = 320;
constexpr int Height = 180;

// Sky over a sea whose bands of waves roll to the left; the last frame meets the first.
void DrawSea(int frame, std::uint8_t* rgb, int pitch)
{
    const double phase = frame / 48.0 * 2.0 * 3.14159265358979323846;
    for (int y = 0; y < Height; ++y) {
        std::uint8_t* p = rgb + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < Width; ++x, p += 3) {
            if (y < Height / 2) {
                p[0] = static_cast<std::uint8_t>(150 + y / 2);
                p[1] = static_cast<std::uint8_t>(200 + y / 4);
                p[2] = 250;
                continue;
            }
            const double wave = std::sin(x / 14.0 + y / 5.0 + phase) * 0.5 + 0.5;
            p[0] = static_cast<std::uint8_t>(20 + 40 * wave);
            p[1] = static_cast<std::uint8_t>(80 + 60 * wave);
            p[2] = static_cast<std::uint8_t>(150 + 70 * wave);
        }
    }
}

void Silence(std::int64_t, std::int16_t* samples, int count)
{
    for (int i = 0; i < count; ++i) samples[i] = 0;
}

}  // namespace

SAMPLE_STEP(61, "stage movie")
{
    Sample::MovieDescription movie;
    movie.width = Width;
    movie.height = Height;
    movie.framesPerSecond = 24;
    movie.frameCount = 48;
    movie.quality = 6;
    movie.sampleRate = 22050;
    movie.channels = 1;
    movie.drawFrame = DrawSea;
    movie.synthesize = Silence;
    std::string error;
    if (!Sample::EncodeMovie(game.ResourceFolder() / "Movie" / "sea.dat", movie, &error))
        throw std::runtime_error("stage movie: " + error);
}
