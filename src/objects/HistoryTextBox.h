#pragma once

// The message window of the backlog screen: the story window's look without its animations,
// voice or conductor. It switches between shown and hidden at once, and keeps the backlog
// font for the screen's own page drawing.

#include <cstdint>
#include <string>

#include "objects/TextBox.h"

namespace Objects {

class HistoryTextBox : public TextBox {
public:
    HistoryTextBox() = default;
    ~HistoryTextBox() override = default;

    using TextBox::Initialize;
    void Initialize(const std::string& windowLayoutName, const std::string& iconLayoutName) override;
    void SetOpenState(int state) override;
    void Show() override;
    void Hide() override;

    // Filled and read by the backlog screen.
    std::string historyFontKey;
    std::uint32_t historyForeColor = 0;
    std::uint32_t historyShadowColor = 0;
    std::uint32_t historyLineColor = 0;
};

}  // namespace Objects
