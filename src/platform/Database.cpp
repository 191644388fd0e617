/*
 * Wraps an SQLCipher connection. Open checks that the path is a regular file, opens and keys the
 * database, installs a busy handler and proves the key with one read. Run prepares each statement,
 * reusing up to 32 kept by their SQL text, binds the parameters and steps it. For a read it copies
 * every row into a RecordSet as text. RecordSet edits go back to the table through an UPDATE by
 * ID. Transactions are tracked in transaction_ (None, Open or Lost) together with the first
 * failure inside them, so EndTransaction can report that failure.
 */
#include "platform/Database.h"

#include "platform/DatabaseKey.h"
#include "platform/EngineFiles.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

// Leaves a kept statement ready for its next use whatever way Run leaves.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Run holds this as a local, so a kept statement is reset and unbound on every return path,
    // including the early ones.
    ~Statement() {
        if (!stmt) return;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Enough for every statement the program repeats; past it the kept ones are let go and kept afresh.
constexpr int kKeptStatements = 32;

// Parameters are numbered from 1. A null binds as NULL and an Int or LongLong as int64; anything
// else binds as its string in UTF-8, so a double 1.5 becomes the text "1.5". SQLITE_TRANSIENT
// makes the engine copy the text, because utf8 is gone at the end of the loop. The first failing
// bind stops the loop and returns its code.
int Bind(sqlite3_stmt* stmt, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

} // namespace

QString RecordSet::Field(int index) const {
    // Past the end or out of range gives an empty string. Field(name) with an unknown name comes
    // here as -1.
    if (AtEnd() || index < 0 || index >= FieldCount()) return {};
    return rows_[current_][index];
}

// Returns the rows from the current one onward. For example, with 5 rows and current_ at 2 it
// returns rows 2 to 4. At row 0 the list is swapped out rather than copied. Either way the set is
// left empty with current_ at 0.
QList<QStringList> RecordSet::TakeRecords() {
    QList<QStringList> taken;
    if (current_ == 0)
        taken.swap(rows_);
    else if (!AtEnd())
        taken = rows_.mid(current_);
    rows_.clear();
    current_ = 0;
    return taken;
}

int RecordSet::IndexOf(const QString& name) const {
    // Case-insensitive; for duplicate column names the first one wins.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString RecordSet::Field(const QString& name) const {
    return Field(IndexOf(name));
}

void RecordSet::Edit() {
    edits_.clear();
}

void RecordSet::SetField(const QString& name, const QString& value) {
    const int i = IndexOf(name);
    // An unknown name or a set at its end is ignored. Otherwise the row in memory changes at once
    // and the edit waits for Update.
    if (AtEnd() || i < 0) return;
    rows_[current_][i] = value;
    edits_.emplace_back(names_[i], value);
}

// Writes back only the edited fields. This needs table_, which Run sets only when every column
// came from one table, and an ID column. For example, edits Name=x and Flag=1 on table T give
// UPDATE "T" SET "Name"=?,"Flag"=? WHERE ID=? with x, 1 and the row's ID. Each value binds as
// text, and the ID as int64. The edits are cleared before the statement runs, so they are not sent
// again after a failure.
bool RecordSet::Update() {
    if (edits_.empty()) return true;
    const int idIndex = IndexOf(QStringLiteral("ID"));
    if (AtEnd() || table_.isEmpty() || idIndex < 0) {
        db_.errorCode_ = SQLITE_MISUSE;
        db_.errorMessage_ = QStringLiteral("The record cannot be written back to its table.");
        return false;
    }
    QStringList sets;
    QVariantList params;
    for (const auto& [name, value] : edits_) {
        sets << QStringLiteral("\"%1\"=?").arg(name);
        params << value;
    }
    params << rows_[current_][idIndex].toLongLong();
    edits_.clear();
    return db_.SQLExecute(QStringLiteral("UPDATE \"%1\" SET %2 WHERE ID=?").arg(table_, sets.join(u',')),
                          params);
}

Database::~Database() {
    // Statements are finalized before the close so that the connection is really closed now.
    FinalizeAll();
    if (db_) sqlite3_close_v2(db_);
}

Database::WaitOnce::WaitOnce(Database& db) : db_(db) {
    // Only the outermost of nested actions resets the count, so every lock met during one action
    // draws on a single kBusyTimeoutMs budget.
    if (db_.actions_++ == 0) db_.waitedNs_ = 0;
}

Database::WaitOnce::~WaitOnce() {
    --db_.actions_;
}

// Returning 0 makes the engine give up with SQLITE_BUSY, and returning 1 makes it try again.
// Sleeps grow from 1 ms on the first try to 10 ms on the fourth, then stay at 100 ms from the
// twelfth on. Each sleep is cut to what is left of the budget. The time measured, not the time
// asked for, is added, so oversleeping counts against the budget.
int Database::Busy(void* self, int tries) {
    auto* db = static_cast<Database*>(self);
    if (tries == 0 && db->actions_ == 0) db->waitedNs_ = 0; // a lock met outside an action: its own wait
    const long long leftNs = kBusyTimeoutMs * 1000000LL - db->waitedNs_;
    if (leftNs <= 0) return 0;
    // Short sleeps first: most locks are held for a moment only.
    static constexpr int kSleepsMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int step = kSleepsMs[std::min<size_t>(size_t(tries), std::size(kSleepsMs) - 1)];
    const auto sleep =
        std::min<std::chrono::nanoseconds>(std::chrono::milliseconds(step), std::chrono::nanoseconds(leftNs));
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(sleep);
    db->waitedNs_ +=
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
            .count();
    return 1;
}

void Database::FinalizeAll() {
    for (sqlite3_stmt* stmt : std::as_const(statements_))
        sqlite3_finalize(stmt);
    statements_.clear();
}

bool Database::WriteRefused() const {
    return errorCode_ == SQLITE_READONLY || errorCode_ == SQLITE_CANTOPEN;
}

void Database::SetError(int code, const QString& message) {
    errorCode_ = code;
    errorMessage_ = message;
}

void Database::SetError(int code) {
    errorCode_ = code;
    // When connected, the connection's own message is used; otherwise the generic text for the
    // code.
    errorMessage_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
}

void Database::ClearError() {
    errorCode_ = 0;
    errorMessage_.clear();
}

bool Database::Open(const QString& path, const QByteArray& key, int flags) {
    ClearError();
    FinalizeAll();
    transaction_ = TransactionState::None;
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    // Only a file can hold the database: opening a pipe or a device (through a link in the settings
    // folder) would wait for ever at the first read, or read what is not ours.
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat there {};
    // A path with nothing at it passes this check, and the open flags decide what happens. Only
    // something that exists and is not a regular file is refused here.
    if (EngineFiles::Stat(file.constData(), &there) == 0 && !S_ISREG(there.st_mode)) {
        SetError(SQLITE_CANTOPEN);
        return false;
    }
    EngineFiles::Install();
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(file.constData(), &handle, flags, nullptr);
    // db_ takes the handle even when the open fails, so the close below can free it.
    db_ = handle;
    if (rc == SQLITE_OK) {
        // An existing file's key is derived here from its salt (see DatabaseKey); a new file is keyed
        // with the passphrase, and the engine chooses its salt.
        DatabaseKey raw;
        // If DeriveFor fails, the passphrase itself is used as the key.
        if (!(flags & SQLITE_OPEN_CREATE) && raw.DeriveFor(path, key))
            rc = sqlite3_key(db_, raw.Text(), raw.Size());
        else
            rc = sqlite3_key(db_, key.constData(), int(key.size()));
    }
    if (rc != SQLITE_OK) {
        SetError(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    // Another program holding the file for a moment is waited for, a few seconds at most.
    sqlite3_busy_handler(db_, &Database::Busy, this);
    // A wrong key or a file that is no database shows only when something is read.
    if (!Run(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, nullptr)) {
        // Run has already set the error; the cache is emptied before closing because the probe
        // statement is kept in it.
        FinalizeAll();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

bool Database::Connect(const QString& path, const QByteArray& key) {
    return Open(path, key, SQLITE_OPEN_READWRITE);
}

bool Database::CreateDatabaseFile(const QString& path, const QByteArray& key) {
    struct stat there {};
    // An existing path is refused, so the CREATE flag only ever makes a new file.
    if (EngineFiles::Stat(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), &there) == 0) {
        errorCode_ = SQLITE_CANTOPEN;
        errorMessage_ = QStringLiteral("The database file exists already.");
        return false;
    }
    return Open(path, key, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

sqlite3_stmt* Database::Prepare(const QString& sql, int* rc) {
    // The cache is keyed on the exact SQL text, so the same query written differently is prepared
    // again.
    if (sqlite3_stmt* kept = statements_.value(sql)) {
        *rc = SQLITE_OK;
        return kept;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    *rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
    // Empty or comment-only SQL leaves stmt null with SQLITE_OK: nothing is kept, and Run treats
    // it as an empty statement.
    if (*rc != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // When the cache is full, every kept statement is finalized and the new one starts a fresh
    // cache.
    if (statements_.size() >= kKeptStatements) FinalizeAll();
    statements_.insert(sql, stmt);
    return stmt;
}

bool Database::Run(const QString& sql, const QVariantList& params, RecordSet* into) {
    ClearError();
    if (!db_) {
        errorCode_ = SQLITE_MISUSE;
        errorMessage_ = QStringLiteral("The database is not open.");
        return false;
    }
    // A call with no RecordSet counts as a write for the transaction rules; with one, it counts as
    // a read.
    const bool write = into == nullptr;
    // A transaction that the engine rolled back (or someone else did) takes no more writes: they
    // would each commit on their own, and an interruption would then leave half of them behind.
    if (transaction_ == TransactionState::Open && sqlite3_get_autocommit(db_))
        transaction_ = TransactionState::Lost;
    if (write && transaction_ == TransactionState::Lost) {
        errorCode_ = firstFailureCode_ ? firstFailureCode_ : SQLITE_ABORT;
        errorMessage_ =
            firstFailureCode_ ? firstFailureMessage_ : QString::fromUtf8(sqlite3_errstr(SQLITE_ABORT));
        return false;
    }
    Statement s;
    int rc = SQLITE_OK;
    s.stmt = Prepare(sql, &rc);
    if (rc == SQLITE_OK && s.stmt) rc = Bind(s.stmt, params);
    if (rc != SQLITE_OK) {
        SetError(rc);
        NoteFailure(write);
        return false;
    }
    if (!s.stmt) return true; // an empty statement
    const int columns = sqlite3_column_count(s.stmt);
    if (into) {
        QString table;
        bool oneTable = true;
        for (int c = 0; c < columns; ++c) {
            into->names_ << QString::fromUtf8(sqlite3_column_name(s.stmt, c));
            const char* t = sqlite3_column_table_name(s.stmt, c);
            const QString name = t ? QString::fromUtf8(t) : QString();
            if (c == 0) table = name;
            // A column with no source table, such as count(*), or columns from two tables in a
            // join, leave table_ empty, and Update then refuses.
            if (name.isEmpty() || name != table) oneTable = false;
        }
        if (oneTable) into->table_ = table;
    }
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        // For a write, rows are stepped through but not read.
        if (!into) continue;
        QStringList row;
        row.reserve(columns);
        // A value the same as the one above it shares that one's text: the flags, and often the
        // dates, repeat down a list, and a long list then holds far fewer strings.
        const QStringList* above = into->rows_.isEmpty() ? nullptr : &into->rows_.constLast();
        for (int c = 0; c < columns; ++c) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
            // A NULL column gives empty text, the same as an empty string.
            const QUtf8StringView text(bytes, bytes ? sqlite3_column_bytes(s.stmt, c) : 0);
            if (above && QAnyStringView::equal((*above)[c], text))
                row.append((*above)[c]);
            else
                row.append(text.toString());
        }
        into->rows_.append(std::move(row));
    }
    // Anything other than SQLITE_DONE is an error, including SQLITE_BUSY once the busy handler
    // gives up.
    if (rc != SQLITE_DONE) {
        SetError(rc);
        NoteFailure(write);
        return false;
    }
    return true;
}

void Database::NoteFailure(bool write) {
    // Outside a transaction, nothing is recorded.
    if (transaction_ == TransactionState::None) return;
    const bool lost = transaction_ == TransactionState::Open && sqlite3_get_autocommit(db_);
    if (lost) transaction_ = TransactionState::Lost;
    // If autocommit is back on inside an Open transaction, the engine rolled it back, so the state
    // becomes Lost. Only a failed write or such a loss is kept as the first failure; a failed read
    // in a live transaction is not.
    if ((write || lost) && firstFailureCode_ == 0) {
        firstFailureCode_ = errorCode_;
        firstFailureMessage_ = errorMessage_;
    }
}

std::unique_ptr<RecordSet> Database::SQLSelect(const QString& sql, const QVariantList& params) {
    std::unique_ptr<RecordSet> rs(new RecordSet(*this));
    // A failed query returns null, and the error stays on the connection.
    if (!Run(sql, params, rs.get())) return nullptr;
    return rs;
}

bool Database::SQLExecute(const QString& sql, const QVariantList& params) {
    return Run(sql, params, nullptr);
}

bool Database::InsertRecord(const QString& table, const QList<QPair<QString, QString>>& record) {
    QStringList names, marks;
    QVariantList params;
    for (const auto& [name, value] : record) {
        names << QStringLiteral("\"%1\"").arg(name);
        marks << QStringLiteral("?");
        params << value;
    }
    // For example, {Name: x, Flag: 1} on table T gives INSERT INTO "T" ("Name","Flag") VALUES
    // (?,?), with both values bound as text.
    return SQLExecute(
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
        params);
}

void Database::Commit() {
    // Nothing is committed while InTransaction() holds, or when the engine has no transaction
    // open; in that case the error is only cleared.
    if (InTransaction() || (db_ && sqlite3_get_autocommit(db_))) {
        ClearError();
        return;
    }
    SQLExecute(QStringLiteral("COMMIT"));
}

void Database::Rollback() {
    transaction_ = TransactionState::None;
    // Already in autocommit means there is nothing to roll back.
    if (db_ && sqlite3_get_autocommit(db_)) {
        ClearError();
        return;
    }
    SQLExecute(QStringLiteral("ROLLBACK"));
}

bool Database::BeginTransaction() {
    firstFailureCode_ = 0;
    firstFailureMessage_.clear();
    // BEGIN IMMEDIATE takes the write lock at once, so waiting for a lock happens here and not at
    // the first write. The state becomes Open only when it succeeds.
    if (!SQLExecute(QStringLiteral("BEGIN IMMEDIATE"))) return false;
    transaction_ = TransactionState::Open;
    return true;
}

// With allOrNothing, any recorded failure rolls everything back. Without it, a transaction still
// Open is committed, while a Lost one commits nothing. A failed COMMIT is rolled back if the
// engine still holds the transaction. The result is true only when nothing failed. For example,
// with three inserts where the second fails and allOrNothing is false, the first and third are
// committed and the second's error is returned.
bool Database::EndTransaction(bool allOrNothing) {
    if (allOrNothing && firstFailureCode_ != 0) {
        Rollback();
        SetError(firstFailureCode_, firstFailureMessage_);
        return false;
    }
    const TransactionState state = transaction_;
    transaction_ = TransactionState::None;
    ClearError();
    if (state == TransactionState::Open && !SQLExecute(QStringLiteral("COMMIT"))) {
        const int code = errorCode_;
        const QString message = errorMessage_;
        if (!sqlite3_get_autocommit(db_)) SQLExecute(QStringLiteral("ROLLBACK"));
        if (firstFailureCode_ == 0) {
            firstFailureCode_ = code;
            firstFailureMessage_ = message;
        }
    }
    if (firstFailureCode_ == 0) {
        ClearError();
        return true;
    }
    SetError(firstFailureCode_, firstFailureMessage_);
    return false;
}
