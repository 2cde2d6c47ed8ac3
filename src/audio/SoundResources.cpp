#include "audio/SoundResources.h"

#include <algorithm>
#include <mutex>

namespace Audio::Resources {
namespace {

std::mutex& OverridesMutex()
{
    static std::mutex mutex;
    return mutex;
}

Overrides& TestOverrides()
{
    static Overrides overrides;
    return overrides;
}

Overrides Current()
{
    std::lock_guard lock(OverridesMutex());
    return TestOverrides();
}

}  // namespace

void SetOverridesForTesting(Overrides overrides)
{
    std::lock_guard lock(OverridesMutex());
    TestOverrides() = std::move(overrides);
}

bool Packed()
{
    if (auto packed = Current().packed) return *packed;
    return false;
}

std::optional<std::vector<std::uint8_t>> ReadPacked(const std::string& path)
{
    if (auto read = Current().readPacked) return read(path);
    return std::nullopt;
}

std::string DiskPath(const std::string& path)
{
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string SoundFolder()
{
    if (auto folder = Current().soundFolder) return *folder;
    return std::string();
}

void MusicLoopPoints(const std::string& name, std::uint32_t& loopStart, std::uint32_t& loopEnd)
{
    loopStart = 0;
    loopEnd = 0;
    if (auto lookUp = Current().musicLoopPoints) lookUp(name, loopStart, loopEnd);
}

}  // namespace Audio::Resources
