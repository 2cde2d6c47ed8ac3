// The sample game's opening and name-entry screens: the fiction notice shown after the logo and
// the name entry's layout (the backdrop, the text field's place and the ok, reset, start and
// back buttons). The logo and opening movies come from the movie step, the title from the display
// objects step.

#include <string>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;

constexpr int NameButtonW = 120, NameButtonH = 40;

// A button column of the sheet: normal, hover, pressed and disabled looks one under the other,
// each a framed body with the button's caption.
void NameButton(Canvas& c, int column, std::uint32_t body, const char* caption)
{
    const std::uint32_t frames[4] = {0xFFA0B0D0u, 0xFFFFFFFFu, 0xFFFFD040u, 0xFF606060u};
    const std::uint32_t bodies[4] = {body, body | 0x00303030u, body & 0xFFB0B0B0u, 0xC0707070u};
    const int x = column * NameButtonW;
    for (int look = 0; look < 4; ++look) {
        const int y = look * NameButtonH;
        c.Rect(x, y, NameButtonW, NameButtonH, frames[look]);
        c.Rect(x + 2, y + 2, NameButtonW - 4, NameButtonH - 4, bodies[look]);
        Sample::PaintLabel(c, x + 4, y + 2, NameButtonW - 8, NameButtonH - 4, caption,
                           {20, look == 3 ? 0xFFD0D0D0u : 0xFFFFFFFFu, 0xC0101020u});
    }
}

SF::Button SheetButton(const std::string& name, int column)
{
    const int x = column * NameButtonW;
    return SF::Button{name, "nameentry_buttons.png", "SE_click",
                      {x, 0, NameButtonW, NameButtonH}, {x, NameButtonH, NameButtonW, NameButtonH},
                      {x, 2 * NameButtonH, NameButtonW, NameButtonH}, {x, 3 * NameButtonH, NameButtonW, NameButtonH}};
}

}  // namespace

SAMPLE_STEP(55, "opening and name entry screens")
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };

    // The fiction notice: a dark page with a framed block of text in the middle.
    Canvas notice(1024, 576, 0xFF000000u);
    notice.Gradient(0, 0, 1024, 576, 0xFF080810u, 0xFF181828u);
    notice.Rect(212, 188, 600, 200, 0xFF9090A8u);
    notice.Rect(214, 190, 596, 196, 0xFF101018u);
    const char* lines[3] = {"この物語はフィクションです。", "登場する人物・団体・名称などは架空のものであり、",
                            "実在のものとは関係ありません。"};
    for (int line = 0; line < 3; ++line)
        Sample::PaintLabel(notice, 232, 222 + 44 * line, 560, 36, lines[line], {22, 0xFFD8D8E8u, 0x00000000u});
    write("Texture/UI/fiction.png", notice.Png());

    // Name entry: ok, reset, start and back, under the field of the backdrop (made with the text
    // windows) that the text entry draws its frame from.
    Canvas buttons(4 * NameButtonW, 4 * NameButtonH);
    NameButton(buttons, 0, 0xFF306090u, "決定");
    NameButton(buttons, 1, 0xFF806040u, "消去");
    NameButton(buttons, 2, 0xFF308050u, "はじめる");
    NameButton(buttons, 3, 0xFF505070u, "戻る");
    write("Texture/UI/nameentry_buttons.png", buttons.Png());
    const char* names[4] = {"nameentry_ok", "nameentry_reset", "nameentry_entry", "!_back"};
    const char* files[4] = {"nameentry_ok", "nameentry_reset", "nameentry_entry", "nameentry_back"};
    for (int i = 0; i < 4; ++i)
        write(std::string("Object/UI/") + files[i] + ".qvobj", SF::ObjectFile(SheetButton(names[i], i)));

    using SF::BoardItem;
    using SF::FileItem;
    write("Layout/Nameentry.qvlay",
          SF::LayoutFile({BoardItem(0, 0, "nameentry_bg", "nameentry_00.png", {0, 0, 1024, 576}),
                          // Where the text entry goes; the screen hides the placeholder.
                          BoardItem(588, 316, "nameentry_text", "nameentry_00.png", {588, 316, 152, 28}),
                          FileItem(320, 400, "button", "nameentry_ok.qvobj"),
                          FileItem(452, 400, "button", "nameentry_reset.qvobj"),
                          FileItem(584, 400, "button", "nameentry_entry.qvobj"),
                          FileItem(16, 520, "button", "nameentry_back.qvobj")}));
}
