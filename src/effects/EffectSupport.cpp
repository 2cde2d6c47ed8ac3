/*
 * Thin wrappers through which effects reach the file, board, graphics, settings, random and sound
 * singletons; each falls back to a null board, 0, a bare relative name or doing nothing when its
 * singleton is absent, so callers need no null checks of their own.
 */
#include "effects/EffectSupport.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/TextureBoard.h"
#include "io/FileManager.h"
#include "setting/SettingManager.h"
#include "utility/Random.h"

namespace Effects {

// Without a file manager the relative name comes back alone; folder and name are joined as they
// are, so the separator between them must come from the folder string.
std::string TexturePath(const std::string& relative)
{
    auto* files = IO::FileManager::GetInstance();
    return (files != nullptr ? files->GetPath(IO::FileManager::Texture) : std::string()) + relative;
}

Drawing::TextureBoard* BoardFromImage(const std::string& relative)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    return boards != nullptr ? boards->CreateBoardFromImage(TexturePath(relative)) : nullptr;
}

Drawing::TextureBoard* BoardFromFile(int width, int height, const std::string& relative)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    return boards != nullptr ? boards->CreateBoardFromFile(width, height, TexturePath(relative)) : nullptr;
}

Drawing::TextureBoard* PlainBoard(int width, int height)
{
    auto* boards = Drawing::TextureBoardManager::GetInstance();
    return boards != nullptr ? boards->CreateBoard(width, height, 0) : nullptr;
}

// The pointer is taken by reference and nulled even when no board manager exists, so a field
// released a second time never reaches the manager again.
void ReleaseBoard(Drawing::TextureBoard*& board)
{
    if (board == nullptr) return;
    if (auto* boards = Drawing::TextureBoardManager::GetInstance()) boards->ReleaseBoard(board);
    board = nullptr;
}

void SetBoardColor(Drawing::TextureBoard* board, std::uint32_t argb)
{
    if (board == nullptr || !board->vertex) return;
    for (std::uint32_t& color : board->vertex->colors) color = argb;
}

void SetBoardAlpha(Drawing::TextureBoard* board, int alpha)
{
    if (board == nullptr || !board->vertex) return;
    // Out-of-range values are clamped before the narrowing cast instead of wrapping: 300 becomes
    // 255 and -20 becomes 0.
    board->vertex->alpha = static_cast<std::uint8_t>(std::clamp(alpha, 0, 255));
}

int BoardAlpha(const Drawing::TextureBoard* board)
{
    return board != nullptr && board->vertex ? board->vertex->alpha : 0;
}

int BoardWidth(const Drawing::TextureBoard* board)
{
    return board != nullptr && board->vertex ? board->vertex->width : 0;
}

int BoardHeight(const Drawing::TextureBoard* board)
{
    return board != nullptr && board->vertex ? board->vertex->height : 0;
}

void DrawBoard(Drawing::TextureBoard* board)
{
    if (board != nullptr) board->Draw(nullptr);
}

// 0 when no graphics object exists, so boards sized from it would be 0 by 0.
int GameWidth()
{
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr ? graphics->GetGameWidth() : 0;
}

int GameHeight()
{
    auto* graphics = Drawing::DirectXGraphics::GetInstance();
    return graphics != nullptr ? graphics->GetGameHeight() : 0;
}

int GameFps()
{
    auto* settings = Setting::SettingManager::GetInstance();
    return settings != nullptr ? settings->system.gameFps : 0;
}

// Modulo of the engine's generator: Random(3) gives 0, 1 or 2; an n of 0 or below returns 0
// without calling the generator, so there is no division by zero and no draw from the sequence.
int Random(int n) { return n > 0 ? Utility::rand() % n : 0; }

void PlaySoundEffect(const std::string& name)
{
    auto* sound = Audio::SoundManager::GetInstance();
    if (sound == nullptr || name.empty()) return;
    sound->Load(name, 1);  // false also when it is loaded already
    sound->Play(name, 0);
}

}  // namespace Effects
