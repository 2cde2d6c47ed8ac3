// Options of the sanitizers for the test programs of a ZANDREL_SANITIZE build, so that a test
// program run by hand behaves as in scripts/sanitize.sh. The environment (ASAN_OPTIONS, ...)
// still overrides them.

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define ZANDREL_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define ZANDREL_TSAN 1
#endif

#ifdef ZANDREL_ASAN
#include <dlfcn.h>

#include <initializer_list>

namespace {
// Mesa's EGL and DRI drivers are loaded on demand and unloaded at exit, after which LeakSanitizer
// cannot name the module of their caches and the suppressions by module miss them. Loaded here
// for good, they stay mapped and are named. A driver that is not installed is simply skipped.
[[maybe_unused]] const bool mesaKeptLoaded = [] {
    for (const char* name : {"libEGL_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(name, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
}  // namespace
#endif

extern "C" {

#ifdef ZANDREL_ASAN
const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=1";
}
// Only leaks inside Mesa's drivers and fontconfig's caches are suppressed: see the file.
const char* __lsan_default_options() { return "suppressions=" ZANDREL_SANITIZER_SUPPRESSIONS; }
#endif

#ifdef ZANDREL_TSAN
// Only reports inside Mesa's software rasteriser are suppressed: see the file.
const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" ZANDREL_THREAD_SUPPRESSIONS;
}
#endif

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
