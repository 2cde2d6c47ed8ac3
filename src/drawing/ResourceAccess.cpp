/*
 * Tells the drawing code where to read files. Test overrides are kept in one function-local
 * static: Packed and ReadArchiveEntry consult the override first, then fall back to the settings
 * and the packed-file manager singletons. ReadDiskFile always reads straight from disk.
 */
#include "drawing/ResourceAccess.h"

#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "setting/SettingManager.h"

namespace Drawing::Resources {
namespace {
Overrides& CurrentOverrides()
{
    static Overrides overrides;
    return overrides;
}
}  // namespace

void SetOverridesForTesting(const Overrides& overrides) { CurrentOverrides() = overrides; }

bool Packed()
{
    const Overrides& o = CurrentOverrides();
    // A pack of 0 or more decides outright; -1, the default, asks the settings, and with no
    // settings instance images are not packed.
    if (o.pack >= 0) return o.pack != 0;
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    return settings != nullptr && settings->system.pack != 0;
}

bool ReadArchiveEntry(const std::string& path, std::string* bytes)
{
    const Overrides& o = CurrentOverrides();
    if (o.archive) return o.archive(path, bytes);
    const IO::PackedFileManager* archives = IO::PackedFileManager::GetInstance();
    std::vector<std::uint8_t> data;
    if (archives == nullptr || !archives->GetFile(path, data)) return false;
    // The archive's bytes replace whatever the caller's string held.
    bytes->assign(data.begin(), data.end());
    return true;
}

bool ReadDiskFile(const std::string& path, std::string* bytes)
{
    return IO::ReadDiskFile(path, *bytes);
}

}  // namespace Drawing::Resources
