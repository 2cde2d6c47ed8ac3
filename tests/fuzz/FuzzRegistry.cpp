/*
 * Maps reader names to bodies in a function-local static map, so registering from any file's
 * static initialiser finds it built; a repeated name keeps the first body and Register returns
 * false.
 */
#include <map>

#include "FuzzTarget.h"

namespace Fuzz {

namespace {

std::map<std::string, Body>& Bodies()
{
    static std::map<std::string, Body> bodies;
    return bodies;
}

}  // namespace

bool Register(const char* name, Body body) { return Bodies().emplace(name, body).second; }

Body Find(const std::string& name)
{
    const auto found = Bodies().find(name);
    return found == Bodies().end() ? nullptr : found->second;
}

}  // namespace Fuzz
