#include "core/SettingsDatabase.h"

#include "core/Lifetime.h"
#include "core/Schema.h"
#include "platform/Folders.h"

#include <QDir>

#include <QFileInfo>
#include <QSet>
#include <future>
#include <thread>

namespace SettingsDatabase {

namespace {

// The engine's code for a database whose content is not what it should be.
constexpr int kDamaged = 11;

struct Early {
    std::shared_ptr<HeldFolder> settings; // held while the worker names the file through it
    QString file;
    std::future<Opened> opened;
    std::thread worker;
    ~Early() {
        if (worker.joinable()) worker.join();
    }
};
Early* gEarly = nullptr;

} // namespace

QString FileIn(const QString& settingsFolder) {
    return QDir(settingsFolder).absoluteFilePath(QLatin1String(kFileName));
}

Tables Inspect(Database& db) {
    auto names = db.SQLSelect(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
    if (!names) return Tables::Damaged;
    QSet<QString> present;
    for (; !names->AtEnd(); names->MoveNext())
        present.insert(names->Field(0).toLower());
    if (present.isEmpty()) return Tables::None;
    for (const Schema::Table& table : Schema::Tables()) {
        if (!present.contains(table.name.toLower())) {
            db.SetError(kDamaged, QStringLiteral("the settings database has no table %1").arg(table.name));
            return Tables::Damaged;
        }
        auto info = db.SQLSelect(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name));
        if (!info) return Tables::Damaged;
        QSet<QString> columns;
        for (; !info->AtEnd(); info->MoveNext())
            columns.insert(info->Field(QStringLiteral("name")).toLower());
        for (const QString& column : table.columns) {
            if (columns.contains(column.toLower())) continue;
            db.SetError(kDamaged, QStringLiteral("the table %1 of the settings database has no column %2")
                                      .arg(table.name, column));
            return Tables::Damaged;
        }
    }
    db.SetError(0, QString());
    return Tables::Complete;
}

Opened Open(const QString& file, const QByteArray& key) {
    Opened opened{std::make_unique<Database>(), Tables::Damaged};
    if (opened.db->Connect(file, key)) opened.tables = Inspect(*opened.db);
    return opened;
}

namespace {

// Reads every page of every table once, so that the engine holds them decrypted in its cache when the
// loaders read the tables on the GUI thread: the decryption and the file reads are done here,
// beside the building of the window. Nothing is kept but the engine's cache; a table that cannot be
// read is left for its loader to report.
void ReadAhead(Database& db) {
    for (const Schema::Table& table : Schema::Tables())
        db.SQLSelect(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name));
    db.SetError(0, QString());
}

} // namespace

void OpenEarly(const std::shared_ptr<HeldFolder>& settings, const QByteArray& key) {
    const QString file = settings->PathOf(QLatin1String(kFileName));
    if (gEarly || !Folders::Exists(settings->Descriptor(), kFileName)) return;
    auto* early = new Early{settings, file, {}, {}};
    std::promise<Opened> promise;
    early->opened = promise.get_future();
    // The connection is handed over as soon as it is ready; the thread ends on its own meanwhile
    // (ending it is not free: the crypto library tidies up after it) and is joined at the end.
    early->worker = std::thread(
        [file, key](std::promise<Opened> result) {
            Opened opened = Open(file, key);
            if (opened.tables == Tables::Complete) ReadAhead(*opened.db);
            result.set_value(std::move(opened));
        },
        std::move(promise));
    Lifetime::Keep(gEarly, early);
}

Opened TakeOrOpen(const QString& file, const QByteArray& key) {
    if (gEarly && gEarly->file == file && gEarly->opened.valid()) return gEarly->opened.get();
    return Open(file, key);
}

} // namespace SettingsDatabase
