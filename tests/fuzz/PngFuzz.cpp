// PNG pictures: the header, the whole decode, a resize of what decoded, and the decode straight
// into rows of the header's size (as textures are made).

#include <vector>

#include "FuzzTarget.h"
#include "platform/image/Png.h"

ZANDREL_FUZZ_TARGET(Png)
{
    Platform::Image::ImageInfo info;
    const bool header = Platform::Image::ReadPngInfo(data, size, &info);
    Platform::Image::Picture picture;
    if (Platform::Image::DecodePng(data, size, &picture) && !picture.pixels.empty())
        Platform::Image::Resize(picture, 7, 5);
    constexpr long MaxPixels = long{1} << 22;
    if (header && static_cast<long>(info.width) * info.height <= MaxPixels) {
        const int pitch = info.width * 4 + 4;  // rows with padding, as a device may lay them out
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(pitch) * info.height);
        Platform::Image::DecodePngInto(data, size, rows.data(), pitch, info.width, info.height);
    }
}
