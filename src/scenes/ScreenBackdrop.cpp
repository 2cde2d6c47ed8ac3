/*
 * Builds the picture shown behind the story's overlay lists from a screen capture, and converts a
 * scroll bar's thumb between its pixel offset and a 0-to-1 ratio along whichever axis the bar
 * runs.
 */
#include "scenes/ScreenBackdrop.h"

#include <algorithm>

#include "controls/Scrollbar.h"
#include "drawing/TextureBoard.h"

namespace Scenes {

std::unique_ptr<Objects::BoardObject> MakeScreenBackdrop()
{
    Drawing::TextureBoardManager* boards = Drawing::TextureBoardManager::GetInstance();
    if (boards == nullptr) return nullptr;
    // The capture board comes from the board manager, and the object only points at it. Its source
    // size comes from the board's vertex, or is 0 by 0 when the board has none.
    Drawing::TextureBoard* capture = boards->CreateScreenCaptureBoard(0);
    if (capture == nullptr) return nullptr;
    auto picture = std::make_unique<Objects::BoardObject>();
    picture->board = capture;
    picture->alpha = 255;
    picture->source = Objects::Board(0, 0, capture->vertex != nullptr ? capture->vertex->width : 0,
                                     capture->vertex != nullptr ? capture->vertex->height : 0);
    return picture;
}

int ThumbOffsetForRatio(int minimum, int maximum, double ratio)
{
    // A bar whose travel is empty or inverted keeps its thumb at the minimum; for example, a bar
    // from 50 to 50 gives 50 for any ratio.
    if (maximum <= minimum) return minimum;
    ratio = std::clamp(ratio, 0.0, 1.0);
    // The result is truncated: minimum 10, maximum 110 and ratio 0.555 give 10 + 55 = 65.
    return minimum + static_cast<int>(ratio * static_cast<double>(maximum - minimum));
}

double RatioForThumbOffset(int minimum, int maximum, int offset)
{
    if (maximum <= minimum) return 0.0;
    // The offset is clamped first, so offset 200 on a bar from 10 to 110 reads as 100 / 100 = 1.
    const int travelled = std::clamp(offset, minimum, maximum) - minimum;
    return static_cast<double>(travelled) / static_cast<double>(maximum - minimum);
}

void SetThumbRatio(Controls::Scrollbar* bar, double ratio)
{
    if (bar == nullptr) return;
    // Writes through a reference to the offset on the bar's own axis and leaves the other axis
    // untouched.
    int& offset = bar->Vertical() ? bar->thumbOffsetY : bar->thumbOffsetX;
    offset = ThumbOffsetForRatio(bar->minimum, bar->maximum, ratio);
}

double ThumbRatio(const Controls::Scrollbar* bar)
{
    if (bar == nullptr) return 0.0;
    return RatioForThumbOffset(bar->minimum, bar->maximum, bar->Vertical() ? bar->thumbOffsetY : bar->thumbOffsetX);
}

}  // namespace Scenes
