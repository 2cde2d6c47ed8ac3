#pragma once

// Where the drawing code gets its files: from disk, or from the resource archives when the
// setting "pack" is on.

#include <string>

namespace Drawing::Resources {

// Whether images come from the archives (the setting "pack" is not 0).
bool Packed();
// The archive entry of a path; false when no archive holds it (or no archive is loaded).
bool ReadArchiveEntry(const std::string& path, std::string* bytes);
// A whole file from disk by its engine path; false when it cannot be read.
bool ReadDiskFile(const std::string& path, std::string* bytes);

// Tests and tools that run without the settings or archives give their own answers.
struct Overrides {
    int pack = -1;  // -1: ask the settings
    bool (*archive)(const std::string& path, std::string* bytes) = nullptr;
};
void SetOverridesForTesting(const Overrides& overrides);

}  // namespace Drawing::Resources
