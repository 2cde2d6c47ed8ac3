/*
 * Shows a place name as a caption. Show loads the settings' layout for that name and sets the text
 * with every letter transparent. Each Update then steps the fade chosen by placeState: the layout
 * fades in first, then the letters. Once more than ten seconds have passed since Show, the state
 * turns to fading out, and its last step asks the object manager to delete the caption.
 */
#include "windows/Place.h"

#include <algorithm>
#include <string>

#include "drawing/TextureBoard.h"
#include "objects/ObjectManager.h"
#include "platform/system/Clock.h"
#include "setting/SettingManager.h"
#include "utility/SharedConstants.h"
#include "utility/TextUtility.h"

namespace Objects {
namespace {

constexpr std::uint32_t HoldMilliseconds = 10000;  // from Show, the fade-in included

}  // namespace

void Place::Initialize()
{
    shownAt = 0;
    name = std::string(PlaceObjectName);
}

void Place::Finalize()
{
    // The letters, their picture and the layout go at once: a caption replaced by the next one
    // keeps nothing while it waits for its deletion.
    nameText.Finalize();
    captionLayout.Finalize();
    placeState = 0;
}

void Place::Update()
{
    if (placeState == 1) {
        FadeInStep();
    } else if (placeState == 2) {
        FadeOutStep();
    }
}

void Place::DrawWithParent(const Transform* parent)
{
    // Both parts stand on the screen itself, not under a parent.
    captionLayout.Draw();
    nameText.Draw();
}

void Place::Show(std::string_view placeName)
{
    if (placeName.empty()) return;
    placeState = 1;
    static const Setting::PlaceSetting noSettings;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const Setting::PlaceSetting& place = settings ? settings->place : noSettings;

    captionLayout.Load(place.LayoutFor(std::string(placeName)));
    captionLayout.alpha = 0;

    const Setting::SettingFont& font = place.font;
    // The spacing is half the font size, negative: a size of 24 gives -12.
    nameText.letterSpacing = -(font.size / 2);
    nameText.SetText(placeName, Utility::FormatWithNumber(font.Name, font.size), font.foreColor, font.withShadow,
                     font.withLine, font.foreColor, font.shadowColor, font.lineColor);
    SetLetterAlpha(0);
    nameText.x = static_cast<float>(place.textPosition.x);
    nameText.y = static_cast<float>(place.textPosition.y);
    shownAt = Platform::timeGetTime();
}

void Place::FadeInStep()
{
    const int sum = captionLayout.alpha + 16;
    captionLayout.alpha = std::min(255, sum);
    // The letters wait until the layout is opaque. From 0 in steps of 16, the 16th sum is 256,
    // capped at 255, and on that same step the letters start.
    if (sum <= 254) return;
    // The letters follow the first one together.
    const int first = FirstLetterAlpha();
    SetLetterAlpha(first < 239 ? first + 16 : 255);
    // The hold counts from Show, so a slower fade-in shortens it rather than delaying it.
    if (Platform::timeGetTime() - shownAt > HoldMilliseconds) placeState = 2;
}

void Place::FadeOutStep()
{
    const int first = FirstLetterAlpha();
    SetLetterAlpha(first > 14 ? first - 14 : 0);
    captionLayout.alpha = captionLayout.alpha >= 9 ? captionLayout.alpha - 8 : 0;
    // Deletion is judged on the letters' alpha before this step. From 255, losing 14 a step, it
    // comes on the 19th step (…, 17, 3), when the layout, losing 8 a step, is left at 103.
    if (first <= 14) ObjectManager::MarkForDeleteWhereHeld(this);
}

void Place::SetLetterAlpha(int alpha)
{
    for (const auto& letter : nameText.letters) {
        if (letter->board && letter->board->vertex) letter->board->vertex->alpha = static_cast<std::uint8_t>(alpha);
    }
}

int Place::FirstLetterAlpha() const
{
    if (nameText.letters.empty()) return 0;
    const TextLetter& first = *nameText.letters.front();
    return first.board && first.board->vertex ? first.board->vertex->alpha : 0;
}

}  // namespace Objects
