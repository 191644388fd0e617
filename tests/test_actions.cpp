// The script actions, the task runner, the auto-run thread and the System menus' quick actions, driven
// through the real program in this process. The bundle's Resources folder is a temporary one whose 49
// scripts and brightness tool are stub shell scripts, and a stub system opener stands first on PATH;
// each stub appends its name and argv to one log, which the tests read back as the sequence of what a
// run did to the system.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "actions/QuickActions.h"
#include "actions/ScriptActions.h"
#include "core/App.h"
#include "platform/DesktopServices.h"
#include "platform/ListBox.h"
#include "platform/ScriptRunner.h"
#include "platform/Shell.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>

using namespace TestKit;

namespace {

// The action table as the system's scripts are numbered, written out here on its own so that the
// program's table is checked against it.
const std::map<int, QString>& ScriptNames() {
    static const std::map<int, QString> names = {
        {168, "a21UnivAccessVoiceOver_on"},
        {169, "c01OutVolume"},
        {170, "c08InVolume"},
        {171, "c09AlertVolume"},
        {174, "a01RevealInvisible_a"},
        {175, "a01HideInvisible_b"},
        {176, "a02WinDoubleMin_on"},
        {177, "a02WinDoubleMin_off"},
        {178, "a03Trash_secure"},
        {179, "a04Trash"},
        {180, "a05TrashWarn_off"},
        {181, "a05TrashWarn_on"},
        {182, "a06SoftUpdate"},
        {183, "a07DockHide_on"},
        {184, "a07DockHide_off"},
        {185, "a08DockMagnify_on"},
        {186, "a08DockMagnify_off"},
        {187, "a09DockAnimate_on"},
        {188, "a09DockAnimate_off"},
        {189, "a10ScreenSaver"},
        {190, "a21UnivAccessVoiceOver_off"},
        {191, "a22UnivAccessZoom_on"},
        {192, "a22UnivAccessZoom_off"},
        {197, "a25MenuBarAnalogDig_on"},
        {198, "a25MenuBarAnalogDig_off"},
        {199, "a27MenuBarClock24Hr_on"},
        {200, "a27MenuBarClock24Hr_off"},
        {201, "a28MenuBarClockFlash_on"},
        {202, "a28MenuBarClockFlash_off"},
        {203, "a29MenuBarShowDay_on"},
        {204, "a29MenuBarShowDay_off"},
        {205, "a30MenuBarDisplaySecs_on"},
        {206, "a30MenuBarDisplaySecs_off"},
        {207, "c04DeskPict"},
        {208, "c05DeskPictFolder"},
        {209, "c06DockMagnifySize"},
        {210, "c07DockPosition1"},
        {211, "c07DockPosition2"},
        {212, "c07DockPosition3"},
        {219, "FLabeling"},
        {220, "FolderLabel"},
        {221, "LoginItem"},
        {222, "AccountsStartup"},
        {223, "LaunchSelf"},
        {224, "f01iTunesPlay"},
        {225, "f02iTunesVol"},
        {226, "a11VolumeMute_on"},
        {227, "a11VolumeMute_off"},
        {228, "f03iTunesEncoder"},
    };
    return names;
}

int ScriptNumber(const QString& name) {
    for (const auto& [number, n] : ScriptNames())
        if (n == name) return number;
    return 0;
}

// The twelve switch-off actions that every run performs when the System1 page is all unticked.
const QStringList kOffs = {
    "a22UnivAccessZoom_off",    "a25MenuBarAnalogDig_off", "a27MenuBarClock24Hr_off",
    "a28MenuBarClockFlash_off", "a29MenuBarShowDay_off",   "a30MenuBarDisplaySecs_off",
    "a02WinDoubleMin_off",      "a05TrashWarn_off",        "a07DockHide_off",
    "a08DockMagnify_off",       "a09DockAnimate_off",      "a11VolumeMute_off",
};

// A temporary home with a bundle Resources folder of stubs, whose path holds a blank, quotes and a
// command substitution that a shell would run, and a stub opener first on PATH.
class Bundle {
public:
    Bundle() {
        resources_ = home.Path("Bundle 'q' \"dq\" $(touch PWNED) x/Resources");
        QVERIFY(QDir().mkpath(resources_ + "/Scripts"));
        QVERIFY(QDir().mkpath(home.Path("bin")));
        for (const auto& [number, name] : ScriptNames())
            WriteStub(Script(number), QString::number(number));
        WriteStub(resources_ + "/MBR", "MBR");
        WriteStub(home.Path("bin/xdg-open"), "xdg-open");
        qputenv("TREVINDO_RESOURCES", resources_.toUtf8());
        path_ = qgetenv("PATH");
        qputenv("PATH", home.Path("bin").toUtf8() + ":" + path_);
        // No session bus: revealing falls back to opening the parent folder.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.Path("no-bus").toUtf8());
        cwd_ = QDir::currentPath();
        QDir::setCurrent(home.Path());
    }
    ~Bundle() {
        QDir::setCurrent(cwd_);
        qputenv("PATH", path_);
        qunsetenv("TREVINDO_RESOURCES");
    }

    QString Resources() const { return resources_; }
    QString Script(int number) const { return resources_ + "/Scripts/" + QString::number(number); }
    QString LogFile() const { return home.Path("log.txt"); }

    // A stub that logs its name and argv as one line (written at once, so that stubs running side by
    // side do not mix their lines), headed by its process id, then prints `output`.
    void WriteStub(const QString& file, const QString& name, const QByteArray& output = {}) const {
        WriteLoggingStub(file, name, LogFile(),
                         output.isEmpty()
                             ? QByteArray()
                             : "printf '%s' " + ShellQuoted(QString::fromUtf8(output)).toUtf8() + "\n");
    }

    // What the stubs logged, in the order in which they were started (process ids rise with every
    // start, and a detached opener gets its id before the call that starts it returns), each as its
    // name and arguments joined by "|"; scripts appear by their action's name.
    QStringList Log() const {
        QString text = QString::fromUtf8(home.ReadFile(LogFile()));
        QList<QPair<qint64, QString>> lines;
        for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split('\t');
            const qint64 pid = fields.takeFirst().toLongLong();
            bool number = false;
            const int n = fields[0].toInt(&number);
            if (number) fields[0] = ScriptNames().at(n);
            lines.append({pid, fields.join('|')});
        }
        // Process ids wrap at the system's maximum; a log that spans the wrap puts the low ids last.
        static const qint64 pidMax = [] {
            QFile file("/proc/sys/kernel/pid_max");
            const qint64 max = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
            return max > 0 ? max : qint64(1) << 22;
        }();
        qint64 low = LLONG_MAX, high = 0;
        for (const auto& l : lines) {
            low = std::min(low, l.first);
            high = std::max(high, l.first);
        }
        const bool wrapped = high - low > pidMax / 2;
        const auto key = [wrapped](qint64 pid) { return wrapped && pid < pidMax / 2 ? pid + pidMax : pid; };
        std::stable_sort(lines.begin(), lines.end(),
                         [&key](const auto& a, const auto& b) { return key(a.first) < key(b.first); });
        QStringList out;
        for (const auto& l : lines)
            out << l.second;
        return out;
    }
    // Waits for the detached openers' lines (for as long as a busy machine may hold them up), then for
    // any that should not come.
    QStringList LogOf(int lines) const {
        QElapsedTimer waited;
        waited.start();
        while (Log().size() < lines && waited.elapsed() < kWaitMs)
            QTest::qWait(10);
        QTest::qWait(100);
        return Log();
    }
    void ClearLog() const { QFile::remove(LogFile()); }
    bool Injected() const { return QFile::exists(home.Path("PWNED")); }

    Home home;

private:
    QString resources_;
    QByteArray path_;
    QString cwd_;
};

void InsertRow(const Home& home, const QString& table, const QList<QPair<QString, QString>>& record) {
    auto db = OpenDatabase(home);
    QVERIFY(db);
    QVERIFY2(db->InsertRecord(table, record), qPrintable(db->ErrorMessage()));
}

// A list row as the lists' own inserts make it: name, path or address, tick, and the label index.
void AddListRow(const Home& home, QChar list, const QString& address, bool ticked,
                const QString& color = {}) {
    const QString p(list);
    const QString table = list == 'f'   ? "xFolders"
                          : list == 'a' ? "xApps"
                          : list == 'l' ? "xLabels"
                                        : "xURLs";
    QList<QPair<QString, QString>> record = {{p + "Name", QFileInfo(address).fileName()},
                                             {p + "Address", address},
                                             {p + "Enable", ticked ? "1" : "0"},
                                             {"theDate", "1/2/24"},
                                             {"theTime", "10:00:00"}};
    if (list == 'l') record.append({"lColor", color});
    InsertRow(home, table, record);
}

void MakeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A short but proper WAV file.
void MakeChime(const QString& path) {
    QByteArray data(800, '\0');
    QByteArray wav = "RIFF";
    auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&wav](quint16 v) {
        wav += char(v & 0xff);
        wav += char(v >> 8);
    };
    u32(36 + quint32(data.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    wav += data;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(wav);
}

// Everything a quick action must leave alone: the pages' controls and the busy flag.
QStringList PageState() {
    class Window1& w = Window1();
    QStringList state;
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
        state << box->objectName() + "=" + QString::number(box->isChecked());
    for (QSlider* slider : w.findChildren<QSlider*>())
        state << slider->objectName() + "=" + QString::number(slider->value());
    for (QLineEdit* field : w.findChildren<QLineEdit*>())
        state << field->objectName() + "=" + field->text();
    for (QRadioButton* radio : w.RadioButtonC07)
        state << "radio=" + QString::number(radio->isChecked());
    state << "popup=" + QString::number(w.PopupMenuF03->currentIndex());
    return state;
}

QList<bool> ListsEnabled() {
    class Window1& w = Window1();
    return {w.ListboxB1->isEnabled(), w.ListboxD1->isEnabled(), w.ListboxE1->isEnabled(),
            w.ListboxG1->isEnabled()};
}

// A window of the program that is not built yet, standing in by its name: it clears its open flag
// when it closes, as the real one's Close handler does, and notes the order of closing.
class StandInWindow : public QWidget {
public:
    StandInWindow(const QString& name, QLineEdit* flag, QStringList* closed) : flag_(flag), closed_(closed) {
        setObjectName(name);
        flag_->setText("1");
        show();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        flag_->setText("0");
        *closed_ << objectName();
        QWidget::closeEvent(event);
    }

private:
    QLineEdit* flag_;
    QStringList* closed_;
};

using PageSetup = std::function<void(class Window1&, const Bundle&)>;

QtMessageHandler gNextHandler = nullptr;

// Besides the warnings that every test filters: the offscreen platform cannot raise a window, and a
// machine without a sound server says so when the chime is loaded.
void FilterMoreWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        (message.contains("does not support raise()") || message.contains("PulseAudioService")))
        return;
    gNextHandler(type, context, message);
}

} // namespace

// A file manager on the session bus, which notes the items it was asked to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList items;

public slots:
    Q_SCRIPTABLE void ShowItems(const QStringList& uris, const QString& startupId) {
        Q_UNUSED(startupId);
        items << uris;
    }
};

Q_DECLARE_METATYPE(PageSetup)

class TestActions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        FilterPlatformWarnings();
        gNextHandler = qInstallMessageHandler(FilterMoreWarnings);
    }
    void cleanup() { Quit(); }

    // ---- Script actions ----

    void actionTable() {
        QCOMPARE(ScriptActions::Table().size(), 49);
        std::map<int, QString> table;
        for (const ScriptAction& action : ScriptActions::Table()) {
            QVERIFY2(!table.count(action.number), action.name);
            table[action.number] = QString::fromLatin1(action.name);
            QCOMPARE(action.returnsText, action.number == ScriptNumber("FolderLabel") ||
                                             action.number == ScriptNumber("LoginItem"));
            QCOMPARE(ScriptActions::Find(action.name), &action);
        }
        QCOMPARE(table, ScriptNames());
        QVERIFY(!ScriptActions::Find("a07DockHide"));
    }

    void actionArguments_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ActionArguments>("arguments");
        QTest::addColumn<QString>("logged");
        for (const auto& [number, name] : ScriptNames())
            if (name != "LaunchSelf") QTest::newRow(qPrintable(name)) << name << ActionArguments{} << name;
        QTest::newRow("text 100") << "c01OutVolume" << ActionArguments{QString("100")} << "c01OutVolume|100";
        QTest::newRow("integer 100") << "c01OutVolume" << ActionArguments{int32_t(100)} << "c01OutVolume|100";
        // A text goes exactly as it is; an integer as its plain decimal digits.
        QTest::newRow("text 007") << "c08InVolume" << ActionArguments{QString(" 007")} << "c08InVolume| 007";
        QTest::newRow("integer 7") << "c08InVolume" << ActionArguments{int32_t(7)} << "c08InVolume|7";
        QTest::newRow("integer -20000")
            << "c09AlertVolume" << ActionArguments{int32_t(-20000)} << "c09AlertVolume|-20000";
        QTest::newRow("FLabeling path then index")
            << "FLabeling" << ActionArguments{QString("/a b/'c' $(x)"), QString("4")}
            << "FLabeling|/a b/'c' $(x)|4";
        QTest::newRow("empty text is one argument")
            << "f02iTunesVol" << ActionArguments{QString()} << "f02iTunesVol|";
        QTest::newRow("mixed kinds in order")
            << "c06DockMagnifySize" << ActionArguments{QString("0.3"), int32_t(2), QString("x")}
            << "c06DockMagnifySize|0.3|2|x";
    }
    void actionArguments() {
        QFETCH(QString, action);
        QFETCH(ActionArguments, arguments);
        QFETCH(QString, logged);
        Bundle bundle;
        QCOMPARE(ScriptActions::Run(action, arguments), QString());
        QCOMPARE(bundle.Log(), QStringList{logged});
        QVERIFY(!bundle.Injected());
    }

    void textResults_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<ActionArguments>("arguments");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("result");
        QTest::newRow("login items") << "LoginItem" << ActionArguments{} << QByteArray("{Mail, Text Edit}\n")
                                     << "{Mail, Text Edit}";
        QTest::newRow("label index") << "FolderLabel" << ActionArguments{QString("/x")} << QByteArray("4\n")
                                     << "4";
        QTest::newRow("one line end only")
            << "FolderLabel" << ActionArguments{QString("/x")} << QByteArray("4\n\n") << "4\n";
        QTest::newRow("CR LF") << "LoginItem" << ActionArguments{} << QByteArray("a,b\r\n") << "a,b";
        QTest::newRow("no line end") << "FolderLabel" << ActionArguments{QString("/x")} << QByteArray("7")
                                     << "7";
        QTest::newRow("nothing") << "LoginItem" << ActionArguments{} << QByteArray() << "";
        QTest::newRow("not a digit") << "FolderLabel" << ActionArguments{QString("/x")}
                                     << QByteArray("missing value\n") << "missing value";
    }
    void textResults() {
        QFETCH(QString, action);
        QFETCH(ActionArguments, arguments);
        QFETCH(QByteArray, output);
        QFETCH(QString, result);
        Bundle bundle;
        const int number = ScriptNumber(action);
        bundle.WriteStub(bundle.Script(number), QString::number(number), output);
        QCOMPARE(ScriptActions::Run(action, arguments), result);
        QCOMPARE(bundle.Log().size(), 1);
        QCOMPARE(bundle.Log()[0].section('|', 0, 0), action);
    }

    void missingAndBrokenScripts() {
        Bundle bundle;
        QFile::remove(bundle.Script(ScriptNumber("LoginItem")));
        QFile::remove(bundle.Script(ScriptNumber("c01OutVolume")));
        QCOMPARE(Actions::LoginItem(), QString());
        Actions::c01OutVolume({QString("50")});
        QCOMPARE(bundle.Log(), QStringList());
        Actions::c08InVolume({QString("50")}); // the others are still there
        QCOMPARE(bundle.Log(), QStringList{"c08InVolume|50"});
        bundle.ClearLog();

        // A folder where a script should be is no script either.
        QVERIFY(QDir().mkdir(bundle.Script(ScriptNumber("c01OutVolume"))));
        Actions::c01OutVolume({QString("50")});
        QCOMPARE(bundle.Log(), QStringList());

        // A script that is there but cannot be started is an error, not a silent nothing.
        QFile::setPermissions(bundle.Script(ScriptNumber("a04Trash")), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY_THROWS_EXCEPTION(ProgramError, Actions::a04Trash());
        QVERIFY_THROWS_EXCEPTION(ProgramError, Actions::a04Trash({QString("x")}));

        // No Scripts folder at all, as in a bundle built without its scripts: every action does nothing.
        QVERIFY(QDir(bundle.Resources() + "/Scripts").removeRecursively());
        Actions::a04Trash();
        QCOMPARE(Actions::FolderLabel({QString("/x")}), QString());
        QCOMPARE(bundle.Log(), QStringList());
    }

    void revealThroughFileManager() {
        // The reveal asks a file manager on the session bus first; a private bus stands in for the
        // desktop's own.
        Bundle bundle;
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) QSKIP("no dbus-daemon on this machine");
        const QString config = bundle.home.Path("bus.conf");
        {
            QFile file(config);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<busconfig><type>session</type><listen>unix:dir=" + bundle.home.Path().toUtf8() +
                       "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>");
        }
        QProcess daemon;
        daemon.start("dbus-daemon",
                     {"--config-file=" + config, "--print-address", "--nofork", "--nopidfile"});
        QVERIFY(daemon.waitForReadyRead(kWaitMs));
        const QByteArray address = daemon.readLine().trimmed();
        auto stop = qScopeGuard([&daemon] {
            daemon.kill();
            daemon.waitForFinished();
        });

        // The file manager, on a connection of its own.
        QDBusConnection fileManager = QDBusConnection::connectToBus(QString::fromUtf8(address), "fm");
        QVERIFY(fileManager.isConnected());
        FileManagerStandIn shown;
        QVERIFY(fileManager.registerObject("/org/freedesktop/FileManager1", &shown,
                                           QDBusConnection::ExportScriptableSlots));
        QVERIFY(fileManager.registerService("org.freedesktop.FileManager1"));

        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // The program's own session connection is made on its first use, from this address.
        // Each item goes out as a URI of ASCII alone, every other byte percent-encoded, which reads
        // back as the item's path.
        static const QRegularExpression uriText(
            QStringLiteral("^file://(/([A-Za-z0-9._~!$&'()*+,;=:@-]|%[0-9A-F]{2})+)+$"));
        const QStringList names = {"A Folder/an item.txt",
                                   "Ölbild für Zoë/日本 ñ.txt",
                                   "#1 #tag.txt",
                                   "100% done %41.txt",
                                   "what?.txt",
                                   "[draft] a&b.txt"};
        QString item;
        for (const QString& name : names) {
            item = bundle.home.Path(name);
            MakeFile(item);
            shown.items.clear();
            DesktopServices::Reveal(item);
            QTRY_COMPARE_WITH_TIMEOUT(shown.items.size(), 1, kWaitMs);
            const QString uri = shown.items.first();
            QVERIFY2(uriText.match(uri).hasMatch(), qPrintable(uri));
            QCOMPARE(QString::fromUtf8(QByteArray::fromPercentEncoding(uri.mid(7).toLatin1())), item);
        }
        QTest::qWait(200);
        QCOMPARE(bundle.Log(), QStringList()); // nothing opened besides

        // No file manager answering: the folder opens instead.
        fileManager.unregisterService("org.freedesktop.FileManager1");
        DesktopServices::Reveal(item);
        QCOMPARE(bundle.LogOf(1), QStringList{"xdg-open|" + QFileInfo(item).absolutePath()});
        QDBusConnection::disconnectFromBus("fm");
    }

    void desktopServices() {
        Bundle bundle;
        const QString item = bundle.home.Path("Some Folder/it's a file $(x).txt");
        MakeFile(item);
        DesktopServices::OpenUrl("http://example.invalid/a b?q='1'&r=$(x)");
        DesktopServices::Launch(item);
        DesktopServices::Reveal(item); // no session bus: its folder opens
        QCOMPARE(bundle.LogOf(3),
                 (QStringList{"xdg-open|http://example.invalid/a b?q='1'&r=$(x)", "xdg-open|" + item,
                              "xdg-open|" + bundle.home.Path("Some Folder")}));
        QVERIFY(!bundle.Injected());
    }

    // ---- The task runner ----

    void emptyRun() {
        Bundle bundle;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QCOMPARE(w.ProgressField1->text(), QString());
        // The main window minimised and another in front, so that the run's last step can be seen
        // bringing the program's back.
        w.showMinimized();
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);

        w.RunButton1->click();
        QCOMPARE(bundle.Log(), kOffs);
        QCOMPARE(w.ProgressField1->text(), QString("0"));
        QCOMPARE(ListsEnabled(), QList<bool>({true, true, true, true}));
        // The program comes to the front; no second instance is started.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&w));
        QVERIFY(!w.isMinimized());
        QVERIFY(!bundle.Log().contains("LaunchSelf"));

        // Runs one after another are each whole.
        bundle.ClearLog();
        w.FileRun_Action();
        QCOMPARE(bundle.Log(), kOffs);
    }

    void fullRun() {
        Bundle bundle;
        const Home& home = bundle.home;
        const QString file1 = home.Path("Docs/report one.txt");
        const QString gone = home.Path("Docs/gone.txt");
        const QString file2 = home.Path("Docs/unticked.txt");
        const QString folder = home.Path("Docs/Folder 'two'");
        const QString openFolder = home.Path("Open Me");
        const QString app = home.Path("Apps/Thing.app");
        const QString picture = home.Path("Pictures/sea side.png");
        const QString pictures = home.Path("Pictures");
        for (const QString& f : {file1, gone, file2, picture})
            MakeFile(f);
        for (const QString& d : {folder, openFolder, app})
            QDir().mkpath(d);
        const QString url = "http://example.invalid/a b?x=$(touch PWNED)";
        home.WritePreferences("\n\n\n\n\n\n\n\n\n1\n");
        QVERIFY(!Launch());
        Quit();
        AddListRow(home, 'u', url, true);
        AddListRow(home, 'u', "http://unticked.invalid", false);
        AddListRow(home, 'u', "", true);
        AddListRow(home, 'u', "www.no-scheme.invalid", true);
        AddListRow(home, 'l', file1, true, "4");
        AddListRow(home, 'l', gone, true, "2");
        AddListRow(home, 'l', file2, false, "3");
        AddListRow(home, 'l', folder, true, "7");
        AddListRow(home, 'l', "Docs/report one.txt", true, "1"); // not an absolute path
        AddListRow(home, 'f', openFolder, true);
        AddListRow(home, 'f', home.Path("No Such Folder"), true);
        AddListRow(home, 'f', folder, false);
        AddListRow(home, 'a', app, true);
        AddListRow(home, 'a', home.Path("Apps/Missing.app"), true);
        AddListRow(home, 'a', app, false);
        MakeChime(bundle.Resources() + "/KeenBell13.wav");

        QVERIFY(!Launch());
        QVERIFY(QFile::remove(gone)); // deleted after it was listed
        QCOMPARE(App().MyValue10, 1);
        QVERIFY(App().MySound1);
        class Window1& w = Window1();
        // Apps first: ticking them unticks "Hide invisible files".
        w.CheckBoxF01->setChecked(true);
        w.CheckBoxF02->setChecked(true);
        w.SliderF02->setValue(42);
        w.CheckBoxF03->setChecked(true);
        w.PopupMenuF03->setCurrentIndex(3);
        w.CheckBoxC01->setChecked(true);
        w.SliderC01->setValue(35);
        w.CheckBoxC08->setChecked(true);
        w.CheckBoxC09->setChecked(true);
        w.SliderC09->setValue(100);
        w.CheckBoxC02->setChecked(true);
        w.TextFieldC02->setText("7");
        w.CheckBoxC04->setChecked(true);
        w.TextFieldC04->setText(picture);
        w.CheckBoxC05->setChecked(true);
        w.TextFieldC05->setText(pictures);
        w.CheckBoxC06->setChecked(true); // also ticks "Magnify dock icons"
        w.TextFieldC06->setText("3");
        w.CheckBoxC07->setChecked(true);
        w.RadioButtonC07[2]->setChecked(true);
        w.CheckBoxA21->setChecked(true);
        w.CheckBoxA21a->setChecked(true);
        for (QCheckBox* box : {w.CheckBoxA22, w.CheckBoxA27, w.CheckBoxA29, w.CheckBoxA11, w.CheckBoxA01a,
                               w.CheckBoxA04, w.CheckBoxA07, w.CheckBoxA06, w.CheckBoxA10})
            box->setChecked(true);
        QVERIFY(w.CheckBoxA08->isChecked());
        const QByteArray database = home.ReadFile(home.DatabaseFile());

        w.RunButton1->click();
        const QStringList expected = {
            "xdg-open|" + url,
            "xdg-open|www.no-scheme.invalid",
            "f01iTunesPlay",
            "f02iTunesVol|42",
            "f03iTunesEncoder|Lossless Encoder",
            "FLabeling|" + file1 + "|4",
            "FLabeling|" + folder + "|7",
            "xdg-open|" + openFolder,
            "xdg-open|" + app,
            "c01OutVolume|35",
            "c08InVolume|0",
            "c09AlertVolume|100",
            "MBR|-v|0.7",
            "c04DeskPict|" + picture,
            "c05DeskPictFolder|" + pictures,
            "c06DockMagnifySize|0.3",
            "c07DockPosition3",
            "a21UnivAccessVoiceOver_on",
            "a22UnivAccessZoom_on",
            "a25MenuBarAnalogDig_off",
            "a27MenuBarClock24Hr_on",
            "a28MenuBarClockFlash_off",
            "a29MenuBarShowDay_on",
            "a30MenuBarDisplaySecs_off",
            "a01RevealInvisible_a",
            "a02WinDoubleMin_off",
            "a04Trash",
            "a05TrashWarn_off",
            "a07DockHide_on",
            "a08DockMagnify_on",
            "a09DockAnimate_off",
            "a06SoftUpdate",
            "a10ScreenSaver",
            "a11VolumeMute_on",
        };
        QCOMPARE(bundle.LogOf(expected.size()), expected);
        QCOMPARE(w.ProgressField1->text(), QString("0"));
        QCOMPARE(ListsEnabled(), QList<bool>({true, true, true, true}));
        QVERIFY(!bundle.Injected());
        // A run neither reads nor writes the settings database.
        QCOMPARE(home.ReadFile(home.DatabaseFile()), database);
        QCOMPARE(ReadColumn(home, "System1", "a22"), QString("0"));
    }

    void runEdgeCases_data() {
        QTest::addColumn<PageSetup>("setup");
        QTest::addColumn<QStringList>("expected");
        using W = class Window1;
        const auto with = [](QStringList before, QStringList system1 = kOffs) { return before + system1; };
        const auto replaced = [](const QString& off, const QString& on) {
            QStringList s = kOffs;
            s[s.indexOf(off)] = on;
            return s;
        };

        QTest::newRow("VoiceOver managed and off")
            << PageSetup([](W& w, const Bundle&) { w.CheckBoxA21->setChecked(true); })
            << with({}, QStringList{"a21UnivAccessVoiceOver_off"} + kOffs);
        QTest::newRow("VoiceOver managed and on") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxA21->setChecked(true);
            w.CheckBoxA21a->setChecked(true);
        }) << with({}, QStringList{"a21UnivAccessVoiceOver_on"} + kOffs);
        QTest::newRow("VoiceOver not managed") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxA21->setChecked(true);
            w.CheckBoxA21a->setChecked(true);
            w.CheckBoxA21->setChecked(false);
        }) << kOffs;
        QTest::newRow("Dock position, no side chosen") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC07->setChecked(true);
            // The stored row's "0" chose Left when the page loaded; a fresh page has no side chosen.
            QButtonGroup* group = w.RadioButtonC07[0]->group();
            group->setExclusive(false);
            for (QRadioButton* radio : w.RadioButtonC07)
                radio->setChecked(false);
            group->setExclusive(true);
        }) << kOffs;
        QTest::newRow("Dock position left") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC07->setChecked(true);
            w.RadioButtonC07[0]->setChecked(true);
        }) << with({"c07DockPosition1"});
        QTest::newRow("Dock position bottom") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC07->setChecked(true);
            w.RadioButtonC07[1]->setChecked(true);
        }) << with({"c07DockPosition2"});
        QTest::newRow("Dock side chosen, box unticked")
            << PageSetup([](W& w, const Bundle&) { w.RadioButtonC07[1]->setChecked(true); }) << kOffs;
        for (const auto& [field, level] : std::initializer_list<std::pair<QString, QString>>{
                 {"10", "1"}, {"5", "0.5"}, {"0", "0"}, {"1", "0.1"}, {"9", "0.9"}, {"", "0"}}) {
            QTest::newRow(qPrintable("brightness field '" + field + "'"))
                << PageSetup([field](W& w, const Bundle&) {
                       w.CheckBoxC02->setChecked(true);
                       w.TextFieldC02->setText(field);
                   })
                << with({"MBR|-v|" + level});
        }
        QTest::newRow("brightness tool missing") << PageSetup([](W& w, const Bundle& b) {
            QFile::remove(b.Resources() + "/MBR");
            w.CheckBoxC02->setChecked(true);
            w.TextFieldC02->setText("5");
        }) << kOffs;
        QTest::newRow("magnification 3, magnify off") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC06->setChecked(true);
            w.TextFieldC06->setText("3");
            w.CheckBoxA08->setChecked(false);
        }) << with({"c06DockMagnifySize|0.3"});
        QTest::newRow("magnification 10, magnify on") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC06->setChecked(true);
            w.TextFieldC06->setText("10");
        }) << with({"c06DockMagnifySize|1"}, replaced("a08DockMagnify_off", "a08DockMagnify_on"));
        QTest::newRow("volume from the slider, not its field") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxC01->setChecked(true);
            w.SliderC01->setValue(35);
            const QSignalBlocker quiet(w.TextFieldC01);
            w.TextFieldC01->setText("80");
        }) << with({"c01OutVolume|35"});
        for (const auto& [code, name] :
             std::initializer_list<std::pair<QString, QString>>{{"1", "AAC Encoder"},
                                                                {"2", "AIFF Encoder"},
                                                                {"3", "Lossless Encoder"},
                                                                {"4", "MP3 Encoder"},
                                                                {"5", "WAV Encoder"}}) {
            QTest::newRow(qPrintable("encoder " + code)) << PageSetup([code](W& w, const Bundle&) {
                w.CheckBoxF03->setChecked(true);
                w.PopupMenuF03->setCurrentIndex(code.toInt());
            }) << with({"f03iTunesEncoder|" + name});
        }
        for (const QString code : {"0", "", "6", " 3"}) {
            QTest::newRow(qPrintable("encoder code '" + code + "'"))
                << PageSetup([code](W& w, const Bundle&) {
                       w.CheckBoxF03->setChecked(true);
                       w.TextFieldF03->setText(code);
                   })
                << kOffs;
        }
        QTest::newRow("encoder chosen, box unticked")
            << PageSetup([](W& w, const Bundle&) { w.PopupMenuF03->setCurrentIndex(2); }) << kOffs;
        QTest::newRow("empty iTunes volume passed on") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxF02->setChecked(true);
            w.TextFieldF02->setText("");
        }) << with({"f02iTunesVol|"});
        QTest::newRow("desktop picture missing or empty") << PageSetup([](W& w, const Bundle& b) {
            w.CheckBoxC04->setChecked(true);
            w.TextFieldC04->setText(b.home.Path("no picture.png"));
            w.CheckBoxC05->setChecked(true);
        }) << kOffs;
        QTest::newRow("desktop picture, box unticked")
            << PageSetup([](W& w, const Bundle& b) { w.TextFieldC04->setText(b.home.Path("Desktop")); })
            << kOffs;
        QTest::newRow("one-shots of System1") << PageSetup([](W& w, const Bundle&) {
            w.CheckBoxA01b->setChecked(true);
            w.CheckBoxA03->setChecked(true);
        }) << QStringList{"a22UnivAccessZoom_off",    "a25MenuBarAnalogDig_off", "a27MenuBarClock24Hr_off",
                          "a28MenuBarClockFlash_off", "a29MenuBarShowDay_off",   "a30MenuBarDisplaySecs_off",
                          "a01HideInvisible_b",       "a02WinDoubleMin_off",     "a05TrashWarn_off",
                          "a07DockHide_off",          "a08DockMagnify_off",      "a09DockAnimate_off",
                          "a03Trash_secure",          "a11VolumeMute_off"};
        QTest::newRow("every System1 switch on") << PageSetup([](W& w, const Bundle&) {
            for (QCheckBox* box :
                 {w.CheckBoxA22, w.CheckBoxA25, w.CheckBoxA27, w.CheckBoxA28, w.CheckBoxA29, w.CheckBoxA30,
                  w.CheckBoxA02, w.CheckBoxA05, w.CheckBoxA07, w.CheckBoxA08, w.CheckBoxA09, w.CheckBoxA11})
                box->setChecked(true);
        }) << QStringList{"a22UnivAccessZoom_on",    "a25MenuBarAnalogDig_on", "a27MenuBarClock24Hr_on",
                          "a28MenuBarClockFlash_on", "a29MenuBarShowDay_on",   "a30MenuBarDisplaySecs_on",
                          "a02WinDoubleMin_on",      "a05TrashWarn_on",        "a07DockHide_on",
                          "a08DockMagnify_on",       "a09DockAnimate_on",      "a11VolumeMute_on"};
    }
    void runEdgeCases() {
        QFETCH(PageSetup, setup);
        QFETCH(QStringList, expected);
        Bundle bundle;
        QVERIFY(!Launch());
        setup(Window1(), bundle);
        Window1().RunButton1->click();
        QCOMPARE(bundle.Log(), expected);
    }

    void listRows_data() {
        QTest::addColumn<QChar>("list");
        QTest::addColumn<QString>("action"); // how a qualifying row shows in the log
        QTest::newRow("URLs") << QChar('u') << "xdg-open";
        QTest::newRow("Labels") << QChar('l') << "FLabeling";
        QTest::newRow("Open") << QChar('f') << "xdg-open";
        QTest::newRow("Launch") << QChar('a') << "xdg-open";
    }
    void listRows() {
        // Only ticked rows are acted on; a ticked item deleted since it was listed is skipped and the
        // rows after it still done; the URLs list takes any text, the others only existing items.
        QFETCH(QChar, list);
        QFETCH(QString, action);
        Bundle bundle;
        const Home& home = bundle.home;
        QStringList items;
        for (const char* name : {"one", "two", "three", "four", "five"}) {
            items << home.Path(QString("Items/") + name);
            QDir().mkpath(items.last());
        }
        QVERIFY(!Launch());
        Quit();
        const bool ticks[] = {true, false, true, true, false};
        for (int i = 0; i < items.size(); ++i)
            AddListRow(home, list, items[i], ticks[i], QString::number(i));
        QVERIFY(!Launch());
        QVERIFY(QDir(items[2]).removeRecursively());

        Window1().RunButton1->click();
        QStringList done;
        for (int i : {0, 2, 3}) {
            if (i == 2 && list != 'u') continue;
            done << action + "|" + items[i] + (list == 'l' ? "|" + QString::number(i) : QString());
        }
        QCOMPARE(bundle.LogOf(done.size() + kOffs.size()), done + kOffs);
    }

    void failurePartWay() {
        // A script that is there but cannot be started stops the run where it stands; the window is
        // left usable and the user is told.
        Bundle bundle;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QFile::setPermissions(bundle.Script(ScriptNumber("a27MenuBarClock24Hr_off")),
                              QFile::ReadOwner | QFile::WriteOwner);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        Dialogs dialogs;
        w.RunButton1->click();
        QCOMPARE(bundle.Log(), QStringList({"a22UnivAccessZoom_off", "a25MenuBarAnalogDig_off"}));
        QCOMPARE(dialogs.shown.size(), 1);
        const QString message = dialogs.shown[0].message;
        QVERIFY2(message.startsWith("An error occured\n\nThe run stopped before its end: "),
                 qPrintable(message));
        QVERIFY2(message.contains(bundle.Script(200)), qPrintable(message));
        QCOMPARE(w.ProgressField1->text(), QString("0"));
        QCOMPARE(ListsEnabled(), QList<bool>({true, true, true, true}));
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), &other); // the last step did not come

        // Mended, the next run is whole again.
        QFile::setPermissions(bundle.Script(200), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        bundle.ClearLog();
        w.RunButton1->click();
        QCOMPARE(bundle.Log(), kOffs);
        QCOMPARE(dialogs.shown.size(), 1);
    }

    void chimeMissing() {
        // "Sound a chime when done" on, but no chime in the bundle: the run ends as usual.
        Bundle bundle;
        bundle.home.WritePreferences("\n\n\n\n\n\n\n\n\n1\n");
        Dialogs dialogs;
        QVERIFY(!Launch());
        QCOMPARE(App().MyValue10, 1);
        QVERIFY(!App().MySound1);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        Window1().RunButton1->click();
        QCOMPARE(bundle.Log(), kOffs);
        QCOMPARE(Window1().ProgressField1->text(), QString("0"));
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&Window1()));
        QVERIFY(dialogs.shown.isEmpty());
    }

    void missingModulesLeaveTheirFeaturesOut() {
        // A bundle without its modules: the chime, the update check and the bus call are left out, and
        // nothing else changes; the reveal opens the item's folder as it does without a bus.
        Bundle bundle;
        QTemporaryDir noModules;
        qputenv("TREVINDO_MODULES", noModules.path().toUtf8());
        auto restore = qScopeGuard([] { qputenv("TREVINDO_MODULES", TREVINDO_BUILD_MODULES); });
        bundle.home.WritePreferences("\n\n1\n\n\n\n\n\n\n1\n"); // check for updates, sound the chime
        MakeChime(bundle.Resources() + "/KeenBell13.wav");
        LoopbackServer server(200, "9.9.9");
        qputenv("TREVINDO_UPDATE_URL", server.Url().toUtf8());
        Dialogs dialogs;
        QVERIFY(!Launch());
        QVERIFY(App().MySound1); // the chime is there; only its player is missing
        Window1().RunButton1->click();
        QCOMPARE(bundle.Log(), kOffs);
        bundle.ClearLog();
        const QString item = bundle.home.Path("A Folder/an item.txt");
        MakeFile(item);
        DesktopServices::Reveal(item);
        QCOMPARE(bundle.LogOf(1), QStringList{"xdg-open|" + bundle.home.Path("A Folder")});
        QTest::qWait(300);
        QCOMPARE(server.Requests(), 0);
        QVERIFY(dialogs.shown.isEmpty());
    }

    void pushDuringRun() {
        // A push while the busy flag says a run is in progress starts nothing.
        Bundle bundle;
        QVERIFY(!Launch());
        Window1().ProgressField1->setText("1");
        Window1().RunButton1->click();
        Window1().FileRun_Action();
        QCOMPARE(bundle.Log(), QStringList());
        QCOMPARE(Window1().ProgressField1->text(), QString("1"));
    }

    // ---- The auto-run thread ----

    void autoRun() {
        // Auto run on; every other window of the program open: the Preferences window in the main
        // window's place, the About window and both editors. After six seconds in which the program
        // works on, they are out of the way, the main window is back, and one run follows, during
        // which the interface takes its turn after every list row.
        Bundle bundle;
        const Home& home = bundle.home;
        QVERIFY(!Launch());
        QVERIFY(!Window1().ThreadA1->IsRunning()); // auto run is off in a first launch's preferences
        Quit();
        AddListRow(home, 'u', "http://one.invalid", true);
        AddListRow(home, 'u', "http://two.invalid", true);
        AddListRow(home, 'u', "http://three.invalid", false);
        SetColumns(home, "System1", {{"a07", "1"}});
        home.WritePreferences("\n\n\n\n\n\n\n\n1\n");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!Launch());
        class Window1& w = Window1();
        class WindowP& p = WindowP();
        QCOMPARE(w.ThreadA1->CurrentState(), AutoRunThread::State::Sleeping);
        QCOMPARE(w.WinFieldP->text(), QString("1"));

        QStringList closed;
        StandInWindow about("AboutWindow", w.WinFieldA, &closed);
        StandInWindow urlEditor("Window1b", w.WinField1b, &closed);
        StandInWindow labelEditor("Window1a", w.WinField1a, &closed);
        w.hide(); // as the Preferences button does
        p.show();

        // What the run lets through at its first switch point: a second push, and a quick action.
        qint64 started = -1;
        QStringList duringRun;
        connect(w.ProgressField1, &QLineEdit::textChanged, this, [&](const QString& text) {
            if (text != "1" || started >= 0) return;
            started = clock.elapsed();
            QTimer::singleShot(0, this, [&] {
                duringRun << "busy=" + w.ProgressField1->text()
                          << "lists=" + QString::number(ListsEnabled().count(true))
                          << "thread's run=" + QString::number(w.ThreadA1->IsPushing());
                w.RunButton1->click();
                duringRun << "quick action=" + QString::number(w.HandleMenuItem("SystemA5_bot"));
            });
        });

        // The sleeps keep the program responsive: the pages are loaded and nothing ran yet.
        QTest::qWait(1500);
        QVERIFY(w.CheckBoxA07->isChecked());
        QCOMPARE(w.ListboxG1->ListCount(), 3);
        QCOMPARE(bundle.Log(), QStringList());
        QCOMPARE(closed, QStringList());
        QCOMPARE(w.ThreadA1->CurrentState(), AutoRunThread::State::Sleeping);

        QTRY_COMPARE_WITH_TIMEOUT(w.ThreadA1->CurrentState(), AutoRunThread::State::Ended, 60000);
        QVERIFY2(started >= 5500, qPrintable(QString::number(started)));
        QCOMPARE(closed, QStringList({"AboutWindow", "Window1a", "Window1b"}));
        QVERIFY(!p.isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(duringRun, QStringList({"busy=1", "lists=0", "thread's run=1", "quick action=1"}));
        QStringList system1 = kOffs;
        system1[system1.indexOf("a07DockHide_off")] = "a07DockHide_on";
        QCOMPARE(
            bundle.LogOf(3 + kOffs.size()),
            QStringList({"xdg-open|http://one.invalid", "c07DockPosition2", "xdg-open|http://two.invalid"}) +
                system1);
        QCOMPARE(w.ProgressField1->text(), QString("0"));
        QCOMPARE(w.ThreadA1->Starts(), 1);
        QVERIFY(!w.ThreadA1->IsRunning());
    }

    void autoRunLeavesClosedWindows() {
        // Flags that do not hold "1" leave their windows alone, whatever is on the screen: the
        // Preferences window closed once with its Close button and shown again stays shown.
        Bundle bundle;
        bundle.home.WritePreferences("\n\n\n\n\n\n\n\n1\n");
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QStringList closed;
        StandInWindow about("AboutWindow", w.WinFieldA, &closed);
        w.WinFieldA->setText("");
        StandInWindow editor("Window1a", w.WinField1a, &closed);
        w.WinField1a->setText("yes");
        w.WinFieldP->setText("0");
        w.hide();
        WindowP().show();

        QTRY_COMPARE_WITH_TIMEOUT(w.ThreadA1->CurrentState(), AutoRunThread::State::Ended, 60000);
        QCOMPARE(closed, QStringList());
        QVERIFY(about.isVisible() && editor.isVisible());
        QVERIFY(WindowP().isVisible());
        QVERIFY(!w.isVisible());
        QCOMPARE(bundle.Log(), kOffs);
    }

    // ---- Quick actions of the System1 and System2 menus ----

    void quickActions_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("logged");
        const std::pair<const char*, const char*> system1[] = {
            {"System00Invisible1", "a01RevealInvisible_a"},
            {"System00Invisible0", "a01HideInvisible_b"},
            {"System01MinWin1", "a02WinDoubleMin_on"},
            {"System01MinWin0", "a02WinDoubleMin_off"},
            {"System02ClearTrash1", "a04Trash"},
            {"System03SecureTrash1", "a03Trash_secure"},
            {"System04RunUpdate1", "a06SoftUpdate"},
            {"System05AutoHide1", "a07DockHide_on"},
            {"System05AutoHide0", "a07DockHide_off"},
            {"System06MagDock1", "a08DockMagnify_on"},
            {"System06MagDock0", "a08DockMagnify_off"},
            {"System07AnimDock1", "a09DockAnimate_on"},
            {"System07AnimDock0", "a09DockAnimate_off"},
            {"System08ScrSaver1", "a10ScreenSaver"},
            {"System09UAVoiceOver1", "a21UnivAccessVoiceOver_on"},
            {"System09UAVoiceOver0", "a21UnivAccessVoiceOver_off"},
            {"System10UAZoom1", "a22UnivAccessZoom_on"},
            {"System10UAZoom0", "a22UnivAccessZoom_off"},
            {"System11DigitClock1", "a25MenuBarAnalogDig_on"},
            {"System11DigitClock0", "a25MenuBarAnalogDig_off"},
            {"System1224Hour1", "a27MenuBarClock24Hr_on"},
            {"System1224Hour0", "a27MenuBarClock24Hr_off"},
            {"System13FlashSep1", "a28MenuBarClockFlash_on"},
            {"System13FlashSep0", "a28MenuBarClockFlash_off"},
            {"System14DayWeek1", "a29MenuBarShowDay_on"},
            {"System14DayWeek0", "a29MenuBarShowDay_off"},
            {"System15DisplaySecs1", "a30MenuBarDisplaySecs_on"},
            {"System15DisplaySecs0", "a30MenuBarDisplaySecs_off"},
            {"System16VolMute1", "a11VolumeMute_on"},
            {"System16VolMute0", "a11VolumeMute_off"},
        };
        for (const auto& [item, action] : system1)
            QTest::newRow(item) << item << QStringList{action};

        const std::tuple<const char*, const char*, const char*> levels[] = {
            {"min", "0", "0"},   {"10", "10", "0.1"}, {"20", "20", "0.2"}, {"30", "30", "0.3"},
            {"40", "40", "0.4"}, {"50", "50", "0.5"}, {"60", "60", "0.6"}, {"70", "70", "0.7"},
            {"80", "80", "0.8"}, {"90", "90", "0.9"}, {"max", "100", "1"},
        };
        for (const auto& [suffix, volume, level] : levels) {
            const QString s(suffix), v(volume), l(level);
            QTest::newRow(qPrintable("SystemA0_" + s)) << "SystemA0_" + s << QStringList{"c01OutVolume|" + v};
            QTest::newRow(qPrintable("SystemA1_" + s)) << "SystemA1_" + s << QStringList{"c08InVolume|" + v};
            QTest::newRow(qPrintable("SystemA2_" + s))
                << "SystemA2_" + s << QStringList{"c09AlertVolume|" + v};
            QTest::newRow(qPrintable("SystemA3_" + s)) << "SystemA3_" + s << QStringList{"MBR|-v|" + l};
            QTest::newRow(qPrintable("SystemA4_" + s))
                << "SystemA4_" + s << QStringList{"a08DockMagnify_on", "c06DockMagnifySize|" + l};
        }
        QTest::newRow("SystemA5_left") << "SystemA5_left" << QStringList{"c07DockPosition1"};
        QTest::newRow("SystemA5_bot") << "SystemA5_bot" << QStringList{"c07DockPosition2"};
        QTest::newRow("SystemA5_right") << "SystemA5_right" << QStringList{"c07DockPosition3"};
    }
    void quickActions() {
        QFETCH(QString, item);
        QFETCH(QStringList, logged);
        Bundle bundle;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        // The page set to other values than any item passes, and a run marked in progress.
        w.CheckBoxA07->setChecked(false);
        w.SliderC01->setValue(35);
        w.RadioButtonC07[0]->setChecked(true);
        w.ProgressField1->setText("1");
        const QStringList page = PageState();
        const QByteArray database = bundle.home.ReadFile(bundle.home.DatabaseFile());

        QVERIFY(w.HandleMenuItem(item));
        QCOMPARE(bundle.Log(), logged);
        QCOMPARE(PageState(), page);
        QCOMPARE(bundle.home.ReadFile(bundle.home.DatabaseFile()), database);
        QVERIFY(!bundle.Injected());
    }

    void quickActionsEdges() {
        Bundle bundle;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QVERIFY(!PerformQuickAction("SystemA5_top"));
        QVERIFY(!PerformQuickAction("System05AutoHide"));
        QVERIFY(!PerformQuickAction("System05AutoHide0 "));
        QCOMPARE(bundle.Log(), QStringList());

        // Without the brightness tool the brightness items do nothing and say nothing; the others work.
        QFile::remove(bundle.Resources() + "/MBR");
        Dialogs dialogs;
        for (const char* item : {"SystemA3_min", "SystemA3_50", "SystemA3_max"})
            QVERIFY(w.HandleMenuItem(item));
        QVERIFY(w.HandleMenuItem("SystemA0_max"));
        QCOMPARE(bundle.Log(), QStringList{"c01OutVolume|100"});

        // A script that cannot be started is reported, and the program goes on.
        QFile::setPermissions(bundle.Script(ScriptNumber("a04Trash")), QFile::ReadOwner);
        QVERIFY(w.HandleMenuItem("System02ClearTrash1"));
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(dialogs.shown[0].message.startsWith("An error occured\n\n"));
        QVERIFY(dialogs.shown[0].message.contains(bundle.Script(179)));
        QVERIFY(w.HandleMenuItem("System01MinWin1"));
        QCOMPARE(bundle.Log().last(), QString("a02WinDoubleMin_on"));
    }
};

TREVINDO_TEST_MAIN(TestActions)
#include "test_actions.moc"
