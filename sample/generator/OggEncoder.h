#pragma once

// Ogg Vorbis encoding of synthesised sound, for the sample game and for test fixtures.

#include <cstdint>
#include <string>
#include <vector>

namespace Sample {

// Interleaved 16-bit PCM (1 or 2 channels) to a complete Ogg Vorbis file; `quality` is the VBR
// quality from -0.1 (smallest) to 1.0. Throws std::runtime_error when the encoder refuses.
std::string EncodeOggVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, float quality);

}  // namespace Sample
