#pragma once

#include <ctime>
#include <stdexcept>
#include <string>

#include "sqlite/Connection.h"
#include "utility/Singleton.h"

namespace Variable {

// Thrown by PlayData::ParseDate; `code` is E_FAIL for a field out of range and E_INVALIDARG for a
// moment the local-time conversion cannot represent, as the slot displays expect.
class DateException : public std::runtime_error {
public:
    static constexpr unsigned int E_Fail = 0x80004005u;
    static constexpr unsigned int E_InvalidArg = 0x80070057u;
    DateException(unsigned int errorCode, const char* what) : std::runtime_error(what), code(errorCode) {}
    unsigned int code;
};

// Where the current play stands; one playdata row per save slot and backlog snapshot.
class PlayData : public Utility::Singleton<PlayData> {
public:
    // The most characters the name entry takes for a name (a double-byte character counts as one).
    static constexpr int MaxNameCharacters = 5;

    PlayData() = default;
    ~PlayData() override = default;

    std::string scriptfile;
    int scriptline = 0;
    int reserved7 = 0;
    std::string familyname;
    std::string givenname;
    int reserved6 = 0;
    std::string eventgraphic;
    int selectflag = 0;
    int ifflags = 0;
    int reserved10 = 0;
    int reserved11 = 0;
    std::string savedate;

    void Clear();
    // Stamps savedate, then replaces the slot's row in one transaction.
    bool Serialize(SQLite::Connection& connection, int slotId);
    bool Deserialize(SQLite::Connection& connection, int slotId);
    bool Delete(SQLite::Connection& connection, int slotId);

    // Cuts a name to MaxNameCharacters; true when it was longer.
    static bool CutToNameLength(std::string& name);

    // Local time as "%04d%02d%02d%02d%02d" (year, month, day, hour, minute).
    static void Stamp(std::string& out);
    static std::string Stamp(std::time_t when);
    // The inverse of Stamp; throws DateException.
    static std::time_t ParseDate(const std::string& text);
};

}  // namespace Variable
