/*
 * Converts text between UTF-8, CP932 and UTF-16. The CP932 directions go through two process-wide
 * iconv converters, each opened on first use and run under its own mutex. Each converter fills a
 * fixed buffer and puts a replacement in place of every sequence it cannot convert, stepping over
 * it by a length that depends on the encoding. The UTF-16 directions are hand-written encoders
 * that use Utf8SequenceLength, like the converter path, to find where each sequence ends.
 */
#include "platform/system/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace Platform {
namespace {

// One converter per direction, opened once; iconv descriptors keep shift state, so every use
// resets it and runs under the converter's lock.
class Converter {
public:
    // iconv_open returns (iconv_t)-1 when the pair of encodings is unavailable; Convert checks for
    // that.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }

    // Converts `in`; an input sequence that cannot be converted is skipped by `skip` bytes and
    // `replacement` written in its place. Returns false when anything was replaced.
    bool Convert(std::string_view in, std::string& out, std::string_view replacement,
                 std::size_t (*skip)(std::string_view rest))
    {
        out.clear();
        // Without a converter the input is copied unchanged and false is returned, so
        // IsCp932Representable then answers false for every text.
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            out.assign(in);
            return false;
        }
        std::lock_guard lock(mutex_);
        // Clears any shift state left by an earlier call before this input starts.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        bool clean = true;
        char buffer[1024];
        const char* src = in.data();
        std::size_t left = in.size();
        while (left > 0) {
            char* dst = buffer;
            std::size_t room = sizeof(buffer);
            // iconv advances src, left, dst and room itself; whatever it wrote is appended even
            // when it stops with an error.
            std::size_t r = iconv(cd_, const_cast<char**>(&src), &left, &dst, &room);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (r != static_cast<std::size_t>(-1)) continue;
            // The buffer only filled up: the loop starts over with an empty buffer at the point
            // iconv reached.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (a sequence cut at the end): replace it and go on.
            clean = false;
            out.append(replacement);
            std::size_t n = skip(std::string_view(src, left));
            // A skip length of zero or beyond the rest would stall or overrun, so at least one
            // byte is consumed.
            if (n == 0 || n > left) n = left < 1 ? left : 1;
            src += n;
            left -= n;
            // Resets the state so the bad sequence leaves nothing behind for the bytes after it.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        char* dst = buffer;
        std::size_t room = sizeof(buffer);
        // Null input asks iconv to write any closing shift sequence; it goes through the same
        // buffer.
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        return clean;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

// Length of the UTF-8 sequence starting `rest` (1 for a stray byte).
std::size_t Utf8SequenceLength(std::string_view rest)
{
    unsigned char c = static_cast<unsigned char>(rest[0]);
    // The lead byte gives the length, for example 0xE3 (top nibble 0xE) gives 3. A byte that
    // cannot lead a sequence counts as 1.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off at the end, or with a byte that is not a continuation byte, is skipped
    // one byte at a time.
    if (n > rest.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

// Length of the CP932 character starting `rest`: lead bytes take their trail byte with them.
std::size_t Cp932SequenceLength(std::string_view rest)
{
    unsigned char c = static_cast<unsigned char>(rest[0]);
    // A lead byte at the very end has no trail byte and is skipped alone.
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return lead && rest.size() >= 2 ? 2 : 1;
}

Converter& ToCp932()
{
    static Converter c("CP932", "UTF-8");
    return c;
}
Converter& FromCp932()
{
    static Converter c("UTF-8", "CP932");
    return c;
}

constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932)
{
    std::string out;
    FromCp932().Convert(cp932, out, ReplacementUtf8, &Cp932SequenceLength);
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    std::string out;
    ToCp932().Convert(utf8, out, "?", &Utf8SequenceLength);
    return out;
}

bool IsCp932Representable(std::string_view utf8)
{
    std::string out;
    return ToCp932().Convert(utf8, out, "?", &Utf8SequenceLength);
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t n = Utf8SequenceLength(utf8.substr(i));
        auto b = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
        char32_t cp = 0xFFFD;
        // A stray byte of 0x80 or above stays U+FFFD. The range checks below turn overlong forms,
        // surrogates and values beyond 0x10FFFF into U+FFFD too.
        if (n == 1) {
            if (b(0) < 0x80) cp = b(0);
        } else if (n == 2) {
            cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
            if (cp < 0x80) cp = 0xFFFD;
        } else if (n == 3) {
            cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        } else {
            cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += n;
        // Splits into a surrogate pair, for example U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate is joined only when a low surrogate follows it directly.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            // For example U+00E9 becomes 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace Platform
