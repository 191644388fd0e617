// The Preferences and About windows as a user meets them, up to the start of a relaunch: real windows
// on the offscreen platform, real files in a temporary home, real child processes.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "platform/ListBox.h"
#include "resources/Toolbar1.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

using namespace TestKit;

namespace {

void WriteExecutable(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stub system opener first on PATH that logs each address it is given, one per line.
class StubOpener {
public:
    explicit StubOpener(const Home& home) : log_(home.Path("opened.txt")) {
        QDir().mkpath(home.Path("bin"));
        WriteExecutable(home.Path("bin/xdg-open"),
                        "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/opened.txt\"\n");
        path_ = qgetenv("PATH");
        qputenv("PATH", home.Path("bin").toUtf8() + ":" + path_);
    }
    ~StubOpener() { qputenv("PATH", path_); }
    QStringList Opened() const {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString log_;
    QByteArray path_;
};

QStringList PreferenceLines(const Home& home) {
    QString text = QString::fromUtf8(home.ReadFile(home.PreferencesFile()));
    if (!text.endsWith(u'\n')) return {QStringLiteral("<no whole file>")};
    text.chop(1);
    return text.split(u'\n');
}

QRect Available() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A bundle Resources folder of stubs: the login-item scripts and the relaunch helper, each logging
// its name and argv as one line.
class StubBundle {
public:
    explicit StubBundle(const Home& home) : home_(home), resources_(home.Path("Resources")) {
        QDir().mkpath(resources_ + "/Scripts");
        qputenv("TREVINDO_RESOURCES", resources_.toUtf8());
    }
    ~StubBundle() { qunsetenv("TREVINDO_RESOURCES"); }
    void Stub(const QString& relative, const QString& name, const QByteArray& output = {}) const {
        WriteLoggingStub(resources_ + "/" + relative, name, home_.Path("stubs.txt"),
                         output.isEmpty()
                             ? QByteArray()
                             : "printf '%s\\n' " + ShellQuoted(QString::fromUtf8(output)).toUtf8() + "\n");
    }
    void StubHelper() const { Stub("Relaunch.app/Contents/MacOS/Relaunch", "Relaunch"); }
    QStringList Log() const { return StubLog(home_.Path("stubs.txt")); }

private:
    const Home& home_;
    QString resources_;
};

// Opens the Preferences window as the toolbar does and waits until Close can be pressed.
void OpenPreferences() {
    Window1().PrefButton1->click();
    QVERIFY(WindowP().isVisible());
    QTRY_VERIFY(WindowP().CloseButton1->isEnabled());
}

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_WEBSITE");
        qunsetenv("TREVINDO_RESOURCES");
    }

    // ---- The Preferences window ----

    // As laid out: size, pages, the ten options with their help tags naming the product, the note,
    // the login-item group, the settings folder, the hidden groups beyond the right edge, no close,
    // minimise or zoom button.
    void preferencesLayout() {
        Home home;
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        QVERIFY(!p.isVisible());
        QCOMPARE(p.windowTitle(), QString("Preferences"));
        QCOMPARE(p.Content->size(), QSize(680, 480));
        QVERIFY(!(p.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                                     Qt::WindowMinimizeButtonHint | Qt::WindowFullscreenButtonHint)));
        QCOMPARE(p.TabPanel1->geometry(), QRect(40, 30, 600, 370));
        QCOMPARE(p.TabPanel1->tabText(0) + "|" + p.TabPanel1->tabText(1), QString("Settings|System files"));
        QCOMPARE(p.TabPanel1->currentIndex(), 0);
        QVERIFY(!p.CheckBoxA1->isEnabled());
        QCOMPARE(p.CheckBoxA2->toolTip(), QString("If this checkbox is enabled, closing Preferences will "
                                                  "automatically relaunch Trevindo to make sure that all new "
                                                  "settings will reflected"));
        QCOMPARE(
            p.CheckBoxA7->toolTip(),
            QString("If this checkbox is enabled, Trevindo will sound a chime after completing all tasks"));
        QCOMPARE(p.CheckBoxA6->text(), QString("Auto run"));
        QCOMPARE(p.CheckBoxA6->font().pixelSize(), 12);
        Activate(p);
        QVERIFY(p.minimumSize() == p.maximumSize());
        const auto inWindow = [&p](QWidget* control) { return control->mapTo(p.Content, QPoint(0, 0)); };
        QCOMPARE(inWindow(p.CheckBoxA6), QPoint(70, 290));
        QCOMPARE(inWindow(p.CheckBoxA8), QPoint(70, 215));
        QCOMPARE(inWindow(p.UpdateButtonA1), QPoint(499, 210));
        QCOMPARE(inWindow(p.ListboxA1), QPoint(405, 125));
        QCOMPARE(p.StaticText2->text(), QString("Some changes may take effect after a restart"));
        QCOMPARE(p.StaticText2->styleSheet(), QString("color: rgb(0, 128, 0);"));
        QCOMPARE(p.GroupBoxA2->title(), QString("Login item"));
        QCOMPARE(p.UpdateButtonA1->toolTip(), QString("Click to update the login item list"));
        QCOMPARE(p.CloseButton1->geometry(), QRect(302, 430, 76, 20));
        QCOMPARE(p.OkayField0->toolTip(), QString("For CloseButton1"));
        QCOMPARE(p.Timer1->interval(), 250);
        QVERIFY(p.Timer2->isActive());
        QCOMPARE(p.AddressField->text(), home.SettingsFolder());
        QCOMPARE(p.AddressField->toolTip(), home.SettingsFolder());
        QVERIFY(!p.AddressField->isEnabled());
        for (QWidget* hidden :
             std::initializer_list<QWidget*>{p.GroupBox1, p.GroupBox4, p.EditFieldA1, p.OkayField0})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(p.GroupBox1->geometry(), QRect(750, 45, 145, 130));
        QCOMPARE(p.ExFieldA2->mapTo(p.Content, QPoint(0, 0)), QPoint(810, 105));
        QCOMPARE(p.ExFieldA1->toolTip(),
                 "The horizontal location must be at least 0 pixels with no more than " +
                     QString::number(Available().width()));
        QCOMPARE(p.ExFieldA2->toolTip(),
                 "The vertical location must be at least 99 pixels with no more than " +
                     QString::number(Available().height()));
        QCOMPARE(Window1().WinFieldP->text(), QString("1"));
    }

    // Close writes exactly 13 lines from the hidden fields: a line never touched stays empty, a box
    // ticked then unticked gives "0", the position is the one the fields hold. WinFieldP goes to "0"
    // at the first Close and stays there when the window is shown again.
    void closeWritesThePreferences() {
        Home home;
        home.WritePreferences("10\n120\n1\n\n0\n1\n\n\n\n\n\n\n1\n");
        QVERIFY(!Launch());
        Window1().setGeometry(QRect(QPoint(150, 160), Window1().geometry().size()));
        QCOMPARE(Window1().WinFieldP->text(), QString("1"));
        OpenPreferences();
        QVERIFY(!Window1().isVisible());
        class WindowP& p = WindowP();
        p.CheckBoxA3->click(); // was on
        p.CheckBoxA4->click();
        p.CheckBoxA9->click();
        p.CheckBoxA9->click();
        p.CloseButton1->click();
        QCOMPARE(PreferenceLines(home),
                 QStringList({"10", "120", "1", home.Desktop(), "", "0", "1", "", "", "", "", "0", "1"}));
        QCOMPARE(Window1().WinFieldP->text(), QString("0"));
        QVERIFY(Window1().isVisible());
        QVERIFY(!p.isVisible());

        OpenPreferences();
        QCOMPARE(Window1().WinFieldP->text(), QString("0"));
        QVERIFY(p.CheckBoxA4->isChecked()); // the window kept what the user left
        p.CloseButton1->click();
        QCOMPARE(Window1().WinFieldP->text(), QString("0"));
    }

    // The check of one position text, at its boundaries. The fields have no input mask: what the
    // program writes stays as written, also when the caret moves, and so does the verdict.
    void positionCheck_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("verdict");
        const QString width = QString::number(Available().width());
        const QString height = QString::number(Available().height());
        QTest::newRow("0, 99") << "0"
                               << "99"
                               << "1";
        QTest::newRow("-1") << "-1"
                            << "99"
                            << "0";
        QTest::newRow("98") << "0"
                            << "98"
                            << "0";
        QTest::newRow("available width") << width << "99"
                                         << "1";
        QTest::newRow("one more") << QString::number(Available().width() + 1) << "99"
                                  << "0";
        QTest::newRow("available height") << "0" << height << "1";
        QTest::newRow("height and one") << "0" << QString::number(Available().height() + 1) << "0";
        QTest::newRow("12.5") << "12.5"
                              << "120"
                              << "0";
        QTest::newRow("1,024") << "0"
                               << "1,024"
                               << "0";
        QTest::newRow("empty") << ""
                               << "120"
                               << "0";
        QTest::newRow("not a number") << "1e2"
                                      << "120"
                                      << "0";
    }
    void positionCheck() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QString, verdict);
        Home home;
        QVERIFY(!Launch());
        class WindowP& p = WindowP(); // hidden: the timers run all the same
        p.ExFieldA1->setText(left);
        p.ExFieldA2->setText(top);
        p.ExFieldA1->setCursorPosition(0);
        p.ExFieldA2->setSelection(0, 1);
        p.OkayField0->clear();
        QTRY_COMPARE(p.OkayField0->text(), verdict);
        QTRY_COMPARE(p.CloseButton1->isEnabled(), verdict == "1");
        QCOMPARE(p.ExFieldA1->text() + "|" + p.ExFieldA2->text(), left + "|" + top);
    }

    // A stored position that fails the check (a screen on the left, a top under a panel, none at all)
    // does not trap the user: shown, the window puts the default position in the fields, so Close
    // can be pressed, and the window manager's close request acts as Close.
    void wayOutWhenThePositionFails_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("byWindowManager");
        QTest::newRow("negative left, Close") << QByteArray("-40\n300\n") << false;
        QTest::newRow("top under 99, Close") << QByteArray("100\n30\n") << false;
        QTest::newRow("0, 0, close request") << QByteArray("0\n0\n") << true;
        QTest::newRow("text, close request") << QByteArray("12.5\nabc\n") << true;
    }
    void wayOutWhenThePositionFails() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, byWindowManager);
        Home home;
        home.WritePreferences(stored);
        QVERIFY(!Launch());
        QTRY_COMPARE(WindowP().OkayField0->text(), QString("0"));
        Window1().PrefButton1->click();
        class WindowP& p = WindowP();
        QCOMPARE(p.OkayField0->text(), QString("1"));
        QVERIFY(p.CloseButton1->isEnabled());
        const QRect area = Available();
        const QPoint expected(area.x() + (area.width() - 620) / 2,
                              qMax(99, area.y() + (area.height() - 425) / 2));
        QCOMPARE(QPoint(p.ExFieldA1->text().toInt(), p.ExFieldA2->text().toInt()), expected);
        if (byWindowManager)
            p.close();
        else
            p.CloseButton1->click();
        QVERIFY(!p.isVisible());
        QVERIFY(Window1().isVisible());
        QCOMPARE(Window1().WinFieldP->text(), QString("0"));
        QCOMPARE(PreferenceLines(home).mid(0, 2),
                 QStringList({QString::number(expected.x()), QString::number(expected.y())}));
    }

    // Update fills the list from LoginItem's text: the first "{" and "}" go, every blank goes, one row
    // per comma-separated field; pressing it twice gives the same rows. Opening the window updates it.
    void loginItems_data() {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two names") << QByteArray("{Alpha, Beta Gamma}") << QStringList{"Alpha", "BetaGamma"};
        QTest::newRow("first braces only") << QByteArray("{a}, {b}") << QStringList{"a", "{b}"};
        QTest::newRow("empty field") << QByteArray("a,,b") << QStringList{"a", "", "b"};
        QTest::newRow("trailing comma") << QByteArray("a,") << QStringList{"a", ""};
        QTest::newRow("none") << QByteArray("{}") << QStringList{};
    }
    void loginItems() {
        QFETCH(QByteArray, result);
        QFETCH(QStringList, rows);
        Home home;
        StubBundle bundle(home);
        bundle.Stub("Scripts/221", "LoginItem", result);
        bundle.Stub("Scripts/222", "AccountsStartup");
        QVERIFY(!Launch());
        class WindowP& p = WindowP();
        const auto shown = [&p] {
            QStringList texts;
            for (int row = 0; row < p.ListboxA1->ListCount(); ++row)
                texts << p.ListboxA1->Cell(row, 0);
            return texts;
        };
        QCOMPARE(shown(), QStringList()); // not filled at start-up
        Window1().PrefButton1->click();
        QCOMPARE(shown(), rows);
        p.UpdateButtonA1->click();
        p.UpdateButtonA1->click();
        QCOMPARE(shown(), rows);
        QCOMPARE(bundle.Log(), QStringList({"LoginItem", "LoginItem", "LoginItem"}));
        p.OpenButtonA1->click();
        QCOMPARE(bundle.Log().last(), QString("AccountsStartup"));
    }

    // The System files page's Open opens the settings folder with the system's opener.
    void openTheSettingsFolder() {
        Home home;
        StubOpener opener(home);
        QVERIFY(!Launch());
        WindowP().OpenButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(opener.Opened(), QStringList{home.SettingsFolder()}, kWaitMs);
    }

    // ---- Closing with "Require restart" ----

    // Close starts the relaunch helper once, with this instance's process id, its settings folder (whose
    // lock the helper watches) and the program; then the program quits through the main window's close path,
    // which writes the file again with the main window's own position.
    void closeWithRestartRelaunches() {
        Home home;
        StubBundle bundle(home);
        bundle.StubHelper();
        home.WritePreferences("10\n120\n\n\n1\n");
        QVERIFY(!Launch());
        Window1().setGeometry(QRect(QPoint(150, 160), Window1().geometry().size()));
        OpenPreferences();
        QCOMPARE(WindowP().EditFieldA2->text(), QString("1"));
        WindowP().CloseButton1->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            bundle.Log(),
            QStringList{"Relaunch|" + QString::number(QCoreApplication::applicationPid()) + "|" +
                        home.SettingsFolder() + "|" + QCoreApplication::applicationFilePath()},
            kWaitMs);
        QTest::qWait(200);
        QCOMPARE(bundle.Log().size(), 1); // once
        QVERIFY(!Window1().isVisible());  // closed: the program is quitting
        QCOMPARE(PreferenceLines(home).mid(0, 5), QStringList({"150", "160", "", home.Desktop(), "1"}));
    }

    // Where the restart cannot happen, the program says so and keeps running with the main window:
    // no helper, or a preferences file that could not be written (then the helper is not started).
    void restartThatCannotHappen_data() {
        QTest::addColumn<bool>("helper");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("message");
        QTest::newRow("no helper") << false << true << "Trevindo could not restart itself.";
        QTest::newRow("not written") << true << false << "The preferences could not be saved";
    }
    void restartThatCannotHappen() {
        QFETCH(bool, helper);
        QFETCH(bool, writable);
        QFETCH(QString, message);
        Home home;
        StubBundle bundle(home);
        if (helper) bundle.StubHelper();
        home.WritePreferences("10\n120\n\n\n1\n");
        const QByteArray before = home.ReadFile(home.PreferencesFile());
        QVERIFY(!Launch());
        OpenPreferences();
        if (!writable) QVERIFY(QDir(home.SettingsFolder()).removeRecursively());
        Dialogs dialogs;
        WindowP().CloseButton1->click();
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY2(dialogs.shown[0].message.startsWith(message), qPrintable(dialogs.shown[0].message));
        QCOMPARE(bundle.Log(), QStringList());
        QVERIFY(Window1().isVisible());
        QVERIFY(!WindowP().isVisible());
        if (writable) QCOMPARE(PreferenceLines(home).mid(0, 2), QStringList({"10", "120"}));
    }

    // A Close with restart during a run waits for the run to end before the program relaunches, and
    // relaunches once however often Close was pressed meanwhile.
    void restartWaitsForTheRun() {
        Home home;
        StubBundle bundle(home);
        bundle.StubHelper();
        home.WritePreferences("10\n120\n\n\n1\n");
        QVERIFY(!Launch());
        OpenPreferences();
        Window1().ProgressField1->setText("1");
        WindowP().CloseButton1->click();
        OpenPreferences(); // and a second Close while the run goes on
        WindowP().CloseButton1->click();
        QTest::qWait(400);
        QCOMPARE(bundle.Log(), QStringList());
        QVERIFY(Window1().isVisible());
        Window1().ProgressField1->setText("0");
        QTRY_COMPARE_WITH_TIMEOUT(bundle.Log().size(), 1, kWaitMs);
        QVERIFY(!Window1().isVisible());
        QTest::qWait(300);
        QCOMPARE(bundle.Log().size(), 1); // started once
    }

    // A restart held back by a run is decided when the run ends, from "Require restart" as it stands
    // then: ticked and closed during an auto run, then unticked and closed again before its end, the
    // program does not restart; left ticked, it restarts once, after the run.
    void pendingRestartFollowsTheOption_data() {
        QTest::addColumn<bool>("untickAgain");
        QTest::newRow("unticked again") << true;
        QTest::newRow("left ticked") << false;
    }
    void pendingRestartFollowsTheOption() {
        QFETCH(bool, untickAgain);
        Home home;
        StubBundle bundle(home);
        bundle.StubHelper();
        // A run of a few seconds: each ticked label is put on by a script that takes its time.
        WriteLoggingStub(qEnvironmentVariable("TREVINDO_RESOURCES") + "/Scripts/219", "FLabeling",
                         home.Path("labels.txt"), "sleep 0.3\n");
        QVERIFY(!Launch());
        Quit();
        {
            auto db = OpenDatabase(home);
            for (int i = 0; i < 6; ++i) {
                const QString item = home.Path(QString("item %1").arg(i));
                QVERIFY(QDir().mkpath(item));
                QVERIFY(db->InsertRecord("xLabels", {{"lName", "item"},
                                                     {"lAddress", item},
                                                     {"lEnable", "1"},
                                                     {"lColor", "2"},
                                                     {"theDate", "1/2/24"},
                                                     {"theTime", QString("10:00:0%1").arg(i)}}));
            }
        }
        home.WritePreferences("10\n120\n\n\n\n\n\n\n1\n"); // auto run on
        QVERIFY(!Launch());
        class Window1& w = Window1();
        class WindowP& p = WindowP();
        const auto restarts = [&bundle] {
            return bundle.Log().filter(QRegularExpression("^Relaunch")).size();
        };
        QStringList steps;
        const auto step = [&](const char* what) {
            steps << QString("%1 busy=%2 restarts=%3").arg(what, w.ProgressField1->text()).arg(restarts());
        };
        connect(w.ProgressField1, &QLineEdit::textChanged, this, [&](const QString& text) {
            if (text != "1" || !steps.isEmpty()) return;
            // At the run's first switch point, and again a little later.
            QTimer::singleShot(0, this, [&] {
                w.PrefButton1->click();
                p.CheckBoxA2->click();
                p.CloseButton1->click();
                step("closed with restart");
                if (!untickAgain) return;
                QTimer::singleShot(300, this, [&] {
                    w.PrefButton1->click();
                    p.CheckBoxA2->click();
                    p.CloseButton1->click();
                    step("closed without");
                });
            });
        });
        QTRY_COMPARE_WITH_TIMEOUT(w.ThreadA1->CurrentState(), AutoRunThread::State::Ended, 60000);
        QCOMPARE(StubLog(home.Path("labels.txt")).size(), 6);
        if (untickAgain) {
            QTest::qWait(500);
            QCOMPARE(steps, QStringList({"closed with restart busy=1 restarts=0",
                                         "closed without busy=1 restarts=0"}));
            QCOMPARE(restarts(), 0);
            QVERIFY(w.isVisible());
            QCOMPARE(PreferenceLines(home).value(4), QString("0"));
        } else {
            QCOMPARE(steps, QStringList({"closed with restart busy=1 restarts=0"}));
            QTRY_COMPARE_WITH_TIMEOUT(restarts(), 1, kWaitMs);
            QVERIFY(!w.isVisible());
            QTest::qWait(300);
            QCOMPARE(restarts(), 1);
        }
    }

    // ---- About window ----

    // Placed at the main window's own left and top whether the toolbar shows or not (its geometry
    // holds menu bar and toolbar already), with the texts built from the title and the version.
    void aboutPlacementAndTexts_data() {
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("toolbar shown") << true;
        QTest::newRow("toolbar hidden") << false;
    }
    void aboutPlacementAndTexts() {
        QFETCH(bool, toolbar);
        Home home;
        qputenv("TREVINDO_RESOURCES", TREVINDO_SOURCE_RESOURCES); // for the icon
        qputenv("TREVINDO_WEBSITE", "http://maker.test");
        QVERIFY(!Launch());
        Window1().Toolbar1->setVisible(toolbar);
        Window1().setGeometry(QRect(QPoint(120, 200), Window1().geometry().size()));
        QCOMPARE(Window1().WinFieldA->text(), QString());

        class AboutWindow& about = AboutWindow();
        QVERIFY(about.isVisible());
        QCOMPARE(about.geometry().topLeft(), QPoint(120, 200));
        QCOMPARE(about.Content->size(), QSize(456, 500));
        QCOMPARE(about.windowTitle(), QString("About Trevindo"));
        QCOMPARE(about.StaticText0->text(), QString("About Trevindo\n\nVersion 1.0.0"));
        QCOMPARE(about.StaticText1->text(), QString("Trevindo is developed in association with"));
        QCOMPARE(about.StaticText2->text(), QString("Quillorn"));
        QVERIFY(about.StaticText2->font().bold());
        QCOMPARE(about.StaticText3->text(), QString("http://maker.test"));
        for (QWidget* text :
             {static_cast<QWidget*>(about.GroupBox1), static_cast<QWidget*>(about.StaticText0),
              static_cast<QWidget*>(about.StaticText3)})
            QCOMPARE(text->font().pixelSize(), 12);
        QCOMPARE(about.CloseAbout->text(), QString("Close"));
        QCOMPARE(about.CloseAbout->geometry(), QRect(190, 458, 76, 20));
        QVERIFY(!about.Canvas1->pixmap().isNull());
        QVERIFY(!(about.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowFullscreenButtonHint)));
        QVERIFY(about.minimumSize() == about.maximumSize());
        QCOMPARE(Window1().WinFieldA->text(), QString("1"));

        // Chosen again while open, it only comes to the front: same window, same place.
        Window1().setGeometry(QRect(QPoint(300, 300), Window1().geometry().size()));
        Activate(Window1());
        MenuItem("HelpAbout")->trigger();
        QCOMPARE(AboutWindowIfOpen(), &about);
        QCOMPARE(about.geometry().topLeft(), QPoint(120, 200));
    }

    // The link starts black and plain, turns blue and underlined under the pointer and back again;
    // a click opens the site once, a double click too, and the window stays open.
    void aboutLink() {
        Home home;
        StubOpener opener(home);
        qputenv("TREVINDO_WEBSITE", "http://maker.test");
        QVERIFY(!Launch());
        class AboutWindow& about = AboutWindow();
        QLabel* link = about.StaticText3;
        auto look = [link] {
            return QStringList{link->font().underline() ? "underlined" : "plain", link->styleSheet(),
                               link->cursor().shape() == Qt::PointingHandCursor ? "hand" : "arrow"};
        };
        const QStringList plain = {"plain", "color: rgb(0, 0, 0);", "arrow"};
        QCOMPARE(look(), plain);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(link, &enter);
        QCOMPARE(look(), (QStringList{"underlined", "color: rgb(0, 0, 255);", "hand"}));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QCOMPARE(look(), plain);

        QTest::mouseClick(link, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(opener.Opened(), QStringList{"http://maker.test"}, kWaitMs);
        // A double click as the window system delivers it: press, release, press, double click, release.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton);
        QTest::mousePress(link, Qt::LeftButton);
        QMouseEvent dblClick(QEvent::MouseButtonDblClick, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(link, &dblClick);
        QTest::mouseRelease(link, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(opener.Opened().size(), 2, kWaitMs);
        QTest::qWait(300); // and nothing more comes
        QCOMPARE(opener.Opened(), (QStringList{"http://maker.test", "http://maker.test"}));
        QVERIFY(AboutWindowIfOpen());
    }

    // Close brings the main window back even when it was hidden, clears the flag and ends the
    // window; the next opening makes a new one placed afresh.
    void aboutCloseAndReopen() {
        Home home;
        QVERIFY(!Launch());
        Activate(Window1());
        MenuItem("HelpAbout")->trigger();
        QPointer<class AboutWindow> first = AboutWindowIfOpen();
        QVERIFY(first);
        QVERIFY(Window1().isVisible()); // the main window stays shown
        Window1().hide();
        first->CloseAbout->click();
        QVERIFY(Window1().isVisible());
        QCOMPARE(Window1().WinFieldA->text(), QString("0"));
        QTRY_VERIFY(!first);
        QVERIFY(!AboutWindowIfOpen());

        Window1().setGeometry(QRect(QPoint(40, 60), Window1().geometry().size()));
        Activate(Window1());
        MenuItem("HelpAbout")->trigger();
        QVERIFY(AboutWindowIfOpen());
        QCOMPARE(AboutWindow().geometry().topLeft(), QPoint(40, 60));
        QCOMPARE(Window1().WinFieldA->text(), QString("1"));
        // Return and Escape do nothing.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape})
            QTest::keyClick(&AboutWindow(), key);
        QVERIFY(AboutWindowIfOpen() && AboutWindow().isVisible());
    }
};

int main(int argc, char** argv) {
    TestKit::PrepareProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    TestPreferences tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_preferences.moc"
