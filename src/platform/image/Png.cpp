/*
 * Decodes PNG data held in memory through libpng into 8-bit B, G, R, A pixels, either into a new
 * Picture or straight into a caller's rows. It also encodes pixels back to PNG in a string and
 * scales pictures by area averaging. Every decode goes through DecodeInto, which checks the stated
 * size before libpng sees the file and reads through a Reader cursor over the buffer. libpng
 * errors become a longjmp back to a setjmp, with the message left in the caller's string. The
 * public functions add the signature check and plain reasons where libpng gave none.
 */
#include "platform/image/Png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform::Image {
namespace {

// Largest side accepted, also handed to libpng as its user limit.
constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxPixels = std::size_t{1} << 26;  // 64 M pixels, 256 MB decoded

// Read cursor over the caller's buffer; ReadFromMemory never moves offset past size.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Compared as the bytes left, so offset + length cannot overflow; a short read becomes a
    // libpng error.
    if (reader->size - reader->offset < length) png_error(png, "truncated data");
    std::memcpy(target, reader->data + reader->offset, length);
    reader->offset += length;
}

void OnError(png_structp png, png_const_charp message)
{
    // The error pointer is the std::string given when the struct was created; it may be null.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message ? message : "png error";
    // png_longjmp returns to the setjmp in DecodeInto or EncodePng and never comes back here.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or write.
void OnWarning(png_structp, png_const_charp) {}

bool IsPng(const void* data, std::size_t size)
{
    // Compares the eight signature bytes, so fewer than eight bytes are never a PNG.
    return data && size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}

// Whether the header (IHDR, always the first chunk) gives a side beyond the limit: libpng would
// refuse it with its own words for any bad size, and the caller is told the plain reason.
bool SideBeyondLimit(const void* data, std::size_t size)
{
    std::uint32_t width = 0, height = 0;
    if (!ReadPngSize(data, size, &width, &height)) return false;
    // Sides of 2^31 and more are no PNG at all: libpng names that.
    constexpr auto limit = static_cast<std::uint32_t>(kMaxSide);
    // A header stating 20000 x 100 is refused here as too large, while 16384 x 16384 passes on to
    // the pixel-count check.
    return width <= 0x7FFFFFFFu && height <= 0x7FFFFFFFu && (width > limit || height > limit);
}

// Decoding with libpng's setjmp error path: no C++ objects with destructors may live in here.
// Where the rows go: the picture's own pixels, or rows of the caller's (then the file must be
// exactly width x height).
struct Rows {
    std::uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

bool DecodeInto(const void* data, std::size_t size, Picture* out, std::string* error, bool headerOnly,
                Rows given = {})
{
    // Checked before libpng runs, so the caller gets this reason instead of libpng's.
    if (SideBeyondLimit(data, size)) {
        if (error) *error = "picture too large";
        return false;
    }
    // `error` becomes libpng's error pointer, where OnError writes the message.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    Reader reader{static_cast<const std::uint8_t*>(data), size, 0};
    // Nothing allocated in here may outlive a jump back to this point: rows are read straight
    // into the caller's picture, so a damaged file leaves nothing behind.
    if (setjmp(png_jmpbuf(png))) {
        // Reached only through OnError's longjmp; it frees libpng's structures and reports
        // failure.
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    const int colorType = png_get_color_type(png, info);
    // tRNS counts as alpha because png_set_expand below turns it into an alpha channel.
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->width = width;
    out->height = height;
    out->hasAlpha = alpha;
    // ReadPngInfo stops here, before the pixel-count and size checks.
    if (headerOnly) {
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
    // Both sides can be within the limit and the picture still too large: 16384 x 16384 is 2^28
    // pixels, four times kMaxPixels.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
        if (error) *error = "picture too large";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The caller's rows leave no room for a picture of another size.
    if (given.bits != nullptr && (width != given.width || height != given.height)) {
        if (error) *error = "picture of another size";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Everything becomes 8-bit B, G, R, A.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Files without alpha get 0xFF as their fourth byte, so they come out opaque.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // 7 for an Adam7 interlaced file, 1 otherwise; png_read_update_info then applies the
    // transforms set above.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // `rows` is the caller's when given, otherwise the picture's own zeroed pixels at a pitch of
    // width * 4.
    Rows rows = given;
    if (rows.bits == nullptr) {
        out->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        rows.bits = reinterpret_cast<std::uint8_t*>(out->pixels.data());
        rows.pitch = width * 4;
    }
    // Each pass of an interlaced picture refines the rows in place.
    for (int pass = 0; pass < passes; ++pass) {
        // Every row is read in every pass, so libpng merges each pass's pixels into what the row
        // already holds.
        for (int y = 0; y < height; ++y)
            png_read_row(png, rows.bits + static_cast<std::size_t>(y) * rows.pitch, nullptr);
    }
    // Reads the chunks after the pixels; an error there fails the call even though the rows are
    // already filled.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void WriteToString(png_structp png, png_bytep data, png_size_t length)
{
    // Appends each block libpng writes to the string passed to png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

}  // namespace

bool ReadPngInfo(const void* data, std::size_t size, ImageInfo* out, std::string* error)
{
    if (!IsPng(data, size)) {
        if (error) *error = "no PNG header";
        return false;
    }
    Picture picture;
    std::string reason;
    // Header only: size and alpha flag, no pixels.
    if (!DecodeInto(data, size, &picture, &reason, true)) {
        // An empty reason means libpng stopped without a message, or a create call failed.
        if (error) *error = reason.empty() ? "corrupt PNG header" : reason;
        return false;
    }
    out->width = picture.width;
    out->height = picture.height;
    out->hasAlpha = picture.hasAlpha;
    // A side of 0 gives false without a reason.
    return out->width > 0 && out->height > 0;
}

bool ReadPngSize(const void* data, std::size_t size, std::uint32_t* width, std::uint32_t* height)
{
    // Signature (8 bytes), then the IHDR chunk: length (4), type (4), width (4), height (4),
    // both big-endian.
    if (!IsPng(data, size) || size < PngSizeBytes) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Bytes 8 to 11 hold the chunk length and 12 to 15 its type; the first chunk must be IHDR.
    if (std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    const auto bigEndian = [](const std::uint8_t* p) {
        // Bytes 00 00 01 00 read as 256.
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
    };
    *width = bigEndian(bytes + 16);
    *height = bigEndian(bytes + 20);
    return true;
}

namespace {

// A whole decode with the reasons a caller is told: not a PNG, or what libpng said.
bool Decode(const void* data, std::size_t size, Picture* picture, std::string* error, Rows rows)
{
    // The signature is checked first, so data that is not a PNG gets this reason rather than
    // libpng's.
    if (!IsPng(data, size)) {
        if (error) *error = "not a PNG file";
        return false;
    }
    std::string reason;
    if (!DecodeInto(data, size, picture, &reason, false, rows)) {
        if (error) *error = reason.empty() ? "corrupt PNG file" : reason;
        return false;
    }
    return true;
}

}  // namespace

bool DecodePng(const void* data, std::size_t size, Picture* out, std::string* error)
{
    Picture picture;
    // Decoding into a local leaves `out` as it was when the decode fails.
    if (!Decode(data, size, &picture, error, Rows{})) return false;
    *out = std::move(picture);
    return true;
}

bool DecodePngInto(const void* data, std::size_t size, std::uint8_t* rows, int pitch, int width, int height,
                   std::string* error)
{
    // Only for PNG data; anything else goes on to Decode and gets "not a PNG file".
    if (IsPng(data, size) && (rows == nullptr || width <= 0 || height <= 0 || pitch < width * 4)) {
        if (error) *error = "no room for the picture";
        return false;
    }
    Picture header;
    // `header` receives only the size and alpha flag; the pixels go into `rows`.
    return Decode(data, size, &header, error, Rows{rows, pitch, width, height});
}

bool EncodePng(const std::uint32_t* pixels, int width, int height, int pitch, bool withAlpha, std::string* out)
{
    if (!pixels || width <= 0 || height <= 0 || pitch < width * 4) return false;
    const int channels = withAlpha ? 4 : 3;
    // One row in the byte order libpng is given: R, G, B, then A when asked.
    std::vector<std::uint8_t> rowBytes(static_cast<std::size_t>(width) * channels);
    std::string result;
    std::string error;
    // `error` catches libpng's message, which is not passed on to the caller.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // OnError's longjmp lands here, and the partial output in `result` is dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &result, WriteToString, Flush);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * pitch);
        std::uint8_t* o = rowBytes.data();
        for (int x = 0; x < width; ++x) {
            // Bits 16 to 23 are red, 8 to 15 green, 0 to 7 blue and 24 to 31 alpha.
            const std::uint32_t p = row[x];
            *o++ = static_cast<std::uint8_t>(p >> 16);
            *o++ = static_cast<std::uint8_t>(p >> 8);
            *o++ = static_cast<std::uint8_t>(p);
            if (withAlpha) *o++ = static_cast<std::uint8_t>(p >> 24);
        }
        png_write_row(png, rowBytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    *out = std::move(result);
    return true;
}

Picture Resize(const Picture& source, int width, int height)
{
    Picture result;
    // Negative sizes count as 0, which gives an empty picture.
    result.width = std::max(0, width);
    result.height = std::max(0, height);
    result.hasAlpha = source.hasAlpha;
    if (result.width == 0 || result.height == 0 || source.width <= 0 || source.height <= 0) {
        result.width = result.height = 0;
        return result;
    }
    result.pixels.resize(static_cast<std::size_t>(result.width) * result.height);
    // Source pixels per target pixel on each axis; below 1 when growing.
    const double sx = static_cast<double>(source.width) / result.width;
    const double sy = static_cast<double>(source.height) / result.height;
    for (int y = 0; y < result.height; ++y) {
        // Source rows covered by this target row, at least one row wide.
        double y0 = y * sy, y1 = (y + 1) * sy;
        // A span narrower than one source pixel is widened to one pixel around its centre, clamped
        // to the picture.
        if (y1 - y0 < 1.0) {
            const double c = (y0 + y1) * 0.5;
            y0 = std::max(0.0, c - 0.5);
            y1 = std::min<double>(source.height, y0 + 1.0);
        }
        for (int x = 0; x < result.width; ++x) {
            double x0 = x * sx, x1 = (x + 1) * sx;
            // With a source width of 2 and a target width of 4, target x 1 spans 0.5 to 1.0 and
            // widens to 0.25 to 1.25. It then takes 0.75 of source pixel 0 and 0.25 of pixel 1.
            if (x1 - x0 < 1.0) {
                const double c = (x0 + x1) * 0.5;
                x0 = std::max(0.0, c - 0.5);
                x1 = std::min<double>(source.width, x0 + 1.0);
            }
            double sum[4] = {0, 0, 0, 0};
            double total = 0;
            // Each source pixel counts by the part of it inside the span. Shrinking a width of 4
            // to 2 gives sx 2, so target x 0 takes source pixels 0 and 1 at weight 1 each.
            for (int iy = static_cast<int>(y0); iy < static_cast<int>(std::ceil(y1)) && iy < source.height; ++iy) {
                const double wy = std::min<double>(iy + 1, y1) - std::max<double>(iy, y0);
                if (wy <= 0) continue;
                for (int ix = static_cast<int>(x0); ix < static_cast<int>(std::ceil(x1)) && ix < source.width; ++ix) {
                    const double wx = std::min<double>(ix + 1, x1) - std::max<double>(ix, x0);
                    if (wx <= 0) continue;
                    const double w = wx * wy;
                    const std::uint32_t p = source.pixels[static_cast<std::size_t>(iy) * source.width + ix];
                    // c from 0 to 3 picks B, G, R and A, each averaged on its own, with colour not
                    // weighted by alpha.
                    for (int c = 0; c < 4; ++c) sum[c] += w * ((p >> (c * 8)) & 0xFF);
                    total += w;
                }
            }
            std::uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const double v = total > 0 ? sum[c] / total : 0.0;
                // Rounded to the nearest integer and clamped to 0..255 before going back into its
                // byte.
                value |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 255)) << (c * 8);
            }
            result.pixels[static_cast<std::size_t>(y) * result.width + x] = value;
        }
    }
    return result;
}

}  // namespace Platform::Image
