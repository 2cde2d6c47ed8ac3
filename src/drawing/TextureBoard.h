#pragma once

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "drawing/Texture.h"
#include "drawing/Vertex.h"
#include "platform/graphics/Matrix.h"
#include "utility/Singleton.h"

namespace Drawing {

// The basic drawable: a textured or plain-coloured quad with a position, a uniform scale about
// its centre, a rotation and a blend mode (0 alpha, 1 additive, 2 reverse subtraction). Boards
// are made and released only through the TextureBoardManager.
class TextureBoard {
public:
    TextureBoard() = default;
    virtual ~TextureBoard() = default;
    TextureBoard(const TextureBoard&) = delete;
    TextureBoard& operator=(const TextureBoard&) = delete;

    bool CreateVertex(int width, int height);
    bool LoadTexture(const std::string& path);
    bool LoadTextureFromDiskFile(int width, int height, const std::string& path);
    // Shares the board's texture with every board that holds the same device texture, or takes
    // over the given one.
    bool SetD3DTexture(const Platform::Graphics::TexturePtr& texture);
    bool CreateBlankTexture(int width, int height);
    bool CaptureScreen(int withAlpha);
    void SetTexture(std::shared_ptr<Texture> texture);

    // Draws with an optional parent transform applied after the board's own.
    void Draw(const Platform::Graphics::Matrix* parent = nullptr);
    // The board's world transform (exposed for tests of the geometry).
    Platform::Graphics::Matrix WorldTransform(const Platform::Graphics::Matrix* parent) const;

    // Which rectangle of the texture the quad shows: its own size in texels from (sx, sy).
    void SetSourcePosition(float sx, float sy);
    void SetSourcePositionFlippedV(float sx, float sy);
    void SetSourcePositionMirrored(float sx, float sy);

    int x = 0;
    int y = 0;
    float scale = 1.0f;
    float rotationX = 0.0f;
    float rotationY = 0.0f;
    float rotationZ = 0.0f;
    int blendMode = 0;
    std::unique_ptr<Vertex> vertex;
    std::shared_ptr<Texture> texture;

private:
    friend class TextureBoardManager;
    void SetCoordinates(const float (&uv)[4][2]);

    // Where the manager lists the board, so that releasing it takes constant time.
    class TextureBoardManager* listedBy_ = nullptr;
    std::list<TextureBoard*>::iterator listEntry_;
};

// Creates, lists and releases every board; boards share textures by source path or by device
// texture, and a texture lives exactly as long as some listed board shows it.
class TextureBoardManager : public Utility::Singleton<TextureBoardManager> {
public:
    TextureBoardManager();
    ~TextureBoardManager() override;

    // Texture acquisition; each throws TextureException when no texture can be made.
    std::shared_ptr<Texture> AcquireTexture(const std::string& path);
    std::shared_ptr<Texture> AcquireTextureFromDiskFile(const std::string& path);
    std::shared_ptr<Texture> WrapTexture(const Platform::Graphics::TexturePtr& texture);
    std::shared_ptr<Texture> CreateBlankTexture(int width, int height);
    std::shared_ptr<Texture> CaptureScreenTexture(int withAlpha);

    // Factories: a listed board, or null when a step failed (the reason is in the debug log).
    TextureBoard* CreateBoard(int width, int height, int blank);
    TextureBoard* CreateBoardFromDiskFile(int width, int height, const std::string& path);
    TextureBoard* CreateBoardFromFile(int width, int height, const std::string& path);
    TextureBoard* CreateBoardWithBlankTexture(int width, int height, int textureWidth, int textureHeight);
    TextureBoard* CreateBoardFromD3DTexture(int width, int height, int textureWidth, int textureHeight,
                                            const Platform::Graphics::TexturePtr& texture);
    TextureBoard* CreateScreenCaptureBoard(int withAlpha);
    TextureBoard* CloneBoard(const TextureBoard* board);
    TextureBoard* CreateBoardFromImage(const std::string& path);

    // Unlists and deletes a board (in constant time); null is ignored.
    void ReleaseBoard(TextureBoard* board);

    // The listed boards in creation order, to look at: each board keeps its place in the list,
    // so only the factories and ReleaseBoard change it.
    const std::list<TextureBoard*>& Boards() const { return boards; }

private:
    std::list<TextureBoard*> boards;
    std::shared_ptr<Texture> FindByName(const std::string& path);
    void Name(const std::string& path, const std::shared_ptr<Texture>& texture);
    TextureBoard* Keep(std::unique_ptr<TextureBoard> board, bool ok);

    // Pictures loaded from a file, by path: a stage makes thousands of boards (every letter is
    // one), and each picture loaded looks here for one to share.
    std::unordered_map<std::string, std::weak_ptr<Texture>> named_;
    std::size_t sweepAt_ = 64;
};

}  // namespace Drawing
