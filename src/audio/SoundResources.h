#pragma once

// Where the sound system's folder and music settings come from. (Files themselves are read
// through io's resource reader, archives or disk.)

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Audio::Resources {

// The sound folder, ending in a backslash.
std::string SoundFolder();
// The first music setting of that name gives the loop points; 0 and 0 otherwise.
void MusicLoopPoints(const std::string& name, std::uint32_t& loopStart, std::uint32_t& loopEnd);

// Tests set what they need without the file and settings managers; unset members fall back to
// the managers. An empty Overrides restores the managers for everything.
struct Overrides {
    std::optional<std::string> soundFolder;
    std::function<void(const std::string&, std::uint32_t&, std::uint32_t&)> musicLoopPoints;
};
void SetOverridesForTesting(Overrides overrides);

}  // namespace Audio::Resources
