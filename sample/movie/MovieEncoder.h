#pragma once

// Writes short movies with FFmpeg's own encoders: MPEG-1 video and MPEG audio layer II in an
// MPEG-1 system stream, the kind of file the engine plays from Resource/Movie. Used by the
// sample-game generator, by the tests (fixtures made on the fly) and by the benchmarks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace Sample {

struct MovieDescription {
    int width = 320;
    int height = 240;
    int framesPerSecond = 30;
    int frameCount = 30;
    // Quantiser 1 (best) to 31; small values keep flat colours close to what was drawn.
    int quality = 3;
    int maxBFrames = 2;
    // 0: no sound track.
    int sampleRate = 44100;
    int channels = 2;
    // Fills one picture: `rgb` holds height rows of width pixels R, G, B, top row first. Without
    // it the movie has sound only, frameCount / framesPerSecond seconds of it.
    std::function<void(int frame, std::uint8_t* rgb, int pitch)> drawFrame;
    // Fills `count` interleaved 16-bit frames of sound starting at sample frame `first`.
    std::function<void(std::int64_t first, std::int16_t* samples, int count)> synthesize;
};

// Returns false with a reason in `error` when the movie cannot be written.
bool EncodeMovie(const std::filesystem::path& path, const MovieDescription& movie, std::string* error);

}  // namespace Sample
