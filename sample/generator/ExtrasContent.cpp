// The sample game's extras and side screens: the status gauges, the dictionary, the extras menu
// and information screen, the sound room (with two more tracks), the gallery with its thumbnails
// and the viewer's wide picture, the story's picture button, the memory list and the voice room.
// Every layout, button sheet and picture these screens name; their database rows are in
// content/database.

#include <cmath>
#include <fstream>
#include <iterator>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"
#include "OggEncoder.h"
#include "platform/image/Png.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;
using SF::BoardItem;
using SF::FileItem;
using SF::LayoutItem;

// Seven-segment digits: the segments lit for 0 to 9 (a b c d e f g).
constexpr unsigned char DigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A digit in a w x h cell at (x, y).
void PaintDigit(Canvas& c, int x, int y, int w, int h, int digit, std::uint32_t color)
{
    const int t = std::max(2, w / 7);
    const int mid = y + h / 2 - t / 2;
    const unsigned char on = DigitSegments[digit % 10];
    auto lit = [on](int bit) { return (on >> bit) & 1; };
    if (lit(0)) c.Rect(x + t, y, w - 2 * t, t, color);
    if (lit(1)) c.Rect(x + w - t, y + t, t, h / 2 - t, color);
    if (lit(2)) c.Rect(x + w - t, mid + t, t, h / 2 - t, color);
    if (lit(3)) c.Rect(x + t, y + h - t, w - 2 * t, t, color);
    if (lit(4)) c.Rect(x, mid + t, t, h / 2 - t, color);
    if (lit(5)) c.Rect(x, y + t, t, h / 2 - t, color);
    if (lit(6)) c.Rect(x + t, mid, w - 2 * t, t, color);
}

// A number of one or two digits, centred in a box.
void PaintNumber(Canvas& c, int cx, int cy, int size, int number, std::uint32_t color)
{
    const int w = size / 2, h = size;
    if (number >= 10) {
        PaintDigit(c, cx - w - 2, cy - h / 2, w, h, number / 10, color);
        PaintDigit(c, cx + 2, cy - h / 2, w, h, number % 10, color);
    } else {
        PaintDigit(c, cx - w / 2, cy - h / 2, w, h, number, color);
    }
}

// A backdrop: a soft gradient with a pale panel.
Canvas Backdrop(std::uint32_t top, std::uint32_t bottom)
{
    Canvas c(1024, 576, 0xFF000000u);
    c.Gradient(0, 0, 1024, 576, top, bottom);
    c.Rect(24, 24, 976, 528, 0x30FFFFFFu);
    return c;
}

// Buttons of one sheet: a column per button with the normal, hover, pressed and disabled looks one
// under the other, each a rounded body carrying the button's caption, or else its number (from
// `firstNumber`).
struct ButtonSheet {
    std::string image;
    int w, h;
    std::vector<std::string> names;
    std::uint32_t body;
    int firstNumber = 1;
    bool numbered = true;
    std::vector<std::string> captions = {};
    int captionSize = 20;

    Canvas Paint() const
    {
        Canvas c(static_cast<int>(names.size()) * w, 4 * h);
        const std::uint32_t edges[4] = {0xFF303048u, 0xFFFFFFFFu, 0xFFFFC030u, 0xFF505050u};
        for (std::size_t i = 0; i < names.size(); ++i) {
            for (int look = 0; look < 4; ++look) {
                const int x = static_cast<int>(i) * w, y = look * h;
                const std::uint32_t fill = look == 3 ? 0xFF8A8A8Au : look == 1 ? (body | 0x00303030u) : body;
                c.Ellipse(x + h / 2.0, y + h / 2.0, h / 2.0 - 1, h / 2.0 - 1, edges[look]);
                c.Ellipse(x + w - h / 2.0, y + h / 2.0, h / 2.0 - 1, h / 2.0 - 1, edges[look]);
                c.Rect(x + h / 2, y + 1, w - h, h - 2, edges[look]);
                c.Ellipse(x + h / 2.0, y + h / 2.0, h / 2.0 - 4, h / 2.0 - 4, fill);
                c.Ellipse(x + w - h / 2.0, y + h / 2.0, h / 2.0 - 4, h / 2.0 - 4, fill);
                c.Rect(x + h / 2, y + 4, w - h, h - 8, fill);
                if (i < captions.size())
                    Sample::PaintLabel(c, x + h / 4, y + 2, w - h / 2, h - 4, captions[i],
                                       {captionSize, look == 3 ? 0xFFD0D0D0u : 0xFFFFFFFFu, 0xC0101020u});
                else if (numbered)
                    PaintNumber(c, x + w / 2, y + h / 2, h / 2, firstNumber + static_cast<int>(i), 0xFFFFFFFFu);
            }
        }
        return c;
    }

    void Write(const Sample::Game& game) const
    {
        const auto res = game.ResourceFolder();
        game.WriteFile(res / "Texture" / "UI" / image, Paint().Png());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int x = static_cast<int>(i) * w;
            SF::Button b{names[i], image, "SE_click", {x, 0, w, h}, {x, h, w, h}, {x, 2 * h, w, h}, {x, 3 * h, w, h}};
            game.WriteFile(res / "Object" / "UI" / (ObjectName(names[i]) + ".qvobj"), SF::ObjectFile(b));
        }
    }

    // Button names may hold characters a file name should not ("!_back", "sp_voice_VOL.1").
    static std::string ObjectName(const std::string& name)
    {
        std::string file;
        for (char ch : name) file += (ch == '!' || ch == '.') ? '_' : ch;
        return "x_" + file;
    }
};

LayoutItem ButtonItem(int x, int y, const std::string& name) { return FileItem(x, y, "button", ButtonSheet::ObjectName(name) + ".qvobj"); }

std::vector<std::string> Numbered(const char* format, int from, int to)
{
    std::vector<std::string> names;
    for (int n = from; n <= to; ++n) {
        char name[64];
        std::snprintf(name, sizeof(name), format, n);
        names.push_back(name);
    }
    return names;
}

void WriteLayout(const Sample::Game& game, const std::string& name, const std::vector<LayoutItem>& items)
{
    game.WriteFile(game.ResourceFolder() / "Layout" / (name + ".qvlay"), SF::LayoutFile(items));
}

void WritePicture(const Sample::Game& game, const std::string& relative, const Canvas& c)
{
    game.WriteFile(game.ResourceFolder() / "Texture" / relative, c.Png());
}

// A short looping tune for the sound room: a broken chord over a slow bass.
std::vector<std::int16_t> Tune(int rate, double seconds, double root)
{
    const double pi = 3.14159265358979323846;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> out(frames * 2);
    const double steps[4] = {1.0, 1.25, 1.5, 2.0};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int note = static_cast<int>(t / 0.25) % 4;
        const double local = std::fmod(t, 0.25);
        const double arp = std::sin(2 * pi * root * steps[note] * t) * std::exp(-6.0 * local);
        const double bass = 0.5 * std::sin(2 * pi * root / 2 * t);
        const double v = 0.25 * (arp + bass);
        out[2 * i] = static_cast<std::int16_t>(std::lround(v * 32767 * 0.9));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lround(v * 32767));
    }
    return out;
}

constexpr int BackX = 880, BackY = 516, TitleX = BackX - 132;

// The names the sample gives its eight heroes: its two girls, then six more who have no route yet.
const char* const HeroNames[8] = {"紗夜", "灯", "湊", "蓮", "朔", "樹", "陽向", "凪"};

// A picture the generator wrote before (a background, an event picture), shrunk to w x h: the
// extras show what the player will see, not a number.
Canvas Miniature(const Sample::Game& game, const std::string& relative, int w, int h)
{
    Canvas out(w, h, 0xFF303030u);
    std::ifstream in(game.ResourceFolder() / "Texture" / relative, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Platform::Image::Picture picture;
    if (!Platform::Image::DecodePng(bytes.data(), bytes.size(), &picture)) return out;
    const Platform::Image::Picture small = Platform::Image::Resize(picture, w, h);
    out.pixels = small.pixels;
    return out;
}

// Copies `from` into `to` at (x, y).
void Paste(Canvas& to, const Canvas& from, int x, int y)
{
    for (int j = 0; j < from.height; ++j)
        for (int i = 0; i < from.width; ++i) to.Set(x + i, y + j, from.pixels[static_cast<std::size_t>(j) * from.width + i]);
}

// The red "NEW" tag of the lists.
void NewMark(Canvas& c, int x, int y, int w, int h)
{
    c.Rect(x, y, w, h, 0xFFE03040u);
    Sample::PaintLabel(c, x, y, w, h, "NEW", {h - 4, 0xFFFFFFFFu, 0x00000000u});
}

// Eight columns of 120 pixels, centred on the screen; in each the frame, the bar and the three
// digits (28-pixel digits in the middle of 40-pixel cells, 32 apart) stand on its middle.
constexpr int StatusLeft = (1024 - 8 * 120) / 2;

void StatusScreen(const Sample::Game& game)
{
    Canvas bg = Backdrop(0xFF302840u, 0xFF604870u);
    // The gauge frames, where the bars rise, each under its hero's name (the sample's two girls
    // stand in for the first two).
    Sample::PaintLabel(bg, 40, 40, 944, 56, "好感度", {36, 0xFFFFE8F0u, 0xC0200818u});
    for (int n = 0; n < 8; ++n) {
        bg.Rect(StatusLeft + 120 * n + 32, 140, 56, 200, 0x60000000u);
        Sample::PaintLabel(bg, StatusLeft + 120 * n, 100, 120, 32, HeroNames[n], {20, 0xFFFFFFFFu, 0xC0200818u});
    }
    WritePicture(game, "UI/status_bg.png", bg);
    // Digits in 40 x 48 cells, six a row, then the bar at (240, 0).
    Canvas parts(280, 200);
    for (int d = 0; d < 10; ++d) PaintDigit(parts, (d % 6) * 40 + 6, (d / 6) * 48 + 4, 28, 40, d, 0xFFFFE8A0u);
    parts.Gradient(240, 0, 40, 200, 0xFFFF8090u, 0xFFC03050u);
    WritePicture(game, "UI/status_parts.png", parts);

    std::vector<LayoutItem> items = {BoardItem(0, 0, "status_bg", "status_bg.png", {0, 0, 1024, 576})};
    for (int n = 1; n <= 8; ++n) {
        const int x = StatusLeft + 120 * (n - 1);
        items.push_back(BoardItem(x + 40, 140, "status_bar_ch" + std::to_string(n), "status_parts.png", {240, 0, 40, 200}));
    }
    // The backdrop's lower part over the bars, so a bar shows only inside its frame.
    items.push_back(BoardItem(0, 340, "status_cover", "status_bg.png", {0, 340, 1024, 236}));
    for (int n = 1; n <= 8; ++n) {
        const int x = StatusLeft + 120 * (n - 1);
        const char* places[3] = {"100", "10", "1"};
        for (int p = 0; p < 3; ++p)
            items.push_back(BoardItem(x + 32 * p + 8, 360, std::string("status_") + places[p] + "_ch" + std::to_string(n),
                                      "status_parts.png", {0, 0, 40, 48}));
    }
    items.push_back(ButtonItem(TitleX, BackY, "!_title"));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "Status", items);
}

void DictionaryScreen(const Sample::Game& game)
{
    WritePicture(game, "UI/word_bg.png", Backdrop(0xFF203848u, 0xFF406878u));
    ButtonSheet{"word_tabs.png", 80, 36, Numbered("word_%02d", 1, 11), 0xFF3A7090u, 1, true,
                {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "他"}, 22}
        .Write(game);
    Canvas rows(480, 120);
    rows.Rect(0, 0, 420, 36, 0x40FFFFFFu);           // a row
    rows.Rect(0, 40, 420, 36, 0x80FFD060u);          // the chosen row's highlight
    rows.Ellipse(10, 90, 8, 8, 0xFFFF5050u);         // a new mark
    rows.Rect(0, 104, 440, 2, 0xC0FFFFFFu);          // the underline of the chosen word
    WritePicture(game, "UI/word_parts.png", rows);

    std::vector<LayoutItem> items = {BoardItem(0, 0, "word_bg", "word_bg.png", {0, 0, 1024, 576})};
    for (int n = 1; n <= 11; ++n) items.push_back(ButtonItem(40 + 86 * (n - 1), 40, Numbered("word_%02d", n, n)[0]));
    for (int n = 1; n <= 10; ++n)
        items.push_back(BoardItem(60, 110 + 40 * (n - 1), Numbered("word_box%02d", n, n)[0], "word_parts.png", {0, 0, 420, 36}));
    items.push_back(FileItem(490, 110, "scrollbar", "word_scroll.qvobj"));
    // The chosen term right of the list: its title over a rule (the title's element marks only
    // where its letters start, the rule is a board of its own), its explanation below (lines of
    // up to 20 letters of the default font fit before the screen's edge).
    items.push_back(BoardItem(524, 184, "word_rule", "word_parts.png", {0, 104, 440, 2}));
    items.push_back(BoardItem(524, 146, "word_textbox_title", "word_parts.png", {0, 104, 1, 1}));
    items.push_back(BoardItem(524, 198, "word_textbox_exp", "word_parts.png", {0, 104, 1, 1}));
    items.push_back(ButtonItem(TitleX, BackY, "!_title"));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "Word", items);
    WriteLayout(game, "Word_Box", {BoardItem(0, 0, "word_cursor", "word_parts.png", {0, 40, 420, 36}),
                                   BoardItem(400, 10, "word_new", "word_parts.png", {0, 80, 20, 20}),
                                   BoardItem(16, 4, "word_title", "word_parts.png", {0, 104, 1, 1})});
}

void MenuScreens(const Sample::Game& game)
{
    WritePicture(game, "UI/sp_menu_bg.png", Backdrop(0xFF402030u, 0xFF804060u));
    const std::vector<std::string> menu = {"sp_menu_graphic", "sp_menu_sound", "sp_menu_voice", "sp_menu_words",
                                           "sp_menu_memory",  "sp_menu_grooming", "sp_menu_info"};
    ButtonSheet{"sp_menu_buttons.png", 240, 48, menu, 0xFF8A4070u, 1, true,
                {"イベントCG", "サウンド", "ボイス", "用語辞典", "回想", "グルーミング", "インフォメーション"}, 22}
        .Write(game);
    ButtonSheet{"sp_system_buttons.png", 120, 44, {"!_back", "!_title"}, 0xFF505068u, 1, false, {"戻る", "タイトルへ"}, 20}
        .Write(game);
    std::vector<LayoutItem> items = {BoardItem(0, 0, "sp_menu_bg", "sp_menu_bg.png", {0, 0, 1024, 576})};
    for (std::size_t i = 0; i < menu.size(); ++i) items.push_back(ButtonItem(392, 70 + 62 * static_cast<int>(i), menu[i]));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Menu", items);

    WritePicture(game, "UI/sp_information_bg.png", Backdrop(0xFF283828u, 0xFF507050u));
    const std::vector<std::string> links = {"sp_information_HXR", "sp_information_Merovan", "sp_information_Sablecrest",
                                            "sp_information_Quennet", "sp_information_Brindlow"};
    ButtonSheet{"sp_information_buttons.png", 300, 48, links, 0xFF407050u, 1, true,
                {"Zandrel", "Merovan", "Sablecrest", "Quennet", "Brindlow"}, 22}
        .Write(game);
    std::vector<LayoutItem> info = {BoardItem(0, 0, "sp_information_bg", "sp_information_bg.png", {0, 0, 1024, 576})};
    for (std::size_t i = 0; i < links.size(); ++i) info.push_back(ButtonItem(362, 110 + 72 * static_cast<int>(i), links[i]));
    info.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Information", info);
}

void SoundRoom(const Sample::Game& game)
{
    WritePicture(game, "UI/sp_sound_bg.png", Backdrop(0xFF182848u, 0xFF304880u));
    // Five slanted track buttons, each with its title: the click area is the parallelogram, not
    // the rectangle. The titles follow the rows of special_sound.
    const char* titles[5] = {"夏のはじまり", "朝の窓辺", "星降る夜に", "約束の帰り道", "月明かり"};
    constexpr int W = 260, H = 60, Slant = 30;
    Canvas tracks(5 * W, 4 * H);
    const std::uint32_t looks[4] = {0xFF3060A0u, 0xFF5090E0u, 0xFFFFC040u, 0xFF707070u};
    for (int i = 0; i < 5; ++i)
        for (int look = 0; look < 4; ++look) {
            for (int row = 0; row < H; ++row) {
                const int left = i * W + Slant - Slant * row / H;
                tracks.Rect(left, look * H + row, W - Slant, 1, looks[look]);
            }
            Sample::PaintLabel(tracks, i * W + Slant, look * H + 6, W - 2 * Slant, H - 12, titles[i],
                               {22, look == 2 ? 0xFF302000u : 0xFFFFFFFFu, look == 2 ? 0x00000000u : 0xC0101830u});
        }
    WritePicture(game, "UI/sp_sound_tracks.png", tracks);
    for (int i = 0; i < 5; ++i) {
        const int x = i * W;
        SF::Button b{Numbered("sp_sound_title%02d", i + 1, i + 1)[0], "sp_sound_tracks.png", "",
                     {x, 0, W, H}, {x, H, W, H}, {x, 2 * H, W, H}, {x, 3 * H, W, H}};
        game.WriteFile(game.ResourceFolder() / "Object" / "UI" / (ButtonSheet::ObjectName(b.name) + ".qvobj"),
                       SF::ObjectFile(b));
    }
    // The now-playing titles: one 300 x 60 cell a track, then the "nothing yet" cell.
    Canvas nowPlaying(300, 360);
    for (int i = 0; i < 6; ++i) {
        nowPlaying.Rect(0, 60 * i, 300, 60, i < 5 ? 0xFF203050u : 0xFF101820u);
        nowPlaying.Ellipse(30, 60 * i + 30, 14, 14, i < 5 ? 0xFFFFE070u : 0xFF606060u);
        Sample::PaintLabel(nowPlaying, 52, 60 * i + 6, 240, 48, i < 5 ? titles[i] : "曲を選んでください",
                           {i < 5 ? 26 : 20, i < 5 ? 0xFFFFFFFFu : 0xFFA0A8B8u, 0xC0000000u});
    }
    WritePicture(game, "UI/sp_sound_titles.png", nowPlaying);
    ButtonSheet{"sp_sound_controls.png", 80, 48, {"sp_sound_play", "sp_sound_stop", "sp_sound_pause"}, 0xFF40806Au, 1,
                true, {"再生", "停止", "一時停止"}, 18}
        .Write(game);

    std::vector<LayoutItem> items = {BoardItem(0, 0, "sp_sound_bg", "sp_sound_bg.png", {0, 0, 1024, 576})};
    for (int i = 0; i < 5; ++i) items.push_back(ButtonItem(80, 100 + 76 * i, Numbered("sp_sound_title%02d", i + 1, i + 1)[0]));
    items.push_back(BoardItem(560, 120, "sp_sound_nowplay", "sp_sound_titles.png", {0, 300, 300, 60}));
    items.push_back(ButtonItem(560, 220, "sp_sound_play"));
    items.push_back(ButtonItem(660, 220, "sp_sound_stop"));
    items.push_back(ButtonItem(760, 220, "sp_sound_pause"));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Sound", items);

    const auto music = game.ResourceFolder() / "Sound" / "BGM";
    game.WriteFile(music / "BGM21.ogg", Sample::EncodeOggVorbis(Tune(22050, 4.0, 262.0), 2, 22050, 0.0f));
    game.WriteFile(music / "BGM22.ogg", Sample::EncodeOggVorbis(Tune(22050, 4.0, 196.0), 2, 22050, 0.0f));
}

void Gallery(const Sample::Game& game)
{
    WritePicture(game, "UI/sp_graphic_bg.png", Backdrop(0xFF302020u, 0xFF705040u));
    // The wide picture of evA01, in two 800-pixel tiles (first: its thumbnail is made from it).
    Canvas wide(1600, 576, 0xFF000000u);
    wide.Gradient(0, 0, 1600, 576, 0xFF102040u, 0xFFE09060u);
    for (int i = 0; i < 8; ++i) wide.Ellipse(100 + 200 * i, 420 - 30 * (i % 3), 90, 60, 0xFF203018u);
    wide.Ellipse(1300, 300, 100, 100, 0xFFFFF0C0u);
    Canvas left(800, 576), right(800, 576);
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 800; ++x) {
            left.Set(x, y, wide.pixels[static_cast<std::size_t>(y) * 1600 + x]);
            right.Set(x, y, wide.pixels[static_cast<std::size_t>(y) * 1600 + 800 + x]);
        }
    WritePicture(game, "Event/evA01_wide_left.png", left);
    WritePicture(game, "Event/evA01_wide_right.png", right);
    ButtonSheet{"sp_graphic_tabs.png", 100, 40, Numbered("sp_graphic_chara%d", 1, 8), 0xFF805040u, 1, true,
                {std::begin(HeroNames), std::end(HeroNames)}, 20}
        .Write(game);
    ButtonSheet{"sp_graphic_pages.png", 60, 40, {"sp_graphic_back", "sp_graphic_next"}, 0xFF506080u, 1, false,
                {"前へ", "次へ"}, 16}
        .Write(game);
    // Tab labels at x 400, one 36-pixel cell a tab, each the hero's name; the new mark.
    Canvas labels(600, 8 * 36 + 40);
    for (int tab = 0; tab < 8; ++tab) {
        labels.Rect(400, tab * 36 + 2, 200, 32, 0xFF402818u);
        Sample::PaintLabel(labels, 400, tab * 36 + 2, 200, 32, std::string(HeroNames[tab]) + "のイベントCG",
                           {20, 0xFFFFD8A0u, 0xC0000000u});
    }
    NewMark(labels, 0, 0, 40, 20);
    WritePicture(game, "UI/sp_graphic_labels.png", labels);

    // Thumbnails: the three older rows' pictures, thirteen of the first character, two of the
    // second; each the first picture its event opens in the viewer (eventgraphicclick_info), in
    // small. Not yet seen: a shut frame with a lock.
    std::vector<std::pair<std::string, std::string>> thumbs = {
        {"sp_thumb_ev01", "Event/pro03.png"}, {"sp_thumb_ev02", "Event/pro02_1.png"}, {"sp_thumb_ev03", "Event/pro03.png"}};
    for (int a = 1; a <= 13; ++a)
        thumbs.emplace_back(Numbered("gthumb_a%02d", a, a)[0],
                            a == 1 ? "Event/evA01_wide_left.png" : a % 2 == 0 ? "Event/pro02_1.png" : "Event/pro03.png");
    thumbs.emplace_back("gthumb_b01", "Event/pro03.png");
    thumbs.emplace_back("gthumb_b02", "Event/pro02_1.png");
    constexpr int TW = 160, TH = 90;
    Canvas sheet(static_cast<int>(thumbs.size()) * TW, 4 * TH);
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const int x = static_cast<int>(i) * TW;
        const Canvas small = Miniature(game, thumbs[i].second, TW - 6, TH - 6);
        for (int look = 0; look < 4; ++look) {
            const int y = look * TH;
            if (look == 3) {
                sheet.Rect(x, y, TW, TH, 0xFF404040u);
                sheet.Rect(x + TW / 2 - 12, y + TH / 2 - 4, 24, 20, 0xFF8A8A8Au);  // a padlock
                sheet.Ellipse(x + TW / 2.0, y + TH / 2.0 - 6, 9, 10, 0xFF8A8A8Au);
                sheet.Ellipse(x + TW / 2.0, y + TH / 2.0 - 6, 5, 6, 0xFF404040u);
                continue;
            }
            sheet.Rect(x, y, TW, TH, look == 1 ? 0xFFFFFFFFu : look == 2 ? 0xFFFFC030u : 0xFF202020u);
            Paste(sheet, small, x + 3, y + 3);
        }
        const std::string& name = thumbs[i].first;
        SF::Button b{name, "sp_graphic_thumbs.png", "SE_click", {x, 0, TW, TH}, {x, TH, TW, TH},
                     {x, 2 * TH, TW, TH}, {x, 3 * TH, TW, TH}};
        game.WriteFile(game.ResourceFolder() / "Object" / "UI" / (name + ".qvobj"), SF::ObjectFile(b));
    }
    WritePicture(game, "UI/sp_graphic_thumbs.png", sheet);
    // The empty slot's placeholder: a frame only.
    Canvas frame(TW, 4 * TH);
    for (int look = 0; look < 4; ++look) {
        frame.Rect(0, look * TH, TW, TH, 0x80FFFFFFu);
        frame.Rect(3, look * TH + 3, TW - 6, TH - 6, 0xFF302020u);
    }
    WritePicture(game, "UI/sp_graphic_slot.png", frame);
    game.WriteFile(game.ResourceFolder() / "Object" / "UI" / "sp_graphic_slot.qvobj",
                   SF::ObjectFile(SF::Button{"sp_graphic_slot", "sp_graphic_slot.png", "", {0, 0, TW, TH},
                                             {0, TH, TW, TH}, {0, 2 * TH, TW, TH}, {0, 3 * TH, TW, TH}}));

    std::vector<LayoutItem> items = {BoardItem(0, 0, "sp_graphic_bg", "sp_graphic_bg.png", {0, 0, 1024, 576})};
    for (int n = 1; n <= 8; ++n) items.push_back(ButtonItem(40 + 112 * (n - 1), 30, Numbered("sp_graphic_chara%d", n, n)[0]));
    items.push_back(BoardItem(40, 80, "sp_graphic_name", "sp_graphic_labels.png", {400, 0, 200, 36}));
    for (int slot = 1; slot <= 12; ++slot) {
        const int x = 60 + 180 * ((slot - 1) % 4), y = 130 + 110 * ((slot - 1) / 4);
        items.push_back(FileItem(x, y, "button", "sp_graphic_slot.qvobj#" + Numbered("sp_graphic_01_CG%02d", slot, slot)[0]));
    }
    for (int slot = 1; slot <= 12; ++slot) {
        const int x = 60 + 180 * ((slot - 1) % 4), y = 130 + 110 * ((slot - 1) / 4);
        items.push_back(BoardItem(x + 116, y + 4, Numbered("sp_graphic_new%02d", slot, slot)[0], "sp_graphic_labels.png",
                                  {0, 0, 40, 20}));
    }
    items.push_back(ButtonItem(40, 500, "sp_graphic_back"));
    items.push_back(ButtonItem(120, 500, "sp_graphic_next"));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Graphic", items);

    // The viewer's buttons.
    ButtonSheet{"sp_graphic_click.png", 56, 56,
                {"sp_graphic_click_x", "sp_graphic_click_icon", "sp_graphic_click_up", "sp_graphic_click_down",
                 "sp_graphic_click_left", "sp_graphic_click_right"},
                0xFF604880u, 1, true, {"×", "隠", "↑", "↓", "←", "→"}, 26}
        .Write(game);
    WriteLayout(game, "SP_Graphic_click",
                {ButtonItem(952, 16, "sp_graphic_click_x"), ButtonItem(952, 504, "sp_graphic_click_icon"),
                 ButtonItem(484, 16, "sp_graphic_click_up"), ButtonItem(484, 504, "sp_graphic_click_down"),
                 ButtonItem(16, 260, "sp_graphic_click_left"), ButtonItem(952, 260, "sp_graphic_click_right")});

    // The story's picture button (the layout the settings name as the click layout): a framed
    // little landscape at the top right, shown while the story offers its event picture.
    constexpr int CW = 64, CH = 48;
    Canvas looks(CW, 4 * CH);
    const std::uint32_t frames[4] = {0xFF303048u, 0xFFFFFFFFu, 0xFFFFC030u, 0xFF505050u};
    for (int look = 0; look < 4; ++look) {
        const int y = look * CH;
        looks.Rect(0, y, CW, CH, frames[look]);
        looks.Rect(4, y + 4, CW - 8, CH - 8, look == 3 ? 0xFF707070u : 0xFF304878u);
        looks.Ellipse(44, y + 16, 6, 6, 0xFFFFE080u);
        looks.Line(6, y + 40, 24, y + 18, 3, 0xFF60A060u);
        looks.Line(24, y + 18, 40, y + 40, 3, 0xFF60A060u);
    }
    WritePicture(game, "UI/cg_click.png", looks);
    game.WriteFile(game.ResourceFolder() / "Object" / "UI" / "tb_CGClick.qvobj",
                   SF::ObjectFile(SF::Button{"tb_CGClick", "cg_click.png", "SE_click", {0, 0, CW, CH}, {0, CH, CW, CH},
                                             {0, 2 * CH, CW, CH}, {0, 3 * CH, CW, CH}}));
    WriteLayout(game, "CGClick", {FileItem(944, 24, "button", "tb_CGClick.qvobj")});
}

void MemoryList(const Sample::Game& game)
{
    // The replay's message window: the story's frame without its buttons, but with a way back to
    // the list before the memory ends.
    WriteLayout(game, "TextBoxMemory",
                {BoardItem(0, 416, "textbox", "window_frames.png", {0, 0, 1024, 160}), ButtonItem(884, 424, "!_back")});

    WritePicture(game, "UI/sp_memory_bg.png", Backdrop(0xFF283040u, 0xFF506078u));
    ButtonSheet{"sp_memory_pages.png", 60, 40, {"sp_memory_back", "sp_memory_next"}, 0xFF506080u, 1, false,
                {"前へ", "次へ"}, 16}
        .Write(game);
    Canvas parts(480, 160);
    parts.Rect(0, 0, 480, 40, 0x50FFFFFFu);    // the row
    parts.Rect(0, 40, 480, 40, 0x90FFD070u);   // the pointed row
    NewMark(parts, 0, 80, 48, 20);             // new
    parts.Line(4, 130, 16, 142, 4, 0xFF60E080u);  // watched
    parts.Line(16, 142, 40, 114, 4, 0xFF60E080u);
    parts.Rect(0, 156, 1, 1, 0x01FFFFFFu);
    WritePicture(game, "UI/sp_memory_parts.png", parts);
    std::vector<LayoutItem> items = {BoardItem(0, 0, "sp_memory_bg", "sp_memory_bg.png", {0, 0, 1024, 576})};
    for (int n = 1; n <= 10; ++n)
        items.push_back(BoardItem(60, 50 + 44 * (n - 1), Numbered("sp_memory_box%02d", n, n)[0], "sp_memory_parts.png",
                                  {0, 156, 1, 1}));
    items.push_back(BoardItem(580, 80, "textbox", "sp_memory_parts.png", {0, 156, 1, 1}));
    items.push_back(ButtonItem(60, 500, "sp_memory_back"));
    items.push_back(ButtonItem(140, 500, "sp_memory_next"));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Memory", items);
    WriteLayout(game, "SP_Memory_Box",
                {BoardItem(0, 0, "sp_memory_row", "sp_memory_parts.png", {0, 0, 480, 40}),
                 BoardItem(0, 0, "sp_memory_cursor", "sp_memory_parts.png", {0, 40, 480, 40}),
                 BoardItem(12, 6, "sp_memory_title", "sp_memory_parts.png", {0, 156, 1, 1}),
                 BoardItem(420, 10, "sp_memory_new", "sp_memory_parts.png", {0, 80, 48, 20}),
                 BoardItem(420, 4, "sp_memory_check", "sp_memory_parts.png", {0, 110, 48, 36})});
}

void VoiceRoom(const Sample::Game& game)
{
    ButtonSheet{"sp_voice_chara.png", 120, 44, Numbered("sp_voice_chara%02d", 1, 2), 0xFF705090u, 1, true,
                {"紗夜", "灯"}, 22}
        .Write(game);
    ButtonSheet{"sp_voice_vol.png", 100, 40, Numbered("sp_voice_VOL.%d", 1, 2), 0xFF507090u, 1, true,
                {"VOL.1", "VOL.2"}, 18}
        .Write(game);
    // The title base: a plain bar each; the titles stand in a sheet of 240 x 24 cells, the locked
    // one at (320, 392); the names at x 360, one 20-pixel row a character.
    ButtonSheet{"sp_voice_titlebase.png", 260, 32, Numbered("sp_voice_titlebase%d", 1, 3), 0xFF303848u, 1, false}.Write(game);
    // The lines' titles, by the rows of special_voice_menu (say_0001, say_0002, aka_0001, mob_0001,
    // then 灯's aka_0001).
    const char* lines[5] = {"おはよう、いい朝だね", "また明日ね", "ねえ、知ってた？", "いらっしゃいませ", "ねえ、知ってた？"};
    Canvas titles(600, 420);
    for (int i = 0; i < 5; ++i) {
        titles.Rect(0, 24 * i, 240, 24, 0xFF1C2430u);
        titles.Ellipse(14, 24 * i + 12, 5, 5, 0xFFB0E0FFu);
        Sample::PaintLabelLeft(titles, 28, 24 * i, 208, 24, lines[i], {17, 0xFFFFFFFFu, 0xC0000000u});
    }
    titles.Rect(320, 392, 240, 24, 0xFF303030u);
    Sample::PaintLabel(titles, 320, 392, 240, 24, "？？？？", {17, 0xFF909090u, 0x00000000u});
    for (int c = 0; c < 2; ++c) {
        titles.Rect(360, 20 * c, 200, 20, 0xFF402850u);
        Sample::PaintLabel(titles, 360, 20 * c, 200, 20, HeroNames[c], {17, 0xFFFFE0FFu, 0xC0000000u});
    }
    WritePicture(game, "UI/sp_voice_titles.png", titles);
    Canvas panel(1, 1, 0x01FFFFFFu);
    WritePicture(game, "UI/sp_voice_mark.png", panel);
    // A dark card under the pointed volume's title, which is drawn in white letters.
    Canvas card(300, 40, 0xC0101828u);
    card.Rect(0, 0, 300, 2, 0xFFB0C0FFu);
    WritePicture(game, "UI/sp_voice_card.png", card);

    std::vector<LayoutItem> items;
    for (int n = 1; n <= 2; ++n) items.push_back(ButtonItem(40, 40 + 54 * (n - 1), Numbered("sp_voice_chara%02d", n, n)[0]));
    items.push_back(BoardItem(40, 160, "sp_voice_charname", "sp_voice_titles.png", {360, 0, 200, 20}));
    for (int n = 1; n <= 2; ++n) items.push_back(ButtonItem(40 + 110 * (n - 1), 200, Numbered("sp_voice_VOL.%d", n, n)[0]));
    for (int n = 1; n <= 3; ++n) {
        items.push_back(ButtonItem(700, 80 + 48 * (n - 1), Numbered("sp_voice_titlebase%d", n, n)[0]));
        items.push_back(BoardItem(710, 84 + 48 * (n - 1), Numbered("sp_voice_title%d", n, n)[0], "sp_voice_titles.png",
                                  {0, 0, 240, 24}));
    }
    items.push_back(BoardItem(40, 252, "sp_voice_card", "sp_voice_card.png", {0, 0, 300, 40}));
    items.push_back(BoardItem(52, 260, "textbox", "sp_voice_mark.png", {0, 0, 1, 1}));
    items.push_back(ButtonItem(BackX, BackY, "!_back"));
    WriteLayout(game, "SP_Voice", items);
}

}  // namespace

SAMPLE_STEP(60, "extras and side screens")
{
    StatusScreen(game);
    DictionaryScreen(game);
    MenuScreens(game);
    SoundRoom(game);
    Gallery(game);
    MemoryList(game);
    VoiceRoom(game);
}
