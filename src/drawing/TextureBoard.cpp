/*
 * Boards and their manager. A factory builds a board, gives it a quad through CreateVertex and a
 * texture through one acquisition step, and lists the board only when those steps succeeded. The
 * manager shares Textures between boards by file path, through a map of weak pointers, and by
 * device texture, through a scan of the listed boards. It reports failure by throwing
 * TextureException, and RunTextureStep turns that into a log line and false. Each board holds its
 * Texture by shared_ptr, so the Texture goes with its last holder. Each board also keeps its own
 * list iterator, so ReleaseBoard can unlist it without a search.
 */
#include "drawing/TextureBoard.h"

#include <algorithm>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"

namespace Drawing {

using namespace Platform::Graphics;

namespace {

// Each texture step of a board turns a failed acquisition into a log line and false.
template <class Acquire>
bool RunTextureStep(TextureBoard& board, bool withFileName, Acquire acquire)
{
    // SetTexture runs only when acquire returned, so a failed step leaves the board's texture as
    // it was.
    try {
        board.SetTexture(acquire());
        return true;
    } catch (const TextureException& e) {
        // With withFileName, the exception's file name is added in parentheses, as in
        // "TextureException: load texture failed.(a.png)".
        Debug::DebugManager::Log(withFileName ? e.message + "(" + e.fileName + ")\n" : e.message + "\n");
        return false;
    }
}

TextureBoardManager& Manager()
{
    // Boards only exist through the manager, so it exists whenever a board acquires a texture.
    return *TextureBoardManager::GetInstance();
}

}  // namespace

// ---- TextureBoard ----

bool TextureBoard::CreateVertex(int width, int height)
{
    // A second call keeps the existing quad and its size and still reports success, so a factory
    // whose earlier step already made the quad does not fail.
    if (vertex) {
        Debug::DebugManager::Log("TextureBoard: exists vertex.\n");
        return true;
    }
    auto created = std::make_unique<Vertex>();
    if (!created->Create()) {
        Debug::DebugManager::Log("TextureBoard: create vertex failed.\n");
        return false;
    }
    created->width = width;
    created->height = height;
    // Opaque white means a textured board shows its texture unchanged, and an untextured one draws
    // plain white.
    for (std::uint32_t& color : created->colors) color = 0xFFFFFFFF;
    created->alpha = 255;
    created->SetFullTextureCoordinates();
    vertex = std::move(created);
    return true;
}

bool TextureBoard::LoadTexture(const std::string& path)
{
    // A board that already has a texture keeps it and reports success, and no picture is loaded.
    if (texture) {
        Debug::DebugManager::Log("TextureBoard: exists texture.\n");
        return true;
    }
    return RunTextureStep(*this, true, [&] { return Manager().AcquireTexture(path); });
}

bool TextureBoard::LoadTextureFromDiskFile(int width, int height, const std::string& path)
{
    // The quad's result is ignored here, and CreateBoardFromDiskFile checks the vertex afterwards
    // instead.
    CreateVertex(width, height);
    return RunTextureStep(*this, true, [&] { return Manager().AcquireTextureFromDiskFile(path); });
}

bool TextureBoard::SetD3DTexture(const TexturePtr& deviceTexture)
{
    return RunTextureStep(*this, false, [&] { return Manager().WrapTexture(deviceTexture); });
}

bool TextureBoard::CreateBlankTexture(int width, int height)
{
    // Only zero is refused here. Negative sizes reach Texture::CreateBlank, whose size check
    // fails, and then the manager throws.
    if (width == 0 || height == 0) return false;
    return RunTextureStep(*this, false, [&] { return Manager().CreateBlankTexture(width, height); });
}

bool TextureBoard::CaptureScreen(int withAlpha)
{
    if (texture) {
        Debug::DebugManager::Log("TextureBoard: exists texture.\n");
        return true;
    }
    return RunTextureStep(*this, true, [&] { return Manager().CaptureScreenTexture(withAlpha); });
}

void TextureBoard::SetTexture(std::shared_ptr<Texture> newTexture) { texture = std::move(newTexture); }

Matrix TextureBoard::WorldTransform(const Matrix* parent) const
{
    // The halves truncate, so a 5-pixel-wide quad turns about x = 2.
    const int hw = vertex ? vertex->width / 2 : 0;
    const int hh = vertex ? vertex->height / 2 : 0;
    const DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    const int letterbox = graphics ? graphics->letterboxOffset : 0;
    // The letterbox offset is added to y only when it is positive.
    const float ty = static_cast<float>(letterbox > 0 ? y + letterbox : y);
    // Each factor is multiplied on the right: centre to origin, scale, rotate, back, then to (x,
    // ty), with the parent last. A 100x50 board at (10, 20) with scale 2 takes corner (0, 0) to
    // (-50, -25), then (-100, -50), then (-50, -25) and finally (-40, -5).
    Matrix world = MatrixTranslation(static_cast<float>(-hw), static_cast<float>(-hh), 0.0f);
    // A z scale of 0 flattens the quad onto z = 0.
    world = MatrixMultiply(world, MatrixScaling(scale, scale, 0.0f));
    world = MatrixMultiply(world, MatrixRotationZ(rotationZ));
    world = MatrixMultiply(world, MatrixTranslation(static_cast<float>(hw), static_cast<float>(hh), 0.0f));
    world = MatrixMultiply(world, MatrixTranslation(static_cast<float>(x), ty, 0.0f));
    if (parent) world = MatrixMultiply(world, *parent);
    return world;
}

void TextureBoard::Draw(const Matrix* parent)
{
    Platform::Graphics::Device* device = DirectXGraphics::Device();
    if (!device || !vertex) return;
    vertex->Update();
    device->SetTransform(TransformKind::World, WorldTransform(parent));
    // Boards always sample by point, whatever their scale or rotation.
    device->SetFilter(Filter::Point);
    device->SetAlphaBlendEnable(true);
    // Mode 1 adds the source times its alpha to what is there. Mode 2 subtracts the source times
    // its alpha from the destination times one minus that alpha.
    switch (blendMode) {
    case 0: device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha); break;
    case 1: device->SetBlend(BlendOp::Add, BlendFactor::SrcAlpha, BlendFactor::One); break;
    case 2: device->SetBlend(BlendOp::RevSubtract, BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha); break;
    default: break;  // the previous draw's blend states stay
    }
    // A Texture whose device texture has been released draws as a plain quad in its vertex
    // colours.
    if (texture && texture->texture) {
        device->SetTexture(texture->texture);
        device->SetColorSource(ColorSource::TextureTimesDiffuse);
    } else {
        device->SetTexture(nullptr);
        device->SetColorSource(ColorSource::Diffuse);
    }
    vertex->Draw(*device);
    device->SetTexture(nullptr);
}

void TextureBoard::SetCoordinates(const float (&uv)[4][2])
{
    // Every caller checks vertex before calling this.
    for (int i = 0; i < 4; ++i) {
        vertex->vertices[i].u = uv[i][0];
        vertex->vertices[i].v = uv[i][1];
    }
}

void TextureBoard::SetSourcePosition(float sx, float sy)
{
    if (!vertex || !texture) return;
    const float w = static_cast<float>(vertex->width), h = static_cast<float>(vertex->height);
    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    // The first two corners are the right edge, top then bottom, and the last two are the left
    // edge. For example, a 32x32 quad on a 256x128 texture from (64, 32) spans u 0.25 to 0.375 and
    // v 0.25 to 0.5.
    SetCoordinates({{(sx + w) / tw, sy / th}, {(sx + w) / tw, (sy + h) / th}, {sx / tw, sy / th}, {sx / tw, (sy + h) / th}});
}

void TextureBoard::SetSourcePositionFlippedV(float sx, float sy)
{
    if (!vertex || !texture) return;
    const float w = static_cast<float>(vertex->width), h = static_cast<float>(vertex->height);
    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    // Same rectangle with each corner's v swapped, so the picture shows upside down.
    SetCoordinates({{(sx + w) / tw, (sy + h) / th}, {(sx + w) / tw, sy / th}, {sx / tw, (sy + h) / th}, {sx / tw, sy / th}});
}

void TextureBoard::SetSourcePositionMirrored(float sx, float sy)
{
    if (!vertex || !texture) return;
    const float w = static_cast<float>(vertex->width), h = static_cast<float>(vertex->height);
    const float tw = static_cast<float>(texture->width), th = static_cast<float>(texture->height);
    // Same rectangle with the left and right u swapped, so the picture shows mirrored.
    SetCoordinates({{sx / tw, sy / th}, {sx / tw, (sy + h) / th}, {(sx + w) / tw, sy / th}, {(sx + w) / tw, (sy + h) / th}});
}

// ---- TextureBoardManager ----

TextureBoardManager::TextureBoardManager() = default;

TextureBoardManager::~TextureBoardManager()
{
    // The member list is emptied before any board is deleted, so it never holds pointers to
    // deleted boards.
    std::list<TextureBoard*> remaining;
    remaining.swap(boards);
    for (TextureBoard* board : remaining) delete board;
}

std::shared_ptr<Texture> TextureBoardManager::FindByName(const std::string& path)
{
    const auto found = named_.find(path);
    if (found == named_.end()) return nullptr;
    std::shared_ptr<Texture> shared = found->second.lock();
    // Gone with its last board, or released (a lost device) and so no longer that picture.
    if (!shared || shared->name != path) {
        // A stale entry is dropped here at once rather than at the next sweep in Name.
        named_.erase(found);
        return nullptr;
    }
    return shared;
}

void TextureBoardManager::Name(const std::string& path, const std::shared_ptr<Texture>& texture)
{
    // An entry already stored for the same path is replaced.
    named_[path] = texture;
    // Sweeps are spread out: at 64 entries the expired ones go. If 40 remain, the next sweep is at
    // 80; if 10 remain, the floor of 64 holds.
    if (named_.size() < sweepAt_) return;
    std::erase_if(named_, [](const auto& entry) { return entry.second.expired(); });
    sweepAt_ = std::max<std::size_t>(64, named_.size() * 2);
}

std::shared_ptr<Texture> TextureBoardManager::AcquireTexture(const std::string& path)
{
    if (auto shared = FindByName(path)) return shared;
    auto texture = std::make_shared<Texture>();
    // On failure the unnamed Texture is freed as the exception leaves, and the board keeps no
    // texture.
    if (!texture->Load(path)) throw TextureException("TextureException: load texture failed.", path);
    Name(path, texture);
    return texture;
}

std::shared_ptr<Texture> TextureBoardManager::AcquireTextureFromDiskFile(const std::string& path)
{
    if (auto shared = FindByName(path)) return shared;
    auto texture = std::make_shared<Texture>();
    if (!texture->LoadFile(path)) throw TextureException("TextureException: load texture failed.", path);
    Name(path, texture);
    return texture;
}

std::shared_ptr<Texture> TextureBoardManager::WrapTexture(const TexturePtr& deviceTexture)
{
    if (!deviceTexture) throw TextureException("TextureException: load texture failed.", "");
    // Only listed boards are searched, so a board still being built by a factory is not found.
    for (const TextureBoard* board : boards) {
        if (board->texture && board->texture->texture == deviceTexture) return board->texture;
    }
    auto texture = std::make_shared<Texture>();
    texture->texture = deviceTexture;
    // A wrapped Texture is never named, so no path lookup finds it, and its size stays 0 until a
    // caller sets it.
    return texture;
}

std::shared_ptr<Texture> TextureBoardManager::CreateBlankTexture(int width, int height)
{
    auto texture = std::make_shared<Texture>();
    // Blank and captured Textures are never named, so each board gets its own.
    if (!texture->CreateBlank(width, height)) throw TextureException("TextureException: load texture failed.", "");
    return texture;
}

std::shared_ptr<Texture> TextureBoardManager::CaptureScreenTexture(int withAlpha)
{
    auto texture = std::make_shared<Texture>();
    if (!texture->CreateFromScreen(withAlpha))
        throw TextureException("TextureException: load backbuffer texture failed.", "");
    return texture;
}

TextureBoard* TextureBoardManager::Keep(std::unique_ptr<TextureBoard> board, bool ok)
{
    if (!ok) return nullptr;  // the board and its quad go; its texture loses this holder
    // The iterator and owner stored here let ReleaseBoard unlist the board directly.
    board->listEntry_ = boards.insert(boards.end(), board.get());
    board->listedBy_ = this;
    return board.release();
}

TextureBoard* TextureBoardManager::CreateBoard(int width, int height, int blank)
{
    auto board = std::make_unique<TextureBoard>();
    bool ok = board->CreateVertex(width, height);
    // A blank value other than 1 leaves the board untextured. The texture step runs even after a
    // failed quad, so both failures are logged.
    if (blank == 1) ok = board->CreateBlankTexture(width, height) && ok;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CreateBoardFromDiskFile(int width, int height, const std::string& path)
{
    auto board = std::make_unique<TextureBoard>();
    // The vertex is checked here because LoadTextureFromDiskFile ignores CreateVertex's result.
    const bool ok = board->LoadTextureFromDiskFile(width, height, path) && board->vertex;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CreateBoardFromFile(int width, int height, const std::string& path)
{
    auto board = std::make_unique<TextureBoard>();
    bool ok = board->CreateVertex(width, height);
    // Both steps run before ok is tested, so either failure reaches the log.
    ok = board->LoadTexture(path) && ok;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CreateBoardWithBlankTexture(int width, int height, int textureWidth,
                                                              int textureHeight)
{
    // A zero size in either the quad or the texture is refused before any board is made.
    if (width == 0 || height == 0 || textureWidth == 0 || textureHeight == 0) return nullptr;
    auto board = std::make_unique<TextureBoard>();
    bool ok = board->CreateVertex(width, height);
    ok = board->CreateBlankTexture(textureWidth, textureHeight) && ok;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CreateBoardFromD3DTexture(int width, int height, int textureWidth,
                                                            int textureHeight, const TexturePtr& deviceTexture)
{
    if (!deviceTexture) return nullptr;
    auto board = std::make_unique<TextureBoard>();
    bool ok = board->CreateVertex(width, height);
    const bool wrapped = board->SetD3DTexture(deviceTexture);
    if (wrapped) {
        // These sizes are written on the possibly shared Texture, so every board showing it sees
        // them.
        board->texture->width = textureWidth;
        board->texture->height = textureHeight;
    }
    return Keep(std::move(board), ok && wrapped);
}

TextureBoard* TextureBoardManager::CreateScreenCaptureBoard(int withAlpha)
{
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    auto board = std::make_unique<TextureBoard>();
    // Without the graphics instance the quad is 0x0 and the capture step fails on its own check.
    bool ok = board->CreateVertex(graphics ? graphics->gameWidth : 0, graphics ? graphics->gameHeight : 0);
    ok = board->CaptureScreen(withAlpha) && ok;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CloneBoard(const TextureBoard* source)
{
    if (!source || !source->texture) return nullptr;
    auto board = std::make_unique<TextureBoard>();
    // A source without a quad gives a 0x0 clone.
    bool ok = board->CreateVertex(source->vertex ? source->vertex->width : 0, source->vertex ? source->vertex->height : 0);
    // The source is listed, so the lookup by device texture finds its very Texture.
    ok = board->SetD3DTexture(source->texture->texture) && ok;
    return Keep(std::move(board), ok);
}

TextureBoard* TextureBoardManager::CreateBoardFromImage(const std::string& path)
{
    auto board = std::make_unique<TextureBoard>();
    bool ok = board->LoadTexture(path);
    // The quad takes the picture's size, so it can only be made once the texture has loaded.
    if (ok) ok = board->CreateVertex(board->texture->width, board->texture->height);
    return Keep(std::move(board), ok);
}

void TextureBoardManager::ReleaseBoard(TextureBoard* board)
{
    if (!board) return;
    // A board this manager never listed is deleted without touching the list.
    if (board->listedBy_ == this) boards.erase(board->listEntry_);
    delete board;
}

}  // namespace Drawing
