#pragma once

// The caption naming the current place: a small layout sized to the name and the name itself,
// fading in, held ten seconds from when it was shown, fading out, then deleted from its scene.

#include <cstdint>
#include <string_view>

#include "objects/LayoutObject.h"
#include "objects/Text.h"

namespace Objects {

class Place : public Object {
public:
    Place() = default;
    ~Place() override = default;

    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    void Initialize() override;
    void Finalize() override;
    void Update() override;
    void DrawWithParent(const Transform* parent) override;
    void Draw() override { DrawWithParent(nullptr); }

    // Shows a place name (nothing for an empty one) in the Place settings' layout and font.
    void Show(std::string_view placeName);

    int placeState = 0;  // 0 idle, 1 fading in and holding, 2 fading out
    LayoutObject captionLayout;
    Text nameText;
    std::uint32_t shownAt = 0;

private:
    void FadeInStep();
    void FadeOutStep();
    void SetLetterAlpha(int alpha);
    int FirstLetterAlpha() const;
};

}  // namespace Objects
