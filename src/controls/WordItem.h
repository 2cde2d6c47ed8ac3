#pragma once

// One entry of the dictionary list: the term's word (question marks while locked), red with the
// hand cursor under the pointer, a click event, and a highlight picture behind the current entry.

#include <string>
#include <string_view>

#include "controls/Control.h"
#include "objects/LayoutObject.h"
#include "objects/Text.h"

namespace Objects {
class BoardObject;
}

namespace Controls {

class WordItem : public Control {
public:
    WordItem() = default;
    ~WordItem() override = default;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void Draw() override;
    void DrawWithParent(const Objects::Transform* parent) override {}

    void OnLeftButtonDown(Input::Point& point) override {}
    void OnLeftButtonUp(Input::Point& point) override;
    void OnMouseMove(Input::Point& point) override;

    // Fills the item for a term (the placeholder while its variable is not above 0).
    void SetWord(std::string_view term);

    int highlighted = 0;
    Objects::Text word;
    Objects::BoardObject* highlightPicture = nullptr;
    Objects::BoardObject* newMark = nullptr;
    Objects::LayoutObject layout;
    std::string variableName;

private:
    bool InWord(const Input::Point& point);
};

}  // namespace Controls
