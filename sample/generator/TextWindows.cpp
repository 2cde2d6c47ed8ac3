// The sample game's text windows: the choice list (box, button and the list layouts for one to
// four choices), the yes/no confirmation dialog with the button of its notices, the place caption in its three lengths, the term
// box, and the name-entry backdrop with the text field's frame.

#include <string>
#include <vector>

#include "Canvas.h"
#include "Generator.h"
#include "Labels.h"
#include "ObjectFileWriter.h"

namespace {

namespace SF = SampleFormats;
using Sample::Canvas;

// Choice boxes: 480 x 48, centred, 16 pixels apart, over the story area above the message window.
constexpr int ChoiceW = 480, ChoiceH = 48, ChoiceGap = 16, ChoiceAreaHeight = 400;
constexpr int MaxChoices = 4;
// A transparent cell of a sheet, shown by the anchors that only mark a position.
constexpr SF::Rect Marker = {ChoiceW, 0, 8, 8};

// The dialog: a 480 x 200 panel centred on the screen, two 120 x 40 answers and, for a notice,
// one such button between them.
constexpr int DialogW = 480, DialogH = 200, DialogX = (1024 - DialogW) / 2, DialogY = (576 - DialogH) / 2;
constexpr int AnswerW = 120, AnswerH = 40;

// A panel: a dark translucent body with a light frame line.
void Panel(Canvas& c, int x, int y, int w, int h, std::uint32_t body, std::uint32_t frame)
{
    c.Rect(x, y, w, h, frame);
    c.Rect(x + 2, y + 2, w - 4, h - 4, body);
    c.Rect(x + 2, y + 2, w - 4, 2, 0x40FFFFFFu);
}

// Four looks of a button in one column: normal, hover, pressed, disabled; each with the
// button's caption when it has one.
void ButtonLooks(Canvas& c, int x, int w, int h, std::uint32_t body, const char* caption)
{
    const std::uint32_t frames[4] = {0xFFA0B0D0u, 0xFFFFFFFFu, 0xFFFFD040u, 0xFF606060u};
    const std::uint32_t bodies[4] = {body, body | 0x00202020u, body & 0xFFC0C0C0u, 0xC0707070u};
    for (int look = 0; look < 4; ++look) {
        Panel(c, x, look * h, w, h, bodies[look], frames[look]);
        if (caption != nullptr)
            Sample::PaintLabel(c, x + 4, look * h + 2, w - 8, h - 4, caption,
                               {22, look == 3 ? 0xFFD0D0D0u : 0xFFFFFFFFu, 0xC0101020u});
    }
}

SF::Button ButtonAt(const std::string& name, const std::string& image, int x, int w, int h, const std::string& sound)
{
    return SF::Button{name, image, sound, {x, 0, w, h}, {x, h, w, h}, {x, 2 * h, w, h}, {x, 3 * h, w, h}};
}

}  // namespace

SAMPLE_STEP(50, "text windows")
{
    const auto res = game.ResourceFolder();
    auto write = [&](const std::string& relative, const std::string& bytes) { game.WriteFile(res / relative, bytes); };
    using SF::BoardItem;
    using SF::FileItem;

    // Choice list. The box is its button (four looks) with the text anchor on it; the button is
    // listed before the anchor, as the list looks the button up first.
    Canvas select(ChoiceW + 8, 4 * ChoiceH);
    ButtonLooks(select, 0, ChoiceW, ChoiceH, 0xD0203050u, nullptr);
    write("Texture/UI/select_box.png", select.Png());
    write("Object/UI/adv_select.qvobj", SF::ObjectFile(ButtonAt("adv_select", "select_box.png", 0, ChoiceW, ChoiceH,
                                                                "SE_click")));
    write("Layout/ADV_select_Box.qvlay",
          SF::LayoutFile({FileItem(0, 0, "button", "adv_select.qvobj#adv_select"),
                          BoardItem(24, 8, "adv_select_textbox", "select_box.png", Marker)}));
    for (int count = 1; count <= MaxChoices; ++count) {
        const int total = count * ChoiceH + (count - 1) * ChoiceGap;
        const int top = (ChoiceAreaHeight - total) / 2;
        std::vector<SF::LayoutItem> anchors;
        for (int i = 1; i <= count; ++i) {
            anchors.push_back(BoardItem((1024 - ChoiceW) / 2, top + (i - 1) * (ChoiceH + ChoiceGap),
                                        "adv_select_box" + std::to_string(i), "select_box.png", Marker));
        }
        write("Layout/ADV_select" + std::to_string(count) + ".qvlay", SF::LayoutFile(anchors));
    }

    // Confirmation dialog: the panel, then "adv_yes" and "adv_no", and "adv_ok", which the dialog
    // shows alone for a notice and leaves out of a question.
    Canvas dialog(DialogW + 3 * AnswerW, DialogH);
    Panel(dialog, 0, 0, DialogW, DialogH, 0xE0182038u, 0xFFC0D0F0u);
    ButtonLooks(dialog, DialogW, AnswerW, AnswerH, 0xFF3A7050u, "はい");
    ButtonLooks(dialog, DialogW + AnswerW, AnswerW, AnswerH, 0xFF804040u, "いいえ");
    ButtonLooks(dialog, DialogW + 2 * AnswerW, AnswerW, AnswerH, 0xFF3A5070u, "OK");
    write("Texture/UI/dialog.png", dialog.Png());
    write("Object/UI/adv_yes.qvobj", SF::ObjectFile(ButtonAt("adv_yes", "dialog.png", DialogW, AnswerW, AnswerH,
                                                             "SE_click")));
    write("Object/UI/adv_no.qvobj", SF::ObjectFile(ButtonAt("adv_no", "dialog.png", DialogW + AnswerW, AnswerW,
                                                            AnswerH, "SE_click")));
    write("Object/UI/adv_ok.qvobj", SF::ObjectFile(ButtonAt("adv_ok", "dialog.png", DialogW + 2 * AnswerW, AnswerW,
                                                            AnswerH, "SE_click")));
    const int answerY = DialogY + DialogH - AnswerH - 24;
    write("Layout/Dialog.qvlay",
          SF::LayoutFile({BoardItem(DialogX, DialogY, "dialog_bg", "dialog.png", {0, 0, DialogW, DialogH}),
                          FileItem(DialogX + 80, answerY, "button", "adv_yes.qvobj#adv_yes"),
                          FileItem(DialogX + DialogW - 80 - AnswerW, answerY, "button", "adv_no.qvobj#adv_no"),
                          FileItem(DialogX + (DialogW - AnswerW) / 2, answerY, "button", "adv_ok.qvobj#adv_ok")}));

    // Place caption: a band at the top left fading out to the right, one length per layout
    // (names of up to 5, up to 10 and more full-width characters).
    const int placeWidths[3] = {160, 280, 400};
    constexpr int PlaceH = 48;
    Canvas place(400, 3 * PlaceH);
    for (int row = 0; row < 3; ++row) {
        const int w = placeWidths[row];
        for (int x = 0; x < w; ++x) {
            const double fade = x < w - 48 ? 1.0 : (w - x) / 48.0;
            const auto alpha = static_cast<std::uint32_t>(0xC0 * fade);
            place.Rect(x, row * PlaceH, 1, PlaceH, (alpha << 24) | 0x102040u);
            place.Rect(x, row * PlaceH + PlaceH - 3, 1, 2, (static_cast<std::uint32_t>(0xFF * fade) << 24) | 0xA0C0FFu);
        }
    }
    write("Texture/UI/place_caption.png", place.Png());
    const char* placeLayouts[3] = {"Place05", "Place10", "Place15"};
    for (int row = 0; row < 3; ++row) {
        write(std::string("Layout/") + placeLayouts[row] + ".qvlay",
              SF::LayoutFile({BoardItem(0, 0, "place_bg", "place_caption.png", {0, row * PlaceH, placeWidths[row], PlaceH})}));
    }

    // Term box: a panel under the title and explanation positions of the settings, with a rule
    // between the two.
    Canvas tips(640, 200);
    Panel(tips, 0, 0, 640, 200, 0xE0201830u, 0xFFF0D8A0u);
    tips.Rect(16, 56, 608, 2, 0xC0F0D8A0u);
    write("Texture/UI/tips_box.png", tips.Png());
    write("Layout/TipsBox.qvlay", SF::LayoutFile({BoardItem(20, 16, "tips_bg", "tips_box.png", {0, 0, 640, 200})}));

    // Name entry: the screen's backdrop with the field's 152 x 28 frame at (588, 316), where the
    // text field cuts it from; the panel around it is centred on the screen, with the field's
    // name on its left and, under the buttons, what the player has to do (an empty name does
    // not start the story).
    Canvas entry(1024, 576, 0xFF000000u);
    entry.Gradient(0, 0, 1024, 576, 0xFF283858u, 0xFF6878A8u);
    Panel(entry, 264, 280, 496, 100, 0xC0101828u, 0xFFC0D0F0u);
    Panel(entry, 588, 316, 152, 28, 0xFF000000u, 0xFFFFFFFFu);
    Sample::PaintLabel(entry, 284, 310, 290, 40, "主人公の名前（5文字まで）", {20, 0xFFFFFFFFu, 0xC0000000u});
    Sample::PaintLabel(entry, 212, 456, 600, 30, "名前を入れて「はじめる」を押してください。空のままでは始められません。",
                       {18, 0xFFFFFFFFu, 0xC0000000u});
    write("Texture/UI/nameentry_00.png", entry.Png());
}
