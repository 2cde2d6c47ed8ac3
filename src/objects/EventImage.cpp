/*
 * Loads a full-screen event picture into a texture board, fades it by stepping the board's vertex
 * alpha once per update, and sets the gallery variables of shown files. Load releases any previous
 * board and starts the picture transparent with a step of 16. Update raises the alpha to 255 when
 * fading in, or lowers it to 0 when fading out, and at 0 asks the object manager to delete the
 * image. MarkSeen scans the flag table up to its empty end row.
 */
#include "objects/EventImage.h"

#include "drawing/TextureBoard.h"
#include "objects/BoardObject.h"
#include "objects/ObjectManager.h"
#include "variable/SystemVariableManager.h"

namespace Objects {

const EventImageFlag EventImageFlagTable[21] = {
    {"pro02_1.png", "イベグラ１"}, {"pro02_2.png", "イベグラ１"}, {"pro03.png", "イベグラ２"},
    {"pro04_1.png", "イベグラ３"}, {"pro04_2.png", "イベグラ３"}, {"pro04_3.png", "イベグラ３"},
    {"pro05_1.png", "イベグラ４"}, {"pro05_2.png", "イベグラ４"}, {"pro06_1.png", "イベグラ５"},
    {"pro06_2.png", "イベグラ５"}, {"pro06_3.png", "イベグラ５"}, {"pro07_1.png", "イベグラ６"},
    {"pro07_2.png", "イベグラ６"}, {"pro08_1.png", "イベグラ７"}, {"pro08_2.png", "イベグラ７"},
    {"pro09_1.png", "イベグラ８"}, {"pro09_2.png", "イベグラ８"}, {"pro10_1.png", "イベグラ９"},
    {"pro10_2.png", "イベグラ９"}, {"pro11.png", "イベグラ１０"},   {"", ""},
};

void EventImage::MarkSeen(std::string_view imageFile)
{
    for (const EventImageFlag& row : EventImageFlagTable) {
        // The empty row ends the scan, so no name is compared past it.
        if (row.imageFile.empty()) return;
        if (row.imageFile == imageFile) {
            // Setting a variable the system variables do not hold does nothing.
            if (auto* variables = Variable::SystemVariableManager::GetInstance()) variables->Set(row.variable, 1);
            return;
        }
    }
}

void EventImage::Finalize() { ReleaseBoard(board); }

int EventImage::BoardAlpha() const { return board != nullptr && board->vertex ? board->vertex->alpha : 0; }

void EventImage::SetBoardAlpha(int value)
{
    if (board != nullptr && board->vertex) board->vertex->alpha = static_cast<std::uint8_t>(value & 0xFF);
}

void EventImage::Load(const std::string& path)
{
    if (path.empty()) return;
    // Any board already held is released before the new one is created.
    Finalize();
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    if (boards == nullptr) return;
    board = boards->CreateBoardFromFile(0, 0, path);
    if (board == nullptr) return;
    // The content's event pictures are made for a 1024 x 576 screen: the quad keeps that size
    // whatever the window or the image.
    if (board->vertex) {
        board->vertex->width = 1024;
        board->vertex->height = 576;
    }
    board->SetSourcePosition(0.0f, 0.0f);
    // Starting at 0 with a step of 16, a fade in reaches 240 after 15 updates and is capped at 255
    // on the 16th.
    SetBoardAlpha(0);
    fadeStep = 16;
}

void EventImage::Update()
{
    if (board == nullptr || !board->vertex) return;
    const int a = BoardAlpha();
    if (fadeState == EventImageFadingIn) {
        // The cap keeps the value from wrapping through the 8-bit cast in SetBoardAlpha.
        const int next = a + fadeStep >= 255 ? 255 : a + fadeStep;
        SetBoardAlpha(next);
        if (next == 255) fadeState = EventImageNoFade;
    } else if (fadeState == EventImageFadingOutDelete) {
        const int next = a - fadeStep <= 0 ? 0 : a - fadeStep;
        SetBoardAlpha(next);
        if (next == 0) {
            // The state goes back to no fade before the delete mark, so Leaving turns false and
            // later updates neither fade the image nor mark it again.
            fadeState = EventImageNoFade;
            ObjectManager::MarkForDeleteWhereHeld(this);
        }
    }
}

}  // namespace Objects
