#pragma once

// Small movies made on the fly for the movie tests, in a folder of the test process's own (CTest
// runs the cases of one program side by side). Every picture of a fixture movie has a top half
// whose red tells the picture's index and a blue bottom half.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "movie/MovieEncoder.h"

namespace TestSupport {

constexpr int MovieFps = 30;
constexpr int MovieFrames = 12;

inline int TopRed(int frame) { return 10 + 20 * frame; }
inline int FrameFromRed(int red) { return int(std::lround((red - 10) / 20.0)); }

inline std::filesystem::path MovieFolder()
{
    static const std::filesystem::path folder = [] {
        std::random_device random;
        char name[32];
        std::snprintf(name, sizeof name, "%08x%08x", random(), random());
        return std::filesystem::path(ZANDREL_BINARY_DIR) / "test-movies" / name;
    }();
    return folder;
}

inline std::string MoviePath(const char* name) { return (MovieFolder() / name).string(); }

// MovieFrames pictures at MovieFps; with sound: a 440 Hz tone of amplitude 8000 on both channels.
inline void MakeMovie(const std::string& name, int width, int height, bool withSound)
{
    Sample::MovieDescription movie;
    movie.width = width;
    movie.height = height;
    movie.framesPerSecond = MovieFps;
    movie.frameCount = MovieFrames;
    movie.quality = 2;
    movie.sampleRate = withSound ? 44100 : 0;
    movie.channels = 2;
    movie.drawFrame = [width, height](int frame, std::uint8_t* rgb, int pitch) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = rgb + y * pitch + x * 3;
                const bool top = y < height / 2;
                p[0] = std::uint8_t(top ? TopRed(frame) : 40);
                p[1] = 40;
                p[2] = std::uint8_t(top ? 40 : 220);
            }
        }
    };
    movie.synthesize = [](std::int64_t first, std::int16_t* samples, int count) {
        for (int i = 0; i < count; ++i) {
            const auto v = std::int16_t(8000 * std::sin(2 * 3.14159265 * 440 * double(first + i) / 44100));
            samples[2 * i] = samples[2 * i + 1] = v;
        }
    };
    std::string error;
    ASSERT_TRUE(Sample::EncodeMovie(MovieFolder() / name, movie, &error)) << error;
}

// The same length of the same tone with no pictures at all.
inline void MakeSoundOnlyMovie(const std::string& name)
{
    Sample::MovieDescription movie;
    movie.framesPerSecond = MovieFps;
    movie.frameCount = MovieFrames;
    movie.sampleRate = 44100;
    movie.channels = 2;
    movie.synthesize = [](std::int64_t first, std::int16_t* samples, int count) {
        for (int i = 0; i < count; ++i) samples[2 * i] = samples[2 * i + 1] = std::int16_t(8000 * std::sin(0.0627 * double(first + i)));
    };
    std::string error;
    ASSERT_TRUE(Sample::EncodeMovie(MovieFolder() / name, movie, &error)) << error;
}

inline void RemoveMovies()
{
    if (std::getenv("KEEP_MOVIES")) return;
    std::error_code ignored;
    std::filesystem::remove_all(MovieFolder(), ignored);
}

// Waits for something the decode thread brings about; the limit only guards against a hang.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace TestSupport
