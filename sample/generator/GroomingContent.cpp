// The sample game's grooming game: the screen's layout (two character-set buttons, the name
// plate, the back button), the gauge's layout (the bar and a face mark per set), the two clear
// pictures, the sets' voices and the cleared and lost sounds. The sets, poses and regions are rows
// of content/database/gamedata_grooming.sql; the standing pictures and backgrounds are the display
// objects' step's, the back button the extras' step's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"
#include "OggEncoder.h"
#include "SampleCharacters.h"
#include "SampleVoices.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;
using SF::BoardItem;
using SF::FileItem;

constexpr int ButtonW = 160, ButtonH = 48;
// The name plate: 20-pixel columns from x 200, one a button, in two rows (y 0 and 248).
constexpr int PlateW = 20, PlateH = 200;
// The bar: 44 pixels of margin at each end around the nine levels, 40 apart.
constexpr int BarW = 40, BarH = 408, BarX = 968, BarY = 84;
constexpr int FaceSize = 48;
constexpr int HelpW = 260, HelpH = 142;

const std::uint32_t SetColors[2] = {0xFFB04030u, 0xFFE08AA8u};
// The second portrait of the pair's button: 千尋, by her hair.
const std::uint32_t PairSecondColor = Sample::ChihiroPalette.hair;

void WritePicture(const Sample::Game& game, const std::string& relative, const Canvas& c)
{
    game.WriteFile(game.ResourceFolder() / "Texture" / relative, c.Png());
}

// Two set buttons, each a column of the normal, hover, pressed and disabled looks: a bar with a
// round portrait in the set's colour (two for the pair).
void SetButtons(const Sample::Game& game)
{
    Canvas sheet(2 * ButtonW, 4 * ButtonH);
    const std::uint32_t edges[4] = {0xFF303048u, 0xFFFFFFFFu, 0xFFFFC030u, 0xFF505050u};
    for (int set = 0; set < 2; ++set) {
        for (int look = 0; look < 4; ++look) {
            const int x = set * ButtonW, y = look * ButtonH;
            sheet.Rect(x, y, ButtonW, ButtonH, edges[look]);
            sheet.Rect(x + 3, y + 3, ButtonW - 6, ButtonH - 6, look == 3 ? 0xFF8A8A8Au : 0xFF403050u);
            const std::uint32_t portrait = look == 3 ? 0xFFB0B0B0u : SetColors[set];
            sheet.Ellipse(x + 28, y + ButtonH / 2.0, 15, 15, portrait);
            if (set == 1) sheet.Ellipse(x + 62, y + ButtonH / 2.0, 15, 15, look == 3 ? 0xFFB0B0B0u : PairSecondColor);
        }
        const std::string name = set == 0 ? "sp_grooming_chara01" : "sp_grooming_chara02";
        const int x = set * ButtonW;
        SF::Button b{name, "sp_grooming_chara.png", "SE_click", {x, 0, ButtonW, ButtonH}, {x, ButtonH, ButtonW, ButtonH},
                     {x, 2 * ButtonH, ButtonW, ButtonH}, {x, 3 * ButtonH, ButtonW, ButtonH}};
        game.WriteFile(game.ResourceFolder() / "Object" / "UI" / (name + ".qvobj"), SF::ObjectFile(b));
    }
    WritePicture(game, "UI/sp_grooming_chara.png", sheet);
}

// The name plates: one upright strip a button, marked with as many dots as its number.
Canvas NamePlates()
{
    Canvas plates(300, 248 + PlateH);
    for (int button = 0; button < 10; ++button) {
        const int x = 200 + PlateW * (button % 5), y = button < 5 ? 0 : 248;
        plates.Rect(x, y, PlateW, PlateH, button < 2 ? SetColors[button] : 0xFF606060u);
        for (int dot = 0; dot <= button; ++dot) plates.Ellipse(x + PlateW / 2.0, y + 14 + 16 * dot, 5, 5, 0xFFFFFFFFu);
    }
    return plates;
}

// The bar from red (full) to blue (empty) with a mark at each level, and the two face marks.
void Gauge(const Sample::Game& game)
{
    Canvas bar(BarW, BarH);
    bar.Rect(0, 0, BarW, BarH, 0xFF202030u);
    bar.Gradient(8, 20, BarW - 16, BarH - 40, 0xFFFF5070u, 0xFF4070E0u);
    for (int level = 0; level < 9; ++level) bar.Rect(2, BarH - 44 - 40 * level - 1, BarW - 4, 3, 0xFFFFFFFFu);
    WritePicture(game, "UI/sp_grooming_bar.png", bar);
    Canvas faces(2 * FaceSize, FaceSize);
    for (int set = 0; set < 2; ++set) {
        const double cx = set * FaceSize + FaceSize / 2.0, cy = FaceSize / 2.0;
        faces.Ellipse(cx, cy, 22, 22, 0xFFFFFFFFu);
        faces.Ellipse(cx, cy, 19, 19, 0xFFFFE2CCu);
        faces.Ellipse(cx, cy - 12, 19, 9, SetColors[set]);
        faces.Ellipse(cx - 7, cy + 2, 2.5, 3, 0xFF302020u);
        faces.Ellipse(cx + 7, cy + 2, 2.5, 3, 0xFF302020u);
        faces.Line(cx - 5, cy + 10, cx + 5, cy + 10, 2, 0xFFC04050u);
    }
    WritePicture(game, "UI/sp_grooming_faces.png", faces);
    game.WriteFile(game.ResourceFolder() / "Layout" / "SP_Grooming_Bar.qvlay",
                   SF::LayoutFile({BoardItem(BarX, BarY, "sp_grooming_bar", "sp_grooming_bar.png", {0, 0, BarW, BarH}),
                                   BoardItem(BarX - 4, 0, "sp_grooming_face01", "sp_grooming_faces.png",
                                             {0, 0, FaceSize, FaceSize}),
                                   BoardItem(BarX - 4, 0, "sp_grooming_face02", "sp_grooming_faces.png",
                                             {FaceSize, 0, FaceSize, FaceSize})}));
}

// A clear picture: a warm sky with hearts rising, in the set's colour.
Canvas ClearPicture(std::uint32_t color)
{
    Canvas c(1024, 576, 0xFF000000u);
    c.Gradient(0, 0, 1024, 576, 0xFFFFD8E0u, 0xFFFF90A8u);
    for (int k = 0; k < 12; ++k) {
        const double x = 80 + 80 * k, y = 460 - 30 * (k % 5) - 20 * (k % 3);
        const double r = 14 + 4 * (k % 4);
        c.Ellipse(x - r * 0.55, y, r * 0.6, r * 0.6, color);
        c.Ellipse(x + r * 0.55, y, r * 0.6, r * 0.6, color);
        for (int row = 0; row < static_cast<int>(r * 1.2); ++row) {
            const int half = static_cast<int>(r * 1.1) - row;
            c.Rect(static_cast<int>(x) - half, static_cast<int>(y) + row, 2 * half, 1, color);
        }
    }
    c.Ellipse(512, 250, 160, 120, 0xC0FFFFFFu);
    return c;
}

// A short chime of decaying notes, one after the other (up for a clear, down for a loss).
std::vector<std::int16_t> Chime(int rate, const std::vector<double>& notes)
{
    const double pi = 3.14159265358979323846, step = 0.15;
    const auto frames = static_cast<std::size_t>((step * static_cast<double>(notes.size()) + 0.4) * rate);
    std::vector<std::int16_t> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0.0;
        for (std::size_t n = 0; n < notes.size(); ++n) {
            const double local = t - step * static_cast<double>(n);
            if (local >= 0.0) v += 0.3 * std::sin(2 * pi * notes[n] * local) * std::exp(-7.0 * local);
        }
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 30000));
    }
    return out;
}

void Sounds(const Sample::Game& game)
{
    const auto se = game.ResourceFolder() / "Sound" / "SE";
    game.WriteFile(se / "S_se_007.ogg", Sample::EncodeOggVorbis(Chime(22050, {523, 659, 784, 1047}), 1, 22050, 0.0f));
    game.WriteFile(se / "S_se_013.ogg", Sample::EncodeOggVorbis(Chime(22050, {392, 330, 262}), 1, 22050, 0.0f));
    // Spoken lines: the sets' waiting, clear and game-over voices and one a region, each short
    // enough that a reaction ends soon after the click.
    struct Line {
        const char* name;
        double seconds;
        double pitch;
    };
    const Line lines[] = {{"grm_akari_wait1", 1.2, 190}, {"grm_akari_wait2", 1.0, 195}, {"grm_akari_clear", 1.4, 205},
                          {"grm_akari_over", 1.0, 170},  {"grm_akari_head", 0.8, 210},  {"grm_akari_hand", 0.8, 215},
                          {"grm_akari_skirt", 0.7, 180}, {"grm_pair_wait1", 1.2, 230},  {"grm_pair_wait2", 1.0, 225},
                          {"grm_pair_clear", 1.4, 240},  {"grm_pair_over", 1.0, 200},   {"grm_saya_head", 0.8, 245},
                          {"grm_saya_skirt", 0.7, 205},  {"grm_chihiro_head", 0.8, 185}, {"grm_chihiro_skirt", 0.7, 165},
                          {"grm_pair_hands", 0.8, 220}};
    unsigned seed = 700;
    for (const Line& line : lines) Sample::WriteSpokenLine(game, line.name, line.seconds, line.pitch, seed++);
}

// How to play, on a dark card under the set buttons.
Canvas HowToPlay()
{
    Canvas card(HelpW, HelpH, 0xC0101828u);
    card.Rect(0, 0, HelpW, 2, 0xFFFFC0D0u);
    const char* lines[5] = {"遊び方", "左のボタンで相手を選び、", "頭や手をクリックしよう。",
                            "右のゲージが上まで届けばクリア、", "下まで落ちるとやり直し。"};
    for (int line = 0; line < 5; ++line)
        Sample::PaintLabelLeft(card, 12, 8 + 26 * line, HelpW - 20, 24, lines[line],
                               {line == 0 ? 19 : 16, line == 0 ? 0xFFFFC0D0u : 0xFFFFFFFFu, 0xC0000000u});
    return card;
}

}  // namespace

SAMPLE_STEP(62, "grooming game")
{
    SetButtons(game);
    WritePicture(game, "UI/sp_grooming_names.png", NamePlates());
    WritePicture(game, "UI/sp_grooming_help.png", HowToPlay());
    game.WriteFile(game.ResourceFolder() / "Layout" / "SP_Grooming.qvlay",
                   SF::LayoutFile({FileItem(24, 40, "button", "sp_grooming_chara01.qvobj"),
                                   FileItem(24, 100, "button", "sp_grooming_chara02.qvobj"),
                                   BoardItem(196, 40, "sp_grooming_name", "sp_grooming_names.png", {200, 0, PlateW, PlateH}),
                                   BoardItem(24, 410, "sp_grooming_help", "sp_grooming_help.png", {0, 0, HelpW, HelpH}),
                                   // The extras' back button.
                                   FileItem(880, 516, "button", "x___back.qvobj")}));
    Gauge(game);
    WritePicture(game, "Event/grooming_clear_akari.png", ClearPicture(SetColors[0]));
    WritePicture(game, "Event/grooming_clear_pair.png", ClearPicture(SetColors[1]));
    Sounds(game);
}
