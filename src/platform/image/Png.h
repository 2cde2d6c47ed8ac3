#pragma once

// PNG pictures as 32-bit 0xAARRGGBB pixels (bytes B, G, R, A), rows top first.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Image {

struct ImageInfo {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;  // the file carries transparency (alpha channel or tRNS)
};

struct Picture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    std::vector<std::uint32_t> pixels;  // width * height, opaque where the file has no alpha
};

// Reads the header only. False, with a reason, for anything that is not a readable PNG and for
// pictures beyond a sane size.
bool ReadPngInfo(const void* data, std::size_t size, ImageInfo* out, std::string* error = nullptr);

// The picture's size as its first chunk (IHDR) states it, from the first PngSizeBytes bytes of
// the file alone: nothing is decoded. False when they are not the start of a PNG file.
inline constexpr std::size_t PngSizeBytes = 24;
bool ReadPngSize(const void* data, std::size_t size, std::uint32_t* width, std::uint32_t* height);

// Decodes every PNG colour type (palette, grey, 16-bit, tRNS) to 8-bit A8R8G8B8. False, with a
// reason, for truncated or corrupt data and for pictures beyond a sane size.
bool DecodePng(const void* data, std::size_t size, Picture* out, std::string* error = nullptr);

// The same, straight into the caller's rows (`pitch` bytes apart) of a picture the file must
// match in size; on failure the rows hold whatever was read so far.
bool DecodePngInto(const void* data, std::size_t size, std::uint8_t* rows, int pitch, int width, int height,
                   std::string* error = nullptr);

// Encodes pixels (pitch in bytes between rows) as PNG: RGBA when withAlpha, else RGB.
bool EncodePng(const std::uint32_t* pixels, int width, int height, int pitch, bool withAlpha, std::string* out);

// Scales a picture to a new size by averaging the source area under each target pixel
// (a box filter when shrinking, bilinear-like when growing).
Picture Resize(const Picture& source, int width, int height);

}  // namespace Platform::Image
