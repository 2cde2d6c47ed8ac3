#include "drawing/ResourceAccess.h"

#include <fstream>
#include <sstream>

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
    if (o.pack >= 0) return o.pack != 0;
    return false;
}

bool ReadArchiveEntry(const std::string& path, std::string* bytes)
{
    const Overrides& o = CurrentOverrides();
    if (o.archive) return o.archive(path, bytes);
    return false;
}

bool ReadDiskFile(const std::string& path, std::string* bytes)
{
    std::string posix = path;
    for (char& c : posix)
        if (c == '\\') c = '/';
    std::ifstream in(posix, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

}  // namespace Drawing::Resources
