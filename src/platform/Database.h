#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Database;

// The result of a select, read by index or by column name. It holds its rows in memory; the current
// record can be edited by column name and written back to its table row (found by the table's `ID`).
class RecordSet {
public:
    int FieldCount() const { return int(names_.size()); }
    int RecordCount() const { return int(rows_.size()); }
    bool AtEnd() const { return current_ >= rows_.size(); }
    void MoveNext() { ++current_; }
    QString ColumnName(int index) const { return names_.value(index); }
    // A field of the current record by index from 0; a field without value gives the empty text.
    QString Field(int index) const;
    QString Field(const QString& name) const;

    void Edit();
    void SetField(const QString& name, const QString& value);
    // Writes the edited fields of the current record back; false (and the connection's error set)
    // when it could not.
    bool Update();
    void Close() { rows_.clear(); }
    // The records from the current one to the last, moved out (a list loads them without a copy);
    // the record set is at its end afterwards.
    QList<QStringList> TakeRecords();

private:
    friend class Database;
    explicit RecordSet(Database& db) : db_(db) {}
    int IndexOf(const QString& name) const;

    Database& db_;
    QStringList names_;
    QString table_;           // the one table every column comes from, empty when not one
    QList<QStringList> rows_; // a field without value holds the empty text
    qsizetype current_ = 0;
    std::vector<QPair<QString, QString>> edits_;
};

// One connection to an encrypted single-file settings database, in auto-commit mode. Every value
// travels as a bound parameter. The connection keeps the error flag, code and message of its last
// operation.
class Database {
public:
    // How long a lock held by another program (a second tool, a backup reading the file) is waited for
    // before an operation gives up with "database is locked".
    static constexpr int kBusyTimeoutMs = 3000;

    // One user's action (File > Save, a Delete and the reload after it, ...): while one lives, its
    // statements wait for locks held elsewhere one busy timeout in all, not each its own, so the action
    // holds the program up no longer than that and its own work. Once that time is spent, a statement
    // that meets a lock fails at once. Outside one, each lock met is waited for on its own. One inside
    // another belongs to the outer one's action.
    class WaitOnce {
    public:
        explicit WaitOnce(Database& db);
        ~WaitOnce();
        WaitOnce(const WaitOnce&) = delete;
        WaitOnce& operator=(const WaitOnce&) = delete;

    private:
        Database& db_;
    };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file with the key; false when the file is missing, the key is wrong
    // or the file is no database.
    bool Connect(const QString& path, const QByteArray& key);
    // Creates a new database file with the key; false when it cannot be created.
    bool CreateDatabaseFile(const QString& path, const QByteArray& key);
    bool IsConnected() const { return db_ != nullptr; }

    std::unique_ptr<RecordSet> SQLSelect(const QString& sql, const QVariantList& params = {});
    bool SQLExecute(const QString& sql, const QVariantList& params = {});
    // Inserts one record of named text columns into the table.
    bool InsertRecord(const QString& table, const QList<QPair<QString, QString>>& record);
    // On an auto-commit connection with no transaction open these do nothing and report nothing.
    // Inside BeginTransaction .. EndTransaction, Commit does nothing (the transaction commits as one)
    // and Rollback rolls the whole transaction back and ends it.
    void Commit();
    void Rollback();

    // Gathers the writes that follow into one transaction, so that they reach the disk together and an
    // interruption leaves the file as it was before them. It takes the write lock at once: when another
    // program holds the file, it fails here, before anything is written. A write that fails inside it
    // fails alone: the others go on, and the first failure is kept. Should the engine give up the whole
    // transaction (a full disk, an I/O error), the writes after it are refused rather than committed one
    // by one.
    bool BeginTransaction();
    // Commits the transaction. False when a write inside it failed or the commit did; the error is then
    // the first failed write's (or the commit's, when it failed and nothing before it had), so that one
    // report tells of the whole transaction. With allOrNothing, a failed write rolls all of it back.
    bool EndTransaction(bool allOrNothing = false);
    bool InTransaction() const { return transaction_ != TransactionState::None; }

    bool Error() const { return errorCode_ != 0; }
    // Whether the last error is one the engine gives for a write that the system refused: a file it
    // could open for reading only, or a journal it could not make beside the file.
    bool WriteRefused() const;
    int ErrorCode() const { return errorCode_; }
    QString ErrorMessage() const { return errorMessage_; }
    // Sets the error of the last operation; used where a check of the caller's finds the fault.
    void SetError(int code, const QString& message);

private:
    friend class RecordSet;
    enum class TransactionState { None, Open, Lost };
    bool Open(const QString& path, const QByteArray& key, int flags);
    bool Run(const QString& sql, const QVariantList& params, RecordSet* into);
    // A prepared statement for the text, kept for reuse: a save runs the same two statements for
    // every row of a list.
    sqlite3_stmt* Prepare(const QString& sql, int* rc);
    void FinalizeAll();
    void SetError(int code);
    void ClearError();
    // Inside a transaction: keeps the first failed write, and notes when the transaction is gone.
    void NoteFailure(bool write);
    // The engine's busy handler: sleeps a little and asks for another try while the wait allowed is
    // not spent.
    static int Busy(void* self, int tries);

    sqlite3* db_ = nullptr;
    int errorCode_ = 0;
    QString errorMessage_;
    QHash<QString, sqlite3_stmt*> statements_;
    TransactionState transaction_ = TransactionState::None;
    int firstFailureCode_ = 0;
    QString firstFailureMessage_;
    int actions_ = 0;        // WaitOnce scopes open
    long long waitedNs_ = 0; // waited for locks, in the open action or for the lock met now
};
