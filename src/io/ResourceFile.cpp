/*
 * Routes each resource read either to the archives or to disk, deciding per call from the "pack"
 * setting and the file's kind. Test overrides live in one static object guarded by a mutex. Each
 * read copies them once, so the whole read uses one consistent snapshot without holding the lock
 * during file access.
 */
#include "io/ResourceFile.h"

#include <mutex>

#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "setting/SettingManager.h"

namespace IO {
namespace {

// Read from any thread that loads resources (the window thread, the script's parse-ahead).
std::mutex& OverridesMutex()
{
    static std::mutex mutex;
    return mutex;
}

ResourceOverrides& TestOverrides()
{
    static ResourceOverrides overrides;
    return overrides;
}

ResourceOverrides Current()
{
    std::lock_guard lock(OverridesMutex());
    return TestOverrides();
}

bool ReadArchive(const ResourceOverrides& overrides, const std::string& path, std::vector<std::uint8_t>& bytes)
{
    // The refusal check runs before any override, so even a test reader never receives a name that
    // escapes the game folder.
    if (RefusesGamePath(path)) return false;
    if (overrides.readArchive) return overrides.readArchive(path, bytes);
    const PackedFileManager* archives = PackedFileManager::GetInstance();
    return archives != nullptr && archives->GetFile(path, bytes);
}

bool ReadsFromArchives(const ResourceOverrides& overrides, ResourceKind kind)
{
    int pack = 0;
    if (overrides.pack) {
        pack = *overrides.pack;
    } else if (const Setting::SettingManager* settings = Setting::SettingManager::GetInstance()) {
        pack = settings->system.pack;
    }
    switch (kind) {
    // A pack of 1 sends assets to the archives but scripts to disk; a pack of 2 sends both to the
    // archives.
    case ResourceKind::Asset: return pack != 0;
    case ResourceKind::Script: return pack == 2;
    case ResourceKind::Movie: return false;
    }
    return false;
}

}  // namespace

void SetResourceOverridesForTesting(ResourceOverrides overrides)
{
    std::lock_guard lock(OverridesMutex());
    TestOverrides() = std::move(overrides);
}

bool ReadsFromArchives(ResourceKind kind) { return ReadsFromArchives(Current(), kind); }

bool ReadResourceFile(const std::string& path, std::vector<std::uint8_t>& bytes, ResourceKind kind)
{
    const ResourceOverrides overrides = Current();
    if (ReadsFromArchives(overrides, kind)) return ReadArchive(overrides, path, bytes);
    return ReadDiskFile(path, bytes);
}

bool ReadResourceFile(const std::string& path, std::string& bytes, ResourceKind kind)
{
    const ResourceOverrides overrides = Current();
    if (!ReadsFromArchives(overrides, kind)) return ReadDiskFile(path, bytes);
    std::vector<std::uint8_t> data;
    if (!ReadArchive(overrides, path, data)) return false;
    // Archives hand out only byte vectors, so the string form copies the bytes over.
    bytes.assign(data.begin(), data.end());
    return true;
}

}  // namespace IO
