#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Variable {

// Script variables by name. Names are compared byte by byte (case-sensitive) and every walk goes
// in that order. A variable comes into being only through Add; Set on an unknown name does nothing.
template <class T>
class VariableCollector {
public:
    using Map = std::map<std::string, T, std::less<>>;

    virtual ~VariableCollector() = default;

    bool Exists(std::string_view name) const { return !name.empty() && map_.find(name) != map_.end(); }

    // Inserts a new, non-empty name; an existing variable keeps its value.
    bool Add(std::string_view name, T value)
    {
        if (name.empty() || !map_.emplace(std::string(name), value).second) return false;
        ++revision_;
        return true;
    }

    // Copies the value when present; leaves `out` unchanged otherwise.
    void Get(std::string_view name, T& out) const
    {
        if (auto it = map_.find(name); it != map_.end()) out = it->second;
    }

    void Set(std::string_view name, T value)
    {
        if (auto it = map_.find(name); it != map_.end() && it->second != value) {
            it->second = value;
            ++revision_;
        }
    }

    T GetValue(std::string_view name) const
    {
        T value{};
        Get(name, value);
        return value;
    }

    void Clear()
    {
        if (!map_.empty()) ++revision_;
        map_.clear();
    }
    // Moves on with every change of the variables (a name added, a value changed, the set
    // emptied): an owner that noted it when it stored them knows whether they changed since.
    std::uint64_t Revision() const { return revision_; }
    std::size_t Size() const { return map_.size(); }
    const Map& Items() const { return map_; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        names.reserve(map_.size());
        for (const auto& [name, value] : map_) names.push_back(name);
        return names;
    }

private:
    Map map_;
    std::uint64_t revision_ = 0;
};

}  // namespace Variable
