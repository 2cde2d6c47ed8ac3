// The cursor pictures of the sample game: Texture/UI/cursor_arrow.png, cursor_hand.png and
// cursor_ibeam.png, 32 x 32 with transparency, each with its hot spot at the top-left corner as
// the engine places it. Drawn here from small outlines, white fill with a dark edge.

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Generator.h"
#include "platform/image/Png.h"

namespace {

constexpr int Size = 32;

// Even-odd point-in-polygon test at the pixel centre.
bool Inside(const std::vector<std::pair<double, double>>& polygon, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const auto [xi, yi] = polygon[i];
        const auto [xj, yj] = polygon[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Fills the shapes white with a one-pixel dark outline around them.
std::vector<std::uint32_t> Paint(const std::vector<std::vector<std::pair<double, double>>>& shapes)
{
    auto covered = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= Size || y >= Size) return false;
        for (const auto& shape : shapes)
            if (Inside(shape, x + 0.5, y + 0.5)) return true;
        return false;
    };
    std::vector<std::uint32_t> pixels(Size * Size, 0);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            if (covered(x, y)) {
                const bool edge = !covered(x - 1, y) || !covered(x + 1, y) || !covered(x, y - 1) || !covered(x, y + 1);
                pixels[y * Size + x] = edge ? 0xFF202028u : 0xFFFFFFFFu;
            }
        }
    }
    return pixels;
}

void Write(Sample::Game& game, const char* name, const std::vector<std::uint32_t>& pixels)
{
    std::string png;
    if (!Platform::Image::EncodePng(pixels.data(), Size, Size, Size * 4, true, &png))
        throw std::runtime_error(std::string("cannot encode ") + name);
    game.WriteFile(game.ResourceFolder() / "Texture" / "UI" / name, png);
}

}  // namespace

SAMPLE_STEP(45, "cursor pictures")
{
    // The classic arrow, tip at (0, 0).
    Write(game, "cursor_arrow.png",
          Paint({{{0, 0}, {0, 22}, {5, 17}, {9, 26}, {13, 24}, {9, 16}, {16, 16}}}));
    // A pointing hand: the raised index finger's tip at the top left, palm below.
    Write(game, "cursor_hand.png",
          Paint({{{0, 0}, {6, 0}, {6, 12}, {0, 12}},
                 {{0, 11}, {20, 11}, {22, 14}, {22, 26}, {18, 31}, {4, 31}, {0, 24}}}));
    // The I-beam: a thin bar with serifs, its top-left corner at the hot spot.
    Write(game, "cursor_ibeam.png",
          Paint({{{0, 0}, {11, 0}, {11, 3}, {7, 3}, {7, 23}, {11, 23}, {11, 26}, {0, 26}, {0, 23}, {4, 23}, {4, 3}, {0, 3}}}));
}
