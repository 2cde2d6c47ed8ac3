// The pictures, frame files and sounds the screen effects name: transition covers and their mask,
// touch markers and sparkle sheets, grooming and affection pictures, the recollection frame,
// crowd silhouettes, hit sheets, sword flashes, blood, rain, smoke, sand, dash and focus lines,
// lamp glows and stars.

#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "ObjectFileWriter.h"
#include "OggEncoder.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;

constexpr double Pi = 3.14159265358979323846;

// A soft round glow: full at the centre, fading to nothing at the rim.
Canvas Glow(int size, std::uint32_t rgb)
{
    Canvas c(size, size);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            if (d >= 1.0) continue;
            const auto a = static_cast<std::uint32_t>(std::lround(255.0 * (1.0 - d) * (1.0 - d)));
            c.Set(x, y, (a << 24) | (rgb & 0xFFFFFF));
        }
    }
    return c;
}

// A four-pointed sparkle centred in a cell of the sheet.
void Sparkle(Canvas& c, int cx, int cy, double size, std::uint32_t color)
{
    c.Line(cx - size, cy, cx + size, cy, 3, color);
    c.Line(cx, cy - size, cx, cy + size, 3, color);
    c.Ellipse(cx, cy, size / 3, size / 3, 0xFFFFFFFFu);
}

Canvas SparkleSheet(std::uint32_t color)
{
    Canvas c(448, 128);
    const int cells[12][2] = {{0, 0},   {64, 0},   {128, 0},  {192, 0},  {256, 0},  {320, 0},
                              {384, 0}, {0, 64},   {64, 64},  {128, 64}, {192, 64}, {256, 64}};
    for (int i = 0; i < 12; ++i) {
        const double size = 8 + 20 * std::sin(Pi * (i + 1) / 13.0);
        Sparkle(c, cells[i][0] + 32, cells[i][1] + 32, size, color);
    }
    return c;
}

// A figure standing in black: head and body, as a crowd member seen against the light.
Canvas Silhouette(int w, int h, int variant)
{
    Canvas c(w, h);
    const double cx = w / 2.0 + (variant % 3 - 1) * w / 10.0;
    const double head = w / 9.0;
    const double top = h - h * 0.85 + variant * 6;
    c.Ellipse(cx, top + head, head, head, 0xF0101010u);
    c.Ellipse(cx, top + 2 * head + (h - top) / 2.5, w / 4.5, (h - top) / 2.5, 0xF0101010u);
    c.Rect(static_cast<int>(cx - w / 4.5), static_cast<int>(h - (h - top) / 3), static_cast<int>(w / 2.25),
           static_cast<int>((h - top) / 3), 0xF0101010u);
    return c;
}

// A curved slash of light across a picture.
Canvas Slash(int w, int h, double angle, std::uint32_t color)
{
    Canvas c(w, h);
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double len = std::min(w, h) * 0.45;
    for (int s = 0; s < 5; ++s) {
        const double t = 10 - s * 2;
        c.Line(cx - len * std::cos(angle), cy - len * std::sin(angle), cx + len * std::cos(angle),
               cy + len * std::sin(angle), t, (static_cast<std::uint32_t>(60 + s * 45) << 24) | (color & 0xFFFFFF));
    }
    return c;
}

// A sheet of n square cells showing a burst that grows and thins out.
Canvas BurstSheet(int cell, int n, std::uint32_t color)
{
    Canvas c(cell * n, cell);
    for (int i = 0; i < n; ++i) {
        const double r = cell * (0.15 + 0.3 * i / (n - 1.0));
        const double cx = cell * i + cell / 2.0;
        for (int k = 0; k < 8; ++k) {
            const double a = k * Pi / 4 + i * 0.2;
            c.Line(cx, cell / 2.0, cx + r * std::cos(a), cell / 2.0 + r * std::sin(a), std::max(2.0, 8.0 - i),
                   color);
        }
    }
    return c;
}

std::string Tone(double seconds, double from, double to)
{
    const int rate = 22050;
    const int n = static_cast<int>(seconds * rate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        phase += 2 * Pi * (from + (to - from) * t) / rate;
        pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(9000 * std::sin(phase) * (1.0 - t));
    }
    return Sample::EncodeOggVorbis(pcm, 1, rate, 0.1f);
}

}  // namespace

SAMPLE_STEP(45, "effect pictures")
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };
    const std::string fx = "Texture/Effect/";

    // Transitions: the picture that comes up through the mask, the mask (a diagonal ramp of green
    // from 0 to 255 with rings, so bright areas appear first) and the dark wipe picture.
    {
        Canvas screen(1024, 576);
        screen.Gradient(0, 0, 1024, 576, 0xFF203060u, 0xFF6080C0u);
        for (int i = 0; i < 12; ++i) screen.Ellipse(80 + i * 80, 288 + 120 * std::sin(i * 0.7), 30, 30, 0x80FFFFFFu);
        write(fx + "画面転換/screen.png", screen.Png());
        Canvas mask(1024, 576);
        for (int y = 0; y < 576; ++y) {
            for (int x = 0; x < 1024; ++x) {
                const int g = (x + y) * 255 / (1023 + 575);
                mask.Set(x, y, 0xFF000000u | (static_cast<std::uint32_t>(g) << 8));
            }
        }
        write(fx + "画面転換/mask.png", mask.Png());
        Canvas dark(1024, 576, 0xFF000000u);
        dark.Gradient(0, 0, 1024, 576, 0xFF000000u, 0xFF101018u);
        write(fx + "画面転換/黒演出.png", dark.Png());
    }

    // Touch markers: a ring and a blinking "touch" bar; the sparkle sheets.
    {
        Canvas ring(256, 256);
        for (int k = 0; k < 6; ++k) ring.Ellipse(128, 128, 120 - k, 120 - k, 0x30FFC0E0u);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                if (std::hypot(x + 0.5 - 128, y + 0.5 - 128) < 100) ring.Set(x, y, 0);
            }
        }
        write(fx + "クリックシステム/click02.png", ring.Png());
        Canvas bar(128, 32);
        bar.Rect(4, 4, 120, 24, 0xE0FF80B0u);
        bar.Rect(12, 12, 104, 8, 0xFFFFFFFFu);
        write(fx + "クリックシステム/click03.png", bar.Png());
        write(fx + "キラキラ/pink.png", SparkleSheet(0xFFFF80C0u).Png());
        write(fx + "キラキラ/yellow.png", SparkleSheet(0xFFFFE060u).Png());
        write(fx + "キラキラ/mouse_00.png", SparkleSheet(0xFFC0C0FFu).Png());
    }

    // Grooming marks, affection pictures and the recollection frame.
    {
        Canvas good(64, 64);
        good.Ellipse(32, 32, 26, 26, 0xFF40C060u);
        good.Ellipse(32, 32, 16, 16, 0xFFFFFFFFu);
        write(fx + "グルーミング/good.png", good.Png());
        Canvas bad(64, 64);
        bad.Line(10, 10, 54, 54, 10, 0xFFD04040u);
        bad.Line(54, 10, 10, 54, 10, 0xFFD04040u);
        write(fx + "グルーミング/bad.png", bad.Png());
        const std::pair<const char*, std::uint32_t> kinds[3] = {{"neko", 0xFFF0A040u}, {"ookami", 0xFF8090A0u},
                                                                {"hito", 0xFFE0B090u}};
        for (const auto& [name, color] : kinds) {
            write(fx + "ルート好感度/" + name + "_naka.png", Glow(512, color).Png());
            Canvas base(512, 512);
            for (int k = 0; k < 8; ++k) base.Ellipse(256, 256, 250 - k, 250 - k, 0x40FF6090u);
            write(fx + "ルート好感度/" + name + "_base.png", base.Png());
        }
        Canvas memoryBase(512, 288);
        memoryBase.Gradient(0, 0, 512, 288, 0xFFC0A880u, 0xFF806040u);
        write(fx + "回想/Kaisou_base.png", memoryBase.Png());
        Canvas frame(512, 288);
        for (int k = 0; k < 40; ++k) {
            const auto a = static_cast<std::uint32_t>(255 - k * 6) << 24;
            frame.Rect(k, k, 512 - 2 * k, 1, a | 0xFFF0D0u);
            frame.Rect(k, 287 - k, 512 - 2 * k, 1, a | 0xFFF0D0u);
            frame.Rect(k, k, 1, 288 - 2 * k, a | 0xFFF0D0u);
            frame.Rect(511 - k, k, 1, 288 - 2 * k, a | 0xFFF0D0u);
        }
        write(fx + "回想/Kaisou_waku.png", frame.Png());
    }

    // Crowd silhouettes: soldiers tall, wolves and villagers square.
    for (int i = 1; i <= 6; ++i) {
        write(fx + "シルエット/heishi0" + std::to_string(i) + ".png", Silhouette(256, 512, i).Png());
    }
    for (int i = 1; i <= 3; ++i) {
        write(fx + "シルエット/ookami0" + std::to_string(i) + ".png", Silhouette(256, 256, i + 2).Png());
        write(fx + "シルエット/murabito0" + std::to_string(i) + ".png", Silhouette(256, 256, i + 4).Png());
    }

    // Hit sheets and their frame files: a blow (128 cells) and a slash (256 cells).
    write("Texture/Animation/attack_w.png", BurstSheet(128, 6, 0xFFFFE080u).Png());
    write("Texture/Animation/attack_w.frm", SF::FrameFileBytes({"attack_w.png", 768, 128, 128, 128, {40, 40, 40, 50, 60, 80}}));
    write("Texture/Animation/cut.png", BurstSheet(256, 4, 0xFFE0F0FFu).Png());
    write("Texture/Animation/cut.frm", SF::FrameFileBytes({"cut.png", 1024, 256, 256, 256, {50, 50, 60, 80}}));

    // Sword flashes: the folder's names differ in case between two effects; the lookup ignores case.
    for (int i = 1; i <= 8; ++i) {
        write(fx + "剣戟/Zan_0" + std::to_string(i) + ".png", Slash(512, 576, -0.6 + i * 0.15, 0xFFB0D0FFu).Png());
    }
    write(fx + "剣戟/tuki_01.png", Slash(256, 256, 0.0, 0xFFFFFFFFu).Png());
    write(fx + "剣戟/tuki_02.png", Slash(256, 256, 0.1, 0xFFC0E0FFu).Png());
    for (int i = 1; i <= 3; ++i) {
        write(fx + "剣戟/zan3_0" + std::to_string(i) + ".png", Slash(1024, 576, -0.4 + i * 0.2, 0xFFFFD0D0u).Png());
    }

    // Blood, full screen.
    for (int i = 1; i <= 2; ++i) {
        Canvas blood(1024, 576);
        for (int k = 0; k < 14 * i; ++k) {
            blood.Ellipse(300 + (k * 97) % 420, 180 + (k * 61) % 220, 18 + (k * 13) % 40, 12 + (k * 7) % 30, 0xD0900010u);
        }
        write(fx + "血痕/blood" + std::to_string(i) + ".png", blood.Png());
    }

    // Weather and motion.
    {
        for (const auto& [name, w, h] : {std::tuple{"rain01.png", 16, 64}, std::tuple{"rain02.png", 16, 128},
                                         std::tuple{"rain03.png", 64, 128}}) {
            Canvas drop(w, h);
            drop.Line(w / 2.0 + (w > 16 ? w / 3.0 : 0), 2, w / 2.0 - (w > 16 ? w / 3.0 : 0), h - 2, 2, 0xFFFFFFFFu);
            write(fx + "雨/" + name, drop.Png());
        }
        write(fx + "煙/mog_01.png", Glow(128, 0xD0D0D0u).Png());
        Canvas cloud(512, 288);
        for (int k = 0; k < 9; ++k) cloud.Ellipse(60 + k * 50, 150 + 40 * std::sin(k), 70, 50, 0x50C8C8C8u);
        write(fx + "煙/mog_02.png", cloud.Png());
        write(fx + "砂煙/sand_s.png", Glow(256, 0xC8A070u).Png());
        Canvas line(256, 32);
        line.Gradient(0, 14, 256, 4, 0x00FFFFFFu, 0xFFFFFFFFu);
        for (int x = 0; x < 256; ++x) line.Set(x, 16, ((static_cast<std::uint32_t>(x)) << 24) | 0xFFFFFFu);
        write(fx + "疾走/line32.png", line.Png());
        for (int i = 1; i <= 3; ++i) {
            Canvas speed(512, 288);
            for (int k = 0; k < 48; ++k) {
                const double a = 2 * Pi * (k + i / 3.0) / 48;
                speed.Line(256 + 300 * std::cos(a), 144 + 300 * std::sin(a), 256 + 150 * std::cos(a),
                           144 + 100 * std::sin(a), 2, 0xC0000000u);
            }
            write(fx + "集中線/speed0" + std::to_string(i) + ".png", speed.Png());
        }
    }

    // Lamp glows (tinted by the lamp's colour) and a star.
    write(fx + "背景ランプ/fire01.png", Glow(96, 0xFFFFFF).Png());
    write(fx + "背景ランプ/fire02.png", Glow(160, 0xFFFFFF).Png());
    {
        Canvas star = Glow(64, 0xFFFFFF);
        Sparkle(star, 32, 32, 28, 0xFFFFFFFFu);
        write(fx + "背景星/star01.png", star.Png());
    }

    // The sounds the grooming and affection effects play.
    const std::pair<const char*, std::string> sounds[] = {
        {"S_se_001b", Tone(0.3, 880, 1320)}, {"S_se_002b", Tone(0.3, 300, 200)}, {"SE_cat_3", Tone(0.6, 700, 1100)},
        {"SE_wolf_3", Tone(0.8, 200, 420)},  {"SE_human_3", Tone(0.6, 440, 660)},
    };
    for (const auto& [name, bytes] : sounds) game.WriteFile(res / "Sound" / "SE" / (std::string(name) + ".ogg"), bytes);
}
