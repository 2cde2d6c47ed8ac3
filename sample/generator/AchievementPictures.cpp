// The achievement popups' pictures: Texture/Adv/<achivement>.png for the rows of the game
// database's special_subscenario_item that name one. Each is a 296 x 64 banner: a dark gradient
// panel with a gold frame and a star, drawn here pixel by pixel.

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Generator.h"
#include "platform/image/Png.h"

namespace {

constexpr int Width = 296;
constexpr int Height = 64;

std::uint32_t Argb(int a, int r, int g, int b)
{
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Whether (x, y) lies inside a five-pointed star centred at (cx, cy).
bool InStar(double x, double y, double cx, double cy, double outer, double inner)
{
    const double pi = 3.14159265358979323846;
    double px[10], py[10];
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double angle = -pi / 2 + i * pi / 5;
        px[i] = cx + r * std::cos(angle);
        py[i] = cy + r * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) inside = !inside;
    }
    return inside;
}

std::string Banner(int hue)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            std::uint32_t c;
            const bool frame = x < 3 || y < 3 || x >= Width - 3 || y >= Height - 3;
            if (frame) {
                c = Argb(255, 224, 184, 72);
            } else if (InStar(x + 0.5, y + 0.5, 32, 33, 22, 9)) {
                c = Argb(255, 255, 214, 96);
            } else {
                const int shade = 40 + y;
                c = Argb(224, shade / 2 + hue, shade / 2, shade);
            }
            pixels[static_cast<std::size_t>(y) * Width + x] = c;
        }
    }
    std::string bytes;
    if (!Platform::Image::EncodePng(pixels.data(), Width, Height, Width * 4, true, &bytes))
        throw std::runtime_error("cannot encode an achievement picture");
    return bytes;
}

}  // namespace

SAMPLE_STEP(40, "achievement pictures")
{
    const auto folder = game.ResourceFolder() / "Texture" / "Adv";
    game.WriteFile(folder / "achievement01.png", Banner(0));
    game.WriteFile(folder / "achievement02.png", Banner(40));
}
