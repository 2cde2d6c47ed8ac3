#include "drawing/Texture.h"


#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "io/ResourceFile.h"
#include "platform/image/Png.h"

namespace Drawing {

using namespace Platform::Graphics;

std::string CreateFailureLine(const char* prefix, Result result)
{
    const char* reason = "not D3D_OK";
    switch (result) {
    case Result::InvalidCall: reason = "D3DERR_INVALIDCALL"; break;
    case Result::OutOfVideoMemory: reason = "D3DERR_OUTOFVIDEOMEMORY"; break;
    case Result::OutOfMemory: reason = "E_OUTOFMEMORY"; break;
    default: break;
    }
    return std::string(prefix) + ": create texture failed.(" + reason + ")\n";
}

namespace {
std::string NotFoundLine(const std::string& path) { return "ファイルが見つかりません。(" + path + ")"; }
// A picture file that gave no bytes: only one that is not there is "not found".
std::string NoBytesLine(const std::string& path, bool read)
{
    if (read) return "Texture: the picture file is empty.(" + path + ")\n";
    if (Platform::Fs::DirectoryExists(path)) return "Texture: the picture's name is a folder.(" + path + ")\n";
    return NotFoundLine(path);
}
std::string UndecodableLine(const std::string& path, const std::string& reason)
{
    return "Texture: the picture cannot be decoded.(" + path + ": " + (reason.empty() ? "damaged" : reason) + ")\n";
}

bool LogResult(Result result)
{
    if (result == Result::Ok) return true;
    Debug::DebugManager::Log(CreateFailureLine("Texture", result));
    return false;
}

// Sizes beyond what any game draws, and sizes below one pixel (a damaged file's), are refused
// before anything is allocated or any size arithmetic is done with them.
bool SizeAllowed(int width, int height, const std::string& path)
{
    if (width >= 1 && height >= 1 && width <= MaxTextureSide && height <= MaxTextureSide) return true;
    Debug::DebugManager::Log("Texture: create texture failed.(" + std::to_string(width) + "x" + std::to_string(height) +
                             (width < 1 || height < 1 ? std::string(" is empty or negative")
                                                      : " is larger than " + std::to_string(MaxTextureSide) + " a side") +
                             ")" + (path.empty() ? std::string() : "(" + path + ")") + "\n");
    return false;
}
}  // namespace

bool Texture::CreateFromBytes(const std::string& path, const std::string& bytes)
{
    imageInfo = {};
    Platform::Image::ImageInfo header;
    std::string reason;
    if (!Platform::Image::ReadPngInfo(bytes.data(), bytes.size(), &header, &reason)) {
        // A file that is there but is no picture is not reported as missing.
        Debug::DebugManager::Log(bytes.empty() ? NotFoundLine(path) : UndecodableLine(path, reason));
        return false;
    }
    imageInfo = {header.width, header.height, header.hasAlpha};
    width = header.width;
    height = header.height;
    name = path;
    if (!SizeAllowed(width, height, path)) return false;
    Platform::Graphics::Device* device = DirectXGraphics::Device();
    TexturePtr created;
    const Result result = device->CreateTexture(width, height, Format::A8R8G8B8, Usage::None, &created);
    if (result != Result::Ok || !created) return LogResult(result == Result::Ok ? Result::Other : result);
    LockedRect rect;
    if (!created->Lock(&rect)) return LogResult(Result::Other);
    // Decoded straight into the texture: no picture in between to fill and copy.
    const bool decoded =
        Platform::Image::DecodePngInto(bytes.data(), bytes.size(), rect.bits, rect.pitch, width, height, &reason);
    created->Unlock();
    if (!decoded) {
        // A header that reads but pixels that do not: the file is damaged.
        Debug::DebugManager::Log(UndecodableLine(path, reason));
        return false;
    }
    // Only drawn from now on, unless a composition locks it again: the device may keep the one copy.
    created->AllowCopyRelease();
    texture = std::move(created);
    return true;
}

bool Texture::LoadFile(const std::string& path)
{
    if (!DirectXGraphics::Device()) return false;
    std::string bytes;
    if (const bool read = IO::ReadDiskFile(path, bytes); bytes.empty()) {
        Debug::DebugManager::Log(NoBytesLine(path, read));
        return false;
    }
    return CreateFromBytes(path, bytes);
}

bool Texture::Load(const std::string& path)
{
    if (!DirectXGraphics::Device()) return false;
    std::string bytes;
    if (const bool read = IO::ReadResourceFile(path, bytes); bytes.empty()) {
        Debug::DebugManager::Log(NoBytesLine(path, read));
        return false;
    }
    return CreateFromBytes(path, bytes);
}

bool Texture::CreateBlank(int w, int h)
{
    Platform::Graphics::Device* device = DirectXGraphics::Device();
    if (!device) return false;
    width = w;
    height = h;
    if (!SizeAllowed(w, h, std::string())) return false;
    TexturePtr created;
    const Result result = device->CreateTexture(w, h, Format::A8R8G8B8, Usage::None, &created);
    if (result != Result::Ok || !created) return LogResult(result == Result::Ok ? Result::Other : result);
    texture = std::move(created);
    return true;
}

bool Texture::CreateFromScreen(int withAlpha)
{
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    if (!graphics || !graphics->device) return false;
    width = graphics->gameWidth;
    height = graphics->gameHeight;
    name.clear();
    texture = graphics->CaptureScreen(withAlpha);
    return texture != nullptr;
}

void Texture::Release()
{
    if (!texture) return;
    texture.reset();
    width = height = 0;
    name.clear();
    imageInfo = {};
}

}  // namespace Drawing
