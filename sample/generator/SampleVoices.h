#pragma once

// Spoken lines synthesised for the sample game: a buzzing voice in syllables whose loudness rises
// and falls, so that a mouth following its level moves as if the line were spoken.

#include <string>

#include "Generator.h"

namespace Sample {

// Writes Resource/Sound/Voice/<name>.ogg: `seconds` long at `pitch` Hz; `seed` varies the syllables.
void WriteSpokenLine(const Game& game, const std::string& name, double seconds, double pitch, unsigned seed);

}  // namespace Sample
