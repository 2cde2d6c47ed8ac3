/*
 * Exercises SQLite::Connection together with the statements it prepares, the Transaction guard and
 * the UTF-8/UTF-16 helpers. The fixture gives most tests a fresh in-memory database holding table
 * t. Statements come only from Connection::Prepare, are bound, stepped with StepDone or StepRow,
 * and read back through Column calls. The tests also pin the failure paths: a closed or
 * never-opened connection, failed opens, nested writers, lock refusals, databases opened as data,
 * text and row bounds, and the content id that changes when the whole database is replaced.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "support/SchemaDatabase.h"
#include "sqlite/Connection.h"
#include "sqlite/Transaction.h"
#include "sqlite/Utf16.h"

namespace {

// Each test gets its own connection and table; a fatal failure in SetUp keeps gtest from running
// the test body.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.Open(":memory:"));
        ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER, name TEXT);"));
    }

    SQLite::Connection db;
};

TEST_F(ConnectionTest, TextRoundTripsThroughUtf16)
{
    // The cases cover empty text, full-width and half-width characters, a character outside the
    // Basic Multilingual Plane (a surrogate pair in UTF-16) and quote and backslash characters.
    const std::string texts[] = {"", "plain", "表情１", "ｶﾀｶﾅ～〜", "𠮷野家", "a\\b\"c'"};
    auto insert = db.Prepare("INSERT INTO t (id, name) VALUES (?, ?)");
    ASSERT_TRUE(insert);
    int id = 0;
    for (const auto& text : texts) {
        // Reset runs on every pass, the first included, so the statement finished by the previous
        // StepDone can be bound and stepped again.
        insert->Reset();
        ASSERT_TRUE(insert->BindInt(1, id++));
        ASSERT_TRUE(insert->BindText(2, text));
        ASSERT_TRUE(insert->StepDone());
    }
    // Stored as UTF-16 text: SQLite sees the same characters through its UTF-8 interface too.
    auto check = db.Prepare("SELECT length(name) FROM t WHERE id = 3");
    ASSERT_TRUE(check->StepRow());
    // Row 3 holds "ｶﾀｶﾅ～〜": four half-width kana and two tildes. length() counts characters rather
    // than bytes, so it returns 6.
    EXPECT_EQ(check->ColumnInt(0), 6);

    auto select = db.Prepare("SELECT name FROM t ORDER BY id");
    for (const auto& text : texts) {
        ASSERT_TRUE(select->StepRow());
        // Seeding the string with "junk" shows that ColumnText replaces its output rather than
        // appending to it.
        std::string read = "junk";
        EXPECT_TRUE(select->ColumnText(0, read));
        EXPECT_EQ(read, text);
    }
}

TEST_F(ConnectionTest, BoundTextIsCopiedAtBinding)
{
    auto insert = db.Prepare("INSERT INTO t (id, name) VALUES (1, ?)");
    std::string text = "before";
    ASSERT_TRUE(insert->BindText(1, text));
    // The bound string's contents are replaced and its buffer shrunk before the step. A row that
    // still reads "before" shows the value was taken when BindText was called.
    text.assign(100, 'x');
    text.shrink_to_fit();
    ASSERT_TRUE(insert->StepDone());
    auto select = db.Prepare("SELECT name FROM t");
    ASSERT_TRUE(select->StepRow());
    EXPECT_EQ(select->ColumnText(0), "before");
}

TEST_F(ConnectionTest, NullTextReadsAsEmpty)
{
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (1, NULL);"));
    auto select = db.Prepare("SELECT name FROM t");
    ASSERT_TRUE(select->StepRow());
    // A NULL column counts as a successful read: the call returns true and the output is cleared.
    std::string read = "junk";
    EXPECT_TRUE(select->ColumnText(0, read));
    EXPECT_EQ(read, "");
}

TEST_F(ConnectionTest, ClosingFinalizesStatementsStillPrepared)
{
    auto a = db.Prepare("SELECT * FROM t");
    auto b = db.Prepare("INSERT INTO t VALUES (1, 'x')");
    ASSERT_TRUE(a && b);
    // Both statements are still alive when their connection closes.
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    // The statements outlived their connection: they were detached, not left dangling.
    EXPECT_EQ(a->Handle(), nullptr);
    // A detached statement refuses every use: Step returns SQLITE_MISUSE, and both binding and
    // column reads return false.
    EXPECT_EQ(b->Step(), SQLITE_MISUSE);
    EXPECT_FALSE(b->BindText(1, "x"));
    std::string out;
    EXPECT_FALSE(a->ColumnText(0, out));
}

TEST(ConnectionClosedTest, EverythingFailsWithoutTouchingSqlite)
{
    SQLite::Connection db;
    // The connection was never opened, so each call fails on its own checks. Opening with a null
    // path fails as well.
    EXPECT_FALSE(db.Commit());
    EXPECT_FALSE(db.Rollback());
    EXPECT_EQ(db.Prepare("SELECT 1"), nullptr);
    EXPECT_FALSE(db.Open(nullptr));
}

TEST_F(ConnectionTest, BadSqlGivesNoStatement) { EXPECT_EQ(db.Prepare("SELEC nothing"), nullptr); }

TEST(ConnectionOpenTest, FailedOpenLeavesTheConnectionClosedAndSaysWhy)
{
    TestSupport::LogCapture log;
    // The process id in the folder name keeps concurrent runs from sharing paths.
    const auto folder = std::filesystem::temp_directory_path() / ("zandrel_open_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        std::string path;
        bool readOnly;
        const char* reason;
    } cases[] = {
        {(folder / "missing.qved").string(), true, "No such file or directory"},
        {(folder / "no" / "such" / "folder.qved").string(), false, "No such file or directory"},
        {folder.string(), false, "Is a directory"},
    };
    for (const Case& c : cases) {
        SQLite::Connection db;
        // The three cases are a read-only open of a missing file, an open inside folders that do
        // not exist, and an open of a directory. Each expected reason must appear in OpenError.
        EXPECT_FALSE(c.readOnly ? db.OpenReadOnly(c.path) : db.Open(c.path)) << c.path;
        EXPECT_FALSE(db.IsOpen()) << c.path;
        EXPECT_EQ(db.Prepare("SELECT 1"), nullptr);
        EXPECT_NE(db.OpenError().find(c.reason), std::string::npos) << db.OpenError();
        // Every open error must also reach the log.
        EXPECT_TRUE(log.Contains(db.OpenError()));
    }
    // The first case was opened read-only, so no file may appear at its path.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.qved")) << "a read-only open never creates a file";
    SQLite::Connection db;
    ASSERT_TRUE(db.Open((folder / "new.qved").string()));
    // A successful open leaves OpenError empty.
    EXPECT_TRUE(db.OpenError().empty());
    db.Close();
    std::filesystem::remove_all(folder);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted)
{
    {
        // This guard is destroyed without Finish(true), so its insert of 'gone' is rolled back.
        SQLite::Transaction transaction(db);
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (1, 'gone')"));
    }
    {
        SQLite::Transaction transaction(db);
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (2, 'kept')"));
        EXPECT_TRUE(transaction.Finish(true));
    }
    auto count = db.Prepare("SELECT group_concat(name) FROM t");
    ASSERT_TRUE(count->StepRow());
    // group_concat over the whole table yields "kept" only when exactly that one row survived.
    EXPECT_EQ(count->ColumnText(0), "kept");
}

TEST_F(ConnectionTest, WriterInsideAnOpenTransactionUndoesOnlyItsOwnRows)
{
    // The caller opens the outer transaction itself; each inner Transaction then works inside it.
    ASSERT_TRUE(db.Begin());
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (1, 'outer')"));
    {
        SQLite::Transaction inner(db);
        ASSERT_TRUE(inner.IsOpen());
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (2, 'failed writer')"));
        // Finish(false) returns false and undoes only row 2, leaving row 1 in place.
        EXPECT_FALSE(inner.Finish(false));
    }
    {
        SQLite::Transaction inner(db);
        ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (3, 'writer')"));
        EXPECT_TRUE(inner.Finish(true));
    }
    EXPECT_TRUE(db.InTransaction()) << "the caller's transaction stays open";
    ASSERT_TRUE(db.Commit());
    auto names = db.Prepare("SELECT group_concat(name) FROM t");
    ASSERT_TRUE(names->StepRow());
    // Rows 1 and 3 survive the commit. Row 2, undone by its writer, does not.
    EXPECT_EQ(names->ColumnText(0), "outer,writer");
}

// A database opened as data runs none of the code its file holds: a trigger that never ends, a
// view in place of a table and a write into its own schema are refused or never run.
TEST(ConnectionDataTest, NoCodeOfTheFileRuns)
{
    const auto file = std::filesystem::temp_directory_path() / ("zandrel_data_test_" + std::to_string(::getpid()) + ".qved");
    // Any file left by an earlier run with the same pid is removed first.
    std::filesystem::remove(file);
    {
        SQLite::Connection maker;
        ASSERT_TRUE(maker.Open(file.string()));
        // The insert trigger runs an endless recursive query, the delete trigger writes to log,
        // and view v selects from an endless recursive query.
        ASSERT_TRUE(maker.Execute(
            "CREATE TABLE t (id INTEGER); CREATE TABLE log (n INTEGER);"
            "CREATE TRIGGER endless AFTER INSERT ON t BEGIN SELECT count(*) FROM (WITH RECURSIVE c(i) AS "
            "(SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT i FROM c); END;"
            "CREATE TRIGGER noted AFTER DELETE ON t BEGIN INSERT INTO log VALUES (1); END;"
            "CREATE VIEW v AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT i FROM c;"));
    }
    SQLite::Connection db;
    ASSERT_TRUE(db.OpenAsData(file.string()));
    // Ends a run-away statement instead of hanging the test; counted in steps, not in time.
    int budget = 100000;
    // SQLite calls the handler every 1000 virtual-machine steps. Once the budget of 100000 calls
    // is spent, it returns nonzero and the running statement is interrupted.
    sqlite3_progress_handler(db.Handle(), 1000, [](void* left) { return --*static_cast<int*>(left) < 0 ? 1 : 0; }, &budget);
    EXPECT_TRUE(db.Execute("INSERT INTO t VALUES (1)"));
    EXPECT_TRUE(db.Execute("DELETE FROM t"));
    auto logged = db.Prepare("SELECT count(*) FROM log");
    ASSERT_TRUE(logged && logged->StepRow());
    // The DELETE succeeded, yet log is empty, so trigger "noted" never ran.
    EXPECT_EQ(logged->ColumnInt(0), 0) << "no trigger ran";
    // The statement is released before the next Prepare and before Close.
    logged.reset();
    EXPECT_EQ(db.Prepare("SELECT i FROM v LIMIT 1"), nullptr) << "a view is not read";
    // Reaching the schema through writable_schema must fail.
    EXPECT_FALSE(db.Execute("PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = '' WHERE name = 't'"));
    EXPECT_GT(budget, 0) << "nothing ran away";
    db.Close();

    // The same file's bytes in memory: read as data too, also when the file says WAL.
    SQLite::Connection maker;
    ASSERT_TRUE(maker.Open(file.string()));
    // The file is switched to WAL mode and log gains a single row holding 7.
    ASSERT_TRUE(maker.Execute("PRAGMA journal_mode = WAL; INSERT INTO log VALUES (7);"));
    maker.Close();
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Byte 18 of an SQLite file header is the write version; 2 means WAL.
    ASSERT_EQ(image[18], 2) << "the file is in WAL mode";
    SQLite::Connection memory;
    ASSERT_TRUE(memory.OpenImage(image));
    auto rows = memory.Prepare("SELECT sum(n) FROM log");
    ASSERT_TRUE(rows && rows->StepRow());
    // The sum is 7 because log's only row is the one added in WAL mode.
    EXPECT_EQ(rows->ColumnInt(0), 7);
    rows.reset();
    EXPECT_EQ(memory.Prepare("SELECT i FROM v LIMIT 1"), nullptr);
    std::filesystem::remove(file);
}

// A writer refused by a lock another connection holds reports the lock, not what undoing it met.
TEST(ConnectionLockTest, AWriterRefusedByALockSaysSo)
{
    // The pid keeps the file name unique; a leftover file is removed first.
    const auto file = std::filesystem::temp_directory_path() / ("zandrel_lock_test_" + std::to_string(::getpid()) + ".qved");
    std::filesystem::remove(file);
    SQLite::Connection db;
    ASSERT_TRUE(db.Open(file.string()));
    ASSERT_TRUE(db.Execute("CREATE TABLE t (id INTEGER); INSERT INTO t VALUES (1);"));
    SQLite::Connection other;
    ASSERT_TRUE(other.Open(file.string()));
    // BEGIN IMMEDIATE with a pending insert leaves other holding the write lock on the file.
    ASSERT_TRUE(other.Execute("BEGIN IMMEDIATE; INSERT INTO t VALUES (2);"));
    {
        SQLite::Transaction unit(db);
        ASSERT_TRUE(unit.IsOpen());
        auto remove = db.Prepare("DELETE FROM t WHERE id = ?");
        ASSERT_TRUE(remove);
        SQLite::Transaction writer(db);
        ASSERT_TRUE(writer.IsOpen());
        // The delete cannot take the lock, so either the bind or the step fails.
        EXPECT_FALSE(remove->BindInt(1, 1) && remove->StepDone());
        // Both guards report failure when asked to undo.
        EXPECT_FALSE(writer.Finish(false));
        EXPECT_FALSE(unit.Finish(false));
    }
    // LastFailure must name the lock that refused the delete, not whatever the rollbacks met
    // afterwards.
    EXPECT_NE(db.LastFailure().find("database is locked"), std::string::npos) << db.LastFailure();
    // Releasing other's lock lets the file be removed.
    ASSERT_TRUE(other.Execute("ROLLBACK;"));
    std::filesystem::remove(file);
}

// A text past its bound is measured, never taken: the reader gets false and an empty string, and
// the statement says so once however many such values it meets. Names are bounded on every
// connection; any other text only on one opened as data, whose values SQLite itself loads only
// up to MaxDataValueBytes.
TEST(ConnectionBoundsTest, TextsPastTheirBoundAreNotTaken)
{
    using SQLite::MaxDataTextBytes;
    using SQLite::MaxNameBytes;
    TestSupport::LogCapture log;
    // A name of exactly the bound in three-byte characters and one more byte; a text of exactly
    // the bound and one more byte; a blob one byte past a name.
    std::string name;
    while (name.size() + 3 <= MaxNameBytes) name += "名";
    // Three-byte characters are added while they fit, and single bytes fill the remainder. With
    // the 1024-byte name bound the log lines cite, that is 341 characters (1023 bytes) plus one
    // 'n'.
    name.append(MaxNameBytes - name.size(), 'n');
    const std::string values[] = {name, name + "n", std::string(MaxDataTextBytes, 't'),
                                  std::string(MaxDataTextBytes + 1, 't')};
    struct Expected {
        bool asName, asText, asTextOfData;
    } expected[] = {{true, true, true}, {false, true, true}, {false, true, true}, {false, true, false}, {false, true, true}};
    SQLite::Connection data, plain;
    ASSERT_TRUE(data.OpenAsData(":memory:"));
    ASSERT_TRUE(plain.Open(":memory:"));
    // A limit of -1 reads SQLITE_LIMIT_LENGTH without changing it.
    EXPECT_EQ(sqlite3_limit(data.Handle(), SQLITE_LIMIT_LENGTH, -1), SQLite::MaxDataValueBytes);
    for (SQLite::Connection* db : {&data, &plain}) {
        const bool isData = db == &data;
        ASSERT_TRUE(db->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
        auto insert = db->Prepare("INSERT INTO t (v) VALUES (?)");
        for (const std::string& value : values) {
            insert->Reset();
            ASSERT_TRUE(insert->BindText(1, value) && insert->StepDone());
        }
        ASSERT_TRUE(db->Execute("INSERT INTO t (v) VALUES (zeroblob(1025))"));
        auto select = db->Prepare("SELECT v FROM t ORDER BY id");
        for (std::size_t row = 0; row < std::size(expected); ++row) {
            SCOPED_TRACE(std::to_string(row) + (isData ? " as data" : ""));
            ASSERT_TRUE(select->StepRow());
            std::string out = "junk";
            EXPECT_EQ(select->ColumnName(0, out), expected[row].asName);
            // The output is empty exactly when ColumnName fails.
            EXPECT_EQ(out.empty(), !expected[row].asName);
            // The blob row has no entry in values, so only the boolean results are checked there.
            if (row < std::size(values) && expected[row].asName) {
                EXPECT_EQ(out, values[row]);
            }
            const bool asText = isData ? expected[row].asTextOfData : expected[row].asText;
            EXPECT_EQ(select->ColumnText(0, out), asText);
            if (row < std::size(values)) {
                EXPECT_EQ(out, asText ? values[row] : "");
            }
        }
    }
    const auto told = [&log](const std::string& start) {
        int lines = 0;
        for (const std::string& line : log.Lines()) lines += line.find(start) != std::string::npos ? 1 : 0;
        return lines;
    };
    // Rows 1 through 4 all exceed the name bound, but each statement reports only the first, row 1
    // at 1025 bytes. With two connections that makes two lines.
    EXPECT_EQ(told("a text of 1025 bytes in v was not read (longer than 1024 bytes)"), 2) << "once per statement";
    // The 65537-byte text is refused only on the data connection, so it is logged once.
    EXPECT_EQ(told("a text of 65537 bytes in v was not read (longer than 65536 bytes)"), 1) << "only as data";

    // What the player's names need: the first bytes of a text, never inside a character.
    data.Execute("CREATE TABLE n (v TEXT); INSERT INTO n VALUES ('ab名前');");
    auto prefix = data.Prepare("SELECT v FROM n");
    ASSERT_TRUE(prefix->StepRow());
    std::string cut;
    // 'ab名前' spans 8 bytes, and 名 occupies bytes 3 to 5. A bound of 4 therefore stops before it
    // and yields "ab"; a bound of 5 takes it whole.
    EXPECT_TRUE(prefix->ColumnTextPrefix(0, cut, 4));
    EXPECT_EQ(cut, "ab");
    EXPECT_TRUE(prefix->ColumnTextPrefix(0, cut, 5));
    EXPECT_EQ(cut, "ab名");
    // A bound of 8 equals the text's size: the whole text is returned and the call gives false.
    EXPECT_FALSE(prefix->ColumnTextPrefix(0, cut, 8));
    EXPECT_EQ(cut, "ab名前");
}

// A bounded read ends at its bound; when that cut rows off, the statement says so once.
TEST_F(ConnectionTest, ARowBoundEndsTheReadAndSaysSoWhenItCutsRows)
{
    TestSupport::LogCapture log;
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');"));
    struct Case {
        std::size_t bound;
        int read;
        bool cut;
    } cases[] = {{5, 4, false}, {4, 4, false}, {3, 3, true}, {0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        auto select = db.Prepare("SELECT id FROM t ORDER BY id");
        select->LimitRows(c.bound, "t(" + std::to_string(c.bound) + ")");
        // The second run after Reset must behave exactly like the first.
        for (int run = 0; run < 2; ++run) {
            int read = 0;
            while (select->StepRow()) ++read;
            EXPECT_EQ(read, c.read);
            EXPECT_EQ(select->RowsLeftUnread(), c.cut);
            if (c.cut) {
                // After a cut, the statement stays finished until Reset, even though rows remain.
                EXPECT_EQ(select->Step(), SQLITE_DONE) << "the bound holds until the next Reset";
            }
            select->Reset();
        }
        EXPECT_EQ(log.Contains("t(" + std::to_string(c.bound) + "): only the first " + std::to_string(c.bound) +
                               " rows are read"),
                  c.cut);
    }
    // Only bounds 3 and 0 cut rows, and each logs once across its two runs.
    EXPECT_EQ(log.Lines().size(), 2u) << "once per statement, not per read";

    SQLite::PreparedStatement::rowLimitForTesting = 2;
    auto lowered = db.Prepare("SELECT id FROM t");
    lowered->LimitRows(3, "lowered");
    // The test value applies when LimitRows is called, so restoring it afterwards still leaves
    // this statement capped at 2.
    SQLite::PreparedStatement::rowLimitForTesting = SIZE_MAX;
    int read = 0;
    while (lowered->StepRow()) ++read;
    EXPECT_EQ(read, 2) << "tests lower every bound";
}

// The content's name moves on whenever the database is replaced whole, and only then.
TEST_F(ConnectionTest, TheContentIdNamesWhatTheDatabaseHoldsAsAWhole)
{
    // Inserting rows must not change the content id.
    const std::uint64_t opened = db.ContentId();
    ASSERT_TRUE(db.Execute("INSERT INTO t VALUES (1, 'a');"));
    EXPECT_EQ(db.ContentId(), opened) << "statements change rows, not the content's name";
    SQLite::Connection other;
    ASSERT_TRUE(other.Open(":memory:"));
    // Two open databases never share a content id.
    EXPECT_NE(other.ContentId(), opened);
    ASSERT_TRUE(other.Execute("CREATE TABLE t (id INTEGER, name TEXT);"));
    const std::uint64_t before = db.ContentId();
    ASSERT_TRUE(db.BackupFrom(other));
    EXPECT_NE(db.ContentId(), before) << "restored from a backup";
    const std::uint64_t restored = db.ContentId();
    db.Close();
    // Closing also moves the content id on.
    EXPECT_NE(db.ContentId(), restored);
}

TEST(Utf16Test, MalformedUtf8BecomesReplacementCharacters)
{
    // The stray byte 0xFF becomes one U+FFFD between 'a' and 'b'.
    EXPECT_EQ(SQLite::Utf8ToUtf16("a\xff" "b"), std::u16string(u"a\uFFFDb"));
    // A three-byte sequence cut after two bytes yields one replacement character per byte.
    EXPECT_EQ(SQLite::Utf8ToUtf16("\xe3\x81"), std::u16string(u"\uFFFD\uFFFD"));
    // A lone high surrogate becomes EF BF BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ(SQLite::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
