#pragma once

#include <string>

#include "platform/graphics/Device.h"

namespace Drawing {

// The largest side of a texture made from content (images, object sizes, settings). Content asks
// for sizes; a damaged or hostile file must not make the game claim gigabytes for one picture.
inline constexpr int MaxTextureSide = 8192;

// Thrown by the board manager when a texture cannot be made; the board operations catch it,
// log it and report failure.
class TextureException {
public:
    TextureException(std::string message, std::string fileName)
        : message(std::move(message)), fileName(std::move(fileName))
    {
    }
    virtual ~TextureException() = default;

    std::string message;
    std::string fileName;
};

// What was read from an image file's header.
struct ImageInfo {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
};

// One device texture with the size the program lays it out by and the name it was loaded from.
// Every operation but Release is meant for a fresh Texture.
class Texture {
public:
    Texture() = default;
    virtual ~Texture() { Release(); }
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // An image file from disk.
    bool LoadFile(const std::string& path);
    // Like LoadFile, but from the resource archives when the setting "pack" is on.
    bool Load(const std::string& path);
    // An empty texture of that size.
    bool CreateBlank(int width, int height);
    // A copy of the screen render target (game size, every alpha 255).
    bool CreateFromScreen(int withAlpha);
    void Release();

    Platform::Graphics::TexturePtr texture;
    ImageInfo imageInfo;
    std::string name;  // the path it was loaded from; the key boards share it by
    int width = 0;
    int height = 0;

private:
    bool CreateFromBytes(const std::string& path, const std::string& bytes);
};

// The log line for a device result other than success.
std::string CreateFailureLine(const char* prefix, Platform::Graphics::Result result);

}  // namespace Drawing
