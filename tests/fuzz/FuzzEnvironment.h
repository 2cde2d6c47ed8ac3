#pragma once

// What the readers need around them, made once per process: the debug log, a file manager over
// a private game folder, the settings, the drawing device on the recording adapter (no GPU) and
// the board manager. Readers that take a path get the input through a file in that folder.
//
// The engine's managers are singletons, so one kind of environment lives at a time: asking for
// another kind (the whole engine of FuzzEngine.h, when the replay tests run every target in one
// process) ends the one before.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

namespace Fuzz {

struct Environment {
    virtual ~Environment() = default;
};

// The live environment of `kind`, made by `make` when another kind (or none) lives now; it stays
// until another kind is asked for or the process ends.
Environment& UseEnvironmentOf(const std::type_info& kind, std::unique_ptr<Environment> (*make)());

// Makes the managers on first use.
void UseEnvironment();

// Writes the input to `relative` (with '/') under the game's Resource folder and returns the
// engine's name for it (the Resource folder + the path with '\\').
std::string WriteResource(const std::string& relative, const std::uint8_t* data, std::size_t size);
// The same file's path on disk.
std::string DiskPath(const std::string& relative);

}  // namespace Fuzz
