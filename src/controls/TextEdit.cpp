#include "controls/TextEdit.h"

#include <algorithm>

#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "input/InputManager.h"
#include "io/FileManager.h"
#include "platform/graphics/Matrix.h"
#include "platform/system/Clock.h"
#include "setting/SettingManager.h"
#include "utility/Saturate.h"
#include "utility/TextUtility.h"

namespace Controls {
namespace {

constexpr int FrameWidth = 152;
constexpr int FrameHeight = 28;
constexpr float FrameSourceX = 588.0f;
constexpr float FrameSourceY = 316.0f;
constexpr int CaretWidth = 2;
constexpr int CaretHeight = 14;
// The frame's border and its inner rows: the letters and the caret stand in the middle, clear
// of the border (the letters' top is their cell's, a little above what they paint).
constexpr int FrameBorder = 2;
constexpr float CaretTop = (FrameHeight - CaretHeight) / 2;
constexpr std::uint32_t CaretColor = 0xFFFF0000u;
constexpr std::uint32_t BlinkMilliseconds = 500;
constexpr std::string_view Replacement = "・";
constexpr std::uint32_t Backspace = 8;
constexpr std::uint32_t ListenedMessages[] = {Platform::WM_CHAR, Platform::WM_IME_COMPOSITION,
                                              Platform::WM_IME_ENDCOMPOSITION};

std::string DefaultFontName()
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    return settings ? settings->system.defaultFont.Name : std::string();
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    // UTF-8 never matches inside another character, so a plain search cannot split one.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// The first `count` characters (code points) of the text.
std::string_view FirstCharacters(std::string_view text, int count)
{
    std::size_t position = 0;
    for (int i = 0; i < count && position < text.size(); ++i) Utility::NextCodePoint(text, position);
    return text.substr(0, position);
}

// Where the text's top goes below the field's: letters of `size` pixels are painted from some
// two pixels below the top of their cell at the sizes a field uses (the cell holds the face's
// ascent above the capitals), so a line of them is centred when the cell starts a pixel above
// the middle's start.
float TextTop(int size) { return static_cast<float>(std::max(FrameBorder, (FrameHeight - size) / 2 - 1)); }

void DrawBoardAt(Drawing::TextureBoard* board, float x, float y)
{
    if (!board) return;
    const Platform::Graphics::Matrix at = Platform::Graphics::MatrixTranslation(x, y, 0.0f);
    board->Draw(&at);
}

}  // namespace

TextEdit::TextEdit() : fontName(DefaultFontName()) { alpha = 255; }

TextEdit::~TextEdit() { Finalize(); }

void TextEdit::Initialize()
{
    Finalize();
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    const IO::FileManager* files = IO::FileManager::GetInstance();
    if (!boards) return;
    const std::string path = (files ? files->GetPath(IO::FileManager::Texture) : std::string()) + "UI\\nameentry_00.png";
    frameBoard = boards->CreateBoardFromFile(FrameWidth, FrameHeight, path);
    if (!frameBoard) return;
    frameBoard->SetSourcePosition(FrameSourceX, FrameSourceY);
    if (frameBoard->vertex) frameBoard->vertex->alpha = 255;
    width = FrameWidth;
    height = FrameHeight;

    if (Platform::Graphics::Device* device = Drawing::DirectXGraphics::Device()) {
        if (device->CreateTexture(Utility::IMEController::Width, Utility::IMEController::Height,
                                  Platform::Graphics::Format::A8R8G8B8, Platform::Graphics::Usage::None,
                                  &compositionTexture) != Platform::Graphics::Result::Ok) {
            compositionTexture.reset();
        }
    }
    if (compositionTexture) {
        compositionBoard = boards->CreateBoardFromD3DTexture(Utility::IMEController::Width, Utility::IMEController::Height,
                                                             Utility::IMEController::Width,
                                                             Utility::IMEController::Height, compositionTexture);
        if (compositionBoard && compositionBoard->vertex) compositionBoard->vertex->alpha = 255;
    }
    caretBoard = boards->CreateBoard(CaretWidth, CaretHeight, 0);
    if (caretBoard && caretBoard->vertex) {
        caretBoard->vertex->alpha = 255;
        for (std::uint32_t& color : caretBoard->vertex->colors) color = CaretColor;
    }
    lastBlink = Platform::timeGetTime();
    ime.Begin();
    frame_ = Platform::MessageFrame::Main();
    if (frame_) {
        for (const std::uint32_t message : ListenedMessages) frame_->AddMessageListener(message, this);
    }
}

void TextEdit::Finalize()
{
    if (!frameBoard) return;
    if (Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance()) {
        // The composition texture goes with its board.
        boards->ReleaseBoard(frameBoard);
        boards->ReleaseBoard(compositionBoard);
        boards->ReleaseBoard(caretBoard);
    }
    compositionBoard = nullptr;
    caretBoard = nullptr;
    compositionTexture.reset();
    // The frame may have gone first (the program is closing); only the current main frame is told.
    if (frame_ && frame_ == Platform::MessageFrame::Main()) {
        for (const std::uint32_t message : ListenedMessages) frame_->RemoveMessageListener(message, this);
    }
    frame_ = nullptr;
    ime.End();
    ime.composing = false;
    result_.clear();
    frameBoard = nullptr;
}

void TextEdit::BuildGlyphs(std::string_view content)
{
    const std::string copy(content);  // content may be the entry's own text, which Clear empties
    entryText.Clear();
    const std::string fontKey = Utility::FormatWithNumber(fontName, fontSize);
    entryText.SetText(copy, fontKey, textColor, 1, 1, 0xFFFFFFFFu, 0x40C8C8C8u, 0xC0808080u);
}

void TextEdit::AddCharacters(std::string_view piece)
{
    std::string added;
    for (const char c : piece) {
        if (refusedCharacters.find(c) == std::string::npos) added.push_back(c);
    }
    for (const std::string_view stripped : TextEditStrippedCharacters) ReplaceAll(added, stripped, Replacement);
    const std::string content = entryText.text + added;
    // The field holds five characters; a double-byte character counts as one.
    BuildGlyphs(FirstCharacters(content, MaxCharacters));
}

void TextEdit::OnMessage(Platform::MessageFrame* frame, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam)
{
    if (active == 0) return;
    const Platform::WindowMessage* current = frame ? frame->GetCurrentMessage() : nullptr;
    switch (message) {
    case Platform::WM_CHAR: {
        if (ime.composing) return;
        // Characters the input method produced carry no scan code; they come as its composition.
        if (((static_cast<std::uintptr_t>(lParam) >> 16) & 0xFF) == 0) return;
        if (wParam >= 0x21 && wParam <= 0x7E) {
            AddCharacters(std::string(1, static_cast<char>(wParam)));
        } else if (wParam == Backspace) {
            entryText.RemoveLastLetter();
        }
        return;
    }
    case Platform::WM_IME_COMPOSITION: {
        Platform::Composition composition;
        std::string_view result;
        if (current && current->message == message) {
            if ((static_cast<std::uintptr_t>(lParam) & Platform::GCS_RESULTSTR) != 0) {
                result_ = current->text;
                result = result_;
            } else {
                composition = Platform::Composition{current->text, current->compositionStart, current->compositionLength};
            }
            ime.Compose(composition, result);
        } else {
            ime.Compose();
        }
        ime.composing = true;
        if (compositionTexture) ime.Upload(*compositionTexture);
        return;
    }
    case Platform::WM_IME_ENDCOMPOSITION: {
        ime.composing = false;
        // The confirmed string is what the player chose; a cancelled composition adds nothing.
        const std::string piece = std::move(result_);
        result_.clear();
        ime.lastComposition.clear();
        if (!piece.empty()) AddCharacters(piece);
        return;
    }
    default: return;
    }
}

bool TextEdit::InField(const Input::Point& point) const
{
    return Objects::RectContains(Utility::SaturateCast<int>(x), Utility::SaturateCast<int>(y), width, height, point.x,
                                 point.y);
}

void TextEdit::Update()
{
    if (!frameBoard) return;
    entryText.x = x + 2.0f;
    entryText.y = y + TextTop(fontSize);
    entryText.Update();

    if (Input::InputManager* input = Input::InputManager::GetInstance()) {
        if (InField(input->GetCursorPosition())) {
            if (active == 1) SetCursorKind(CursorIBeam);
        } else {
            AskForArrow();
        }
    }

    const std::uint32_t now = Platform::timeGetTime();
    if (now - lastBlink > BlinkMilliseconds) {
        if (caretBoard && caretBoard->vertex) caretBoard->vertex->alpha = caretBoard->vertex->alpha == 255 ? 0 : 255;
        lastBlink = now;
    }
}

void TextEdit::Draw()
{
    if (!frameBoard) return;
    if (active == 1) {
        DrawBoardAt(frameBoard, x, y);
        DrawBoardAt(caretBoard, x + static_cast<float>(entryText.penX) + 6.0f, y + CaretTop);
        if (ime.composing) {
            DrawBoardAt(compositionBoard, x + static_cast<float>(entryText.penX) + 4.0f,
                           y + static_cast<float>(entryText.penY));
        }
    }
    entryText.Draw();
}

void TextEdit::OnLeftButtonDown(Input::Point& point)
{
    if (!InField(point)) return;
    FireEvent(EventClick);
    active = 1;
}

}  // namespace Controls
