#include "platform/media/FfmpegLibraries.h"

#include <dlfcn.h>

#include <mutex>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace Platform::Media {

#define ZANDREL_FFMPEG_DEFINE(library, name) decltype(&::name) name = nullptr;
ZANDREL_FFMPEG_FUNCTIONS(ZANDREL_FFMPEG_DEFINE)
#undef ZANDREL_FFMPEG_DEFINE

namespace {

#define ZANDREL_STRINGIFY2(x) #x
#define ZANDREL_STRINGIFY(x) ZANDREL_STRINGIFY2(x)

// The versions the decoder was compiled against: another major version has another interface.
struct Libraries {
    void* avutil = nullptr;
    void* avcodec = nullptr;
    void* avformat = nullptr;
    void* swresample = nullptr;
    void* swscale = nullptr;
};

bool Open(const char* file, void*& handle, std::string& error)
{
    // Kept for the rest of the run: decoders of later movies use them, and FFmpeg keeps threads
    // and registrations that must not lose their code.
    handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) return true;
    const char* why = dlerror();
    error = std::string("the movie libraries cannot be loaded: ") + (why != nullptr ? why : file);
    return false;
}

std::string Load()
{
    Libraries libraries;
    std::string error;
    // In dependency order, so that each finds the ones it needs already there.
    if (!Open("libavutil.so." ZANDREL_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), libraries.avutil, error) ||
        !Open("libswresample.so." ZANDREL_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR), libraries.swresample, error) ||
        !Open("libswscale.so." ZANDREL_STRINGIFY(LIBSWSCALE_VERSION_MAJOR), libraries.swscale, error) ||
        !Open("libavcodec.so." ZANDREL_STRINGIFY(LIBAVCODEC_VERSION_MAJOR), libraries.avcodec, error) ||
        !Open("libavformat.so." ZANDREL_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), libraries.avformat, error))
        return error;
    // All or nothing: a function missing leaves every pointer empty.
#define ZANDREL_FFMPEG_FIND(library, function)                                                     \
    void* function##Address = dlsym(libraries.library, #function);                                \
    if (function##Address == nullptr) return "the movie libraries lack the function " #function;
    ZANDREL_FFMPEG_FUNCTIONS(ZANDREL_FFMPEG_FIND)
#undef ZANDREL_FFMPEG_FIND
#define ZANDREL_FFMPEG_SET(library, function) \
    function = reinterpret_cast<decltype(&::function)>(function##Address);
    ZANDREL_FFMPEG_FUNCTIONS(ZANDREL_FFMPEG_SET)
#undef ZANDREL_FFMPEG_SET
    return {};
}

}  // namespace

bool LoadFfmpeg(std::string* error)
{
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] { failure = Load(); });
    if (!failure.empty() && error != nullptr) *error = failure;
    return failure.empty();
}

}  // namespace Platform::Media
