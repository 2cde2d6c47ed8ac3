/*
 * Helpers that draw an object's board under its world translation; DrawBoardStandard first
 * overwrites the board's vertex colours and alpha with the object's, while DrawBoardAt leaves them
 * as they are.
 */
#include "objects/Object.h"

#include "drawing/TextureBoard.h"

namespace Objects {

Transform WorldTransform(const Object& object, const Transform* parent)
{
    const Transform own = Platform::Graphics::MatrixTranslation(object.x + object.offsetX,
                                                                object.y + object.offsetY, 0.0f);
    // Row vectors: the parent applies to a point first, then the object's own translation.
    return parent != nullptr ? Platform::Graphics::MatrixMultiply(*parent, own) : own;
}

void DrawBoardStandard(Drawing::TextureBoard* board, const Object& object, const Transform* parent)
{
    if (board == nullptr) return;
    // Without a vertex the board is still drawn, with whatever colours and alpha it already has.
    if (board->vertex) {
        for (int i = 0; i < 4; ++i) board->vertex->colors[i] = object.cornerColors[i];
        // Only the low byte is kept: alpha 300 draws as 44, and alpha -1 as 255.
        board->vertex->alpha = static_cast<std::uint8_t>(object.alpha & 0xFF);
    }
    const Transform world = WorldTransform(object, parent);
    board->Draw(&world);
}

void DrawBoardAt(Drawing::TextureBoard* board, const Object& object, const Transform* parent)
{
    if (board == nullptr) return;
    const Transform world = WorldTransform(object, parent);
    board->Draw(&world);
}

}  // namespace Objects
