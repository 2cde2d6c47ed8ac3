#pragma once

// Ogg Vorbis files made for the sound tests, written once per test program into a temporary
// sound folder with the kinds' sub-folders.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AudioTest {

// Interleaved samples of a sine tone, `seconds` long with peak `amplitude`, the same on every channel.
std::vector<std::int16_t> Tone(int channels, int rate, double seconds, double frequency, int amplitude);

// Writes an encoded file; returns its path.
std::filesystem::path WriteOgg(const std::filesystem::path& path, const std::vector<std::int16_t>& samples,
                               int channels, int rate);

// A fresh temporary folder for one test program.
std::filesystem::path TempFolder(const std::string& name);

}  // namespace AudioTest
