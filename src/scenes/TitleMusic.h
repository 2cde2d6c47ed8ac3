#pragma once

#include <string>

namespace Utility {

// The title screen's music: "BGM16" once a script set the ending flag "HXRED判定" above 0 in this
// run, else "BGM06". The first call of a run resets the stored flag to 0 (when it exists), so the
// second title music lasts only for the rest of the run in which the flag was set.
std::string ChooseTitleBgm();

// Loads the chosen music as background music and plays it.
void PlayTitleBgm();

}  // namespace Utility
