#include "drawing/SaveThumbnail.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "debug/DebugManager.h"
#include "drawing/DirectXGraphics.h"
#include "drawing/Texture.h"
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

// A run that may write nothing in the per-user folder leaves every picture there as it is: they
// may be another running copy's.
bool MayWrite() { return IO::FileManager::UserDataReadOnlyOfRun().empty(); }
}  // namespace

std::string GetThumbnailPath() { return Folder(IO::FileManager::UserData) + "thumbnail.qve"; }

std::string GetSlotThumbnailPath(int slot)
{
    char name[16];
    std::snprintf(name, sizeof name, "%02x", static_cast<unsigned>(slot));
    return Folder(IO::FileManager::UserData) + name + ".qvei";
}

void CaptureThumbnail()
{
    DirectXGraphics* graphics = DirectXGraphics::GetInstance();
    if (graphics == nullptr || !MayWrite()) return;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    const int width = settings != nullptr ? settings->system.save.thumnailSize.width : 0;
    const int height = settings != nullptr ? settings->system.save.thumnailSize.height : 0;
    if (width <= 0 || height <= 0) return;
    if (width > MaxTextureSide || height > MaxTextureSide) {
        Debug::DebugManager::Log("SaveThumbnail: thumbnail size " + std::to_string(width) + "x" +
                                 std::to_string(height) + " out of range.\n");
        return;
    }
    const Platform::Graphics::TexturePtr capture = graphics->CaptureScreen(0);
    if (!capture) {
        Debug::DebugManager::Log("SaveThumbnail: the screen could not be captured; the save keeps no picture.\n");
        return;
    }

    // The full-size capture stays in memory: a file of it in the shared temporary folder could
    // be blocked or redirected by another account.
    Platform::Image::Picture picture;
    {
        std::lock_guard<std::mutex> lock(capture->Mutex());
        picture.width = capture->Width();
        picture.height = capture->Height();
        picture.hasAlpha = false;  // captured without alpha: every pixel opaque
        picture.pixels.resize(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height));
        for (int y = 0; y < picture.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(capture->Bits() + static_cast<std::size_t>(y) * capture->Pitch());
            for (int x = 0; x < picture.width; ++x)
                picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = row[x] | 0xFF000000u;
        }
    }
    Platform::Image::Picture scaled = Platform::Image::Resize(picture, width, height);
    // Opaque black is the colour key: it becomes transparent where the picture has alpha.
    if (scaled.hasAlpha) {
        for (std::uint32_t& pixel : scaled.pixels)
            if (pixel == 0xFF000000u) pixel = 0;
    }
    std::string thumbnail;
    if (!Platform::Image::EncodePng(scaled.pixels.data(), scaled.width, scaled.height, scaled.width * 4, scaled.hasAlpha,
                                    &thumbnail)) {
        Debug::DebugManager::Log("SaveThumbnail: the picture could not be encoded; the save keeps no picture.\n");
        return;
    }
    if (!Platform::Fs::ReplaceWholeFile(GetThumbnailPath(), thumbnail.data(), thumbnail.size()))
        Debug::DebugManager::Log("SaveThumbnail: the picture could not be written.(" + GetThumbnailPath() + ": " +
                                 Platform::Fs::LastErrorText() + ")\n");
}

bool CopyThumbnailToSlot(int slot)
{
    // No capture was made (no usable thumbnail size): the slot simply has no picture.
    if (!MayWrite() || !Platform::Fs::FileExists(GetThumbnailPath())) return false;
    if (Platform::Fs::CopyFile(GetThumbnailPath(), GetSlotThumbnailPath(slot))) return true;
    Debug::DebugManager::Log("SaveThumbnail: the slot's picture could not be written.(" + GetSlotThumbnailPath(slot) +
                             ": " + Platform::Fs::LastErrorText() + ")\n");
    return false;
}

void RemoveSlotPicture(int slot)
{
    if (MayWrite()) Platform::Fs::RemoveFile(GetSlotThumbnailPath(slot));
}

bool SlotPictureFits(const std::string& path, int shownWidth, int shownHeight)
{
    // Only the header is read: a picture of any size costs its decoding (and its memory) only
    // once it is known to be no larger than a save makes it.
    Platform::Fs::ReadOnlyFile file;
    std::uint8_t header[Platform::Image::PngSizeBytes] = {};
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!file.Open(path) || file.ReadAt(0, header, sizeof header) != sizeof header ||
        !Platform::Image::ReadPngSize(header, sizeof header, &width, &height))
        return true;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    int maxWidth = settings != nullptr ? settings->system.save.thumnailSize.width : 0;
    int maxHeight = settings != nullptr ? settings->system.save.thumnailSize.height : 0;
    if (maxWidth <= 0 || maxHeight <= 0) {
        maxWidth = shownWidth;
        maxHeight = shownHeight;
    }
    if (width <= static_cast<std::uint32_t>(std::max(maxWidth, 0)) &&
        height <= static_cast<std::uint32_t>(std::max(maxHeight, 0)))
        return true;
    Debug::DebugManager::Log("SaveThumbnail: slot picture " + std::to_string(width) + "x" + std::to_string(height) +
                             " is larger than the thumbnail " + std::to_string(maxWidth) + "x" +
                             std::to_string(maxHeight) + "; not shown.(" + path + ")\n");
    return false;
}

}  // namespace Drawing::SaveThumbnail
