// PNG pictures: the header, the whole decode, and a resize of what decoded.

#include "FuzzTarget.h"
#include "platform/image/Png.h"

ZANDREL_FUZZ_TARGET(Png)
{
    Platform::Image::ImageInfo info;
    Platform::Image::ReadPngInfo(data, size, &info);
    Platform::Image::Picture picture;
    if (Platform::Image::DecodePng(data, size, &picture) && !picture.pixels.empty())
        Platform::Image::Resize(picture, 7, 5);
}
