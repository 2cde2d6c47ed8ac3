#include "io/ResourceFile.h"

#include "io/FileManager.h"
#include "io/PackedFileManager.h"
#include "setting/SettingManager.h"

namespace IO {

bool ReadsFromArchives(ResourceKind kind)
{
    const Setting::SettingManager* settings = Setting::SettingManager::GetInstance();
    int pack = settings != nullptr ? settings->system.pack : 0;
    switch (kind) {
    case ResourceKind::Asset: return pack != 0;
    case ResourceKind::Script: return pack == 2;
    case ResourceKind::Movie: return false;
    }
    return false;
}

bool ReadResourceFile(const std::string& path, std::vector<std::uint8_t>& bytes, ResourceKind kind)
{
    if (ReadsFromArchives(kind)) {
        const PackedFileManager* archives = PackedFileManager::GetInstance();
        return archives != nullptr && archives->GetFile(path, bytes);
    }
    return ReadDiskFile(path, bytes);
}

}  // namespace IO
