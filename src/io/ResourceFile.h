#pragma once

// The one way to read a resource file by its Windows-style name (a FileManager folder + name):
// from the archives or from disk, as the System setting "pack" says for the kind of file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace IO {

enum class ResourceKind {
    Asset,   // images, sounds, object, layout and animation files: archives when pack != 0
    Script,  // script files: archives when pack == 2
    Movie,   // movies: always disk
};

// Whether files of this kind come from the archives under the current settings.
bool ReadsFromArchives(ResourceKind kind);

// Reads the whole file. From the archives there is no fall-back to disk: a file the archives do
// not hold is missing, as for the game's shipped archives.
bool ReadResourceFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                      ResourceKind kind = ResourceKind::Asset);
bool ReadResourceFile(const std::string& path, std::string& bytes, ResourceKind kind = ResourceKind::Asset);

// Tests and tools that run without the settings or the archives give their own answers; unset
// members fall back to the managers. An empty ResourceOverrides restores them for everything.
struct ResourceOverrides {
    std::optional<int> pack;  // the setting "pack"
    // An archived file by its path (the archives' answer otherwise).
    std::function<bool(const std::string& path, std::vector<std::uint8_t>& bytes)> readArchive;
};
void SetResourceOverridesForTesting(ResourceOverrides overrides);

}  // namespace IO
