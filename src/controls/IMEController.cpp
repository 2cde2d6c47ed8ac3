/*
 * Keeps a 256 x 64 ARGB picture of the input method's composition and copies it into a texture.
 * Begin enables text input, sizes the picture and clears it. While open, Compose redraws it:
 * either the composition text, trimmed to whole letters within 259 code-page bytes, with its
 * converting clause underlined, or the confirmed result when no composition is under way. Upload
 * copies the picture row by row into a locked texture. End marks it closed and replaces it with an
 * empty picture.
 */
#include "controls/IMEController.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/Device.h"
#include "platform/text/Font.h"
#include "utility/TextUtility.h"

namespace Utility {
namespace {

// The composition is drawn in the desktop's default Japanese gothic at 12 points (16 pixels).
constexpr std::string_view CompositionFace = "ＭＳ ゴシック";
constexpr int CompositionPointSize = 12;
constexpr std::uint32_t TextColor = 0xFFFFFF;
constexpr std::uint32_t UnderlineColor = 0xFFFF0000;  // opaque red
// Compositions are read into a buffer of 260 bytes of the content's code page, terminator included.
constexpr std::size_t MaxCompositionBytes = 259;

// The text cut to whole letters that fit the composition buffer.
std::string_view FitToBuffer(std::string_view text)
{
    std::size_t position = 0;
    std::size_t bytes = 0;
    while (position < text.size()) {
        std::size_t next = position;
        Utility::NextCodePoint(text, next);
        // Each letter is counted in code-page bytes rather than UTF-8 bytes, since the buffer
        // limit is in the code page; the first letter that would pass 259 bytes ends the text
        // there.
        const std::size_t letterBytes = Utility::Cp932ByteLength(text.substr(position, next - position));
        if (bytes + letterBytes > MaxCompositionBytes) break;
        bytes += letterBytes;
        position = next;
    }
    return text.substr(0, position);
}

// Byte offset of the letter `count` letters into the text (its end when shorter).
std::size_t LetterOffset(std::string_view text, int count)
{
    std::size_t position = 0;
    // A count past the text's end stops at its end, so an overlong clause is cut to the text.
    for (int i = 0; i < count && position < text.size(); ++i) Utility::NextCodePoint(text, position);
    return position;
}

}  // namespace

IMEController::~IMEController() { End(); }

void IMEController::Begin()
{
    Platform::MainWindow::EnableTextInput(true);
    surface_.width = Width;
    surface_.height = Height;
    surface_.hasAlpha = true;
    open_ = true;
    Clear();
}

void IMEController::End()
{
    open_ = false;
    surface_ = Platform::Image::Picture();
}

void IMEController::Clear()
{
    // All-zero pixels are fully transparent, since the alpha sits in the high byte.
    surface_.pixels.assign(static_cast<std::size_t>(Width) * Height, 0u);
}

void IMEController::Compose(std::string_view result)
{
    Compose(Platform::MainWindow::CurrentComposition(), result);
}

void IMEController::Compose(const Platform::Composition& composition, std::string_view result)
{
    // Closed, the picture is left untouched.
    if (!open_) return;
    Clear();
    const std::string_view text = FitToBuffer(composition.text);
    const auto draw = [this](std::string_view what) {
        Platform::DrawPlainText(CompositionFace, CompositionPointSize, what, TextColor, surface_.pixels.data(), Width,
                                Height, Width, 0, 0);
    };
    // With no composition, the confirmed result is drawn instead, and lastComposition keeps its
    // previous value because this path returns early.
    if (text.empty()) {
        draw(FitToBuffer(result));
        return;
    }
    draw(text);
    if (composition.length > 0 && composition.start >= 0) {
        // The clause being converted, underlined on the row just below the text.
        const std::size_t begin = LetterOffset(text, composition.start);
        // The clause end is counted from its start: start 2 and length 3 in a five-letter text
        // cover letters 2 to 4.
        const std::size_t end = begin + LetterOffset(text.substr(begin), composition.length);
        if (end > begin) {
            const int x0 = Platform::MeasureTextExtent(CompositionFace, CompositionPointSize, text.substr(0, begin)).cx;
            const int width =
                Platform::MeasureTextExtent(CompositionFace, CompositionPointSize, text.substr(begin, end - begin)).cx;
            // The underline row is the full text's measured height, the first row below the drawn
            // letters; a row outside 0 to 63 draws nothing.
            const int row = Platform::MeasureTextExtent(CompositionFace, CompositionPointSize, text).cy;
            if (row >= 0 && row < Height) {
                // The underline is clipped to the picture's columns 0 to 255.
                for (int x = std::max(0, x0); x < std::min(Width, x0 + width); ++x) {
                    surface_.pixels[static_cast<std::size_t>(row) * Width + x] = UnderlineColor;
                }
            }
        }
    }
    lastComposition = std::string(text);
}

bool IMEController::Upload(Platform::Graphics::Texture& texture) const
{
    if (!open_) return false;
    Platform::Graphics::LockedRect rect;
    if (!texture.Lock(&rect)) return false;
    // Rows step by the texture's pitch, which may exceed 4 bytes times its width, and both sizes
    // clip to the smaller picture.
    const int rows = std::min(Height, texture.Height());
    const int columns = std::min(Width, texture.Width());
    for (int y = 0; y < rows; ++y) {
        std::memcpy(rect.bits + static_cast<std::ptrdiff_t>(y) * rect.pitch,
                    surface_.pixels.data() + static_cast<std::size_t>(y) * Width, static_cast<std::size_t>(columns) * 4);
    }
    texture.Unlock();
    return true;
}

}  // namespace Utility
