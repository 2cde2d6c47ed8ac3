#pragma once

// Builds the engine's resource archives (".kzp"): used by the sample generator for the settings
// "pack" 1 and 2, and by tests. The program itself only reads archives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Sample {

struct ArchiveEntry {
    std::string name;   // stored bytes of the name (CP932)
    std::string bytes;  // plain contents
};

// The bytes of an archive holding the entries in order: the index size, the complemented index,
// then each entry's complemented data right after the index.
std::string BuildArchive(const std::vector<ArchiveEntry>& entries);

// The name an archive stores for a file: its path relative to the resource folder, ASCII letters
// lower-cased, '/' separators, in CP932.
std::string EntryName(const std::filesystem::path& relative);

// Packs every file under resourceFolder/folder into resourceFolder/<folder lower-cased>.kzp.
// Returns the number of files packed.
std::size_t PackFolder(const std::filesystem::path& resourceFolder, const std::string& folder);

}  // namespace Sample
