#pragma once

// One fuzz target per reader of outside content. ZANDREL_FUZZ_TARGET(Name) { ... } is the body
// run on one input: in a ZANDREL_FUZZ build each target file becomes a libFuzzer program of its
// own; in every build the bodies are also registered by name, so that the replay tests feed them
// the stored inputs that once broke a reader (tests/fuzz/inputs/<Name>/).

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

using Body = void (*)(const std::uint8_t* data, std::size_t size);

// Registers a body under a reader's name; the replay tests find it there.
bool Register(const char* name, Body body);
Body Find(const std::string& name);

// Run after every input, in the fuzzer and in the replay: the engine's own threads (a movie's
// decode thread, the script's parse-ahead) come to rest, so that the leak check made between
// inputs sees a still process. LeakSanitizer run beside threads at work reports what they are
// allocating that moment as lost. The next frames of the engine set them going again. Nothing
// when the engine was never started.
void EndInput();

}  // namespace Fuzz

#ifdef ZANDREL_LIBFUZZER_TARGET
namespace Fuzz {
void PlaySmallGame();  // FuzzEngine.h
}
#define ZANDREL_FUZZ_ENTRY(name)                                                          \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                    \
    {                                                                                     \
        Fuzz::PlaySmallGame();                                                            \
        return 0;                                                                         \
    }                                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)     \
    {                                                                                     \
        FuzzBody_##name(data, size);                                                      \
        Fuzz::EndInput();                                                                 \
        return 0;                                                                         \
    }
#else
#define ZANDREL_FUZZ_ENTRY(name)                                                                   \
    [[maybe_unused]] static const bool fuzzRegistered_##name =                                     \
        Fuzz::Register(#name, [](const std::uint8_t* data, std::size_t size) {                     \
            FuzzBody_##name(data, size);                                                           \
            Fuzz::EndInput();                                                                      \
        });
#endif

#define ZANDREL_FUZZ_TARGET(name)                                             \
    static void FuzzBody_##name(const std::uint8_t* data, std::size_t size); \
    ZANDREL_FUZZ_ENTRY(name)                                                  \
    static void FuzzBody_##name(const std::uint8_t* data, std::size_t size)
