#pragma once

// What many effects share: their pictures from the texture folder, board settings, the game
// size, the seeded random numbers and sound effects.

#include <cstdint>
#include <string>
#include <vector>

#include "effects/Effect.h"

namespace Drawing {
class TextureBoard;
}

namespace Effects {

// The texture folder + a relative name ("Effect\\..." or "Effect/...").
std::string TexturePath(const std::string& relative);

// Boards through the board manager; null when it has none to give (the reason is logged there).
Drawing::TextureBoard* BoardFromImage(const std::string& relative);              // the picture's own size
Drawing::TextureBoard* BoardFromFile(int width, int height, const std::string& relative);  // stretched
Drawing::TextureBoard* PlainBoard(int width, int height);                          // no texture
void ReleaseBoard(Drawing::TextureBoard*& board);

void SetBoardColor(Drawing::TextureBoard* board, std::uint32_t argb);
void SetBoardAlpha(Drawing::TextureBoard* board, int alpha);  // clamped to 0..255
int BoardAlpha(const Drawing::TextureBoard* board);           // 0 without a board
int BoardWidth(const Drawing::TextureBoard* board);
int BoardHeight(const Drawing::TextureBoard* board);
void DrawBoard(Drawing::TextureBoard* board);

int GameWidth();
int GameHeight();
int GameFps();

// A random whole number from 0 to n - 1 of the engine's seeded generator; 0 when n is 0 or less.
int Random(int n);

// Loads and plays a sound effect once; nothing when it cannot be loaded.
void PlaySoundEffect(const std::string& name);

// An effect whose pictures are one board per record (`Record::board`, null when its picture is
// missing): drawn in list order with no parent transform, and released all together when the
// effect is finalized or, without that, deleted.
template <class Record>
class BoardListEffect : public Effect {
public:
    ~BoardListEffect() override { ReleaseRecords(); }
    void Draw() override
    {
        for (Record& record : records) DrawBoard(record.board);
    }
    void Finalize() override { ReleaseRecords(); }

    std::vector<Record> records;

private:
    void ReleaseRecords()
    {
        for (Record& record : records) ReleaseBoard(record.board);
        records.clear();
    }
};

}  // namespace Effects
