#pragma once

// Variables the program sets for its own libraries (a GL driver's settings) are not the player's:
// a program it starts (the browser behind a link) gets the environment the program was started
// with.

#include <string>
#include <vector>

namespace Platform {

// Sets `name` for this process's own use, remembering the value the program was started with (or
// that it had none). With `overwrite` false a value already set stands, as setenv does.
void SetOwnEnvironmentVariable(const char* name, const char* value, bool overwrite);

// The environment for a child: the current one, with every variable set through
// SetOwnEnvironmentVariable back at its starting value or left out where there was none. Entries
// are "NAME=value".
std::vector<std::string> StartEnvironment();

}  // namespace Platform
