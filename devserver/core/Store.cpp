/*
 * Stores accounts, ground items and suggestions in an SQLite database. open creates the three
 * tables and must succeed before any other call. Statement wraps each prepared statement so it is
 * finalised on every return path. Account rows are read and written in the single column order
 * shared by accountColumns, readAccount and bindAccount. commit applies a batch of account
 * updates, item upserts and removals in one immediate transaction, and rolls all of it back if any
 * step fails.
 */
#include "Store.h"

#include <sqlite3.h>

#include <cstring>

namespace corvanth::devserver {

namespace {

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        // A failed prepare leaves the statement null, which operator bool reports;
        // sqlite3_finalize accepts null.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }
    sqlite3_stmt *get() const { return m_stmt; }

    void bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    // With SQLITE_TRANSIENT, SQLite copies the bytes at bind time, so the view may go out of scope
    // before step.
    void bindBlob(int i, std::string_view v)
    {
        // An empty blob is still a blob, not NULL.
        static const char none = 0;
        sqlite3_bind_blob(m_stmt, i, v.empty() ? &none : v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    // Used for the credential and for ground-item names, which their tables declare as TEXT.
    void bindText(int i, std::string_view v)
    {
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(m_stmt); }

    std::int64_t integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
    std::int32_t int32(int col) const { return sqlite3_column_int(m_stmt, col); }
    std::string bytes(int col) const
    {
        const void *p = sqlite3_column_blob(m_stmt, col);
        const int n = sqlite3_column_bytes(m_stmt, col);
        // A NULL column comes back as an empty string.
        return p ? std::string(static_cast<const char *>(p), static_cast<std::size_t>(n)) : std::string();
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

std::string bagBytes(const std::array<std::int32_t, 100> &bag)
{
    // The bag is stored as 400 raw bytes in native byte order.
    std::string out(bag.size() * 4, '\0');
    std::memcpy(out.data(), bag.data(), out.size());
    return out;
}

std::array<std::int32_t, 100> bagFromBytes(const std::string &b)
{
    std::array<std::int32_t, 100> bag{};
    // A blob of any other length yields an all-zero bag.
    if (b.size() == bag.size() * 4)
        std::memcpy(bag.data(), b.data(), b.size());
    return bag;
}

constexpr const char *accountColumns =
    "id, name, credential, kind, camp, phone, level, experience, life, stamina, gold, weapon, "
    "weapon_durability, clothes, clothes_durability, leader, x, y, pet_id, bag, created_at";

// The column indices follow accountColumns, so adding a column means updating this function,
// bindAccount and both SQL texts together.
Account readAccount(const Statement &s)
{
    Account a;
    a.id = s.integer(0);
    a.name = s.bytes(1);
    a.credential = s.bytes(2);
    a.kind = s.int32(3);
    a.camp = s.int32(4);
    a.phone = s.bytes(5);
    a.level = s.int32(6);
    a.experience = s.int32(7);
    a.life = s.int32(8);
    a.stamina = s.int32(9);
    a.gold = s.int32(10);
    a.weapon = s.int32(11);
    a.weaponDurability = s.int32(12);
    a.clothes = s.int32(13);
    a.clothesDurability = s.int32(14);
    a.leader = s.bytes(15);
    a.x = s.int32(16);
    a.y = s.int32(17);
    a.petId = s.int32(18);
    a.bag = bagFromBytes(s.bytes(19));
    a.createdAt = s.integer(20);
    return a;
}

// Binds every column but id, from parameter 1 on, in the order of
// accountColumns.
void bindAccount(Statement &s, const Account &a)
{
    // Names, phone and leader are bound as BLOBs, so GBK bytes are stored and compared exactly as
    // received.
    s.bindBlob(1, a.name);
    s.bindText(2, a.credential);
    s.bind(3, a.kind);
    s.bind(4, a.camp);
    s.bindBlob(5, a.phone);
    s.bind(6, a.level);
    s.bind(7, a.experience);
    s.bind(8, a.life);
    s.bind(9, a.stamina);
    s.bind(10, a.gold);
    s.bind(11, a.weapon);
    s.bind(12, a.weaponDurability);
    s.bind(13, a.clothes);
    s.bind(14, a.clothesDurability);
    s.bindBlob(15, a.leader);
    s.bind(16, a.x);
    s.bind(17, a.y);
    s.bind(18, a.petId);
    s.bindBlob(19, bagBytes(a.bag));
    s.bind(20, a.createdAt);
}

}  // namespace

Store::~Store()
{
    if (m_db)
        sqlite3_close(m_db);
}

bool Store::fail(const char *what)
{
    // Records the error and returns false, so callers can write "return fail(...)".
    m_error = std::string(what) + ": " + (m_db ? sqlite3_errmsg(m_db) : "no database");
    return false;
}

bool Store::exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = message ? message : "sqlite error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Store::open(const std::string &path, std::string *error)
{
    // NOMUTEX means SQLite does not serialise access to this connection, so it must not be used by
    // two threads at once.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        fail("open");
        // The handle can be allocated even when opening fails, so it is closed and cleared.
        sqlite3_close(m_db);
        m_db = nullptr;
        if (error)
            *error = m_error;
        return false;
    }
    // Waits up to 2 seconds for a lock held by another connection before a call reports that the
    // database is busy.
    sqlite3_busy_timeout(m_db, 2000);
    // WAL with FULL sync means each COMMIT is flushed to disk before it returns.
    const bool ok = exec("PRAGMA journal_mode=WAL;") && exec("PRAGMA synchronous=FULL;") &&
                    exec("CREATE TABLE IF NOT EXISTS accounts("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " name BLOB NOT NULL UNIQUE,"
                         " credential TEXT NOT NULL,"
                         " kind INTEGER NOT NULL, camp INTEGER NOT NULL, phone BLOB NOT NULL,"
                         " level INTEGER NOT NULL, experience INTEGER NOT NULL, life INTEGER NOT NULL,"
                         " stamina INTEGER NOT NULL, gold INTEGER NOT NULL,"
                         " weapon INTEGER NOT NULL, weapon_durability INTEGER NOT NULL,"
                         " clothes INTEGER NOT NULL, clothes_durability INTEGER NOT NULL,"
                         " leader BLOB NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL,"
                         " pet_id INTEGER NOT NULL, bag BLOB NOT NULL, created_at INTEGER NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS ground_items("
                         " name TEXT PRIMARY KEY, kind INTEGER NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL,"
                         " amount INTEGER NOT NULL, owner BLOB NOT NULL, camp INTEGER NOT NULL,"
                         " price INTEGER NOT NULL, for_sale INTEGER NOT NULL, expires_at INTEGER NOT NULL);"
                         "CREATE TABLE IF NOT EXISTS suggestions("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT, account BLOB NOT NULL, body BLOB NOT NULL,"
                         " created_at INTEGER NOT NULL);");
    if (!ok) {
        if (error)
            *error = m_error;
        // A failed schema setup closes the database, so later calls see no connection.
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    return ok;
}

std::optional<Account> Store::findAccount(std::string_view name)
{
    // The name is compared as a BLOB, so the match is byte-exact.
    Statement s(m_db, (std::string("SELECT ") + accountColumns + " FROM accounts WHERE name = ?1").c_str());
    if (!s)
        return std::nullopt;
    s.bindBlob(1, name);
    if (s.step() != SQLITE_ROW)
        return std::nullopt;
    return readAccount(s);
}

bool Store::createAccount(Account &account)
{
    Statement s(m_db,
                "INSERT INTO accounts(name, credential, kind, camp, phone, level, experience, life, stamina, gold,"
                " weapon, weapon_durability, clothes, clothes_durability, leader, x, y, pet_id, bag, created_at)"
                " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)");
    if (!s)
        return fail("prepare insert");
    bindAccount(s, account);
    if (s.step() != SQLITE_DONE)
        return fail("insert account");
    // The new row id is written back into the caller's account.
    account.id = sqlite3_last_insert_rowid(m_db);
    return true;
}

std::vector<int> Store::campPopulations()
{
    // There are 33 slots for camps 0 to 32. Camps outside that range are ignored, and camps
    // without accounts stay 0.
    std::vector<int> counts(33, 0);
    Statement s(m_db, "SELECT camp, COUNT(*) FROM accounts GROUP BY camp");
    while (s && s.step() == SQLITE_ROW) {
        const auto camp = s.integer(0);
        if (camp >= 0 && camp <= 32)
            counts[static_cast<std::size_t>(camp)] = s.int32(1);
    }
    return counts;
}

bool Store::commit(const std::vector<const Account *> &accounts, const std::vector<GroundItem> &upserts,
                   const std::vector<std::string> &removals)
{
    if (!m_db)
        return fail("commit");
    // IMMEDIATE takes the write lock up front, so a busy database fails here, after the busy
    // timeout, before anything is written.
    if (!exec("BEGIN IMMEDIATE;"))
        return false;
    bool ok = true;
    {
        Statement update(m_db,
                         "UPDATE accounts SET name = ?1, credential = ?2, kind = ?3, camp = ?4, phone = ?5,"
                         " level = ?6, experience = ?7, life = ?8, stamina = ?9, gold = ?10, weapon = ?11,"
                         " weapon_durability = ?12, clothes = ?13, clothes_durability = ?14, leader = ?15,"
                         " x = ?16, y = ?17, pet_id = ?18, bag = ?19, created_at = ?20 WHERE id = ?21");
        Statement upsert(m_db,
                         "INSERT OR REPLACE INTO ground_items(name, kind, x, y, amount, owner, camp, price,"
                         " for_sale, expires_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        Statement remove(m_db, "DELETE FROM ground_items WHERE name = ?1");
        // All three statements must prepare before any row is written.
        ok = update && upsert && remove;
        for (const Account *a : accounts) {
            if (!ok)
                break;
            // The statement is reset before rebinding so it can run again for the next account.
            sqlite3_reset(update.get());
            bindAccount(update, *a);
            update.bind(21, a->id);
            // Exactly one row must change, so an account whose id is not in the table fails the
            // whole batch.
            ok = update.step() == SQLITE_DONE && sqlite3_changes(m_db) == 1;
        }
        for (const GroundItem &g : upserts) {
            if (!ok)
                break;
            sqlite3_reset(upsert.get());
            upsert.bindText(1, g.name);
            upsert.bind(2, g.kind);
            upsert.bind(3, g.x);
            upsert.bind(4, g.y);
            upsert.bind(5, g.amount);
            upsert.bindBlob(6, g.owner);
            upsert.bind(7, g.camp);
            upsert.bind(8, g.price);
            upsert.bind(9, g.forSale ? 1 : 0);
            upsert.bind(10, g.expiresAt);
            // Items are keyed by name, so an upsert with an existing name replaces that row.
            ok = upsert.step() == SQLITE_DONE;
        }
        for (const std::string &name : removals) {
            if (!ok)
                break;
            sqlite3_reset(remove.get());
            remove.bindText(1, name);
            // Removing a name that does not exist still finishes with SQLITE_DONE and counts as
            // success.
            ok = remove.step() == SQLITE_DONE;
        }
        if (!ok)
            fail("commit");
    }
    if (ok && exec("COMMIT;"))
        return true;
    // The ROLLBACK call could overwrite m_error, so the first error is saved and restored. A
    // failing COMMIT also ends here, with the error from exec.
    const std::string why = m_error;
    exec("ROLLBACK;");
    m_error = why;
    return false;
}

std::vector<GroundItem> Store::loadGroundItems()
{
    std::vector<GroundItem> items;
    Statement s(m_db,
                "SELECT name, kind, x, y, amount, owner, camp, price, for_sale, expires_at FROM ground_items");
    while (s && s.step() == SQLITE_ROW) {
        GroundItem g;
        g.name = s.bytes(0);
        g.kind = s.int32(1);
        g.x = s.int32(2);
        g.y = s.int32(3);
        g.amount = s.int32(4);
        g.owner = s.bytes(5);
        g.camp = s.int32(6);
        g.price = s.int32(7);
        g.forSale = s.integer(8) != 0;
        g.expiresAt = s.integer(9);
        items.push_back(std::move(g));
    }
    return items;
}

bool Store::addSuggestion(std::string_view account, std::string_view body, std::int64_t at)
{
    Statement s(m_db, "INSERT INTO suggestions(account, body, created_at) VALUES(?1, ?2, ?3)");
    if (!s)
        return fail("prepare suggestion");
    s.bindBlob(1, account);
    s.bindBlob(2, body);
    s.bind(3, at);
    // The error is recorded only when the insert did not finish.
    return s.step() == SQLITE_DONE || fail("insert suggestion");
}

std::vector<std::string> Store::suggestions()
{
    std::vector<std::string> out;
    Statement s(m_db, "SELECT body FROM suggestions ORDER BY id");
    while (s && s.step() == SQLITE_ROW)
        out.push_back(s.bytes(0));
    return out;
}

std::vector<RankingRow> Store::ranking(int limit)
{
    std::vector<RankingRow> rows;
    Statement s(m_db,
                "SELECT name, camp, level, experience, gold FROM accounts"
                " ORDER BY level DESC, experience DESC, gold DESC, id ASC LIMIT ?1");
    if (!s)
        return rows;
    // limit caps the rows returned; the site asks for 100.
    s.bind(1, limit);
    while (s.step() == SQLITE_ROW)
        rows.push_back({s.bytes(0), s.int32(1), s.int32(2), s.int32(3), s.int32(4)});
    return rows;
}

}  // namespace corvanth::devserver
