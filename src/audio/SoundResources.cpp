/*
 * Finds the sound folder and a music's loop points. Each comes from a test override when one is
 * set, otherwise from the file and settings managers. The overrides live in one function-local
 * static guarded by one mutex, and Current copies them under that lock, so a test lookup never
 * runs while the lock is held.
 */
#include "audio/SoundResources.h"

#include <mutex>

#include "io/FileManager.h"
#include "setting/SettingManager.h"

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

std::string SoundFolder()
{
    if (auto folder = Current().soundFolder) return *folder;
    const IO::FileManager* files = IO::FileManager::GetInstance();
    return files != nullptr ? files->GetPath(IO::FileManager::Sound) : std::string();
}

void MusicLoopPoints(const std::string& name, std::uint32_t& loopStart, std::uint32_t& loopEnd)
{
    loopStart = 0;
    loopEnd = 0;
    // A set lookup function replaces the settings entirely, even when it leaves both points at 0.
    if (auto lookUp = Current().musicLoopPoints) {
        lookUp(name, loopStart, loopEnd);
        return;
    }
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    if (settings == nullptr) return;
    if (const Setting::BgmSetting::Bgm* entry = settings->bgm.Find(name)) {
        loopStart = entry->loopStart;
        loopEnd = entry->loopEnd;
    }
}

}  // namespace Audio::Resources
