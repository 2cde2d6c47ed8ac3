#pragma once

// The one-line field in which the player types the heroine's name: at most five characters, typed
// as ASCII keys or composed through the input method, drawn with the game's glyphs, with a
// blinking caret and the composition picture next to it. Keystrokes arrive as window messages
// from the main frame, not from the input manager.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "controls/Control.h"
#include "controls/IMEController.h"
#include "objects/Text.h"
#include "platform/graphics/Device.h"
#include "platform/window/MessageFrame.h"
#include "variable/PlayData.h"

namespace Drawing {
class TextureBoard;
}

namespace Controls {

// Characters of the script and text markup; each is shown as "・" in the entered text.
inline constexpr std::array<std::string_view, 4> TextEditStrippedCharacters = {"＠", "/", "<", ">"};

class TextEdit : public Control, public Platform::IMessageListener {
public:
    static constexpr int MaxCharacters = Variable::PlayData::MaxNameCharacters;

    TextEdit();
    ~TextEdit() override;

    // Zero, so the object manager never routes presses to it; the owner forwards them.
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    // Loads the frame picture, makes the caret and composition boards, opens the input method and
    // listens to the main frame. Without the frame picture the field does nothing at all.
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Draw() override;
    void DrawWithParent(const Objects::Transform* parent) override {}

    void OnLeftButtonDown(Input::Point& point) override;

    void OnMessage(Platform::MessageFrame* frame, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) override;

    // Appends entered characters (markup characters replaced, cut to five) and rebuilds the glyphs.
    void AddCharacters(std::string_view piece);

    int active = 1;
    // ASCII characters the owner does not take at all (dropped, not shown).
    std::string refusedCharacters;
    // Its `text` is the field's content.
    Objects::Text entryText;
    std::uint32_t lastBlink = 0;
    Drawing::TextureBoard* frameBoard = nullptr;
    Drawing::TextureBoard* compositionBoard = nullptr;
    Platform::Graphics::TexturePtr compositionTexture;
    Drawing::TextureBoard* caretBoard = nullptr;
    Utility::IMEController ime;
    std::string fontName;
    int fontSize = 14;
    std::uint32_t textColor = 0xFFFFFFFFu;

private:
    void BuildGlyphs(std::string_view content);
    bool InField(const Input::Point& point) const;

    // The frame this field listens to (the main frame when it was initialised).
    Platform::MessageFrame* frame_ = nullptr;
    // The confirmed string of the composition that is ending.
    std::string result_;
};

}  // namespace Controls
