#pragma once

// Where the sound system's files and settings come from: the folders, the archives, the music
// settings. Kept in one place so the rest of the sound code does not depend on how they are kept.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Audio::Resources {

// Whether resources come from the archives (the setting "pack" is not 0).
bool Packed();
// The whole archived file at that disk path; none when it is not in an archive.
std::optional<std::vector<std::uint8_t>> ReadPacked(const std::string& path);
// The file on disk that a Windows-style name means; empty when there is none.
std::string DiskPath(const std::string& path);
// The sound folder, ending in a backslash.
std::string SoundFolder();
// The first music setting of that name gives the loop points; 0 and 0 otherwise.
void MusicLoopPoints(const std::string& name, std::uint32_t& loopStart, std::uint32_t& loopEnd);

// Tests set what they need without the file and settings managers; unset members fall back to
// the managers. An empty Overrides restores the managers for everything.
struct Overrides {
    std::optional<std::string> soundFolder;
    std::optional<bool> packed;
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string&)> readPacked;
    std::function<void(const std::string&, std::uint32_t&, std::uint32_t&)> musicLoopPoints;
};
void SetOverridesForTesting(Overrides overrides);

}  // namespace Audio::Resources
