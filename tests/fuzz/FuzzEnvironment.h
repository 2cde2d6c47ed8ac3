#pragma once

// What the readers need around them, made once per process: the debug log, a file manager over
// a private game folder, the settings, the drawing device on the recording adapter (no GPU) and
// the board manager. Readers that take a path get the input through a file in that folder.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

// Makes the managers on first use; they live until the process ends.
void UseEnvironment();

// Writes the input to `relative` (with '/') under the game's Resource folder and returns the
// engine's name for it (the Resource folder + the path with '\\').
std::string WriteResource(const std::string& relative, const std::uint8_t* data, std::size_t size);
// The same file's path on disk.
std::string DiskPath(const std::string& relative);

}  // namespace Fuzz
