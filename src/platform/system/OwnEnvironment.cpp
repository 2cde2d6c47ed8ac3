/*
 * Records the value each variable had at start before the program first sets it, so that a child
 * process can be given the environment as it was at start.
 */
#include "platform/system/OwnEnvironment.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

extern char** environ;

namespace Platform {
namespace {

struct OwnVariables {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>, std::less<>> started;  // name -> value at start
};

OwnVariables& Own()
{
    static OwnVariables own;
    return own;
}

}  // namespace

void SetOwnEnvironmentVariable(const char* name, const char* value, bool overwrite)
{
    OwnVariables& own = Own();
    const std::lock_guard<std::mutex> guard(own.mutex);
    // Only the first set of a name is recorded, so later sets never hide the value at start.
    if (own.started.find(name) == own.started.end()) {
        const char* before = std::getenv(name);
        own.started.emplace(name, before != nullptr ? std::optional<std::string>(before) : std::nullopt);
    }
    setenv(name, value, overwrite ? 1 : 0);
}

std::vector<std::string> StartEnvironment()
{
    OwnVariables& own = Own();
    const std::lock_guard<std::mutex> guard(own.mutex);
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // An entry without '=' counts as a name in full.
        const std::string_view name = text.substr(0, text.find('='));
        // Names the program set are left out here and put back from the map below, or left out
        // where they had no value at start.
        if (own.started.find(name) == own.started.end()) entries.emplace_back(text);
    }
    for (const auto& [name, value] : own.started) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

}  // namespace Platform
