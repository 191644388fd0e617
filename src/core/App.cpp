#include "core/App.h"

#include "core/BuildConfig.h"
#include "core/Lifetime.h"
#include "core/Preferences.h"
#include "core/Schema.h"
#include "core/SettingsDatabase.h"
#include "core/SettingsFolder.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/QuitState.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

namespace {
class App* gApp = nullptr;

// The engine's words for a write that the system refused ("unable to open database file", when it
// cannot make its journal beside the file) do not say why: the settings folder or the database file
// cannot be written, as the system tells now. Empty for any other error, or when both can be written.
QString WhyNotKept(const Database& db, const HeldFolder* settings) {
    if (!db.WriteRefused() || !settings) return {};
    // The folder first: the journal goes there, so a writable file alone does not help.
    if (const QString why = Folders::WhyUnwritable(settings->Descriptor(), {}); !why.isEmpty())
        return QStringLiteral("The settings folder %1 cannot be written (%2), so the change is not kept.")
            .arg(settings->Path(), why);
    if (const QString why = Folders::WhyUnwritable(settings->Descriptor(), SettingsDatabase::kFileName);
        !why.isEmpty())
        return QStringLiteral("The database file %1 cannot be written (%2), so the change is not kept.")
            .arg(SettingsDatabase::FileIn(settings->Path()), why);
    return {};
}
} // namespace

class App& App() {
    if (!gApp) Lifetime::Keep(gApp, new class App);
    return *gApp;
}

void App::Event_Close() {
    // Nothing is saved here: the main window writes the preferences when it closes, and shows a
    // message when it could not (the exit status then says so too).
    Quit(0);
}

void App::Event_NewDocument() {}

bool App::FileNew_Action() {
    Event_NewDocument();
    return false;
}

void App::Quit(int status) {
    QuitState::Begin();
    quitting_ = true;
    exitStatus_ = status;
    // Outside a running event loop (start-up failed before it began, or a test drives the program
    // without one) there is nothing to leave; Qt would otherwise keep the request and make every later
    // event loop of the process return at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(ExitStatus());
}

SafeFile::Item App::SettingsItem(const QString& name) const {
    return {settings ? settings->Descriptor() : -1, QFile::encodeName(name),
            QDir(dFdr).absoluteFilePath(name)};
}

bool App::Event_Open() {
    QGuiApplication::setQuitOnLastWindowClosed(true);
    AppTitle = QStringLiteral("Trevindo");
    MySound1 = hooks.loadChime ? hooks.loadChime() : nullptr;

    // The settings folder, reached and held (start-up did so already where it took the lock), and
    // nothing of another user's left at the names used in it.
    QString unusable;
    settings = SettingsFolder::Prepare(&unusable);
    if (!settings) {
        MessageBox::Show(QStringLiteral("%1 cannot start: %2.").arg(AppTitle, unusable));
        Quit(1);
        return false;
    }
    dFdr = settings->Path();
    // Each file is made sure of on its own, so one that the user deleted comes back empty.
    dFdr2 = QDir(dFdr).absoluteFilePath(QStringLiteral("Preferences.txt"));
    dFdr3 = QDir(dFdr).absoluteFilePath(QStringLiteral("More.txt"));
    for (const QByteArray& name : {QByteArrayLiteral("Preferences.txt"), QByteArrayLiteral("More.txt")})
        if (!Folders::Exists(settings->Descriptor(), name))
            Folders::CreatePrivateFile(settings->Descriptor(), name);
    RemoveUnfinishedWrites(*settings);

    const QString file = settings->PathOf(QLatin1String(SettingsDatabase::kFileName));
    if (Folders::Exists(settings->Descriptor(), SettingsDatabase::kFileName)) {
        // Opened and keyed meanwhile by start-up's worker when the file was there already.
        SettingsDatabase::Opened opened = SettingsDatabase::TakeOrOpen(file, BuildConfig::DatabaseKey());
        myDB2 = std::move(opened.db);
        if (!myDB2->IsConnected() || opened.tables == SettingsDatabase::Tables::Damaged) {
            // A file that lacks some of the tables or columns is left as it is, like one that does not
            // open: repairing it could lose what it still holds.
            DisplayDatabaseError2(false);
            Quit(1);
            return false;
        }
        // A file that opens but holds no table at all (left empty, or a first start cut short before
        // the tables were made) gets them now, once it is the user's alone: a start cut short by an
        // earlier version could leave it with the engine's own mode.
        if (opened.tables == SettingsDatabase::Tables::None) {
            Folders::MakePrivate(settings->Descriptor(), SettingsDatabase::kFileName);
            if (!CreateTables()) return false;
        }
    } else {
        myDB2 = std::make_unique<Database>();
        if (!CreateDatabaseFile2()) return false;
    }
    ReadSettings();
    return true;
}

bool App::CreateDatabaseFile2() {
    const QString file = settings->PathOf(QLatin1String(SettingsDatabase::kFileName));
    // The engine would make the file at the far end of a link that leads nowhere; it takes the link's place.
    Folders::RemoveDeadLink(settings->Descriptor(), SettingsDatabase::kFileName);
    bool created;
    {
        // The engine makes the file with a mode of its own; it is the user's alone from the start, so a
        // kill right after its creation leaves nothing that others may read.
        const SafeFile::PrivateCreation privately;
        created = myDB2->CreateDatabaseFile(file, BuildConfig::DatabaseKey());
    }
    if (!created) {
        MessageBox::Show(QStringLiteral("Database Error\n\nThere was an error when creating a database."));
        Quit(1);
        return false;
    }
    return CreateTables();
}

bool App::CreateTables() {
    // One transaction: an interruption or a failure leaves a file without tables, which the next start
    // fills, and never one with some tables or a table without its default row.
    bool created = myDB2->BeginTransaction();
    if (created) {
        for (const char* statement : Schema::kCreateStatements)
            myDB2->SQLExecute(QString::fromUtf8(statement));
        Create01();
        Create02();
        Create06();
        created = myDB2->EndTransaction(true);
    }
    if (!created) {
        MessageBox::Show(QStringLiteral("Database Error\n\nThere was an error when creating a database."));
        Quit(1);
    }
    return created;
}

void App::InsertDefaultRow(const QString& table, const QStringList& columns) {
    const ClockTexts now = Now();
    QList<QPair<QString, QString>> record;
    for (const QString& column : columns)
        record.append({column, QStringLiteral("0")});
    record.append({QStringLiteral("theDate"), now.date});
    record.append({QStringLiteral("theTime"), now.time});
    myDB2->InsertRecord(table, record);
}

void App::Create01() {
    InsertDefaultRow(QStringLiteral("System1"), Schema::System1Columns());
}
void App::Create02() {
    InsertDefaultRow(QStringLiteral("System2"), Schema::PairedColumns(u'c'));
}
void App::Create06() {
    InsertDefaultRow(QStringLiteral("myApps"), Schema::PairedColumns(u'f'));
}

void App::DisplayDatabaseError2(bool rollback) {
    QString message =
        QStringLiteral("Database Error: %1\n\n%2").arg(myDB2->ErrorCode()).arg(myDB2->ErrorMessage());
    if (const QString why = WhyNotKept(*myDB2, settings.get()); !why.isEmpty())
        message += QStringLiteral("\n\n") + why;
    MessageBox::Show(message);
    if (rollback) myDB2->Rollback();
}
