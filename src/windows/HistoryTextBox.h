#pragma once

// The message window of the backlog screen: the story window's look without its slide, voice or
// conductor. Show and Hide switch it at once; an opening or closing state set by the screen
// fades it in or out over the next updates. It keeps the backlog font for the screen's own page
// drawing.

#include <cstdint>
#include <string>

#include "windows/TextBox.h"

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
    // The backlog window always fades, whatever its entry says about sliding: it is hidden by
    // fading, and a slide would start from a curve that is never set.
    void SlideInStep() override { FadeInStep(); }
    void SlideOutStep() override { FadeOutStep(); }

    // Filled and read by the backlog screen.
    std::string historyFontKey;
    std::uint32_t historyForeColor = 0;
    std::uint32_t historyShadowColor = 0;
    std::uint32_t historyLineColor = 0;
};

}  // namespace Objects
