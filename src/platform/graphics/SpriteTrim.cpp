#include "platform/graphics/SpriteTrim.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Platform::Graphics {
namespace {

constexpr int kBlock = BlockCoverage::kBlock;

// A rectangle of blocks (inclusive) with the visible columns of its first and last block column
// and the visible rows of its first and last block row.
struct Part {
    int bx0, bx1, by0, by1;
    unsigned left, right, top, bottom;
};

}  // namespace

void ScanCoverage(const std::uint8_t* bits, int pitch, int width, int height, const TexelRect* changed,
                  std::uint64_t version, BlockCoverage& data)
{
    const int blocksX = (width + kBlock - 1) / kBlock, blocksY = (height + kBlock - 1) / kBlock;
    const bool known = changed != nullptr && data.version != 0 && data.blocksX == blocksX && data.blocksY == blocksY;
    TexelRect blocks{0, 0, blocksX, blocksY};
    if (known) {
        blocks = {changed->x0 / kBlock, changed->y0 / kBlock, (changed->x1 + kBlock - 1) / kBlock,
                  (changed->y1 + kBlock - 1) / kBlock};
    } else {
        data.blocksX = blocksX;
        data.blocksY = blocksY;
        data.columns.assign(static_cast<std::size_t>(blocksX) * blocksY, 0);
        data.rows.assign(static_cast<std::size_t>(blocksX) * blocksY, 0);
    }
    // Whole texels at a time (alpha is the top byte): pictures that change every frame are
    // scanned every frame.
    std::uint32_t every = 0xFFFFFFFFu;
    for (int by = blocks.y0; by < blocks.y1; ++by) {
        const std::size_t rowStart = static_cast<std::size_t>(by) * blocksX;
        std::fill(data.columns.begin() + rowStart + blocks.x0, data.columns.begin() + rowStart + blocks.x1, 0);
        std::fill(data.rows.begin() + rowStart + blocks.x0, data.rows.begin() + rowStart + blocks.x1, 0);
    }
    const int xEnd = std::min(width, blocks.x1 * kBlock), yEnd = std::min(height, blocks.y1 * kBlock);
    for (int y = blocks.y0 * kBlock; y < yEnd; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
        const std::size_t rowStart = static_cast<std::size_t>(y / kBlock) * blocksX;
        std::uint8_t* columns = data.columns.data() + rowStart;
        std::uint8_t* rows = data.rows.data() + rowStart;
        const auto rowBit = static_cast<std::uint8_t>(1u << (y % kBlock));
        for (int bx = blocks.x0; bx < blocks.x1; ++bx) {
            const int end = std::min(xEnd, (bx + 1) * kBlock);
            unsigned shown = 0;
            for (int x = bx * kBlock; x < end; ++x) {
                std::uint32_t texel;
                std::memcpy(&texel, row + static_cast<std::size_t>(x) * 4, sizeof texel);
                shown |= static_cast<unsigned>(texel > 0x00FFFFFFu) << (x - bx * kBlock);
                every &= texel;
            }
            columns[bx] |= static_cast<std::uint8_t>(shown);
            if (shown) rows[bx] |= rowBit;
        }
    }
    // Opaque only if it was before and the rescanned part is; a picture that became opaque only
    // through a partial change is blended, which draws it the same.
    const bool scannedOpaque = (every >> 24) == 0xFFu;
    data.opaque = known ? data.opaque && scannedOpaque : scannedOpaque;
    data.version = version;
}

void VisibleSpans(const BlockCoverage& data, float uLow, float uHigh, float vLow, float vHigh,
                  std::vector<TexelSpan>& out)
{
    out.clear();
    // Kept from call to call: a frame cuts hundreds of sprites.
    static thread_local std::vector<Part> parts;
    parts.clear();
    const int bxLow = std::max(0, static_cast<int>(std::floor(uLow)) / kBlock);
    const int bxHigh = std::min(data.blocksX - 1, static_cast<int>(std::ceil(uHigh) - 1) / kBlock);
    const int byLow = std::max(0, static_cast<int>(std::floor(vLow)) / kBlock);
    const int byHigh = std::min(data.blocksY - 1, static_cast<int>(std::ceil(vHigh) - 1) / kBlock);
    for (int by = byLow; by <= byHigh; ++by) {
        const std::size_t rowStart = static_cast<std::size_t>(by) * data.blocksX;
        const std::uint8_t* columns = data.columns.data() + rowStart;
        const std::uint8_t* rows = data.rows.data() + rowStart;
        for (int bx = bxLow; bx <= bxHigh; ++bx) {
            if (!columns[bx]) continue;
            int end = bx;
            unsigned rowsOfRun = rows[bx];
            while (end < bxHigh && columns[end + 1]) rowsOfRun |= rows[++end];
            bool joined = false;
            for (Part& part : parts) {
                if (part.by1 == by - 1 && part.bx0 == bx && part.bx1 == end) {
                    part.by1 = by;
                    part.left |= columns[bx];
                    part.right |= columns[end];
                    part.bottom = rowsOfRun;
                    joined = true;
                    break;
                }
            }
            if (!joined) parts.push_back({bx, end, by, by, columns[bx], columns[end], rowsOfRun, rowsOfRun});
            bx = end;
        }
    }
    for (const Part& part : parts) {
        // From the first visible texel to past the last one, inside the span (the visible texels
        // of a block at its edge may all lie outside it).
        const float ua = std::max(uLow, static_cast<float>(part.bx0 * kBlock + std::countr_zero(part.left)));
        const float ub = std::min(uHigh, static_cast<float>(part.bx1 * kBlock + std::bit_width(part.right)));
        const float va = std::max(vLow, static_cast<float>(part.by0 * kBlock + std::countr_zero(part.top)));
        const float vb = std::min(vHigh, static_cast<float>(part.by1 * kBlock + std::bit_width(part.bottom)));
        if (ua >= ub || va >= vb) continue;
        out.push_back({ua, va, ub, vb});
    }
}

}  // namespace Platform::Graphics
