/*
 * Animates one character's gauge by moving and re-cutting layout pictures. Setup binds the bar and
 * the three digit pictures by name and shows 0. Each Update adds one toward target and calls
 * Refresh. Refresh sets each digit's source cell from the digit table and raises the bar. Without
 * a bar, Refresh does nothing, digits included.
 */
#include "controls/CharacterStatus.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "drawing/TextureBoard.h"
#include "objects/BoardObject.h"
#include "objects/LayoutObject.h"

namespace Controls {
namespace {

std::string Format(const char* format, int a, int b = 0)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, a, b);
    return name;
}

}  // namespace

void CharacterStatus::Finalize()
{
    bar = nullptr;
    for (auto*& digit : digits) digit = nullptr;
}

void CharacterStatus::Setup(Objects::LayoutObject& layout, int index, int targetValue)
{
    target = targetValue;
    value = 0;
    // Picture names count from 1, so index 0 looks up status_bar_ch1 and status_100_ch1,
    // status_10_ch1, status_1_ch1.
    bar = dynamic_cast<Objects::BoardObject*>(layout.FindChild(Format("status_bar_ch%d", index + 1)));
    if (bar) {
        barTop = static_cast<int>(bar->y);
        barBottom = bar->GetHeight() + static_cast<int>(bar->y);
    }
    const int places[3] = {100, 10, 1};
    for (int i = 0; i < 3; ++i) {
        if (auto* digit = dynamic_cast<Objects::BoardObject*>(layout.FindChild(Format("status_%d_ch%d", places[i], index + 1)))) {
            digits[i] = digit;
        }
    }
    Refresh();
}

void CharacterStatus::Refresh()
{
    if (!bar) return;
    // Values of 1000 and more show 9 in the hundreds place (there is no cell beyond 9).
    const int shown[3] = {std::min(value / 100, 9), (value / 10) % 10, value % 10};
    for (int i = 0; i < 3; ++i) {
        if (!digits[i] || !digits[i]->board) continue;
        const DigitCell& cell = CharacterStatusDigitCells[std::clamp(shown[i], 0, 9)];
        digits[i]->board->SetSourcePosition(static_cast<float>(cell.x), static_cast<float>(cell.y));
    }
    bar->x = static_cast<float>(static_cast<int>(bar->x));
    // The bar's top sits value percent of the way up from its bottom: barTop 100, barBottom 300
    // and value 50 give y = 300 - 100 = 200.
    bar->y = static_cast<float>(barBottom - static_cast<int>((barBottom - barTop) * value / 100.0));
}

void CharacterStatus::Update()
{
    if (value < target) {
        value = std::min(value + 1, target);
        Refresh();
    }
}

}  // namespace Controls
