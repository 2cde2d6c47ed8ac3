/*
 * Draws the debugger model into a software picture and presents it in a tool window. TakeDebugView
 * copies the model's last log lines, executing file and line, and watch rows into a DebugView.
 * PaintDebugWindow draws that view at DebugLayout's size, and DebugWindow::Show repaints and
 * presents only when the view differs from the last one shown. InstallDebugWindow makes
 * DebugManager create DebugWindow instances. UpdateDebugWindow, at most once per refresh interval,
 * refreshes the model inside WithWindow and paints the copied view after that call returns.
 */
#include "app/DebugWindow.h"

#include <algorithm>

#include "debug/DebugManager.h"
#include "log/Printable.h"
#include "platform/system/Clock.h"
#include "platform/text/Font.h"
#include "platform/window/ToolWindow.h"

namespace App {
namespace {

using Box = DebugLayout::Box;

// More lines than the log box can ever show.
constexpr std::size_t ViewLines = 128;

void Fill(Platform::Image::Picture& picture, const Box& box, std::uint32_t color)
{
    Platform::FillArea(picture.pixels.data(), picture.width, picture.height, box.x, box.y, box.width, box.height, color);
}

// Four one-pixel strips along the edges; each corner pixel is filled twice.
void Outline(Platform::Image::Picture& picture, const Box& box, std::uint32_t color)
{
    Fill(picture, {box.x, box.y, box.width, 1}, color);
    Fill(picture, {box.x, box.y + box.height - 1, box.width, 1}, color);
    Fill(picture, {box.x, box.y, 1, box.height}, color);
    Fill(picture, {box.x + box.width - 1, box.y, 1, box.height}, color);
}

// What of a line can be drawn: a log line ends with line breaks of its own, which are not part
// of what it says; what else it holds shows as on a log line.
std::string Printable(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    return Logging::Printable(text);
}

// Text clipped to the box, its cell top at `dy` inside it; only its printable characters.
void Text(Platform::Image::Picture& picture, const Box& box, int dx, int dy, const std::string& raw)
{
    const std::string text = Printable(raw);
    // A box reaching outside the picture is not drawn at all, rather than clipped to the picture.
    if (text.empty() || box.x < 0 || box.y < 0 || box.x + box.width > picture.width || box.y + box.height > picture.height)
        return;
    // The text's origin is the box's top-left pixel, and the picture's width is the row stride.
    std::uint32_t* origin = picture.pixels.data() + static_cast<std::ptrdiff_t>(box.y) * picture.width + box.x;
    Platform::DrawPlainText(DebugLayout::Face, DebugLayout::PointSize, text, DebugLayout::Ink, origin, box.width, box.height,
                            picture.width, dx, dy);
}

void Label(Platform::Image::Picture& picture, int x, int y, int width, int height, const std::string& text)
{
    // Converts layout units to pixels with X and Y, two pixels taller, as the file and line fields
    // are drawn.
    Text(picture, {DebugLayout::X(x), DebugLayout::Y(y), DebugLayout::X(width), DebugLayout::Y(height) + 2}, 0, 0, text);
}

// Walks backwards from "\r\n" to "\r\n". For "a\r\nbc\r\n", the final break is dropped, giving end
// 5. The separator at 1 yields "bc" and then end 1; finding no earlier separator yields "a".
// Reversing gives "a", "bc".
std::vector<std::string> LastLines(const std::string& log, std::size_t maxLines)
{
    std::vector<std::string> lines;
    std::size_t end = log.size();
    // The log ends with a line break; every line is "text\r\n".
    if (end >= 2 && log.compare(end - 2, 2, "\r\n") == 0) end -= 2;
    while (lines.size() < maxLines && end > 0) {
        const std::size_t found = log.rfind("\r\n", end == 0 ? 0 : end - 1);
        const std::size_t begin = (found == std::string::npos || found + 2 > end) ? 0 : found + 2;
        lines.push_back(log.substr(begin, end - begin));
        if (begin == 0) break;
        end = begin - 2;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

}  // namespace

bool DebugView::operator==(const DebugView& other) const
{
    // Only the name and value of each watch row are compared.
    auto same = [](const auto& a, const auto& b) {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
        return true;
    };
    return lastLines == other.lastLines && executingFile == other.executingFile && executingLine == other.executingLine &&
           same(systemWatches, other.systemWatches) && same(playWatches, other.playWatches);
}

Box DebugLayout::WatchName(bool play, int row)
{
    // Rows 0 to 2; the play column sits 136 units right of the system one, as the groups' left
    // edges 7 and 143 do.
    static constexpr int Rows[] = {145, 164, 183};
    return {X(play ? 153 : 17), Y(Rows[row]), X(90), Y(12)};
}

Box DebugLayout::WatchValue(bool play, int row)
{
    static constexpr int Rows[] = {144, 163, 182};
    return {X(play ? 249 : 113), Y(Rows[row]), X(20), Y(14)};
}

DebugView TakeDebugView(const DebugDlg& model, std::size_t maxLines)
{
    DebugView view;
    view.lastLines = LastLines(model.LogTail(maxLines), maxLines);
    view.executingFile = model.ExecutingFile();
    view.executingLine = model.ExecutingLine();
    view.systemWatches = model.SystemWatches();
    view.playWatches = model.PlayWatches();
    return view;
}

void PaintDebugWindow(const DebugView& view, Platform::Image::Picture& picture)
{
    picture.width = DebugLayout::Width();
    picture.height = DebugLayout::Height();
    picture.hasAlpha = false;
    // Every paint starts from a picture resized and cleared to the background colour, so nothing
    // from the previous view remains.
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, DebugLayout::Background);

    Label(picture, 7, 6, 52, 8, "実行ファイル名：");
    Label(picture, 147, 6, 37, 8, "実行行数：");
    Label(picture, 7, 21, 17, 8, "ログ：");
    const Box file = DebugLayout::FileField();
    Text(picture, {file.x, file.y, file.width, file.height + 2}, 0, 0, view.executingFile);
    const Box line = DebugLayout::LineField();
    Text(picture, {line.x, line.y, line.width, line.height + 2}, 0, 0, view.executingLine);

    // The log: as many of the last lines as fit, the newest at the bottom once the box is full.
    const Box log = DebugLayout::LogBox();
    Fill(picture, log, DebugLayout::Field);
    Outline(picture, log, DebugLayout::Frame);
    // At least 1, so the division below cannot be by zero.
    const int lineHeight = std::max(Platform::MeasureTextExtent(DebugLayout::Face, DebugLayout::PointSize, "Ag").cy, 1);
    const Box inner{log.x + 2, log.y + 2, log.width - 4, log.height - 4};
    const std::size_t fit = static_cast<std::size_t>(std::max(inner.height / lineHeight, 1));
    const std::size_t first = view.lastLines.size() > fit ? view.lastLines.size() - fit : 0;
    for (std::size_t i = first; i < view.lastLines.size(); ++i)
        Text(picture, inner, 0, static_cast<int>(i - first) * lineHeight, view.lastLines[i]);

    // The two watch groups.
    for (const bool play : {false, true}) {
        // The system group is on the left and the play group 136 units to its right.
        const int left = play ? 143 : 7;
        Outline(picture, {DebugLayout::X(left), DebugLayout::Y(132), DebugLayout::X(132), DebugLayout::Y(74)}, DebugLayout::Frame);
        Label(picture, left + 6, 128, 60, 8, play ? "ローカル" : "グローバル");
        const auto& rows = play ? view.playWatches : view.systemWatches;
        for (int row = 0; row < DebugDlg::WatchRows; ++row) {
            const DebugDlg::WatchRow& watch = rows[static_cast<std::size_t>(row)];
            const Box name = DebugLayout::WatchName(play, row);
            Fill(picture, name, DebugLayout::Field);
            Outline(picture, name, DebugLayout::Frame);
            Text(picture, {name.x + 2, name.y + 2, name.width - 4, name.height - 3}, 0, 0, watch.name);
            const Box value = DebugLayout::WatchValue(play, row);
            Fill(picture, value, DebugLayout::Field);
            Outline(picture, value, DebugLayout::Frame);
            Text(picture, {value.x + 2, value.y + 2, value.width - 4, value.height - 3}, 0, 0, watch.value);
        }
    }
}

DebugWindow::DebugWindow(Debug::WatchSource systemVariables, Debug::WatchSource playVariables)
    : DebugDlg(std::move(systemVariables), std::move(playVariables))
{
    // Each row watches one of the first variables by name; the window offers no choosing.
    for (int row = 0; row < WatchRows; ++row) {
        const auto index = static_cast<std::size_t>(row);
        if (index < SystemVariableNames().size()) SelectSystemWatch(row, SystemVariableNames()[index]);
        if (index < PlayVariableNames().size()) SelectPlayWatch(row, PlayVariableNames()[index]);
    }
    // The window is opened after the watches are chosen, so its first picture already shows them.
    window_ = Platform::ToolWindow::Open("デバッグウィンドウ", DebugLayout::Width(), DebugLayout::Height());
    Show(TakeDebugView(*this, ViewLines));
}

DebugWindow::~DebugWindow() = default;

bool DebugWindow::Show(const DebugView& view)
{
    // painted_ makes the first call paint even when the view equals the default shown_.
    if (painted_ && view == shown_) return false;
    PaintDebugWindow(view, picture_);
    shown_ = view;
    painted_ = true;
    // A window that failed to open still gets its picture painted but shows nothing; the stride is
    // given in pixels.
    if (window_) window_->Present(picture_.pixels.data(), picture_.width, picture_.height, picture_.width);
    return true;
}

void InstallDebugWindow()
{
    // From now on DebugManager creates its model as a DebugWindow, with both watch sources passed
    // through.
    Debug::DebugManager::SetWindowFactory([](Debug::WatchSource system, Debug::WatchSource play) -> std::unique_ptr<DebugDlg> {
        return std::make_unique<DebugWindow>(std::move(system), std::move(play));
    });
}

void UpdateDebugWindow(std::uint32_t now)
{
    static std::uint32_t last = 0;
    static bool started = false;
    // Unsigned subtraction copes with the millisecond clock wrapping: a last of 0xFFFFFF00 and a
    // now of 0x40 still differ by 320. started lets the first call through at any time.
    if (started && now - last < static_cast<std::uint32_t>(DebugDlg::RefreshIntervalMs)) return;
    Debug::DebugManager* manager = Debug::DebugManager::GetInstance();
    // With no manager, started stays false, so the next call tries again at once.
    if (manager == nullptr) return;
    started = true;
    last = now;
    DebugWindow* window = nullptr;
    DebugView view;
    manager->WithWindow([&](DebugDlg& model) {
        model.Refresh();
        // Only a model that is a DebugWindow is painted; any other model is refreshed only.
        window = dynamic_cast<DebugWindow*>(&model);
        if (window != nullptr) view = TakeDebugView(model, ViewLines);
    });
    // Painted outside the log's lock: text drawing may log. The window stays alive: only this
    // thread's shutdown forgets it.
    if (window != nullptr) window->Show(view);
}

}  // namespace App
