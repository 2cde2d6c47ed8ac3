#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DebugWindow.h"
#include "debug/DebugManager.h"
#include "platform/text/Font.h"

namespace {

using App::DebugLayout;

// The part of the picture inside `box`, rows [top, top + height).
std::vector<std::uint32_t> Cut(const Platform::Image::Picture& picture, const DebugLayout::Box& box, int top, int height)
{
    std::vector<std::uint32_t> out;
    for (int y = box.y + top; y < box.y + top + height; ++y)
        out.insert(out.end(), picture.pixels.begin() + y * picture.width + box.x,
                   picture.pixels.begin() + y * picture.width + box.x + box.width);
    return out;
}

// The same band drawn on its own: a field of `background` with the text's cell top at its top.
std::vector<std::uint32_t> Expected(const DebugLayout::Box& box, int height, std::uint32_t background, const std::string& text)
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(box.width) * height, background);
    Platform::DrawPlainText(DebugLayout::Face, DebugLayout::PointSize, text, DebugLayout::Ink, out.data(), box.width, height,
                            box.width, 0, 0);
    return out;
}

int LineHeight() { return Platform::MeasureTextExtent(DebugLayout::Face, DebugLayout::PointSize, "Ag").cy; }

bool HasInk(const std::vector<std::uint32_t>& band, std::uint32_t background)
{
    return std::any_of(band.begin(), band.end(), [&](std::uint32_t p) { return p != background; });
}

App::DebugView SampleView(int lineCount)
{
    App::DebugView view;
    for (int i = 0; i < lineCount; ++i) view.lastLines.push_back("line " + std::to_string(i));
    view.executingFile = "start.xml";
    view.executingLine = "42";
    view.systemWatches[0] = {"clear", "1"};
    view.systemWatches[2] = {"volume", "-30"};
    view.playWatches[1] = {"route", "7"};
    return view;
}

// The log keeps its newest line in the box's last row once the box is full, and starts at the
// top while it is not; the file, the line and each watch sit in their own fields.
TEST(DebugWindowPaint, EachPartLandsInItsField)
{
    const int lineHeight = LineHeight();
    ASSERT_GT(lineHeight, 0);
    const DebugLayout::Box log = DebugLayout::LogBox();
    const DebugLayout::Box inner{log.x + 2, log.y + 2, log.width - 4, log.height - 4};
    const int rows = inner.height / lineHeight;
    ASSERT_GE(rows, 5);

    Platform::Image::Picture full;
    App::PaintDebugWindow(SampleView(100), full);
    ASSERT_EQ(full.width, DebugLayout::Width());
    ASSERT_EQ(full.height, DebugLayout::Height());
    EXPECT_EQ(Cut(full, inner, (rows - 1) * lineHeight, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "line 99"));
    EXPECT_EQ(Cut(full, inner, 0, lineHeight),
              Expected(inner, lineHeight, DebugLayout::Field, "line " + std::to_string(100 - rows)));

    Platform::Image::Picture few;
    App::PaintDebugWindow(SampleView(2), few);
    EXPECT_EQ(Cut(few, inner, 0, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "line 0"));
    EXPECT_EQ(Cut(few, inner, lineHeight, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "line 1"));
    EXPECT_FALSE(HasInk(Cut(few, inner, 2 * lineHeight, lineHeight * (rows - 2)), DebugLayout::Field));

    const DebugLayout::Box file = DebugLayout::FileField();
    EXPECT_EQ(Cut(full, file, 0, file.height), Expected(file, file.height, DebugLayout::Background, "start.xml"));
    const DebugLayout::Box line = DebugLayout::LineField();
    EXPECT_EQ(Cut(full, line, 0, line.height), Expected(line, line.height, DebugLayout::Background, "42"));

    struct Watch {
        bool play;
        int row;
        const char* name;
        const char* value;
    };
    for (const Watch& w : {Watch{false, 0, "clear", "1"}, Watch{false, 1, "", "0"}, Watch{false, 2, "volume", "-30"},
                           Watch{true, 0, "", "0"}, Watch{true, 1, "route", "7"}}) {
        SCOPED_TRACE(std::string(w.play ? "play " : "system ") + std::to_string(w.row));
        const DebugLayout::Box n = DebugLayout::WatchName(w.play, w.row);
        const DebugLayout::Box nameText{n.x + 2, n.y + 2, n.width - 4, n.height - 3};
        EXPECT_EQ(Cut(full, nameText, 0, nameText.height), Expected(nameText, nameText.height, DebugLayout::Field, w.name));
        const DebugLayout::Box v = DebugLayout::WatchValue(w.play, w.row);
        const DebugLayout::Box valueText{v.x + 2, v.y + 2, v.width - 4, v.height - 3};
        EXPECT_EQ(Cut(full, valueText, 0, valueText.height), Expected(valueText, valueText.height, DebugLayout::Field, w.value));
    }
}

// Log lines end with line breaks of their own and may hold other control characters: the
// window drops the line's own end and draws the rest as a log line shows it (a tab as a blank,
// another control character as '?'), never a missing-glyph box.
TEST(DebugWindowPaint, ControlCharactersOfALineAreNotDrawn)
{
    const int lineHeight = LineHeight();
    const DebugLayout::Box log = DebugLayout::LogBox();
    const DebugLayout::Box inner{log.x + 2, log.y + 2, log.width - 4, log.height - 4};
    App::DebugView view;
    view.lastLines = {"reset:OK\n", "a\tb\r", "\x01" "bell\x7F"};
    Platform::Image::Picture picture;
    App::PaintDebugWindow(view, picture);
    EXPECT_EQ(Cut(picture, inner, 0, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "reset:OK"));
    EXPECT_EQ(Cut(picture, inner, lineHeight, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "a b"));
    EXPECT_EQ(Cut(picture, inner, 2 * lineHeight, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "?bell?"));
}

// Window and model together, through the manager as start-up opens it (no second window on
// a test run without video: the picture is still painted).
TEST(DebugWindowManager, OpensOnlyWithTheSettingAndRepaintsOnRefresh)
{
    App::InstallDebugWindow();
    {
        Debug::DebugManager manager;
        manager.Open(0);
        EXPECT_EQ(manager.Window(), nullptr);
    }

    int flag = 3;
    Debug::WatchSource system{[] { return std::vector<std::string>{"zeta", "alpha"}; },
                              [&](const std::string& name, int& value) {
                                  if (name != "alpha") return false;
                                  value = flag;
                                  return true;
                              }};
    Debug::DebugManager::Log("before open");
    Debug::DebugManager manager;
    manager.Open(1, system, {});
    auto* window = dynamic_cast<App::DebugWindow*>(manager.Window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->SystemWatches()[0].name, "alpha") << "the first variables by name are watched";
    EXPECT_EQ(window->SystemWatches()[1].name, "zeta");
    ASSERT_EQ(window->Picture().width, DebugLayout::Width());

    const int lineHeight = LineHeight();
    const DebugLayout::Box log = DebugLayout::LogBox();
    const DebugLayout::Box inner{log.x + 2, log.y + 2, log.width - 4, log.height - 4};
    const DebugLayout::Box v = DebugLayout::WatchValue(false, 0);
    const DebugLayout::Box value{v.x + 2, v.y + 2, v.width - 4, v.height - 3};

    std::uint32_t now = 1000;
    App::UpdateDebugWindow(now);
    const Platform::Image::Picture& picture = window->Picture();
    EXPECT_EQ(Cut(picture, value, 0, value.height), Expected(value, value.height, DebugLayout::Field, "3"));
    EXPECT_EQ(Cut(picture, inner, 0, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "before open"));
    // Lines logged while the window was being made (no video here) follow it.
    const int held = static_cast<int>(manager.Lines().size());
    EXPECT_FALSE(HasInk(Cut(picture, inner, held * lineHeight, lineHeight), DebugLayout::Field));

    flag = 12;
    Debug::DebugManager::Log("after open");
    manager.Window()->ShowExecutingLine("op.xml", 9);
    App::UpdateDebugWindow(now + 100);
    EXPECT_EQ(Cut(picture, value, 0, value.height), Expected(value, value.height, DebugLayout::Field, "3"))
        << "nothing repaints before the refresh interval";
    App::UpdateDebugWindow(now + DebugDlg::RefreshIntervalMs);
    EXPECT_EQ(Cut(picture, value, 0, value.height), Expected(value, value.height, DebugLayout::Field, "12"));
    EXPECT_EQ(Cut(picture, inner, held * lineHeight, lineHeight), Expected(inner, lineHeight, DebugLayout::Field, "after open"));
    const DebugLayout::Box line = DebugLayout::LineField();
    EXPECT_EQ(Cut(picture, line, 0, line.height), Expected(line, line.height, DebugLayout::Background, "9"));

    manager.CloseWindow();
    App::UpdateDebugWindow(now + 10 * DebugDlg::RefreshIntervalMs);  // nothing left to paint
    Debug::DebugManager::SetWindowFactory(nullptr);
}

}  // namespace
