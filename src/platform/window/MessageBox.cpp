#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "log/Log.h"
#include "platform/system/Termination.h"
#include "platform/system/Utf8.h"
#include "platform/window/SDLWindow.h"
#include "platform/window/ToolWindow.h"

namespace Platform {
namespace {

// The box's look, in pixels at 96 dpi: a white body with the title and the text, a grey band
// below it with the OK button at its right.
constexpr int Padding = 16;
constexpr int LineGap = 3;
constexpr int TitleGap = 10;
constexpr int MinTextWidth = 240;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
constexpr int BandPadding = 11;
constexpr std::uint32_t Body = 0xFFFFFFFF;
constexpr std::uint32_t Band = 0xFFF0F0F0;
constexpr std::uint32_t Rule = 0xFFDFDFDF;
constexpr std::uint32_t TitleInk = 0xFF1F3F8F;
constexpr std::uint32_t TextInk = 0xFF000000;
constexpr std::uint32_t ButtonFace = 0xFFE1E1E1;
constexpr std::uint32_t ButtonPressedFace = 0xFFCCE4F7;
constexpr std::uint32_t ButtonEdge = 0xFF0078D7;
constexpr const char* ButtonLabel = "OK";
constexpr const char* Ellipsis = "…";

SDL_Window* openBox = nullptr;

MessageBoxGlyphs& Glyphs()
{
    static MessageBoxGlyphs glyphs;
    return glyphs;
}

// Only a real display has a player to close a box. Without one SDL falls back to a driver that
// draws nowhere (a DISPLAY naming a screen the server lacks, a server that refuses the program, a
// Wayland socket that is gone): a box there would wait for ever.
bool RealDisplayDriver(const char* driver)
{
    const std::string name = driver != nullptr ? driver : "";
    return name == "x11" || name == "wayland";
}

// Whether SDL_VIDEODRIVER (a name or a comma-separated list) lets SDL use a real display.
bool RealDisplayAllowed(const std::string& wanted)
{
    for (std::size_t begin = 0; begin <= wanted.size();) {
        const std::size_t end = std::min(wanted.find(',', begin), wanted.size());
        if (RealDisplayDriver(wanted.substr(begin, end - begin).c_str())) return true;
        begin = end + 1;
    }
    return false;
}

// Whether a box may be tried: a real video backend in use, or (before video started) an X or
// Wayland display named and no headless backend asked for. Whether it can really be shown is
// known only once video runs (see RunMessageBox).
bool DisplayAvailable()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return RealDisplayDriver(SDL_GetCurrentVideoDriver());
    if (const char* wanted = std::getenv("SDL_VIDEODRIVER"); wanted != nullptr && !RealDisplayAllowed(wanted)) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

void ToStderr(std::string_view title, std::string_view text)
{
    const std::string t(title);
    const std::string m(text);
    std::fprintf(stderr, "%s%s%s\n", t.c_str(), t.empty() ? "" : ": ", m.c_str());
    std::fflush(stderr);
}

// Letters that do not begin a line: closing marks, small kana and the marks that lengthen or
// repeat the letter before them stay at the end of the line before.
bool ClosesLine(char32_t c)
{
    static constexpr std::u32string_view closing =
        U"、。，．・：；？！ー）」』】〕〉》〟’”.,;:!?)]}ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ゝゞヽヾ";
    return closing.find(c) != std::u32string_view::npos;
}

// Letters that do not end a line: an opening mark goes to the next line with what it opens.
bool OpensLine(char32_t c)
{
    static constexpr std::u32string_view opening = U"（「『【〔〈《〝‘“([{";
    return opening.find(c) != std::u32string_view::npos;
}

// Where a sentence or a clause ends: the best place for a line to end.
bool EndsPhrase(char32_t c)
{
    static constexpr std::u32string_view ends = U"、。，．！？」』）】";
    return ends.find(c) != std::u32string_view::npos;
}

// Letters of the scripts written without spaces (kana, kanji, full-width forms): a line may
// break beside any of them. Latin letters, digits and signs make words and paths, broken only at
// spaces and after a slash.
bool Wide(char32_t c) { return c >= 0x2E80 && (c < 0xFFF0 || c > 0xFFFF); }

// A paragraph's last line holds at least this many letters (closing marks aside) when the line
// before can give them: a last line of a word's ending ("せん。", "ません。") reads as a fragment.
constexpr int MinLastLineLetters = 4;
// A clause's end is chosen over a later break when the line is this full there (in thirds).
constexpr int PhraseBreakThirds = 2;

struct Letter {
    std::string text;  // as drawn
    char32_t c;        // as broken: control characters count as spaces
    int advance;
};

// Whether the line that begins at letters[start] may end before letters[j].
bool MayBreakBefore(const std::vector<Letter>& letters, std::size_t start, std::size_t j)
{
    const char32_t before = letters[j - 1].c;
    const char32_t after = letters[j].c;
    if (ClosesLine(after)) return false;
    if (after == ' ' || before == ' ') return true;  // the spaces go with the break
    if (OpensLine(before)) return false;
    // After a folder's name; the slash of a path's root stays with the folder after it.
    if (before == '/' || before == '\\') return j - 1 > start;
    return Wide(before) || Wide(after);
}

void Fill(MessageBoxPicture& picture, const ClientRect& area, std::uint32_t color)
{
    FillArea(picture.pixels.data(), picture.width, picture.height, area.x, area.y, area.width, area.height, color);
}

void Text(MessageBoxPicture& picture, const MessageBoxGlyphs& glyphs, std::string_view text, std::uint32_t color, int x, int y)
{
    glyphs.draw(text, color, picture.pixels.data(), picture.width, picture.height, picture.width, x, y);
}

// The default button: its face inside a two-pixel edge.
void PaintButton(MessageBoxPicture& picture, const MessageBoxGlyphs& glyphs, bool pressed)
{
    const ClientRect& b = picture.button;
    Fill(picture, b, ButtonEdge);
    Fill(picture, {b.x + 2, b.y + 2, b.width - 4, b.height - 4}, pressed ? ButtonPressedFace : ButtonFace);
    Text(picture, glyphs, ButtonLabel, TextInk, b.x + (b.width - glyphs.width(ButtonLabel)) / 2,
         b.y + (b.height - glyphs.lineHeight) / 2);
}

// Video for the box: the game window's when it exists, else started here for the box alone.
class VideoInUse {
public:
    VideoInUse()
    {
        Internal::InstallXErrorHandler();
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~VideoInUse()
    {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoInUse(const VideoInUse&) = delete;
    VideoInUse& operator=(const VideoInUse&) = delete;
    bool Started() const { return started_; }

private:
    bool started_ = false;
};

bool IsInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: case SDL_TEXTEDITING: case SDL_TEXTINPUT: case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: case SDL_MOUSEWHEEL: case SDL_FINGERDOWN: case SDL_FINGERUP:
    case SDL_FINGERMOTION: case SDL_DROPFILE: case SDL_DROPTEXT: case SDL_DROPBEGIN: case SDL_DROPCOMPLETE:
        return true;
    default: return false;
    }
}

bool Inside(const ClientRect& area, int x, int y)
{
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

// The box's own loop; the window is open and shows the picture.
MessageBoxEnd RunOpenBox(ToolWindow& window, const MessageBoxGlyphs& glyphs, MessageBoxPicture& picture,
                         const std::function<bool()>& terminationRequested)
{
    const std::uint32_t id = window.Id();
    // What belongs to the program's own loop: handed back when the box goes. Input to other
    // windows is not (the box holds the player's attention until it is closed), nor the display
    // server's raw notices, whose data SDL frees before they could be read again.
    std::vector<SDL_Event> kept;
    bool pressed = false;
    auto repaint = [&](bool down) {
        if (down == pressed) return;
        pressed = down;
        PaintButton(picture, glyphs, pressed);
        window.Present(picture.pixels.data(), picture.width, picture.height, picture.width);
    };
    auto handle = [&](const SDL_Event& e) -> std::optional<MessageBoxEnd> {
        if (e.type == SDL_QUIT) {
            kept.push_back(e);
            return MessageBoxEnd::Terminated;
        }
        if (Internal::EventWindowId(e) != id) {
            if (!IsInput(e) && e.type != SDL_SYSWMEVENT) kept.push_back(e);
            return std::nullopt;
        }
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return MessageBoxEnd::Dismissed;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                window.Present(picture.pixels.data(), picture.width, picture.height, picture.width);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER || e.key.keysym.sym == SDLK_ESCAPE)
                return MessageBoxEnd::Dismissed;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) repaint(Inside(picture.button, e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                const bool click = pressed && Inside(picture.button, e.button.x, e.button.y);
                repaint(false);
                if (click) return MessageBoxEnd::Dismissed;
            }
            break;
        default: break;
        }
        return std::nullopt;
    };
    struct Open {
        explicit Open(SDL_Window* window) { openBox = window; }
        ~Open() { openBox = nullptr; }
    } open(SDL_GetWindowFromID(id));
    std::optional<MessageBoxEnd> end;
    while (!end) {
        if (terminationRequested && terminationRequested()) {
            end = MessageBoxEnd::Terminated;
            break;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, MessageBoxPollMs) == 0) continue;
        do end = handle(e);
        while (!end && SDL_PollEvent(&e) != 0);
    }
    for (SDL_Event& e : kept) SDL_PushEvent(&e);
    return *end;
}

}  // namespace

SDL_Window* Internal::OpenMessageBox() { return openBox; }

void SetMessageBoxGlyphs(MessageBoxGlyphs glyphs) { Glyphs() = std::move(glyphs); }

std::vector<std::string> WrapMessageText(std::string_view text, int maxWidth, int maxLines, const MessageBoxGlyphs& glyphs)
{
    std::vector<std::string> lines;
    if (maxLines <= 0 || !glyphs.width) return lines;
    // A long text repeats its letters: each is measured once.
    std::unordered_map<std::string, int> advances;
    // The paragraph's letters, read as far as its lines need them, with the width and the count
    // of letters (closing marks and spaces aside) of all before each: a run's in one step.
    std::vector<Letter> letters;
    std::vector<int> widthBefore, countBefore;
    std::size_t pos = 0;
    int read = 0;  // letters of the text read, line ends included
    bool paragraphRead = false;
    bool textCut = false;     // the text goes on past the letters a box reads
    bool lineBroken = false;  // a line ended at the most letters a line holds
    auto readLetter = [&] {
        while (!paragraphRead && pos < text.size()) {
            if (read == MessageBoxMaxTextLetters) {
                // A line end after the last letter read leaves nothing out.
                const std::size_t at = text.find_first_not_of('\r', pos);
                textCut = at != std::string_view::npos && (text[at] != '\n' || at + 1 < text.size());
                if (!textCut) pos = text.size();
                break;
            }
            ++read;
            const std::size_t start = pos;
            char32_t c = NextCodePoint(text, pos);
            if (c == '\r') continue;
            if (c == '\n') break;
            // Control characters show as spaces; a malformed byte as the replacement character.
            std::string letter = c < 0x20 || c == 0x7F ? std::string(" ")
                                 : c == 0xFFFD        ? std::string("\xEF\xBF\xBD")
                                                      : std::string(text.substr(start, pos - start));
            if (c < 0x20 || c == 0x7F) c = ' ';
            auto [known, added] = advances.try_emplace(letter, 0);
            if (added) known->second = glyphs.width(letter);
            letters.push_back({std::move(letter), c, known->second});
            widthBefore.push_back(widthBefore.back() + known->second);
            countBefore.push_back(countBefore.back() + (c != ' ' && !ClosesLine(c)));
            return true;
        }
        paragraphRead = true;
        return false;
    };
    // Whether the paragraph has a letter at k.
    auto has = [&](std::size_t k) {
        while (letters.size() <= k && readLetter()) {}
        return k < letters.size();
    };
    auto widthOf = [&](std::size_t begin, std::size_t end) { return widthBefore[end] - widthBefore[begin]; };
    auto lettersIn = [&](std::size_t begin, std::size_t end) { return countBefore[end] - countBefore[begin]; };
    auto skipSpaces = [&](std::size_t i) {
        while (has(i) && letters[i].c == ' ') ++i;
        return i;
    };
    auto trimmed = [&](std::size_t begin, std::size_t end) {
        while (end > begin && letters[end - 1].c == ' ') --end;
        return end;
    };
    constexpr auto MaxLineLetters = static_cast<std::size_t>(MessageBoxMaxLineLetters);
    bool cut = false;
    while (!cut) {
        letters.clear();
        widthBefore.assign(1, 0);
        countBefore.assign(1, 0);
        paragraphRead = false;
        // Each line's letters [first, second); a line that ends at a break leaves its spaces out.
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        std::size_t start = 0;
        while (true) {
            int width = 0;
            std::size_t k = start;
            while (has(k) && k - start < MaxLineLetters && width + letters[k].advance <= maxWidth) width += letters[k++].advance;
            if (!has(k)) {
                ranges.emplace_back(start, k);
                break;
            }
            // Letters that take no room never fill a line: the most letters a line holds do.
            if (k - start == MaxLineLetters && width + letters[k].advance <= maxWidth) lineBroken = true;
            // A letter wider than the line stands alone on it.
            if (k == start) ++k;
            // The line is full before letter k: it ends at its last break, after a clause's end
            // when the line is well filled there, and where it is full when it has no break.
            std::size_t last = 0, phrase = 0;
            for (std::size_t j = start + 1; j <= k && has(j); ++j) {
                if (!MayBreakBefore(letters, start, j)) continue;
                last = j;
                if (EndsPhrase(letters[j - 1].c) && widthOf(start, j) * 3 >= maxWidth * PhraseBreakThirds) phrase = j;
            }
            const std::size_t end = phrase != 0 ? phrase : last != 0 ? last : k;
            ranges.emplace_back(start, trimmed(start, end));
            start = skipSpaces(end);
            if (!has(start)) break;
            // No more lines are shown: the rest of the paragraph is not read.
            if (lines.size() + ranges.size() >= static_cast<std::size_t>(maxLines)) {
                ranges.emplace_back(start, start);
                break;
            }
        }
        // A last line of a few letters takes more from the line before: at a clause's end where
        // both lines then fit, else at the latest break that gives it enough.
        if (paragraphRead && ranges.size() >= 2 && lettersIn(ranges.back().first, ranges.back().second) < MinLastLineLetters) {
            auto& before = ranges[ranges.size() - 2];
            const std::size_t first = before.first;
            const std::size_t end = ranges.back().second;
            // For each place j in the two lines: where the line before would end (its spaces
            // left out) and where the last line would begin (the spaces after j skipped).
            std::vector<std::size_t> headEnd(end - first + 1), tailStart(end - first + 1);
            headEnd[0] = first;
            for (std::size_t j = first + 1; j <= end; ++j)
                headEnd[j - first] = letters[j - 1].c == ' ' ? headEnd[j - 1 - first] : j;
            tailStart[end - first] = end;
            for (std::size_t j = end; j-- > first;) tailStart[j - first] = letters[j].c == ' ' ? tailStart[j + 1 - first] : j;
            std::size_t best = 0, bestPhrase = 0, bestTail = 0, bestPhraseTail = 0;
            for (std::size_t j = first + 1; j < end; ++j) {
                if (!MayBreakBefore(letters, first, j)) continue;
                const std::size_t tail = tailStart[j - first];
                const int head = widthOf(first, headEnd[j - first]);
                if (head > maxWidth || widthOf(tail, end) > maxWidth || lettersIn(tail, end) < MinLastLineLetters) continue;
                best = j;
                bestTail = tail;
                if (EndsPhrase(letters[j - 1].c) && head * 3 >= maxWidth) {
                    bestPhrase = j;
                    bestPhraseTail = tail;
                }
            }
            if (bestPhrase != 0) best = bestPhrase, bestTail = bestPhraseTail;
            if (best != 0) {
                before.second = trimmed(first, best);
                ranges.back() = {bestTail, end};
            }
        }
        for (const auto& [first, second] : ranges) {
            if (static_cast<int>(lines.size()) == maxLines) {
                cut = true;
                break;
            }
            std::string line;
            for (std::size_t i = first; i < second; ++i) line += letters[i].text;
            lines.push_back(std::move(line));
        }
        // A text that ends with a line feed has no empty line after it.
        if (pos >= text.size() || textCut) break;
        if (!cut && static_cast<int>(lines.size()) == maxLines) cut = true;
    }
    if (lineBroken)
        Logging::Write("MessageBox: a line holds " + std::to_string(MessageBoxMaxLineLetters) +
                       " letters at most; a longer one is broken there\n");
    if (cut || textCut) {
        // The "…" fits in the line it ends: as many of its letters as leave room for it.
        std::string& end = lines.back();
        std::vector<std::size_t> starts;  // where each letter of the line begins
        for (std::size_t at = 0; at < end.size(); NextCodePoint(end, at)) starts.push_back(at);
        starts.push_back(end.size());
        auto fits = [&](std::size_t kept) { return glyphs.width(end.substr(0, starts[kept]) + Ellipsis) <= maxWidth; };
        std::size_t low = 0, high = starts.size() - 1;  // the letters kept: low fits (or none do), above high none
        if (fits(high)) low = high;
        while (high - low > 1) {
            const std::size_t middle = low + (high - low) / 2;
            if (fits(middle)) low = middle;
            else high = middle;
        }
        end.erase(starts[low]);
        end += Ellipsis;
        Logging::Write(cut ? "MessageBox: the text is longer than " + std::to_string(maxLines) + " lines; the rest is cut\n"
                           : "MessageBox: the text is longer than " + std::to_string(MessageBoxMaxTextLetters) +
                                 " letters; the rest is cut\n");
    }
    return lines;
}

int MessageBoxLinesFor(int screenHeight, const MessageBoxGlyphs& glyphs)
{
    const int lineStep = std::max(glyphs.lineHeight, 1) + LineGap;
    const int room = screenHeight - MessageBoxFrameAllowance - 2 * Padding - TitleGap - ButtonHeight - 2 * BandPadding;
    return std::clamp(room / lineStep, 2, MessageBoxMaxLines);
}

MessageBoxPicture PaintMessageBox(std::string_view title, std::string_view text, const MessageBoxGlyphs& glyphs,
                                  bool buttonPressed, int maxLines)
{
    MessageBoxPicture picture;
    maxLines = std::clamp(maxLines, 2, MessageBoxMaxLines);
    // The title leaves the text one line at least.
    const std::vector<std::string> titleLines =
        title.empty() ? std::vector<std::string>{} : WrapMessageText(title, MessageBoxTextWidth, maxLines - 1, glyphs);
    const std::vector<std::string> textLines =
        WrapMessageText(text, MessageBoxTextWidth, maxLines - static_cast<int>(titleLines.size()), glyphs);
    int textWidth = MinTextWidth;
    for (const auto* lines : {&titleLines, &textLines})
        for (const std::string& line : *lines) textWidth = std::max(textWidth, glyphs.width ? glyphs.width(line) : 0);
    // The lines are wrapped to the width; a letter wider than a whole line is clipped there.
    textWidth = std::min(textWidth, MessageBoxTextWidth);
    const int lineStep = std::max(glyphs.lineHeight, 1) + LineGap;
    const int titleHeight = titleLines.empty() ? 0 : static_cast<int>(titleLines.size()) * lineStep + TitleGap;
    const int bodyHeight = Padding + titleHeight + static_cast<int>(textLines.size()) * lineStep + Padding;
    const int bandHeight = ButtonHeight + 2 * BandPadding;
    picture.width = textWidth + 2 * Padding;
    picture.height = bodyHeight + bandHeight;
    picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, Body);
    Fill(picture, {0, bodyHeight, picture.width, bandHeight}, Band);
    Fill(picture, {0, bodyHeight, picture.width, 1}, Rule);
    picture.button = {picture.width - Padding - ButtonWidth, bodyHeight + BandPadding, ButtonWidth, ButtonHeight};
    if (!glyphs.draw || !glyphs.width) return picture;

    int y = Padding;
    for (const std::string& line : titleLines) {
        Text(picture, glyphs, line, TitleInk, Padding, y);
        y += lineStep;
    }
    if (!titleLines.empty()) y += TitleGap;
    for (const std::string& line : textLines) {
        Text(picture, glyphs, line, TextInk, Padding, y);
        y += lineStep;
    }
    PaintButton(picture, glyphs, buttonPressed);
    return picture;
}

MessageBoxEnd RunMessageBox(std::string_view title, std::string_view text, const std::function<bool()>& terminationRequested)
{
    const MessageBoxGlyphs& glyphs = Glyphs();
    if (!DisplayAvailable()) return MessageBoxEnd::NotShown;
    if (!glyphs.draw || !glyphs.width) {
        Logging::Write("MessageBox: no glyphs to draw a box with; the text goes to stderr\n");
        return MessageBoxEnd::NotShown;
    }
    if (terminationRequested && terminationRequested()) return MessageBoxEnd::Terminated;
    if (!SDL_WasInit(SDL_INIT_VIDEO) && Internal::NoDisplayFound()) {
        Logging::Write("MessageBox: no display to show a box on (the game's window found none); the text goes to stderr\n");
        return MessageBoxEnd::NotShown;
    }
    // Closing the box is no reason for the program to quit, also when it is the only window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    std::optional<VideoInUse> video;
    video.emplace();
    if (!video->Started()) {
        Logging::Write(std::string("MessageBox: video could not be started: ") + SDL_GetError() + "\n");
        return MessageBoxEnd::NotShown;
    }
    if (!RealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        // Started here for the box, on a display that failed SDL's try. One that answers now
        // refused it for a moment only (an X server resetting as the game's window, its last
        // client, went): video is started once more, as for the game's window.
        const Internal::DisplayCheck check = Internal::CheckDisplays();
        if (check.answers) {
            Logging::Write("MessageBox: " + check.why + "; video is started once more\n");
            video.reset();
            video.emplace();
        }
        if (const char* driver = SDL_GetCurrentVideoDriver(); !video->Started() || !RealDisplayDriver(driver)) {
            Logging::Write(std::string("MessageBox: no display to show a box on (SDL's video driver is \"") +
                           (driver != nullptr ? driver : "") + "\": " + check.why + "); the text goes to stderr\n");
            return MessageBoxEnd::NotShown;
        }
    }
    // The box fits the screen it is shown on (the game window's, else the first): a low one shows
    // fewer lines.
    int lines = MessageBoxMaxLines;
    SDL_Window* game = Internal::MainSDLWindow();
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(game != nullptr ? std::max(SDL_GetWindowDisplayIndex(game), 0) : 0, &usable) == 0) {
        lines = MessageBoxLinesFor(usable.h, glyphs);
        if (lines < MessageBoxMaxLines)
            Logging::Write("MessageBox: the screen is " + std::to_string(usable.h) + " pixels high: a box shows " +
                           std::to_string(lines) + " lines at most\n");
    }
    MessageBoxPicture picture = PaintMessageBox(title, text, glyphs, false, lines);
    const std::unique_ptr<ToolWindow> window =
        ToolWindow::Open(title, picture.width, picture.height, ToolWindow::Place::Centred);
    if (!window) return MessageBoxEnd::NotShown;
    window->Present(picture.pixels.data(), picture.width, picture.height, picture.width);
    window->Raise();
    Logging::Write("MessageBox: shown \"" + std::string(title) + "\"\n");
    const MessageBoxEnd end = RunOpenBox(*window, glyphs, picture, terminationRequested);
    Logging::Write(end == MessageBoxEnd::Dismissed ? "MessageBox: closed by the player\n"
                                                   : "MessageBox: closed by a termination request\n");
    return end;
}

void ShowMessageBox(std::string_view title, std::string_view text)
{
    // On stderr first, whatever ends the box: the player may close it unread, a log keeps it.
    ToStderr(title, text);
    RunMessageBox(title, text, &TerminationRequested);
}

void ReportFatal(std::string_view title, std::string_view text) { ShowMessageBox(title, text); }

}  // namespace Platform
