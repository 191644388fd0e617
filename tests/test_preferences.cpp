// The Preferences and About windows, the one running instance and the relaunch, as a user meets them:
// real windows on the offscreen platform, real files in a temporary home, real child processes.

#include "TestKit.h"

#include "platform/SingleInstance.h"
#include "resources/Toolbar1.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using namespace TestKit;

namespace {

const QString kBundle = QStringLiteral(TREVINDO_BUNDLE);
const QString kHelper = kBundle + "/Contents/Resources/Relaunch.app/Contents/MacOS/Relaunch";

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

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Quit();
        qunsetenv("TREVINDO_WEBSITE");
        qunsetenv("TREVINDO_RESOURCES");
    }

    // ---- One running instance ----

    // The first claim holds the lock and listens; a second finds it taken and hands over, which
    // brings the first to the front; once the first is gone the next claim succeeds.
    void secondClaimHandsOverToTheFirst() {
        auto first = std::make_unique<SingleInstance>("Probe");
        QVERIFY(first->Claim());
        QVERIFY(QFile::exists(first->LockPath()));
        QVERIFY(QFileInfo(first->LockPath()).absolutePath() == qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QSignalSpy activated(first.get(), &SingleInstance::Activated);

        SingleInstance second("Probe");
        QVERIFY(!second.Claim());
        // The request is answered by the first's event loop, which the spy's wait runs.
        bool delivered = false;
        QTimer::singleShot(0, [&] { delivered = second.HandOver(2000); });
        QVERIFY(activated.wait(3000));
        QTRY_VERIFY(delivered);
        QCOMPARE(activated.count(), 1);

        first.reset();
        QVERIFY(!QFile::exists(second.LockPath()));
        QCOMPARE(second.ClaimOrHandOver(1000), SingleInstance::Outcome::Claimed);
    }

    // A lock left by a process that is gone does not keep the program from starting.
    void lockOfAnEndedProcessIsTakenOver() {
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        SingleInstance probe("Stale");
        QFile lock(probe.LockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(pid) + "\nTrevindo\n\n");
        lock.close();
        QVERIFY(probe.Claim());
    }

    // ---- The relaunch helper ----

    // It starts the program once the instance that started it has ended (its process gone, or its lock
    // file removed), and not before; it gives up waiting after about ten seconds.
    void relaunchHelperWaitsForTheInstance_data() {
        QTest::addColumn<bool>("removeLock");
        QTest::newRow("process ends") << false;
        QTest::newRow("lock removed") << true;
    }
    void relaunchHelperWaitsForTheInstance() {
        QFETCH(bool, removeLock);
        Home home;
        const QString lock = home.Path("instance.lock");
        QFile(lock).open(QIODevice::WriteOnly);
        QProcess instance;
        instance.start("sleep", {"30"});
        QVERIFY(instance.waitForStarted());
        const QString marker = home.Path("started.txt");
        QProcess helper;
        helper.start(kHelper, {QString::number(instance.processId()), lock, "/bin/sh", "-c",
                               "echo \"$0 $1\" >> \"$2\"", "one", "two words", marker});
        QVERIFY(helper.waitForStarted());
        QTest::qWait(600);
        QVERIFY(!QFile::exists(marker)); // still waiting
        if (removeLock)
            QFile::remove(lock);
        else
            instance.kill();
        QVERIFY(helper.waitForFinished(3000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(home.ReadFile(marker), QByteArray("one two words\n"));
        instance.kill();
        instance.waitForFinished();
    }

    void relaunchHelperRefusesBadArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("too few") << QStringList{"1", "lock"};
        QTest::newRow("not a process id") << QStringList{"12x", "lock", "/bin/true"};
        QTest::newRow("zero") << QStringList{"0", "lock", "/bin/true"};
    }
    void relaunchHelperRefusesBadArguments() {
        QFETCH(QStringList, arguments);
        QProcess helper;
        helper.start(kHelper, arguments);
        QVERIFY(helper.waitForFinished(3000));
        QCOMPARE(helper.exitCode(), 2);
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
        QTRY_COMPARE(opener.Opened(), QStringList{"http://maker.test"});
        // A double click as the window system delivers it: press, release, press, double click, release.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton);
        QTest::mousePress(link, Qt::LeftButton);
        QMouseEvent dblClick(QEvent::MouseButtonDblClick, QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(link, &dblClick);
        QTest::mouseRelease(link, Qt::LeftButton);
        QTRY_COMPARE(opener.Opened().size(), 2);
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

TREVINDO_TEST_MAIN(TestPreferences)
#include "test_preferences.moc"
