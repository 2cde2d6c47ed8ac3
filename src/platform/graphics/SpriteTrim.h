#pragma once

// Sprites are mostly transparent texels, and blending a texel of alpha 0 leaves the target as it
// was; a software rasterizer still pays for each such pixel. A picture's block coverage says, per
// 8 x 8 texel block, which of its columns and rows hold a texel that shows, so that a quad showing
// the picture texel for pixel can be cut down to the rectangles of texels that show.

#include <cstdint>
#include <vector>

#include "platform/graphics/Device.h"

namespace Platform::Graphics {

struct BlockCoverage {
    static constexpr int kBlock = 8;
    // Per block, row by row: bit i of columns is column i of the block, bit i of rows is row i,
    // set when it holds a texel with alpha above 0 (0: the block is empty).
    std::vector<std::uint8_t> columns, rows;
    int blocksX = 0, blocksY = 0;
    bool opaque = false;  // every alpha 255
    std::uint64_t version = 0;  // of the picture scanned (0: not known)
};

// Works out the coverage of an A8R8G8B8 picture (rows `pitch` bytes apart). With `changed` (the
// texels changed since the scanned version, when only those changed) and coverage of the same
// size, only the blocks it reaches are scanned again. `version` is the picture's new version.
void ScanCoverage(const std::uint8_t* bits, int pitch, int width, int height, const TexelRect* changed,
                  std::uint64_t version, BlockCoverage& coverage);

// A rectangle of texels that show, in texel units; u1 and v1 exclusive.
struct TexelSpan {
    float u0, v0, u1, v1;
    bool operator==(const TexelSpan&) const = default;
};

// The rectangles of the texels that show inside the texel span [uLow, uHigh) x [vLow, vHigh):
// rectangles of non-empty blocks (runs along each block row, each joined to the part of the row
// above that spans the same blocks), each shrunk to its visible texels and kept inside the span.
// `out` is cleared first.
void VisibleSpans(const BlockCoverage& coverage, float uLow, float uHigh, float vLow, float vHigh,
                  std::vector<TexelSpan>& out);

}  // namespace Platform::Graphics
