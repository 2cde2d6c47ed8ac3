#include "drawing/SaveThumbnail.h"

#include <cstdio>
#include <vector>

#include "drawing/DirectXGraphics.h"
#include "io/FileManager.h"
#include "platform/fs/FileSystem.h"
#include "platform/image/Png.h"
#include "setting/SettingManager.h"

namespace Drawing::SaveThumbnail {

namespace {
std::string Folder(int kind)
{
    const IO::FileManager* files = IO::FileManager::GetInstance();
    return files != nullptr ? files->GetPath(kind) : std::string();
}
}  // namespace

std::string GetThumbnailPath() { return Folder(IO::FileManager::UserData) + "thumbnail.qve"; }

std::string GetThumbnailTempPath() { return Folder(IO::FileManager::Temp) + "thumbnail.qve" + ".tmp"; }

std::string GetSlotThumbnailPath(int slot)
{
    char name[16];
    std::snprintf(name, sizeof name, "%02x", static_cast<unsigned>(slot));
    return Folder(IO::FileManager::UserData) + name + ".qvei";
}

void CaptureThumbnail()
{
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    if (graphics == nullptr) return;
    const Platform::Graphics::TexturePtr capture = graphics->CaptureScreen(0);
    if (!capture) return;

    // The full-size capture goes through a file, as the thumbnail is made from the saved picture.
    const std::string tempPath = GetThumbnailTempPath();
    std::string png;
    bool saved;
    {
        std::lock_guard<std::mutex> lock(capture->Mutex());
        saved = Platform::Image::EncodePng(reinterpret_cast<const std::uint32_t*>(capture->Bits()), capture->Width(),
                                           capture->Height(), capture->Pitch(), false, &png) &&
                Platform::Fs::WriteWholeFile(tempPath, png.data(), png.size());
    }
    if (saved) {
        std::string bytes;
        Platform::Image::Picture picture;
        const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
        const int width = settings != nullptr ? settings->system.save.thumnailSize.width : 0;
        const int height = settings != nullptr ? settings->system.save.thumnailSize.height : 0;
        if (width > 0 && height > 0 && Platform::Fs::ReadWholeFile(tempPath, bytes) &&
            Platform::Image::DecodePng(bytes.data(), bytes.size(), &picture)) {
            Platform::Image::Picture scaled = Platform::Image::Resize(picture, width, height);
            // Opaque black is the colour key: it becomes transparent where the picture has alpha.
            if (scaled.hasAlpha) {
                for (std::uint32_t& pixel : scaled.pixels)
                    if (pixel == 0xFF000000u) pixel = 0;
            }
            std::string thumbnail;
            if (Platform::Image::EncodePng(scaled.pixels.data(), scaled.width, scaled.height, scaled.width * 4,
                                           scaled.hasAlpha, &thumbnail))
                Platform::Fs::ReplaceWholeFile(GetThumbnailPath(), thumbnail.data(), thumbnail.size());
        }
    }
    Platform::Fs::RemoveFile(tempPath);
}

void CopyThumbnailToSlot(int slot) { Platform::Fs::CopyFile(GetThumbnailPath(), GetSlotThumbnailPath(slot)); }

}  // namespace Drawing::SaveThumbnail
