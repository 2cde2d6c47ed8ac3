#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace GameData {

// The dictionary's terms, read once from the game database's tips table and keyed by the name of
// the system variable that records whether the term is unlocked.
class TipsManager : public Utility::Singleton<TipsManager> {
public:
    struct Tip {
        int kanatype = 0;
        std::string variablename;
        std::string kana;
        std::string word;
        std::string explain;
    };

    TipsManager() = default;
    ~TipsManager() override = default;

    void Load(SQLite::Connection& gameDb);
    const Tip* Find(std::string_view name) const;
    // Sets the term's system variable to 1 unless it is already 1 or more.
    void Unlock(std::string_view name);
    std::size_t Size() const { return tips_.size(); }

private:
    std::map<std::string, std::unique_ptr<Tip>, std::less<>> tips_;
};

}  // namespace GameData
