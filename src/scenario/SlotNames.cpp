/*
 * Checks every file name a save slot refers to before a restore uses it. Six queries are run in
 * turn, each bound to the slot. A query that cannot be prepared or bound is skipped, which is how
 * absent tables pass. Each row's first column is read as a name, and the first name that is too
 * long or is not a resource name ends the check with a reason; no reason means every name passed.
 */
#include "scenario/SlotNames.h"

#include "log/Printable.h"
#include "sqlite/PreparedStatement.h"
#include "utility/ResourceName.h"

namespace Scenario {
namespace {

struct NameColumn {
    // Put into the reason text, so both script columns report as "script".
    const char* what;  // what the name means, for the reason
    const char* sql;   // the slot bound to parameter 1
};

constexpr NameColumn NameColumns[] = {
    {"script", "SELECT scriptfile FROM playdata WHERE id = ?"},
    {"picture", "SELECT eventgraphic FROM playdata WHERE id = ?"},
    {"sound", "SELECT filename FROM sounddata WHERE playdata_id = ?"},
    {"object", "SELECT name FROM objectdata WHERE playdata_id = ?"},
    {"script", "SELECT jumpfile FROM accessorydata WHERE playdata_id = ?"},
    {"animation", "SELECT name FROM animationdata WHERE playdata_id = ?"},
};

}  // namespace

std::string WhyNotRestorable(SQLite::Connection& connection, int slot)
{
    for (const NameColumn& column : NameColumns) {
        auto query = connection.Prepare(column.sql);
        if (query == nullptr || !query->BindInt(1, slot)) continue;
        std::string name;
        while (query->StepRow()) {
            // A false result means the value was longer than SQLite::MaxNameBytes; the reason then
            // reports the stored byte count instead of the name.
            if (!query->ColumnName(0, name)) {
                return std::string("names the ") + column.what + " of " + std::to_string(query->ColumnBytes(0)) +
                       " bytes, longer than a name may be (" + std::to_string(SQLite::MaxNameBytes) + " bytes)";
            }
            if (const std::string why = Utility::WhyNotAResourceName(name); !why.empty())
                return std::string("names the ") + column.what + " \"" + Logging::Printable(name, 128) + "\", which " + why;
        }
    }
    return {};
}

}  // namespace Scenario
