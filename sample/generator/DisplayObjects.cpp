// The sample game's pictures, object files and layouts for the display objects: three characters
// (body, three faces, blinking eyes, cheeks, mouths, animations), backgrounds, event pictures, a
// flying petal, the captioned title and message-window buttons, a scrollbar, the layouts of the
// title and the message windows, and the reading-mode badges.

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"
#include "SampleCharacters.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;

constexpr int BodyW = 300, BodyH = 500;
constexpr int FaceW = 120, FaceH = 70, FaceX = 90, FaceY = 60;
constexpr int EyeW = 100, EyeH = 30, EyeX = 100, EyeY = 95;
constexpr int MouthW = 40, MouthH = 20, MouthX = 130, MouthY = 150;
constexpr int CheekW = 110, CheekH = 20, CheekX = 95, CheekY = 125;

using Sample::Palette;

// Sheet layout (720 x 500): the body at the left; faces, eye frames, mouth frames, cheeks and
// the animation strips to its right. Exposed to the tests through the object file.
SF::Character CharacterSheet(const std::string& name, const std::string& image)
{
    SF::Character c;
    c.name = name;
    c.imageFile = image;
    c.anchorX = BodyW / 2 - 200;  // drawn 200 px right of its layer's anchor, centred
    c.anchorY = 76;
    c.body = {0, 0, BodyW, BodyH};
    for (int f = 0; f < 3; ++f) {
        c.faces.push_back({"表情" + std::string(f == 0 ? "１" : f == 1 ? "２" : "３"), FaceX, FaceY,
                           {{300 + f * FaceW, 0, FaceW, FaceH}}});
        SF::BodyPart eyes{"目", EyeX, EyeY, {}};
        SF::BodyPart mouth{"口", MouthX, MouthY, {}};
        for (int j = 0; j < 3; ++j) {
            eyes.frames.push_back({300 + j * EyeW, 70 + f * EyeH, EyeW, EyeH});
            mouth.frames.push_back({300 + j * MouthW, 160 + f * MouthH, MouthW, MouthH});
        }
        c.eyes.push_back(eyes);
        c.mouths.push_back(mouth);
    }
    c.cheeks = {{"照れ", CheekX, CheekY, {{300, 220, CheekW, CheekH}}},
                {"赤面", CheekX, CheekY, {{300 + CheekW, 220, CheekW, CheekH}}}};
    c.backAnimations = {{"halo", 120, 0, {{8, {300, 240, 60, 60}}, {8, {360, 240, 60, 60}}, {8, {420, 240, 60, 60}}}}};
    c.frontAnimations = {{"sparkle", 240, 60, {{10, {480, 240, 30, 30}}, {10, {510, 240, 30, 30}}}}};
    return c;
}

// Hands are skin ovals with a darker rim, so that they show on a dress of any colour.
void PaintHand(Canvas& c, double x, double y, std::uint32_t skin)
{
    c.Ellipse(x, y, 17, 14, 0xFF805040u);
    c.Ellipse(x, y, 15, 12, skin);
}

// `foldedHands`: the girl holds her hands in front of her dress (灯, whose hand the grooming game
// asks for there).
Canvas PaintCharacter(const Palette& p, bool foldedHands)
{
    Canvas s(720, 500);
    // Body: hair behind, dress, neck, head, hair fringe, ribbon.
    s.Ellipse(150, 130, 105, 120, p.hair);
    s.Rect(60, 130, 180, 200, p.hair);
    s.Ellipse(150, 420, 120, 160, p.dress);
    s.Rect(130, 200, 40, 60, p.skin);
    s.Ellipse(150, 120, 80, 90, p.skin);
    s.Ellipse(150, 55, 85, 40, p.hair);
    s.Ellipse(115, 22, 25, 15, p.ribbon);
    s.Ellipse(185, 22, 25, 15, p.ribbon);
    s.Line(150, 270, 150, 480, 6, 0x40000000u);
    if (foldedHands) {
        // Sleeves down the dress's sides to the hands, the one hand over the other.
        s.Line(95, 250, 138, 288, 18, p.dress);
        s.Line(205, 250, 162, 288, 18, p.dress);
        s.Line(95, 250, 138, 288, 2, 0x40000000u);
        s.Line(205, 250, 162, 288, 2, 0x40000000u);
        PaintHand(s, 140, 292, p.skin);
        PaintHand(s, 160, 288, p.skin);
    }
    // Faces: eyebrows only (the face is drawn over the eyes), neutral, happy, cross.
    for (int f = 0; f < 3; ++f) {
        const double ox = 300 + f * FaceW;
        const double tilt = f == 0 ? 0 : f == 1 ? -5 : 6;
        s.Line(ox + 20, 30 + tilt, ox + 48, 30 - tilt, 4, p.hair);
        s.Line(ox + 72, 30 - tilt, ox + 100, 30 + tilt, 4, p.hair);
    }
    // Eyes per face: open, half, closed.
    for (int f = 0; f < 3; ++f) {
        for (int j = 0; j < 3; ++j) {
            const double ox = 300 + j * EyeW, oy = 70 + f * EyeH;
            for (double cx : {ox + 25, ox + 75}) {
                if (j == 2) {
                    s.Line(cx - 12, oy + 16, cx + 12, oy + 16, 3, 0xFF302020u);
                } else {
                    const double ry = j == 0 ? 12 : 6;
                    s.Ellipse(cx, oy + 15, 11, ry, 0xFFFFFFFFu);
                    s.Ellipse(cx, oy + 15, 7, ry - 1, p.eye);
                    s.Ellipse(cx - 2, oy + 12, 2, 2, 0xFFFFFFFFu);
                }
            }
        }
    }
    // Mouths per face: closed, half open, open.
    for (int f = 0; f < 3; ++f) {
        for (int j = 0; j < 3; ++j) {
            const double cx = 300 + j * MouthW + 20, cy = 160 + f * MouthH + 10;
            if (j == 0) s.Line(cx - 8, cy, cx + 8, cy, 2, 0xFF803030u);
            else s.Ellipse(cx, cy, 7, j == 1 ? 3 : 7, 0xFF802020u);
        }
    }
    // Cheeks: a light and a strong blush, half transparent.
    for (int k = 0; k < 2; ++k) {
        const std::uint32_t blush = k == 0 ? 0x60FF6080u : 0xA0FF3050u;
        s.Ellipse(300 + k * CheekW + 15, 230, 14, 6, blush);
        s.Ellipse(300 + k * CheekW + 95, 230, 14, 6, blush);
    }
    // Halo behind the head (three sizes) and a two-frame sparkle in front.
    for (int k = 0; k < 3; ++k) s.Ellipse(330 + k * 60, 270, 18 + 5 * k, 18 + 5 * k, 0x80FFF0A0u);
    for (int k = 0; k < 2; ++k) {
        const double cx = 495 + k * 30, r = 6 + 6 * k;
        s.Line(cx - r, 255, cx + r, 255, 2, 0xFFFFFFFFu);
        s.Line(cx, 255 - r, cx, 255 + r, 2, 0xFFFFFFFFu);
    }
    return s;
}

Canvas Scenery(std::uint32_t top, std::uint32_t bottom, int variant)
{
    Canvas c(1024, 576, 0xFF000000u);
    c.Gradient(0, 0, 1024, 576, top, bottom);
    if (variant == 0) {  // a room: floor, window, shelf
        c.Rect(0, 400, 1024, 176, 0xFF8A6A4Au);
        c.Rect(620, 80, 300, 220, 0xFFBFE0FFu);
        c.Rect(765, 80, 10, 220, 0xFF705030u);
        c.Rect(80, 200, 220, 14, 0xFF705030u);
    } else {  // the sky over a hill
        c.Ellipse(512, 700, 700, 260, 0xFF4C8C40u);
        c.Ellipse(200, 120, 90, 30, 0xE0FFFFFFu);
        c.Ellipse(760, 90, 120, 36, 0xE0FFFFFFu);
    }
    return c;
}

// The grooming game's pair (紗夜 on the left, 千尋 on the right) over the sky, holding hands
// between them: each arm, in her dress's colour, runs from behind her to the hands clasped in the
// middle (game pixels 452-572 x 300-420, where the game's region for their hands lies). The girls'
// pictures are drawn over it and hide where the arms begin.
Canvas HandInHand()
{
    Canvas c = Scenery(0xFF4A80D0u, 0xFFB0D8FFu, 1);
    const Palette& left = Sample::SayoPalette;
    const Palette& right = Sample::ChihiroPalette;
    c.Line(380, 330, 500, 362, 20, left.dress);
    c.Line(644, 330, 524, 362, 20, right.dress);
    PaintHand(c, 500, 364, left.skin);
    PaintHand(c, 524, 360, right.skin);
    return c;
}

// The town by night: a deep sky full of stars over the roofs, the moon and a falling star; with
// `milkyWay` (the evening's event picture) the river of stars runs across it and the sky is
// seen from the hill, without the town.
Canvas NightSky(bool milkyWay)
{
    Canvas c(1024, 576, 0xFF000000u);
    c.Gradient(0, 0, 1024, 576, 0xFF060A20u, 0xFF1C2A58u);
    unsigned seed = milkyWay ? 7u : 3u;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % range);
    };
    if (milkyWay) {
        // A band of pale haze and dense small stars from the lower left to the upper right.
        for (const auto& [rx, ry, color] : {std::tuple{150.0, 100.0, 0x03C8D0FFu}, std::tuple{100.0, 62.0, 0x03D0D8FFu},
                                            std::tuple{55.0, 34.0, 0x04E0E4FFu}})
            for (int i = 0; i < 120; ++i) {
                const double t = i / 119.0;
                c.Ellipse(-40 + 1100 * t, 470 - 430 * t + 18 * std::sin(t * 9.0), rx, ry, color);
            }
        for (int k = 0; k < 700; ++k) {
            const double t = next(1000) / 1000.0;
            const double off = (next(200) - 100) * 0.9;
            c.Set(static_cast<int>(-40 + 1100 * t + off * 0.6), static_cast<int>(470 - 430 * t + off), 0xFFE8ECFFu);
        }
    }
    for (int k = 0; k < 160; ++k) {
        const int x = next(1024), y = next(milkyWay ? 480 : 360);
        const double r = k % 9 == 0 ? 2.0 : 1.2;
        c.Ellipse(x, y, r, r, k % 5 == 0 ? 0xFFFFF0C0u : 0xFFFFFFFFu);
    }
    if (milkyWay) {
        c.Ellipse(512, 760, 760, 260, 0xFF0A1408u);  // the hill the two sit on
    } else {
        c.Ellipse(820, 110, 44, 44, 0xFFFFF4C8u);  // the moon
        c.Ellipse(836, 100, 40, 40, 0xFF0A1026u);
        c.Line(180, 80, 330, 150, 2, 0xC0FFFFFFu);  // a falling star
        c.Ellipse(330, 150, 3, 3, 0xFFFFFFFFu);
        for (int i = 0; i < 14; ++i) {  // roofs with a few lit windows
            const int w = 60 + next(50), h = 70 + next(90), x = i * 76 - 10;
            c.Rect(x, 576 - h, w, h, 0xFF0C1020u);
            if (i % 2 == 0) c.Rect(x + 14, 576 - h + 24, 12, 14, 0xFFFFD880u);
        }
    }
    return c;
}

// One sheet of buttons: each button a column of four looks (normal, hover, pressed, disabled),
// each with the button's caption (none where `captions` runs short).
Canvas ButtonSheet(int count, int w, int h, const std::vector<std::uint32_t>& colors,
                   const std::vector<std::string>& captions, int captionSize)
{
    Canvas c(count * w, 4 * h);
    const std::uint32_t frames[4] = {0xFF404060u, 0xFFFFFFFFu, 0xFFFFD040u, 0xFF606060u};
    const std::uint32_t letters[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFF0B0u, 0xFFD0D0D0u};
    for (int i = 0; i < count; ++i) {
        for (int look = 0; look < 4; ++look) {
            const int x = i * w, y = look * h;
            c.Rect(x, y, w, h, frames[look]);
            c.Rect(x + 2, y + 2, w - 4, h - 4, look == 3 ? 0xFF909090u : colors[i % colors.size()]);
            if (look == 1) c.Rect(x + 2, y + 2, w - 4, (h - 4) / 2, 0x30FFFFFFu);  // lit under the pointer
            if (static_cast<std::size_t>(i) < captions.size())
                Sample::PaintLabel(c, x + 3, y + 1, w - 6, h - 2, captions[static_cast<std::size_t>(i)],
                                   {captionSize, letters[look], 0xC0101020u});
        }
    }
    return c;
}

SF::Button ButtonAt(const std::string& name, const std::string& image, int column, int w, int h,
                    const std::string& sound = "", const std::string& effect = "")
{
    SF::Button b{name, image, sound, {column * w, 0, w, h}, {column * w, h, w, h}, {column * w, 2 * h, w, h},
                 {column * w, 3 * h, w, h}};
    if (!effect.empty()) {
        b.withEffect = true;
        b.clickEffect = effect;
    }
    return b;
}

// The message window (its place on screen is the settings' text and name positions too): a
// 160-pixel frame at the bottom; the name plate's tab at its top left; the text from y 462 (its
// readings 8 higher); one row of 64 x 22 buttons along the bottom edge, below the third line.
constexpr int WindowTop = 416, WindowH = 160;
constexpr int PlateX = 150, PlateY = 6, PlateW = 210, PlateH = 30;
constexpr int WindowButtonW = 64, WindowButtonH = 22, ButtonGap = 4;
constexpr int ButtonRowLeft = 1024 - 12 - 12 * (WindowButtonW + ButtonGap) + ButtonGap, ButtonRowTop = 550;
constexpr int IconX = 984, IconY = 520;

Canvas WindowFrames()
{
    Canvas frames(1024, 2 * WindowH);
    for (int k = 0; k < 2; ++k) {
        const int top = k * WindowH;
        frames.Rect(0, top, 1024, WindowH, k == 0 ? 0xC8102040u : 0xC8301020u);
        frames.Rect(0, top, 1024, 4, k == 0 ? 0xFFA0C0FFu : 0xFFFFC0A0u);
        // A darker band behind the button row.
        frames.Rect(0, top + ButtonRowTop - WindowTop - 4, 1024, WindowButtonH + 8, 0x60000000u);
    }
    // The plate: a dark body the light name stands out on, framed in a muted blue that keeps
    // the eye on the name and the text below it.
    frames.Rect(PlateX, PlateY, PlateW, PlateH, 0xFF6A8CC8u);
    frames.Rect(PlateX + 2, PlateY + 2, PlateW - 4, PlateH - 4, 0xF0182440u);
    return frames;
}

// The reading-mode badges the story shows at the top right while auto, skip or jump runs: a
// rounded dark panel with the mode's name and a row of arrows.
void WriteModeIndicators(Sample::Game& game)
{
    constexpr int BadgeW = 168, BadgeH = 40, BadgeX = 760, BadgeY = 16;
    const struct {
        const char* layout;
        const char* caption;
        std::uint32_t color;
    } modes[] = {{"AutoMode", "オート", 0xFF60D0A0u}, {"SkipMode", "スキップ", 0xFFFFC040u}, {"JumpMode", "ジャンプ", 0xFFFF8080u}};
    Canvas badges(BadgeW, 3 * BadgeH);
    for (int k = 0; k < 3; ++k) {
        const int y = k * BadgeH;
        badges.Ellipse(BadgeH / 2.0, y + BadgeH / 2.0, BadgeH / 2.0, BadgeH / 2.0 - 1, 0xD0101828u);
        badges.Ellipse(BadgeW - BadgeH / 2.0, y + BadgeH / 2.0, BadgeH / 2.0, BadgeH / 2.0 - 1, 0xD0101828u);
        badges.Rect(BadgeH / 2, y + 1, BadgeW - BadgeH, BadgeH - 2, 0xD0101828u);
        for (int a = 0; a < 2; ++a)
            for (int row = 0; row < 12; ++row)
                badges.Rect(16 + 12 * a, y + 8 + row, row < 6 ? row + 1 : 12 - row, 1, modes[k].color);
        Sample::PaintLabel(badges, 44, y + 2, BadgeW - 56, BadgeH - 4, modes[k].caption, {22, modes[k].color, 0xFF000000u});
    }
    game.WriteFile(game.ResourceFolder() / "Texture/UI/mode_badges.png", badges.Png());
    for (int k = 0; k < 3; ++k)
        game.WriteFile(game.ResourceFolder() / "Layout" / (std::string(modes[k].layout) + ".qvlay"),
                       SF::LayoutFile({SF::BoardItem(BadgeX, BadgeY, std::string("mode_") + modes[k].layout,
                                                     "mode_badges.png", {0, k * BadgeH, BadgeW, BadgeH})}));
}

SAMPLE_STEP(40, "display objects")
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    // Characters: the story's two girls and the grooming game's third, each with her palette.
    const struct {
        const char* name;
        const Palette& palette;
        bool foldedHands;
    } girls[] = {{"sakura", Sample::SayoPalette, false},
                 {"kaede", Sample::AkariPalette, true},
                 {"chihiro", Sample::ChihiroPalette, false}};
    for (const auto& girl : girls) {
        const std::string name = girl.name;
        write("Texture/Character/" + name + ".png", PaintCharacter(girl.palette, girl.foldedHands).Png());
        write("Object/Character/" + name + ".qvobj", SF::ObjectFile(CharacterSheet(name, name + ".png")));
    }
    // The heroine's face for the face layers: hidden while the player switches her face off.
    SF::Character heroine = CharacterSheet("主人公", "kaede.png");
    heroine.anchorX = 0;
    heroine.anchorY = 0;
    write("Object/Face/heroine.qvobj", SF::ObjectFile(heroine));

    // Backgrounds and event pictures (the gallery names them).
    write("Texture/Background/room.png", Scenery(0xFFF0E0C8u, 0xFFD0B090u, 0).Png());
    write("Texture/Background/sky.png", Scenery(0xFF4A80D0u, 0xFFB0D8FFu, 1).Png());
    write("Texture/Background/grooming_pair.png", HandInHand().Png());
    Canvas event1 = Scenery(0xFF302050u, 0xFFE07050u, 1);
    event1.Ellipse(512, 300, 140, 140, 0xFFFFE080u);
    write("Texture/Event/pro02_1.png", event1.Png());
    write("Texture/Background/night.png", NightSky(false).Png());
    write("Texture/Event/pro03.png", NightSky(true).Png());

    // The petal accessory: its picture and a four-frame flutter.
    Canvas petal(160, 32);
    for (int k = 0; k < 5; ++k) petal.Ellipse(16 + 32 * k, 16, 12 - (k % 4) * 2, 8, 0xFFFFA0C0u);
    write("Texture/Accessory/petal.png", petal.Png());
    SF::Accessory accessory{"petal", "petal.png", 16, -16, {0, 0, 32, 32},
                            {{"flutter", 0, 0, {{6, {32, 0, 32, 32}}, {6, {64, 0, 32, 32}}, {6, {96, 0, 32, 32}},
                                                {6, {128, 0, 32, 32}}}}}};
    write("Object/Accessory/petal.qvobj", SF::ObjectFile(accessory));

    // UI: title buttons, message-window buttons and a scrollbar.
    const std::vector<std::string> titleNames = {"title_Start", "title_Load", "title_Config", "title_Special",
                                                 "title_GameEnd"};
    write("Texture/UI/title_buttons.png",
          ButtonSheet(5, 220, 44, {0xFFC04060u, 0xFF3A80C0u, 0xFF40A060u, 0xFFC09030u, 0xFF7050B0u},
                      {"はじめから", "つづきから", "設定", "おまけ", "終了"}, 24)
              .Png());
    for (int i = 0; i < 5; ++i) {
        write("Object/UI/" + titleNames[i] + ".qvobj",
              SF::ObjectFile(ButtonAt(titleNames[i], "title_buttons.png", i, 220, 44, "", i == 0 ? "拡大" : "")));
    }
    const std::vector<std::string> windowButtons = {"tbD_SAVE", "tbD_LOAD", "tbD_WORDS", "tbD_HISTORY",
                                                    "tbD_STATUS", "tbD_CONFIG", "tbU_x", "tbU_JUMP",
                                                    "tbU_AUTO", "tbU_SKIP", "tbU_QSAVE", "tbU_QLOAD"};
    const std::vector<std::string> windowCaptions = {"セーブ", "ロード", "用語", "履歴", "状態", "設定",
                                                     "消す", "ジャンプ", "オート", "スキップ", "Qセーブ", "Qロード"};
    write("Texture/UI/window_buttons.png",
          ButtonSheet(12, WindowButtonW, WindowButtonH, {0xFF465A80u, 0xFF4F6A4Au}, windowCaptions, 14).Png());
    for (int i = 0; i < 12; ++i) {
        write("Object/UI/" + windowButtons[i] + ".qvobj",
              SF::ObjectFile(ButtonAt(windowButtons[i], "window_buttons.png", i, WindowButtonW, WindowButtonH)));
    }
    Canvas scroll(48, 320);
    scroll.Rect(0, 0, 16, 320, 0xFF303040u);
    scroll.Rect(5, 4, 6, 312, 0xFF6060A0u);
    scroll.Rect(16, 0, 16, 40, 0xFFD0D0F0u);
    scroll.Rect(32, 0, 16, 40, 0xFFFFE060u);
    write("Texture/UI/scrollbar.png", scroll.Png());
    write("Object/UI/word_scroll.qvobj",
          SF::ObjectFile(SF::Scrollbar{"word_scroll", "scrollbar.png", 1, 0, 280, {0, 0, 16, 320}, {16, 0, 16, 40},
                                       {32, 0, 16, 40}}));

    // The window frames and the title's picture, shown as layout boards. The dialogue frame
    // carries the name plate, a dark tab at its top left under the speaker's name.
    write("Texture/UI/window_frames.png", WindowFrames().Png());
    Canvas title = Scenery(0xFF203060u, 0xFF8090D0u, 1);
    title.Rect(312, 60, 400, 80, 0xA0FFFFFFu);
    Sample::PaintLabel(title, 312, 60, 400, 80, "月詠町の夏", {44, 0xFF283868u, 0x80FFFFFFu});
    Sample::PaintLabel(title, 312, 146, 400, 32, "Zandrel サンプルゲーム", {20, 0xFFFFFFFFu, 0xA0203060u});
    write("Texture/UI/title_bg.png", title.Png());

    using SF::BoardItem;
    using SF::FileItem;
    std::vector<SF::LayoutItem> titleLayout = {BoardItem(0, 0, "title_bg", "title_bg.png", {0, 0, 1024, 576})};
    for (int i = 0; i < 5; ++i) {
        titleLayout.push_back(FileItem(402, 250 + 56 * i, "button", titleNames[i] + ".qvobj"));
    }
    titleLayout.push_back(FileItem(100, 100, "accessory", "petal.qvobj"));
    write("Layout/Title.qvlay", SF::LayoutFile(titleLayout));

    // The message windows: the frame, then one row of buttons along the bottom edge, under the
    // text and its readings; the click-wait icon right of the text, above the buttons.
    const std::vector<std::string> rowOrder = {"tbU_QSAVE", "tbU_QLOAD", "tbD_SAVE",    "tbD_LOAD",
                                               "tbU_AUTO",  "tbU_SKIP",  "tbU_JUMP",    "tbD_HISTORY",
                                               "tbD_WORDS", "tbD_STATUS", "tbD_CONFIG", "tbU_x"};
    for (const char* window : {"TextBoxDialogue", "TextBoxMonologue"}) {
        const bool dialogue = std::string(window) == "TextBoxDialogue";
        std::vector<SF::LayoutItem> items = {
            BoardItem(0, WindowTop, "textbox", "window_frames.png", {0, dialogue ? 0 : WindowH, 1024, WindowH})};
        for (int i = 0; i < 12; ++i) {
            items.push_back(FileItem(ButtonRowLeft + (WindowButtonW + ButtonGap) * i, ButtonRowTop, "button",
                                     rowOrder[static_cast<std::size_t>(i)] + ".qvobj"));
        }
        write(std::string("Layout/") + window + ".qvlay", SF::LayoutFile(items));
    }

    // The message windows' click-wait icon (a small arrow pointing down).
    Canvas icon(24, 24);
    for (int row = 0; row < 12; ++row) icon.Rect(row, 6 + row, 24 - 2 * row, 1, 0xFFFFE060u);
    write("Texture/UI/textbox_icon.png", icon.Png());
    write("Layout/TextBoxIcon.qvlay",
          SF::LayoutFile({BoardItem(IconX, IconY, "textbox_icon", "textbox_icon.png", {0, 0, 24, 24})}));

    WriteModeIndicators(game);


    // A stop-motion sheet: eight cells of a turning star, 80 ms each.
    Canvas spin(256, 128);
    for (int k = 0; k < 8; ++k) {
        const double cx = 32 + 64 * (k % 4), cy = 32 + 64 * (k / 4), angle = k * 3.14159 / 8;
        spin.Line(cx - 24 * std::cos(angle), cy - 24 * std::sin(angle), cx + 24 * std::cos(angle),
                  cy + 24 * std::sin(angle), 6, 0xFFFFE060u);
    }
    write("Texture/Animation/spin.png", spin.Png());
    write("Texture/Animation/spin.frm", SF::FrameFileBytes({"spin.png", 256, 128, 64, 64, {80, 80, 80, 80, 80, 80, 80, 80}}));
}

}  // namespace
