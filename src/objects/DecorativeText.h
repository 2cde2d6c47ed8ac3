#pragma once

// The text of a message body: a text with its own font key, a stack of text colours and ruby
// groups (small readings over runs of base letters, revealed when the typewriter reaches them).

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/Text.h"

namespace Objects {

class Ruby {
public:
    Ruby() = default;
    virtual ~Ruby() = default;
    Ruby(const Ruby&) = delete;
    Ruby& operator=(const Ruby&) = delete;

    int firstLetterIndex = 0;              // the body's letter count when the group was opened
    Text readingText;                      // the reading's letters, placed over the base letters
    std::vector<std::string> readingLetters;  // waiting to be laid out
    std::vector<std::string> baseLetters;     // collected while the group is open
    int shown = 0;                         // 1 once laid out; only shown groups are revealed
    std::string fontKey = "メイリオ";      // the reading's face
};

class DecorativeText : public Text {
public:
    DecorativeText() = default;
    ~DecorativeText() override;

    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override;
    void SetText(std::string_view text, std::string_view fontKey, std::uint32_t vertexColor, int withShadow,
                 int withOutline, std::uint32_t foreColor, std::uint32_t shadowColor,
                 std::uint32_t outlineColor) override;
    // The text's clear, then every ruby group goes; the colour stack and rubyOpen stay.
    void Clear() override;

    // Appends a group the scenario built.
    void AddRuby(std::unique_ptr<Ruby> ruby);
    // The last group, or null.
    Ruby* GetLastRuby();
    // Shows every letter and every laid-out reading at once (a click during the reveal).
    void ShowAllLetters();
    // Opens a group whose reading is split into letters; the next letters become its base.
    void BeginRuby(std::string_view reading);
    // Adds the open group's base letters to the body in the current colour and lays its reading
    // out over them.
    void EndRuby() { EndRuby(CurrentColor()); }
    // The same in a given colour (a dictionary term's); returns the index of the first base
    // letter added. Without an open group nothing changes.
    int EndRuby(std::uint32_t color);

    // The current text colour: the last of the stack (white when the stack is empty).
    std::uint32_t CurrentColor() const;

    std::string fontKey;
    std::deque<std::uint32_t> colorStack;
    int rubyOpen = 0;
    std::vector<std::unique_ptr<Ruby>> rubies;

private:
    void ClearRubies();
};

}  // namespace Objects
