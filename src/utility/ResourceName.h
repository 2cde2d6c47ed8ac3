#pragma once

// Names of resource files as scripts and saves give them ("BGM01", "Event\\ev01.png"), checked
// before they are joined to a resource folder: such a name is outside input (players share saves
// and scripts), and a name may only mean a file inside the folder it is joined to.

#include <string>
#include <string_view>

namespace Utility {

// Why `name` cannot name a file inside a resource folder, or empty when it can: a zero byte or
// another control character, a ".." component (with '\\' or '/' between components), or an
// absolute name (a leading separator, or an empty component that joining would make one of).
std::string WhyNotAResourceName(std::string_view name);

}  // namespace Utility
