#pragma once

#include "database/Engine.h"
#include "database/Recordset.h"
#include "database/SqlValue.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

class QElapsedTimer;

namespace liqiva {

// Where a database is: "sqlite:PATH" or "postgresql://user:password@host:port/db"
// (a socket folder as "?host=/path").
struct DatabaseLocation {
    Engine engine = Engine::Sqlite;
    QString path; // SQLite file
    QString host; // PostgreSQL host name or socket folder
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // Parses a location; throws DbError with a readable reason when it cannot.
    static DatabaseLocation parse(const QString &url);
    QString toString() const;
};

// The one shared connection of the program. Every statement goes through the dialect
// translator (except the ones run "raw", as the working-record clean-up is) and is counted.
// Errors are thrown as DbError.
class Connection {
public:
    enum class Create { No, Yes };

    // Opens the database; a missing SQLite file is an error unless create is Yes.
    static std::unique_ptr<Connection> open(const DatabaseLocation &where, Create create = Create::No);
    static std::unique_ptr<Connection> open(const QString &url, Create create = Create::No)
    {
        return open(DatabaseLocation::parse(url), create);
    }

    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    Engine engine() const { return m_where.engine; }
    int dbType() const { return int(m_where.engine); }
    const DatabaseLocation &location() const { return m_where; }

    // The setting the start-up passes right after the connection is obtained: the
    // command time-out in seconds.
    void setCommandTimeout(int seconds);
    int commandTimeout() const { return m_timeoutSeconds; }

    // Each "?" of the statement takes the next of params, bound, never written into the text
    // (see sqlBindValue for how dates, amounts and stamps are bound).
    Recordset openRecordset(const QString &sql, const SqlParams &params = {});
    Recordset openRecordsetRaw(const QString &sql, const SqlParams &params = {});
    // Runs a statement that returns no rows; returns the number of rows it touched.
    int execute(const QString &sql, const SqlParams &params = {});
    int executeRaw(const QString &sql, const SqlParams &params = {});
    // First field of the first row, or a null value when there is no row.
    QVariant scalar(const QString &sql, const SqlParams &params = {});
    // The same for a statement built of pieces with their values.
    Recordset openRecordset(const SqlStatement &s) { return openRecordset(s.text, s.params); }
    int execute(const SqlStatement &s) { return execute(s.text, s.params); }
    QVariant scalar(const SqlStatement &s) { return scalar(s.text, s.params); }
    Recordset openRecordsetRaw(const SqlStatement &s) { return openRecordsetRaw(s.text, s.params); }
    int executeRaw(const SqlStatement &s) { return executeRaw(s.text, s.params); }

    // Transactions nest: the outer one is BEGIN/COMMIT, inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // Savepoints for a single statement that may fail (a duplicate key) inside a
    // transaction: on PostgreSQL a failed statement would abort the whole transaction.
    QString savepoint();
    void releaseSavepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);

    long long statementCount() const { return m_statements; }
    // How many statements ran on a prepared statement the connection had kept.
    long long reusedCount() const { return m_reused; }
    // The most prepared statements the connection keeps (the least recently used goes).
    static constexpr int maxPrepared = 256;
    int preparedCount() const { return int(m_prepared.size()); }
    // For measurements: called after every statement that ran, with the text as it went to
    // the engine and the nanoseconds it took there. An empty function stops the calls.
    using StatementObserver = std::function<void(const QString &sql, qint64 nanoseconds)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    QSqlDatabase &database() { return m_db; }

    void close();
    bool isOpen() const { return m_db.isOpen(); }

private:
    // A statement prepared once and run again with other values. busy is set while a result
    // set of it is open: such a statement is not reused, a fresh one is prepared instead.
    struct Prepared {
        std::shared_ptr<QSqlQuery> query;
        std::shared_ptr<bool> busy;
        quint64 lastUse = 0;
        std::shared_ptr<std::shared_ptr<const FieldNames>> names; // its columns, once read
    };
    struct Ran {
        std::shared_ptr<QSqlQuery> query;
        std::shared_ptr<bool> lease;
        std::shared_ptr<std::shared_ptr<const FieldNames>> names;
    };

    explicit Connection(const DatabaseLocation &where);
    // Whether a statement is kept prepared: always with values; without values on SQLite
    // (BEGIN, COMMIT, a MAX read each fill), where preparing is most of what such a statement
    // costs; never for the savepoints, each named anew.
    enum class Keep { Auto, No };
    void startStatement(const QString &sql, QElapsedTimer &clock);
    Ran run(const QString &sql, const SqlParams &params = {}, Keep keep = Keep::Auto);
    void executeOnce(const QString &sql);
    // A statement with values that returns no rows, on SQLite: run on the engine's own kept
    // statement and bound there as the driver binds, without the driver's bookkeeping of
    // each value (a name made for its place, a map entry), which cost more than the
    // statements of a settlement fill.
    int executeSqlite(const QString &sql, const SqlParams &params);
    void bindSqlite(sqlite3_stmt *stmt, int place, const QVariant &value, const QString &sql);
    void dropSqliteStatements();
    Ran prepared(const QString &sql);
    void dropPrepared();
    void dropLeastRecentlyUsed();
    void forgetPrepared(const QString &sql, const std::shared_ptr<QSqlQuery> &query);

    DatabaseLocation m_where;
    QString m_name;
    QSqlDatabase m_db;
    int m_depth = 0;
    int m_savepoints = 0;
    int m_timeoutSeconds = 0;
    long long m_statements = 0;
    bool m_registered = false; // the SQLite file is listed among the process's open databases
    // Statements that failed inside a PostgreSQL transaction: freeing one there fails too (the
    // transaction is aborted until its rollback) and the driver says so on standard error for
    // each, so they are freed after the rollback.
    std::vector<std::shared_ptr<QSqlQuery>> m_failedStatements;
    long long m_reused = 0;
    quint64 m_uses = 0;
    QHash<QString, Prepared> m_prepared;               // by the text as it goes to the engine
    sqlite3 *m_sqlite = nullptr;                       // the engine's handle, on SQLite
    QHash<QString, sqlite3_stmt *> m_sqliteStatements; // executeSqlite's, by text
    // The dialect's translation of each statement text this connection ran, so that a
    // statement run again is not parsed again (the least used half goes past maxTranslated).
    QHash<QString, QString> m_translated;
    static constexpr int maxTranslated = 1024;
    StatementObserver m_observer;
    bool m_trace = false; // LIQIVA_TRACE_SQL set: every statement is written to standard error
    QString translated(const QString &sql);
};

// A transaction as an object: commit() explicitly; destroyed without a commit, it rolls back.
class Transaction {
public:
    explicit Transaction(Connection &db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        m_db.commit();
        m_done = true;
    }

private:
    Connection &m_db;
    bool m_done = false;
};

} // namespace liqiva
