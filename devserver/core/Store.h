#pragma once

#include "Model.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvanth::devserver {

// Everything that outlives the process, in one SQLite file: accounts with
// their bags, ground items, suggestions.  Every change is one transaction;
// statements are prepared, never built from text.
class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Opens (creating when missing) the database file; ":memory:" for a
    // private in-memory one.
    bool open(const std::string &path, std::string *error = nullptr);
    bool isOpen() const { return m_db != nullptr; }

    std::optional<Account> findAccount(std::string_view name);
    // Inserts a new account and sets its id; false when the name is taken or
    // the write failed.
    bool createAccount(Account &account);
    // Accounts per camp, index 0..32.
    std::vector<int> campPopulations();

    // Writes the accounts and the ground-item changes in one transaction;
    // false (and nothing written) on any failure.
    bool commit(const std::vector<const Account *> &accounts, const std::vector<GroundItem> &upserts = {},
                const std::vector<std::string> &removals = {});

    std::vector<GroundItem> loadGroundItems();
    bool addSuggestion(std::string_view account, std::string_view body, std::int64_t at);
    std::vector<std::string> suggestions();
    std::vector<RankingRow> ranking(int limit);

    const std::string &lastError() const { return m_error; }

private:
    bool exec(const char *sql);
    sqlite3_stmt *prepare(const char *sql);
    bool fail(const char *what);

    sqlite3 *m_db = nullptr;
    std::string m_error;
};

}  // namespace corvanth::devserver
