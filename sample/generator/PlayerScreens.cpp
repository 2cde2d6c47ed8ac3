// The sample game's player screens: the configuration screen (ten option rows with their labels,
// a voice switch per character of the voice list, three seven-step volume rows, reset, title,
// quit and back), the backlog (its list frame, arrows and scroll bar, the row layout with face
// icons, voice, return and monologue buttons, and the window that shows a monologue), the save and
// load screen (page buttons, slot frames, the digit sheet and the load look) and the quick-load
// list (rows with two digit strips).

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"
#include "SampleCharacters.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;

// The four looks of one button (normal, hover, pressed, disabled) stacked in a column of a sheet,
// each a framed body with a mark that tells the buttons apart.
using Mark = void (*)(Canvas&, int x, int y, int w, int h);

// Paints the four looks of one button down column x, with look k at y = k·h, so the sheet must be
// at least 4h high. Each look is a 2-pixel frame coloured from frames around a body inset by 2 and
// coloured from fills. The second fill ORs extra bits into each colour channel of body, the third
// masks them down, and the fourth ignores body. A null mark leaves every look plain.
void Looks(Canvas& c, int x, int w, int h, std::uint32_t body, Mark mark)
{
    const std::uint32_t frames[4] = {0xFF5A6A90u, 0xFFFFFFFFu, 0xFFFFD040u, 0xFF505050u};
    const std::uint32_t fills[4] = {body, body | 0x00383838u, body & 0xFFB8B8B8u, 0xC0606060u};
    for (int look = 0; look < 4; ++look) {
        const int y = look * h;
        c.Rect(x, y, w, h, frames[look]);
        c.Rect(x + 2, y + 2, w - 4, h - 4, fills[look]);
        if (mark != nullptr) mark(c, x, y, w, h);
    }
}

// Builds the object that points at one column of a Looks sheet. Its four rectangles are rows 0, h,
// 2h and 3h at x, in the same order Looks paints them.
SF::Button Column(const std::string& name, const std::string& image, int x, int w, int h)
{
    return SF::Button{name, image, "SE_click", {x, 0, w, h}, {x, h, w, h}, {x, 2 * h, w, h}, {x, 3 * h, w, h}};
}

// Marks of the icon buttons: arrows, a speaker, a return arrow.
void ArrowUp(Canvas& c, int x, int y, int w, int h)
{
    // Draws ten one-pixel rows, where row r is 2r+1 wide and centred on w/2, starting at the tip
    // so the arrow points up. For h = 32 the rows run from y + 11 to y + 20.
    for (int row = 0; row < 10; ++row) c.Rect(x + w / 2 - row, y + h / 2 - 5 + row, 2 * row + 1, 1, 0xFFFFFFFFu);
}
void ArrowDown(Canvas& c, int x, int y, int w, int h)
{
    // Draws the same triangle mirrored: the widest row sits at y + h/2 - 4 and the one-pixel tip
    // at y + h/2 + 5.
    for (int row = 0; row < 10; ++row) c.Rect(x + w / 2 - row, y + h / 2 + 5 - row, 2 * row + 1, 1, 0xFFFFFFFFu);
}
void SpeakerMark(Canvas& c, int x, int y, int w, int h)
{
    c.Rect(x + w / 2 - 8, y + h / 2 - 4, 6, 8, 0xFFFFFFFFu);
    for (int k = 0; k < 6; ++k) c.Rect(x + w / 2 - 2, y + h / 2 - k, 1 + k, 2 * k + 1, 0xFFFFFFFFu);
    // Line takes doubles, so this centre is not rounded like the integer w / 2 of the boxes. For
    // odd w the two differ by half a pixel.
    c.Line(x + w / 2.0 + 8, y + h / 2.0 - 6, x + w / 2.0 + 8, y + h / 2.0 + 6, 2, 0xFFFFFFFFu);
}
void ReturnMark(Canvas& c, int x, int y, int w, int h)
{
    c.Line(x + w / 2.0 + 8, y + h / 2.0 - 6, x + w / 2.0 + 8, y + h / 2.0 + 4, 3, 0xFFFFFFFFu);
    c.Line(x + w / 2.0 + 8, y + h / 2.0 + 4, x + w / 2.0 - 6, y + h / 2.0 + 4, 3, 0xFFFFFFFFu);
    // Draws the arrow head: column k is one pixel wide and 2k+1 tall, centred on the horizontal
    // stroke at y + h/2 + 4. The head widens from a tip 12 pixels left of centre, up to 11 pixels
    // tall where the stroke ends.
    for (int k = 0; k < 6; ++k) c.Rect(x + w / 2 - 12 + k, y + h / 2 + 4 - k, 1, 2 * k + 1, 0xFFFFFFFFu);
}

// Buttons with captions, each a column of one sheet four looks high; the sheet is as wide as its
// columns together and as high as its highest button.
struct Captioned {
    // file names both the object file written and the button inside it; caption is painted on all
    // four looks.
    std::string file, caption;
    // Size of one look; the button's column is w wide and 4h tall.
    int w, h;
    std::uint32_t body;
    // Font size for PaintLabel. The config sheet raises it to 18 for most wide buttons and lowers
    // it to 15 for the reset caption.
    int size = 16;
};

// Lays the buttons out left to right, each column starting where the previous one ended. Writes
// one object file per button pointing at its column, then the sheet image. For example, three 64 x
// 28 options and one 120 x 36 button give a 312 x 144 sheet. Each button's looks sit at multiples
// of its own h, so shorter buttons leave unpainted space below their column.
void WriteCaptionSheet(Sample::Game& game, const std::string& image, const std::vector<Captioned>& buttons)
{
    int width = 0, height = 0;
    for (const Captioned& b : buttons) width += b.w, height = std::max(height, b.h);
    Canvas sheet(width, 4 * height);
    int x = 0;
    for (const Captioned& b : buttons) {
        Looks(sheet, x, b.w, b.h, b.body, nullptr);
        // Caption colours per look, in the same order as Looks; the last two looks get colours of
        // their own.
        const std::uint32_t letters[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFF0B0u, 0xFFC8C8C8u};
        for (int look = 0; look < 4; ++look)
            Sample::PaintLabel(sheet, x + 3, look * b.h + 1, b.w - 6, b.h - 2, b.caption, {b.size, letters[look], 0xC0101020u});
        // The object file takes the entry's own file name, so two entries with the same file would
        // overwrite each other's object.
        game.WriteFile(game.ResourceFolder() / "Object" / "UI" / (b.file + ".qvobj"),
                       SF::ObjectFile(Column(b.file, image, x, b.w, b.h)));
        x += b.w;
    }
    game.WriteFile(game.ResourceFolder() / "Texture" / "UI" / image, sheet.Png());
}

// Config: option buttons of 64 x 28 with their choice's name, the item labels 200 x 28, the
// volume steps 28 x 28, the wide buttons 120 x 36.
constexpr int OptionW = 64, OptionH = 28, StepW = 28, LabelW = 200, WideW = 120, WideH = 36;

using Sample::VoiceCharacters;

// Writes three caption sheets (option choices, one switch per voice character, item labels), the
// backdrop and an 8 x 8 marker image, then Config.qvlay. The layout refers to buttons as
// file.qvobj#name, so one object such as config_on is placed many times under different names.
void WriteConfigScreen(Sample::Game& game)
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    constexpr std::uint32_t Choice = 0xFF3A5A8Au, On = 0xFF3A7A50u, Off = 0xFF8A4040u;
    // The sheet is 8·64 + 28 + 4·120 = 1020 wide and 4·36 = 144 high. config_volume_step has no
    // caption and a square look, and it backs all 21 volume steps below.
    WriteCaptionSheet(game, "config_buttons.png",
                      {{"config_instant", "瞬間", OptionW, OptionH, Choice},
                       {"config_fast", "速い", OptionW, OptionH, Choice},
                       {"config_normal", "普通", OptionW, OptionH, Choice},
                       {"config_slow", "遅い", OptionW, OptionH, Choice},
                       {"config_read", "既読", OptionW, OptionH, Choice},
                       {"config_all", "全て", OptionW, OptionH, Choice},
                       {"config_on", "ON", OptionW, OptionH, On},
                       {"config_off", "OFF", OptionW, OptionH, Off},
                       {"config_volume_step", "", StepW, StepW, 0xFFC08030u},
                       {"config_wide", "初期設定に戻す", WideW, WideH, 0xFF806040u, 15},
                       {"config_return", "戻る", WideW, WideH, 0xFF505070u, 18},
                       {"config_title", "タイトルへ", WideW, WideH, 0xFF505070u, 18},
                       {"config_quit", "ゲーム終了", WideW, WideH, 0xFF704050u, 18}});
    std::vector<Captioned> characters;
    // Adds one 80-wide switch per entry of VoiceCharacters, numbered from 1 in its file name. The
    // list's length also sets how many voice rows the layout gets.
    for (std::size_t i = 0; i < std::size(VoiceCharacters); ++i)
        characters.push_back({"config_chara_" + std::to_string(i + 1), VoiceCharacters[i], 80, OptionH, 0xFF5A4A7Au});
    WriteCaptionSheet(game, "config_characters.png", characters);

    // Item labels: each its own column, as each shows its own name.
    const char* labelNames[12] = {"config_message speed",  "config_auto mode speed", "config_skip mode",
                                  "config_jump mode",      "config_stop at choice",  "config_full screen",
                                  "config_heroine face",   "config_cursor auto move", "config_design cursor",
                                  "config_screen fade",    "config_voicebase",       "config_volumebase"};
    // Index-aligned with labelNames; both arrays need twelve entries, matching the loop below.
    const char* labelCaptions[12] = {"文字の表示速度", "オートの速度",   "スキップ",         "ジャンプ",
                                     "選択肢で止める", "フルスクリーン", "主人公の顔を表示", "カーソル自動移動",
                                     "デザインカーソル", "画面フェード", "ボイス",           "音量"};
    std::vector<Captioned> labels;
    // All twelve labels are 200 x 28, so this sheet is 2400 x 112.
    for (int i = 0; i < 12; ++i)
        labels.push_back({"config_label_" + std::to_string(i + 1), labelCaptions[i], LabelW, OptionH, 0xFF283850u, 16});
    WriteCaptionSheet(game, "config_labels.png", labels);

    // The backdrop: three panels apart from each other (options, voices, volumes), the names of
    // the volume rows, and what the reset leaves alone.
    Canvas screen(1024, 576, 0xFF000000u);
    screen.Gradient(0, 0, 1024, 576, 0xFF18283Cu, 0xFF36506Cu);
    // Translucent panels: the first spans the ten option rows (y 40 to 410) and the third the
    // three volume rows (y 448 to 552).
    screen.Rect(24, 30, 520, 392, 0x30FFFFFFu);
    screen.Rect(556, 30, 444, 190, 0x30FFFFFFu);
    screen.Rect(24, 440, 600, 128, 0x30FFFFFFu);
    Sample::PaintLabelLeft(screen, 764, 470, 236, 36, "※ボイスのON/OFFはそのまま", {15, 0xFFE8F0FFu, 0xC0000000u});
    const char* rows[3] = {"BGM", "効果音", "ボイス"};
    // Volume row names at y 448 + 38r share their rows with the step buttons placed below.
    for (int r = 0; r < 3; ++r)
        Sample::PaintLabelLeft(screen, 244, 448 + 38 * r, 80, OptionH, rows[r], {16, 0xFFE8F0FFu, 0xC0000000u});
    write("Texture/UI/config_screen.png", screen.Png());
    // No colour is passed; the board items below use this image only to mark a position.
    Canvas marker(8, 8);
    write("Texture/UI/player_marker.png", marker.Png());

    using SF::BoardItem;
    using SF::FileItem;
    // The part after '#' is the button's name in the layout, distinct from the object file that
    // gives its look.
    auto button = [](int x, int y, const std::string& file, const std::string& name) {
        return FileItem(x, y, "button", file + ".qvobj#" + name);
    };
    std::vector<SF::LayoutItem> items = {BoardItem(0, 0, "config_bg", "config_screen.png", {0, 0, 1024, 576})};
    // Button names per option row, left to right. Rows 0 to 2 have their own choice lists; rows 3
    // to 9 are on/off pairs.
    const std::vector<std::vector<std::string>> groups = {
        {"config_message_all", "config_message_fast", "config_message_normal", "config_message_slow"},
        {"config_auto_fast", "config_auto_normal", "config_auto_slow"},
        {"config_skip_read", "config_skip_all"},
        {"config_on_jump", "config_off_jump"},
        {"config_on_stop", "config_off_stop"},
        {"config_on_full", "config_off_full"},
        {"config_on_heroine", "config_off_heroine"},
        {"config_on_cursor", "config_off_cursor"},
        {"config_on_design", "config_off_design"},
        {"config_on_screen", "config_off_screen"}};
    // Object files for rows 0 to 2, index-aligned with groups. For example, row 0's
    // config_message_all uses the config_instant look.
    const std::vector<std::vector<std::string>> files = {{"config_instant", "config_fast", "config_normal", "config_slow"},
                                                         {"config_fast", "config_normal", "config_slow"},
                                                         {"config_read", "config_all"}};
    for (int row = 0; row < 10; ++row) {
        // Rows are 38 apart from y 40, so the tenth row sits at 382.
        const int y = 40 + 38 * row;
        items.push_back(button(32, y, "config_label_" + std::to_string(row + 1), labelNames[row]));
        for (std::size_t i = 0; i < groups[row].size(); ++i) {
            // Rows 0 to 2 take the file from files; later rows use config_on for index 0 and
            // config_off for any other index.
            const std::string file = row < 3 ? files[row][i] : (i == 0 ? "config_on" : "config_off");
            // Choices step 72 from x 244: the 64-wide look plus an 8-pixel gap.
            items.push_back(button(244 + 72 * static_cast<int>(i), y, file, groups[row][i]));
        }
    }
    // Voices: a label, then per character of the voice list its name (which toggles the switch),
    // on and off.
    items.push_back(button(564, 36, "config_label_11", labelNames[10]));
    // i counts from 1 to match the config_chara_ file numbers. The button name pads i to two
    // digits: i = 3 places file config_chara_3 as config_chara03, and i = 12 as config_chara12.
    for (std::size_t i = 1; i <= std::size(VoiceCharacters); ++i) {
        const int y = 70 + 36 * static_cast<int>(i - 1);
        const std::string two = (i < 10 ? "0" : "") + std::to_string(i);
        items.push_back(button(572, y, "config_chara_" + std::to_string(i), "config_chara" + two));
        // The shared on/off looks are placed under unpadded per-character names, such as
        // config_voice_on3.
        items.push_back(button(664, y, "config_on", "config_voice_on" + std::to_string(i)));
        items.push_back(button(736, y, "config_off", "config_voice_off" + std::to_string(i)));
    }
    items.push_back(button(32, 448, "config_label_12", labelNames[11]));
    const char* sliders[3] = {"config_BGM_", "config_SE_", "config_VOICE_"};
    // Places seven steps per volume row, 36 apart from x 330, with rows 38 apart from y 448. That
    // makes 21 buttons named config_BGM_1 to config_VOICE_7, all drawn from config_volume_step.
    for (int s = 0; s < 3; ++s)
        for (int step = 1; step <= 7; ++step)
            items.push_back(button(330 + 36 * (step - 1), 448 + 38 * s, "config_volume_step", sliders[s] + std::to_string(step)));
    // The wide buttons in a row, a gap between each two.
    items.push_back(button(636, 470, "config_wide", "config_reset"));
    // The backlog, save and quick-load layouts place config_title and config_return again under
    // the same !_title and !_back names.
    items.push_back(button(636, 520, "config_title", "!_title"));
    items.push_back(button(764, 520, "config_quit", "!_quit"));
    items.push_back(button(892, 520, "config_return", "!_back"));
    // The textbox item is only a position; its image is the blank marker.
    items.push_back(BoardItem(564, 8, "textbox", "player_marker.png", {0, 0, 8, 8}));
    write("Layout/Config.qvlay", SF::LayoutFile(items));
}

// Backlog: rows of 880 x 120 at 40 + 128 k; the face icons are 96-pixel cells of one atlas, at
// the corners table history gives (the heroine at 0, 紗夜 at 96, 灯 at 192).
constexpr int RowW = 880, RowH = 120, FaceCell = 96, SmallW = 48, SmallH = 32, MonologueW = 200;

// Writes the backlog's backdrop, row image, face atlas and icon sheet with their objects, then
// three layouts. History lists four row slots with arrows and a bar, History_Box arranges one row,
// and HistoryBox holds the monologue window.
void WriteBacklogScreen(Sample::Game& game)
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    // Opaque: the story's window under the backlog must not show through its rows.
    Canvas screen(1024, 576, 0xFF000000u);
    screen.Gradient(0, 0, 1024, 576, 0xFF101828u, 0xFF1C2840u);
    screen.Rect(952, 100, 32, 320, 0x40FFFFFFu);
    write("Texture/UI/history_screen.png", screen.Png());

    // The image is 24 pixels taller than a row. history_row uses only the top 880 x 120, and
    // history_rts1 in the row layout cuts out the ribbon below it.
    Canvas row(RowW, RowH + 24, 0);
    row.Rect(0, 0, RowW, RowH, 0x60203048u);
    row.Rect(0, RowH - 2, RowW, 2, 0xA0A0C0FFu);
    // The mark of a jump-back point: a ribbon under the row frame.
    row.Rect(0, RowH, 320, 24, 0xE0C06030u);
    // Twelve dots 24 apart from x 20, the last at x 284, all inside the 320-wide ribbon.
    for (int k = 0; k < 12; ++k) row.Ellipse(20 + 24 * k, RowH + 12, 4, 4, 0xFFFFF0C0u);
    write("Texture/UI/history_row.png", row.Png());

    // The face icons in the girls' own colours: the heroine, 紗夜, 灯.
    Canvas faces(3 * FaceCell, FaceCell);
    // Entry k is the hair colour of the face in cell k at x = 96k. The row layout's history_chara
    // shows cell 0.
    const std::uint32_t hair[3] = {Sample::HeroineHair, Sample::SayoPalette.hair, Sample::AkariPalette.hair};
    for (int k = 0; k < 3; ++k) {
        const double cx = k * FaceCell + FaceCell / 2.0;
        faces.Rect(k * FaceCell, 0, FaceCell, FaceCell, 0xFF203040u);
        faces.Ellipse(cx, 44, 34, 38, hair[k]);
        faces.Ellipse(cx, 52, 26, 28, 0xFFFFE2CCu);
        faces.Ellipse(cx - 10, 50, 4, 5, 0xFF302020u);
        faces.Ellipse(cx + 10, 50, 4, 5, 0xFF302020u);
        faces.Line(cx - 6, 66, cx + 6, 66, 2, 0xFF803030u);
    }
    write("Texture/UI/history_faces.png", faces.Png());

    // Four 48-wide icon columns then one 200-wide column make a 392 x 128 sheet. The monologue
    // caption is painted over its plain looks afterwards.
    Canvas buttons(4 * SmallW + MonologueW, 4 * SmallH);
    Looks(buttons, 0, SmallW, SmallH, 0xFF3A5A8Au, &SpeakerMark);
    Looks(buttons, SmallW, SmallW, SmallH, 0xFF6A5A3Au, &ReturnMark);
    Looks(buttons, 2 * SmallW, SmallW, SmallH, 0xFF405070u, &ArrowUp);
    Looks(buttons, 3 * SmallW, SmallW, SmallH, 0xFF405070u, &ArrowDown);
    Looks(buttons, 4 * SmallW, MonologueW, SmallH, 0xFF504070u, nullptr);
    for (int look = 0; look < 4; ++look)
        Sample::PaintLabel(buttons, 4 * SmallW + 4, look * SmallH + 2, MonologueW - 8, SmallH - 4, "モノローグを読む",
                           {16, look == 3 ? 0xFFC8C8C8u : 0xFFFFFFFFu, 0xC0101020u});
    write("Texture/UI/history_buttons.png", buttons.Png());
    // Each column index times SmallW gives the object's x, from 0 to 144.
    const std::pair<const char*, int> files[] = {{"history_voice", 0}, {"history_return", 1}, {"history_up", 2},
                                                 {"history_down", 3}};
    for (const auto& [file, column] : files)
        write(std::string("Object/UI/") + file + ".qvobj",
              SF::ObjectFile(Column(file, "history_buttons.png", column * SmallW, SmallW, SmallH)));
    // The monologue column starts at x 192, after the four icon columns.
    write("Object/UI/history_monologue.qvobj",
          SF::ObjectFile(Column("history_monologue", "history_buttons.png", 4 * SmallW, MonologueW, SmallH)));

    // The bar of the word list's picture (a 320-pixel track, a 40-pixel thumb).
    write("Object/UI/history_scroll.qvobj",
          SF::ObjectFile(SF::Scrollbar{"history_scroll", "scrollbar.png", 1, 0, 280, {0, 0, 16, 320},
                                       {16, 0, 16, 40}, {32, 0, 16, 40}}));

    using SF::BoardItem;
    using SF::FileItem;
    std::vector<SF::LayoutItem> list = {BoardItem(0, 0, "history_bg", "history_screen.png", {0, 0, 1024, 576})};
    // Row slots at y 40, 168, 296 and 424, 128 apart (a 120-pixel row plus 8); they carry only the
    // marker image.
    for (int k = 0; k < 4; ++k)
        list.push_back(BoardItem(40, 40 + 128 * k, "history_box" + std::to_string(k + 1), "player_marker.png",
                                 {0, 0, 8, 8}));
    // Each arrow object is placed twice under different names, such as history_upup and
    // history_up.
    list.push_back(FileItem(944, 24, "button", "history_up.qvobj#history_upup"));
    list.push_back(FileItem(944, 60, "button", "history_up.qvobj#history_up"));
    list.push_back(FileItem(944, 428, "button", "history_down.qvobj#history_down"));
    list.push_back(FileItem(944, 464, "button", "history_down.qvobj#history_downdown"));
    list.push_back(FileItem(960, 100, "scrollbar", "history_scroll.qvobj"));
    list.push_back(FileItem(732, 536, "button", "config_title.qvobj#!_title"));
    list.push_back(FileItem(860, 536, "button", "config_return.qvobj#!_back"));
    write("Layout/History.qvlay", SF::LayoutFile(list));

    // textbox_name1 and textbox1 are positions only. history_rts1 shows the ribbon, rows 120 to
    // 143 of the row image.
    write("Layout/History_Box.qvlay",
          SF::LayoutFile({BoardItem(0, 0, "history_row", "history_row.png", {0, 0, RowW, RowH}),
                          BoardItem(12, 12, "history_chara", "history_faces.png", {0, 0, FaceCell, FaceCell}),
                          BoardItem(124, 10, "textbox_name1", "player_marker.png", {0, 0, 8, 8}),
                          BoardItem(124, 44, "textbox1", "player_marker.png", {0, 0, 8, 8}),
                          BoardItem(124, 48, "history_rts1", "history_row.png", {0, RowH, 320, 24}),
                          FileItem(124, 44, "button", "history_monologue.qvobj"),
                          FileItem(812, 16, "button", "history_voice.qvobj"),
                          FileItem(812, 64, "button", "history_return.qvobj")}));

    // The window a monologue opens in: a panel behind the text position of the "history" entry.
    Canvas window(840, 320, 0);
    // A 2-pixel frame around a translucent body, the same pattern as the slot and row images.
    window.Rect(0, 0, 840, 320, 0xFFC0D0F0u);
    window.Rect(2, 2, 836, 316, 0xE8141C30u);
    write("Texture/UI/history_window.png", window.Png());
    write("Layout/HistoryBox.qvlay",
          SF::LayoutFile({BoardItem(92, 48, "history_window", "history_window.png", {0, 0, 840, 320})}));
}

// Seven-segment digits painted into a cell; `digit` -1 paints nothing (a blank cell).
void Digit(Canvas& c, int x, int y, int w, int h, int digit, std::uint32_t color)
{
    // Bit masks indexed by digit. Each set bit draws one bar below: 0x01 top, 0x02 upper right,
    // 0x04 lower right, 0x08 bottom, 0x10 lower left, 0x20 upper left, 0x40 middle.
    static const int segments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (digit < 0 || digit > 9) return;
    const int bits = segments[digit];
    // l and r are the left and right bar columns; t, m and b are the top, middle and bottom bar
    // rows. Bars are 2 thick and reach 2 past the next row, so corners overlap. For a 16 x 20 cell
    // at the origin: l 3, r 11, t 2, m 9, b 16.
    const int l = x + 3, r = x + w - 5, t = y + 2, m = y + h / 2 - 1, b = y + h - 4;
    if (bits & 0x01) c.Rect(l, t, r - l + 2, 2, color);
    if (bits & 0x02) c.Rect(r, t, 2, m - t + 2, color);
    if (bits & 0x04) c.Rect(r, m, 2, b - m + 2, color);
    if (bits & 0x08) c.Rect(l, b, r - l + 2, 2, color);
    if (bits & 0x10) c.Rect(l, m, 2, b - m + 2, color);
    if (bits & 0x20) c.Rect(l, t, 2, m - t + 2, color);
    if (bits & 0x40) c.Rect(l, m, r - l + 2, 2, color);
}

// Save and load: slots of 472 x 96 in two columns of five; the digit sheet holds the date cells
// at (332 + 16 d, 44), the blank date cell at (488, 24) and the number cells at
// (376 + 20 (d mod 6), 20 (d div 6)); the newest mark sits at (0, 0).
constexpr int SlotW = 472, SlotH = 96, ThumbW = 160, ThumbH = 90;

// Writes the digit sheet, the slot image, the save and load backdrops and the page-button sheet
// with its objects. It then writes Save.qvlay with ten slot positions and Save_Box.qvlay for one
// slot's date, number and new mark.
void WriteSaveScreen(Sample::Game& game)
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    Canvas digits(512, 64);
    // Date digits sit at y 44, with 0 at x 332 and 9 at x 476.
    for (int d = 0; d < 10; ++d) Digit(digits, 332 + 16 * d, 44, 16, 20, d, 0xFFFFFFFFu);
    // Number digits sit in two rows of six, 20 apart; d = 7 goes to (396, 20).
    for (int d = 0; d < 10; ++d) Digit(digits, 376 + 20 * (d % 6), 20 * (d / 6), 20, 20, d, 0xFFFFE080u);
    digits.Rect(0, 0, 60, 20, 0xFFE04040u);
    Sample::PaintLabel(digits, 0, 0, 60, 20, "NEW", {16, 0xFFFFFFFFu, 0x00000000u});
    write("Texture/UI/save_digits.png", digits.Png());

    Canvas slot(SlotW, SlotH, 0);
    slot.Rect(0, 0, SlotW, SlotH, 0xFF8090C0u);
    slot.Rect(2, 2, SlotW - 4, SlotH - 4, 0xD0182038u);
    // The thumbnail area matches the save_box01_thumb02 rectangle in the box layout.
    slot.Rect(4, 3, ThumbW, ThumbH, 0xFF000000u);
    slot.Line(244, 30, 250, 14, 2, 0xFFFFFFFFu);
    // This slash and the one above fall in the gaps between the year, month and day cells (224 to
    // 252, 268 to 298). The dots at x 379 fall between the hour and minute cells (358 to 384).
    slot.Line(290, 30, 296, 14, 2, 0xFFFFFFFFu);
    slot.Rect(379, 16, 3, 3, 0xFFFFFFFFu);
    slot.Rect(379, 26, 3, 3, 0xFFFFFFFFu);
    write("Texture/UI/save_slot.png", slot.Png());

    // The two looks of the screen, each with its title at the top left, before the page buttons.
    Canvas screen(1024, 576, 0xFF000000u);
    screen.Gradient(0, 0, 1024, 576, 0xFF203058u, 0xFF4A6090u);
    Sample::PaintLabelLeft(screen, 20, 6, 128, 44, "セーブ", {32, 0xFFFFFFFFu, 0xC0102040u});
    write("Texture/UI/save_bg.png", screen.Png());
    Canvas loading(1024, 576, 0xFF000000u);
    loading.Gradient(0, 0, 1024, 576, 0xFF402838u, 0xFF905070u);
    Sample::PaintLabelLeft(loading, 20, 6, 128, 44, "ロード", {32, 0xFFFFFFFFu, 0xC0401020u});
    write("Texture/UI/load_bg.png", loading.Png());

    // Twelve 40 x 32 columns: ten page numbers, then the arrows at x 400 and 440.
    Canvas pages(12 * 40, 4 * 32);
    for (int n = 0; n < 10; ++n) {
        Looks(pages, n * 40, 40, 32, 0xFF3A5A8Au, nullptr);
        for (int look = 0; look < 4; ++look) {
            // Page 10 draws a 1 at +4 and its 0 at +20. Pages 1 to 9 draw one digit at +12,
            // leaving 12 pixels on each side.
            if (n + 1 >= 10) Digit(pages, n * 40 + 4, look * 32 + 6, 16, 20, 1, 0xFFFFFFFFu);
            Digit(pages, n * 40 + (n + 1 >= 10 ? 20 : 12), look * 32 + 6, 16, 20, (n + 1) % 10, 0xFFFFFFFFu);
        }
    }
    Looks(pages, 10 * 40, 40, 32, 0xFF505070u, &ArrowUp);
    Looks(pages, 11 * 40, 40, 32, 0xFF505070u, &ArrowDown);
    write("Texture/UI/save_pages.png", pages.Png());
    for (int n = 1; n <= 10; ++n) {
        // Zero-padded to two digits: save_load_01 to save_load_10.
        const std::string file = std::string("save_load_") + (n < 10 ? "0" : "") + std::to_string(n);
        write("Object/UI/" + file + ".qvobj", SF::ObjectFile(Column(file, "save_pages.png", (n - 1) * 40, 40, 32)));
    }
    write("Object/UI/save_load_left.qvobj", SF::ObjectFile(Column("save_load_left", "save_pages.png", 400, 40, 32)));
    write("Object/UI/save_load_right.qvobj", SF::ObjectFile(Column("save_load_right", "save_pages.png", 440, 40, 32)));

    using SF::BoardItem;
    using SF::FileItem;
    std::vector<SF::LayoutItem> items = {BoardItem(0, 0, "save_bg", "save_bg.png", {0, 0, 1024, 576})};
    for (int n = 1; n <= 10; ++n) {
        const std::string file = std::string("save_load_") + (n < 10 ? "0" : "") + std::to_string(n);
        // Page buttons step 48 from x 208, and the left arrow at 160 sits one step before page 1.
        items.push_back(FileItem(208 + 48 * (n - 1), 14, "button", file + ".qvobj"));
    }
    items.push_back(FileItem(160, 14, "button", "save_load_left.qvobj"));
    items.push_back(FileItem(696, 14, "button", "save_load_right.qvobj"));
    // Two columns 488 apart and rows 102 apart; index 3 (save_box4_pos) goes to (520, 166).
    for (int i = 0; i < 10; ++i)
        items.push_back(BoardItem(32 + 488 * (i % 2), 64 + 102 * (i / 2), "save_box" + std::to_string(i + 1) + "_pos",
                                  "player_marker.png", {0, 0, 8, 8}));
    items.push_back(FileItem(752, 8, "button", "config_title.qvobj#!_title"));
    items.push_back(FileItem(884, 8, "button", "config_return.qvobj#!_back"));
    write("Layout/Save.qvlay", SF::LayoutFile(items));

    // Every date cell starts on the blank cell, an unpainted spot right of the number digits and
    // above the date strip.
    const SF::Rect blank = {488, 24, 16, 20};
    const char* dateNames[12] = {"save_box01_y1000",   "save_box01_year100", "save_box01_year10", "save_box01_year1",
                                 "save_box01_month10", "save_box01_month1",  "save_box01_day10",  "save_box01_day1",
                                 "save_box01_hour10",  "save_box01_hour1",   "save_box01_min10",  "save_box01_min1"};
    const int dateX[12] = {176, 192, 208, 224, 252, 268, 298, 314, 342, 358, 384, 400};
    std::vector<SF::LayoutItem> box = {BoardItem(0, 0, "save_box01", "save_slot.png", {0, 0, SlotW, SlotH}),
                                       BoardItem(4, 3, "save_box01_thumb02", "save_slot.png", {4, 3, ThumbW, ThumbH})};
    for (int i = 0; i < 12; ++i) box.push_back(BoardItem(dateX[i], 12, dateNames[i], "save_digits.png", blank));
    const char* numberNames[3] = {"save_box01_no100", "save_box01_no10", "save_box01_no1"};
    // Each number cell starts on the 0 digit at (376, 0).
    for (int i = 0; i < 3; ++i)
        box.push_back(BoardItem(176 + 20 * i, 56, numberNames[i], "save_digits.png", {376, 0, 20, 20}));
    box.push_back(BoardItem(400, 56, "save_box01_new", "save_digits.png", {0, 0, 60, 20}));
    write("Layout/Save_Box.qvlay", SF::LayoutFile(box));
}

// Quick load: seven rows of 760 x 52; the digit sheet holds the cells at x 500 + 16 d, the colon
// at 660, the slash at 676 and the blank at 692, on the strips y 112 (under the pointer) and 132.
constexpr int QuickRowW = 760, QuickRowH = 52;

// Writes a digit sheet with two coloured strips, the row image, a translucent backdrop, the scroll
// bar object, then ADV_qload.qvlay with seven row slots and ADV_qload_Box.qvlay with the cells of
// one row.
void WriteQuickLoadScreen(Sample::Game& game)
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    Canvas sheet(712, 152);
    for (int strip = 0; strip < 2; ++strip) {
        const int y = strip == 0 ? 112 : 132;
        const std::uint32_t color = strip == 0 ? 0xFFFFE060u : 0xFFD0D8F0u;
        // Digits 0 to 9 from x 500 to 644; the colon cell is at 660, the slash at 676 and the
        // blank at 692.
        for (int d = 0; d < 10; ++d) Digit(sheet, 500 + 16 * d, y, 16, 20, d, color);
        // The colon dots and the slash below are drawn inside the 660 and 676 cells.
        sheet.Rect(667, y + 5, 3, 3, color);
        sheet.Rect(667, y + 13, 3, 3, color);
        sheet.Line(680, y + 17, 688, y + 3, 2, color);
    }
    sheet.Rect(0, 0, 60, 20, 0xFFE04040u);
    Sample::PaintLabel(sheet, 0, 0, 60, 20, "NEW", {16, 0xFFFFFFFFu, 0x00000000u});
    write("Texture/UI/qload_digits.png", sheet.Png());

    Canvas row(QuickRowW, QuickRowH, 0);
    row.Rect(0, 0, QuickRowW, QuickRowH, 0xFF8090C0u);
    row.Rect(2, 2, QuickRowW - 4, QuickRowH - 4, 0xD0182038u);
    write("Texture/UI/qload_row.png", row.Png());
    Canvas panel(1024, 576, 0x90000010u);
    write("Texture/UI/qload_bg.png", panel.Png());

    using SF::BoardItem;
    using SF::FileItem;
    std::vector<SF::LayoutItem> items = {BoardItem(0, 0, "qload_bg", "qload_bg.png", {0, 0, 1024, 576})};
    // Seven slots 64 apart from y 56: the 52-pixel row plus 12.
    for (int i = 0; i < 7; ++i)
        items.push_back(BoardItem(120, 56 + 64 * i, "qload_box" + std::to_string(i + 1), "player_marker.png",
                                  {0, 0, 8, 8}));
    // Reuses the backlog's arrow objects under quick-load names.
    items.push_back(FileItem(912, 56, "button", "history_up.qvobj#qload_upup"));
    items.push_back(FileItem(912, 92, "button", "history_up.qvobj#qload_up"));
    items.push_back(FileItem(912, 416, "button", "history_down.qvobj#qload_down"));
    items.push_back(FileItem(912, 452, "button", "history_down.qvobj#qload_downdown"));
    items.push_back(FileItem(928, 130, "scrollbar", "qload_scroll.qvobj"));
    items.push_back(FileItem(728, 520, "button", "config_title.qvobj#!_title"));
    items.push_back(FileItem(860, 520, "button", "config_return.qvobj#!_back"));
    write("Object/UI/qload_scroll.qvobj",
          SF::ObjectFile(SF::Scrollbar{"qload_scroll", "scrollbar.png", 1, 0, 240, {0, 0, 16, 280}, {16, 0, 16, 40},
                                       {32, 0, 16, 40}}));
    write("Layout/ADV_qload.qvlay", SF::LayoutFile(items));

    // The blank cell is on the second strip, at y 132.
    const SF::Rect blank = {692, 132, 16, 20};
    // Pairs a cell name with its x in the row. Digits within a group are 16 apart, for example the
    // year at 200 to 248, and the slash and colon cells sit between groups.
    const std::pair<const char*, int> cells[] = {
        {"qload_box_no100", 24},    {"qload_box_no10", 40},    {"qload_box_no1", 56},
        {"qload_box_year1000", 200}, {"qload_box_year100", 216}, {"qload_box_year10", 232}, {"qload_box_year1", 248},
        {"qload_box_slash1", 264},  {"qload_box_mon10", 280},   {"qload_box_mon1", 296},   {"qload_box_slash2", 312},
        {"qload_box_day10", 328},   {"qload_box_day1", 344},    {"qload_box_hour10", 376}, {"qload_box_hour1", 392},
        {"qload_box_colon", 408},   {"qload_box_min10", 424},   {"qload_box_min1", 440}};
    std::vector<SF::LayoutItem> box = {BoardItem(0, 0, "collision_dammy", "qload_row.png", {0, 0, QuickRowW, QuickRowH})};
    for (const auto& [cellName, x] : cells) box.push_back(BoardItem(x, 16, cellName, "qload_digits.png", blank));
    // Uses the NEW mark from the sheet's top left corner under the same name as the save box.
    box.push_back(BoardItem(600, 16, "save_box01_new", "qload_digits.png", {0, 0, 60, 20}));
    write("Layout/ADV_qload_Box.qvlay", SF::LayoutFile(box));
}

}  // namespace

SAMPLE_STEP(56, "player screens")
{
    WriteConfigScreen(game);
    WriteBacklogScreen(game);
    WriteSaveScreen(game);
    WriteQuickLoadScreen(game);
}
