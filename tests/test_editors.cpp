// The URL probe against a loopback server, the "Validate URL" and "Add URL" commands of the URLs list,
// the label and URL editors as a user meets them (placement, checks, timers, storing into the real
// settings database, cancelling, the open flags, keys, drops and menus), and the deletion questions as
// the program really shows them.

#include "TestKit.h"

#include "actions/AutoRunThread.h"
#include "platform/Beep.h"
#include "platform/ListBox.h"
#include "resources/MenuBars.h"
#include "resources/Pictures.h"
#include "windows/lists/UrlProbe.h"
#include "windows/lists/Window1a.h"
#include "windows/lists/Window1b.h"
#include "windows/main/Window1.h"
#include "windows/preferences/WindowP.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace TestKit;

namespace {

// An HTTP server on the loopback address that answers by path: "/ok" 200, "/missing" 404,
// "/forbidden" 403, "/error" 500, "/moved" a 301 to "/ok", "/moved-missing" a 301 to "/missing",
// "/hang..." never, "/unfinished" the first line of a 200 and then nothing; anything else 404. It also
// serves as a proxy (absolute addresses in the request line), so that a probe of any host name stays
// on loopback and is seen here.
class HttpStub {
public:
    HttpStub() {
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                ++open;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    --open;
                    socket->deleteLater();
                });
            }
        });
        server_.listen(QHostAddress::LocalHost);
    }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }
    QString Requests() const { return requests.join(u'\n'); }

    QStringList requests; // every request line received
    int connections = 0;
    int open = 0;

private:
    void Read(QTcpSocket* socket) {
        QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
        socket->setProperty("buffer", buffer);
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        requests << QString::fromUtf8(buffer.left(buffer.indexOf("\r\n")));
        QString path = line.value(1);
        if (path.startsWith(QLatin1String("http://"))) path = path.mid(path.indexOf(u'/', 7));
        if (path.startsWith(QLatin1String("/hang"))) return;
        if (path == QLatin1String("/unfinished")) {
            socket->write("HTTP/1.1 200 OK\r\n"); // and the rest of the headers never come
            return;
        }
        static const QHash<QString, QPair<int, QByteArray>> routes = {
            {"/ok", {200, {}}},    {"/missing", {404, {}}},  {"/forbidden", {403, {}}},
            {"/error", {500, {}}}, {"/moved", {301, "/ok"}}, {"/moved-missing", {301, "/missing"}},
        };
        const auto [status, location] = routes.value(path, {404, {}});
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Length: 0\r\n";
        if (!location.isEmpty()) answer += "Location: " + location + "\r\n";
        socket->write(answer + "Connection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer server_;
};

// Runs one probe to its end and returns its code. The wait outlasts every whole time the tests give a
// probe, so that only a probe that does not keep to its own ends up without a result.
QString Probe(UrlProbe& probe, const QString& url, int timeoutMs = 60000) {
    QSignalSpy finished(&probe, &UrlProbe::Finished);
    if (!probe.Start(url)) return QStringLiteral("<not started>");
    if (!finished.wait(timeoutMs)) return QStringLiteral("<no result>");
    return finished.first().first().toString();
}

QString ReadText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

bool Shows(QLabel* canvas, const QPixmap* picture) {
    return picture && canvas->pixmap().cacheKey() == picture->cacheKey();
}

QString PictureOf(QLabel* canvas) {
    return Shows(canvas, Okay())      ? QStringLiteral("Okay")
           : Shows(canvas, NotOkay()) ? QStringLiteral("NotOkay")
                                      : QString();
}

int Rows(const Home& home, const QString& table) {
    return ReadColumn(home, table, QStringLiteral("count(*)")).toInt();
}

// Lets deferred deletions (a closed editor) happen.
void Settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Reads every modal message box that the program shows from inside the box's own event loop, while it
// is on screen, and answers it with the next of `keys` (Escape when none is left), pressed where the
// keyboard focus is, as the user's key is. What it reads is the box that the program built.
class RealDialogs {
public:
    struct Shown {
        QMessageBox::Icon icon;
        bool iconDrawn;
        QString text, explanation, defaultButton, escapeButton, focused;
        QStringList buttons; // sorted
    };

    explicit RealDialogs(QList<Qt::Key> keys) : keys_(std::move(keys)) {
        MessageBox::SetHandler(nullptr);
        poll_.setInterval(10);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Answer(); });
        poll_.start();
    }

    QList<Shown> shown;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || QApplication::activeWindow() != box) return;
        const auto caption = [](QAbstractButton* button) { return button ? button->text() : QString(); };
        Shown seen{box->icon(),
                   !box->iconPixmap().isNull(),
                   box->text(),
                   box->informativeText(),
                   caption(box->defaultButton()),
                   caption(box->escapeButton()),
                   caption(qobject_cast<QAbstractButton*>(box->focusWidget())),
                   {}};
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        shown << seen;
        const Qt::Key key = keys_.isEmpty() ? Qt::Key_Escape : keys_.takeFirst();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
    }

    QList<Qt::Key> keys_;
    QTimer poll_;
};

class Window1b& OpenUrlEditor() {
    Activate(Window1());
    MenuItem(QStringLiteral("List4AddURL"))->trigger(); // the contextual command, as chosen
    class Window1b& editor = Window1b();
    if (!QTest::qWaitFor([&editor] { return QApplication::activeWindow() == &editor; }))
        QTest::qFail("the URL editor did not come to the front", __FILE__, __LINE__);
    return editor;
}

void AddUrlRow(const Home& home, const QString& url) {
    auto db = OpenDatabase(home);
    QVERIFY(db);
    QVERIFY(db->InsertRecord(QStringLiteral("xURLs"), {{"uName", "Site"},
                                                       {"uAddress", url},
                                                       {"uEnable", "0"},
                                                       {"theDate", "1/1/24"},
                                                       {"theTime", "1:00:00 AM"}}));
    Window1().UpdateButton7->click();
    Window1().ListboxG1->SetListIndex(Window1().ListboxG1->ListCount() - 1);
}

} // namespace

class TestEditors : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        FilterPlatformWarnings();
        qputenv("TREVINDO_RESOURCES", TREVINDO_SOURCE_RESOURCES);
        for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            qunsetenv(proxy);
    }

    void cleanup() {
        Quit();
        UrlProbe::SetLimits({});
        SetBeepHandler(nullptr);
    }

    // ---- The address test and the reading of the probe's lines ----

    void addressTest_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("8 characters") << "http.com" << true;
        QTest::newRow("7 characters") << "http.co" << false;
        QTest::newRow("http not first") << "example.com/http-guide" << true;
        QTest::newRow("capitals") << "HTTP://EXAMPLE.COM" << true;
        QTest::newRow("no http") << "www.example.com" << false;
        QTest::newRow("no full stop") << "http://localhost" << false;
    }
    void addressTest() {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(LooksLikeURL(text), passes);
    }

    void classification_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("code");
        QTest::newRow("200 anywhere wins") << "a status: 404\nb status: 200\n"
                                           << "1";
        QTest::newRow("404") << "a status: 404\n"
                             << "0";
        QTest::newRow("403 beside 500") << "a status: 500\nb status: 403\n"
                                        << "0";
        QTest::newRow("405") << "a status: 405\n"
                             << "0";
        QTest::newRow("406") << "a status: 406\n"
                             << "2";
        QTest::newRow("301") << "a status: 301\n"
                             << "2";
        QTest::newRow("no answer") << "a status:\n"
                                   << "2";
        QTest::newRow("nothing") << ""
                                 << "2";
    }
    void classification() {
        QFETCH(QString, output);
        QFETCH(QString, code);
        QCOMPARE(ClassifyProbeOutput(output), code);
    }

    // ---- The probe against a loopback server ----

    void probeAnswers_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lines"); // with URL standing for each word's address
        QTest::newRow("200") << QStringList{"/ok"} << "1"
                             << "URL status: 200\n";
        QTest::newRow("404") << QStringList{"/missing"} << "0"
                             << "URL status: 404\n";
        QTest::newRow("403") << QStringList{"/forbidden"} << "0"
                             << "URL status: 403\n";
        QTest::newRow("301 to 200") << QStringList{"/moved"} << "1"
                                    << "URL status: 200\n";
        QTest::newRow("301 to 404") << QStringList{"/moved-missing"} << "0"
                                    << "URL status: 404\n";
        QTest::newRow("500") << QStringList{"/error"} << "2"
                             << "URL status: 500\n";
        QTest::newRow("never answers") << QStringList{"/hang"} << "2"
                                       << "URL status:\n";
        // curl prints the 200 of the first line when it gives up at its time limit.
        QTest::newRow("200 never finished") << QStringList{"/unfinished"} << "2"
                                            << "URL status:\n";
        QTest::newRow("one of two answers") << QStringList{"/hang", "/ok"} << "1"
                                            << "URL status:\nURL status: 200\n";
    }
    void probeAnswers() {
        QFETCH(QStringList, paths);
        QFETCH(QString, code);
        QFETCH(QString, lines);
        HttpStub server;
        // A word that never answers runs into the word's time limit, whatever the machine is doing; a
        // row whose words all answer has all the time that a busy machine may need.
        const bool hangs = std::any_of(paths.begin(), paths.end(), [](const QString& path) {
            return path.startsWith(QLatin1String("/hang")) || path == QLatin1String("/unfinished");
        });
        UrlProbe::SetLimits(hangs ? UrlProbe::Limits{1000, 20000} : UrlProbe::Limits{kWaitMs, kWaitMs});
        QStringList urls, expected = lines.split(u'\n');
        for (int i = 0; i < paths.size(); ++i) {
            urls << server.Url(paths[i]);
            expected[i].replace(QLatin1String("URL"), urls.last());
        }
        UrlProbe probe;
        QCOMPARE(Probe(probe, urls.join(QLatin1String(" \t"))), code);
        QCOMPARE(probe.Output(), expected.join(u'\n'));
        QVERIFY(!probe.Running());
    }

    void probeKeepsToItsWholeTime() {
        // Each address would be given twenty seconds; the whole probe has one and a half. A probe that
        // kept to the address's time only would take twenty seconds at least, and ask the next.
        HttpStub server;
        UrlProbe::SetLimits({20000, 1500});
        UrlProbe probe;
        QElapsedTimer clock;
        clock.start();
        const QString url = server.Url("/hang") + " " + server.Url("/hang") + " " + server.Url("/ok");
        QCOMPARE(Probe(probe, url), QStringLiteral("2"));
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!server.Requests().contains(QLatin1String("/ok"))); // its time was up before it was asked
        QTRY_COMPARE_WITH_TIMEOUT(server.open, 0, kWaitMs);         // the waiting one was ended
    }

    void probeWithoutCurlHasNoAnswer() {
        HttpStub server;
        QTemporaryDir empty;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", empty.path().toUtf8());
        UrlProbe probe;
        const QString code = Probe(probe, server.Url("/ok"));
        qputenv("PATH", path);
        QCOMPARE(code, QStringLiteral("2"));
        QCOMPARE(server.connections, 0);
    }

    // curl is started as every child of the program is: it gets no descriptor of ours besides the
    // standard ones, runs in a process group of its own, and Stop ends that group at once.
    void probeStartsCurlAsEveryChild() {
        QTemporaryDir dir;
        const QDir work(dir.path());
        WriteLoggingStub(work.filePath("bin/curl"), "curl", work.filePath("log"),
                         "ls /proc/self/fd | tr '\\n' ' ' > " + ShellQuoted(work.filePath("fds")).toUtf8() +
                             "\necho \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" > " +
                             ShellQuoted(work.filePath("group")).toUtf8() +
                             "\ncase \"$*\" in *hang*) sleep 300 & echo $! > " +
                             ShellQuoted(work.filePath("grandchild")).toUtf8() +
                             "; wait;; esac\nprintf 200\n");
        // Descriptors of the program opened without close-on-exec, as a library may leave them.
        const int file = ::open(QFile::encodeName(work.filePath("bin/curl")).constData(), O_RDONLY);
        int pipeEnds[2] = {-1, -1};
        QVERIFY(file >= 0 && ::pipe(pipeEnds) == 0);
        auto closeThem = qScopeGuard([&] {
            for (int fd : {file, pipeEnds[0], pipeEnds[1]})
                ::close(fd);
        });
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", work.filePath("bin").toUtf8() + ':' + path);
        auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        // Far beyond the waits here: only Stop ends the stub, however slow the machine.
        UrlProbe::SetLimits({120000, 240000});

        UrlProbe probe;
        QCOMPARE(Probe(probe, QStringLiteral("http://a.invalid/ok")), QStringLiteral("1"));
        QCOMPARE(StubLog(work.filePath("log")).size(), 1);
        QVERIFY(StubLog(work.filePath("log")).first().endsWith(QLatin1String("|--url|http://a.invalid/ok")));
        QCOMPARE(ReadText(work.filePath("fds")), QStringLiteral("0 1 2 3")); // 3: the folder ls reads
        const QStringList group = ReadText(work.filePath("group")).split(u' ');
        QCOMPARE(group.size(), 2);
        QCOMPARE(group[1], group[0]); // the leader of a group of its own
        QVERIFY(group[1].toLongLong() != qint64(getpgrp()));

        QSignalSpy finished(&probe, &UrlProbe::Finished);
        QVERIFY(probe.Start(QStringLiteral("http://a.invalid/hang")));
        QTRY_VERIFY_WITH_TIMEOUT(!ReadText(work.filePath("grandchild")).isEmpty(), kWaitMs);
        const qint64 stub = ReadText(work.filePath("group")).section(u' ', 0, 0).toLongLong();
        const qint64 grandchild = ReadText(work.filePath("grandchild")).toLongLong();
        auto endThem = qScopeGuard([&] { // should Stop have left them
            for (qint64 pid : {stub, grandchild})
                if (pid > 0 && ProcessRunning(pid)) ::kill(pid_t(pid), SIGKILL);
        });
        QVERIFY(ProcessRunning(stub) && ProcessRunning(grandchild));
        probe.Stop();
        QVERIFY(!probe.Running());
        QTRY_VERIFY_WITH_TIMEOUT(!ProcessRunning(stub) && !ProcessRunning(grandchild), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(ZombieChildren(), 0, kWaitMs); // and it was waited for
        QCOMPARE(finished.size(), 0);
    }

    // What a shell would have run, expanded or read is only text: each word is asked for as an
    // address and nothing else happens.
    void probeRunsNothingOfTheText() {
        HttpStub proxy; // every address is asked through it, so nothing leaves loopback
        QTemporaryDir dir;
        QDir work(dir.path());
        QFile(work.filePath("secret-name.txt")).open(QIODevice::WriteOnly);
        QFile config(work.filePath("curl.config"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("url = \"http://from-config.invalid/\"\noutput = \"" +
                     work.filePath("written").toUtf8() + "\"\n");
        config.close();
        const QString mark = work.filePath("touched");
        const QStringList payloads = {
            "http://a.invalid/' ; touch " + mark + " ; '",
            "http://a.invalid/$(touch " + mark + ")",
            "http://a.invalid/$(touch${IFS}" + mark + ")",
            "http://a.invalid/`touch " + mark + "`",
            "-o " + work.filePath("output") + " http://a.invalid/",
            "-K " + config.fileName() + " http://a.invalid/",
            "* http://a.invalid/",
            "file://" + config.fileName() + " http://a.invalid/",
        };
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        qputenv("http_proxy", proxy.Url("").toUtf8());
        qputenv("https_proxy", proxy.Url("").toUtf8());
        for (const QString& payload : payloads) {
            UrlProbe probe;
            QCOMPARE(Probe(probe, payload), QStringLiteral("0")); // the proxy answers 404 to each
        }
        qunsetenv("http_proxy");
        qunsetenv("https_proxy");
        QDir::setCurrent(previous);
        QCOMPARE(work.entryList(QDir::Files | QDir::Hidden), QStringList({"curl.config", "secret-name.txt"}));
        const QString asked = proxy.Requests();
        QVERIFY(!asked.contains(QLatin1String("from-config")));
        QVERIFY(!asked.contains(QLatin1String("secret-name")));
        QVERIFY(asked.contains(QLatin1String("HEAD http://a.invalid/$(touch")));
    }

    // ---- "Validate URL" and "Add URL" ----

    void validateCommand_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("200") << "/ok"
                             << "1"
                             << "The selected URL is accessible.";
        QTest::newRow("404") << "/missing"
                             << "0"
                             << "The selected URL is not accessible.";
        QTest::newRow("500") << "/error"
                             << "2"
                             << "There is not Internet connection.";
    }
    void validateCommand() {
        QFETCH(QString, path);
        QFETCH(QString, code);
        QFETCH(QString, message);
        Home home;
        HttpStub server;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        AddUrlRow(home, server.Url(path));
        // The message comes once the busy pointer is gone.
        QList<bool> busyAtMessage;
        QStringList messages;
        MessageBox::SetHandler([&](const DialogText& text) {
            busyAtMessage << (QApplication::overrideCursor() != nullptr);
            messages << text.message;
            return QString();
        });
        Activate(w);
        MenuItem(QStringLiteral("List4Validate"))->trigger();
        QVERIFY(QApplication::overrideCursor()); // it returned at once, with the pointer busy
        // The loopback server answers from this same event loop: the probe cannot have blocked it.
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{message}, kWaitMs);
        MessageBox::SetHandler(nullptr);
        QCOMPARE(busyAtMessage, QList<bool>{false});
        QCOMPARE(w.ValidFieldG1->text(), code);
    }

    void validateRefusesWhatIsNoAddress() {
        Home home;
        Dialogs dialogs;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        int beeps = 0;
        SetBeepHandler([&beeps] { ++beeps; });
        w.ValidFieldG1->setText(QStringLiteral("1"));
        AddUrlRow(home, QStringLiteral("www.example.com"));
        QCOMPARE(w.List4Validate_Action(), false);
        QCOMPARE(beeps, 1);
        w.ListboxG1->SetListIndex(-1);
        QCOMPARE(w.List4Validate_Action(), false); // no selection: nothing at all
        QCOMPARE(beeps, 1);
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(w.ValidFieldG1->text(), QStringLiteral("1"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // ---- The label editor ----

    void labelEditorOpensOverTheMainWindow() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        w.setGeometry(QRect(QPoint(100, 80), w.geometry().size()));
        OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
        // Returned at once, with the editor shown and modal.
        class Window1a& e = Window1a();
        QVERIFY(e.isVisible());
        QCOMPARE(e.windowModality(), Qt::ApplicationModal);
        QCOMPARE(e.geometry().topLeft(), QPoint(254, 80));
        QCOMPARE(e.Content->size(), QSize(312, 165));
        QCOMPARE(e.minimumSize(), e.maximumSize()); // fixed size
        QVERIFY(!(e.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.WinField1a->text(), QStringLiteral("1"));
        QCOMPARE(e.windowTitle(), QString());
        QCOMPARE(e.GroupBox1->title(), QStringLiteral("Choosing a color"));
        QCOMPARE(e.GroupBox1->geometry(), QRect(20, 20, 272, 78));
        QCOMPARE(e.CancelButton1->geometry(), QRect(118, 120, 76, 20));
        QVERIFY(!e.OkayButton1->isVisible());
        QCOMPARE(e.TextField1->text(), QStringLiteral("Notes"));
        QCOMPARE(e.TextField2->text(), QStringLiteral("/home/u/Notes"));
        QVERIFY(!e.TextField1->isVisible() && !e.TextField2->isVisible());
        QCOMPARE(e.BevelButton[0]->text(), QStringLiteral("X"));
        const QRgb swatches[] = {0, 0xF4BD6C, 0xF7827A, 0xF4EA7E, 0x84B7FD, 0xD6B0E4, 0xC4E072, 0xC0C0C0};
        for (int i = 0; i < 8; ++i) {
            QToolButton* button = e.BevelButton[size_t(i)];
            QCOMPARE(button->mapTo(e.Content, QPoint(0, 0)), QPoint(40 + 30 * i, 55));
            QCOMPARE(button->size(), QSize(22, 22));
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            if (i == 0) {
                QVERIFY(button->icon().isNull());
                continue;
            }
            const QImage swatch = button->icon().pixmap(QSize(22, 22)).toImage();
            QCOMPARE(swatch.pixel(0, 0) & 0xFFFFFF, swatches[i]);
            QCOMPARE(swatch.pixel(21, 21) & 0xFFFFFF, swatches[i]);
        }
    }

    void labelEditorStoresTheChosenColour_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("X") << 0;
        QTest::newRow("7") << 7;
    }
    void labelEditorStoresTheChosenColour() {
        QFETCH(int, button);
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
        QPointer<class Window1a> first = &Window1a();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QTest::keyClick(first, Qt::Key_Return); // presses nothing
        QVERIFY(first->isVisible());
        QTest::mouseClick(first->BevelButton[size_t(button)], Qt::LeftButton);
        QVERIFY(!first->isVisible());
        Settle();
        QVERIFY(!first); // deleted on close, and forgotten
        QCOMPARE(w.WinField1a->text(), QStringLiteral("0"));
        const QString where = QStringLiteral("WHERE lName='Notes'");
        QCOMPARE(ReadColumn(home, "xLabels", "lAddress || '|' || lEnable || '|' || lColor", where),
                 QStringLiteral("/home/u/Notes|0|%1").arg(button));
        QVERIFY(!ReadColumn(home, "xLabels", "theDate", where).isEmpty());
        QVERIFY(!ReadColumn(home, "xLabels", "theTime", where).isEmpty());
        QCOMPARE(w.ListboxE1->ListCount(), 1); // reloaded at once
        QCOMPARE(w.ListboxE1->Cell(0, 2), QStringLiteral("Notes"));
        QVERIFY(!w.ListboxE1->CellCheck(0, 1));
        // The next drop gets a new editor with nothing chosen.
        OpenLabelEditor(QStringLiteral("Other"), QStringLiteral("/home/u/Other"));
        QVERIFY(Window1a().xColor.isEmpty());
        QCOMPARE(w.WinField1a->text(), QStringLiteral("1"));
    }

    // ---- Closing without storing, in every way ----

    void closingStoresNothing_data() {
        QTest::addColumn<bool>("urlEditor");
        QTest::addColumn<QString>("how");
        for (bool url : {false, true})
            for (const char* how : {"Cancel", "Escape", "close"})
                QTest::newRow(qPrintable(QString(url ? "URL editor, " : "label editor, ") + how))
                    << url << QString::fromLatin1(how);
    }
    void closingStoresNothing() {
        QFETCH(bool, urlEditor);
        QFETCH(QString, how);
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QPointer<ProfileEditor> editor;
        QWidget* focus = nullptr;
        if (urlEditor) {
            class Window1b& e = OpenUrlEditor();
            e.TextField1->setText(QStringLiteral("Example"));
            e.TextField2->setText(QStringLiteral("http://example.com"));
            editor = &e;
            focus = e.TextField2;
        } else {
            OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
            editor = &Window1a();
            focus = editor;
        }
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QLineEdit* flag = urlEditor ? w.WinField1b : w.WinField1a;
        QCOMPARE(flag->text(), QStringLiteral("1"));
        if (how == QLatin1String("Cancel"))
            QTest::mouseClick(editor->CancelButton1, Qt::LeftButton);
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(focus, Qt::Key_Escape);
        else
            editor->close(); // the window's close button, and the auto run
        QCOMPARE(flag->text(), QStringLiteral("0"));
        Settle();
        QVERIFY(!editor);
        QCOMPARE(Rows(home, urlEditor ? "xURLs" : "xLabels"), 0);
    }

    // ---- The URL editor ----

    void urlEditorOpensOverTheMainWindow_data() {
        QTest::addColumn<bool>("insertHttp");
        QTest::addColumn<bool>("validate");
        QTest::newRow("neither") << false << false;
        QTest::newRow("both") << true << true;
    }
    void urlEditorOpensOverTheMainWindow() {
        QFETCH(bool, insertHttp);
        QFETCH(bool, validate);
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        WindowP().CheckBoxA9->setChecked(insertHttp);
        WindowP().CheckBoxA10->setChecked(validate);
        w.setGeometry(QRect(QPoint(100, 80), w.geometry().size()));
        class Window1b& e = OpenUrlEditor();
        QCOMPARE(e.geometry().topLeft(), QPoint(160, 80));
        QCOMPARE(e.Content->size(), QSize(500, 202));
        QCOMPARE(e.minimumSize(), e.maximumSize());
        QCOMPARE(w.WinField1b->text(), QStringLiteral("1"));
        QCOMPARE(e.GroupBox1->title(), validate ? QStringLiteral("Adding new URL (URL to be validated)")
                                                : QStringLiteral("Adding new URL (URL to be not validated)"));
        QCOMPARE(e.Timer2->isActive(), validate);
        // The fields are tested four times a second and the address probed every two seconds, for as
        // long as the editor is open.
        QVERIFY(e.Timer1->isActive());
        QCOMPARE(e.Timer1->interval(), 250);
        QCOMPARE(e.Timer2->interval(), 2000);
        QVERIFY(!e.Timer1->isSingleShot() && !e.Timer2->isSingleShot());
        QCOMPARE(e.TextField2->text(), insertHttp ? QStringLiteral("http://") : QString());
        const QList<QPair<QWidget*, QRect>> places = {
            {e.GroupBox1, {20, 20, 460, 110}},   {e.StaticText1, {40, 55, 100, 22}},
            {e.TextField1, {140, 55, 185, 22}},  {e.Canvas1, {330, 55, 22, 22}},
            {e.StaticText2, {40, 85, 100, 22}},  {e.TextField2, {140, 85, 290, 22}},
            {e.Canvas2, {435, 85, 22, 22}},      {e.CancelButton1, {166, 155, 76, 20}},
            {e.OkayButton1, {258, 155, 76, 20}},
        };
        for (const auto& [control, place] : places)
            QCOMPARE(control->geometry(), place);
        QVERIFY(!e.OkayButton1->isEnabled());
        QVERIFY(!e.ValidField1->isVisible());
        QVERIFY(!e.OkayButton1->autoDefault() && !e.CancelButton1->autoDefault());
        // With "http://" alone the URL does not pass.
        QTRY_COMPARE(PictureOf(e.Canvas2), QStringLiteral("NotOkay"));
        // "Add URL" again brings the same editor to the front, as it was.
        e.TextField1->setText(QStringLiteral("typed"));
        QCOMPARE(&Window1b(), &e);
        w.List4AddURL_Action();
        QCOMPARE(&Window1b(), &e);
        QCOMPARE(e.TextField1->text(), QStringLiteral("typed"));
    }

    void urlEditorChecksItsFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pictures");
        QTest::newRow("3 characters") << "abc"
                                      << "http.com"
                                      << "NotOkay Okay";
        QTest::newRow("4 characters") << "abcd"
                                      << "http.com"
                                      << "Okay Okay";
        QTest::newRow("leading blank") << " abcd"
                                       << "http.com"
                                       << "NotOkay Okay";
        QTest::newRow("trailing blanks") << "ab  "
                                         << "http.com"
                                         << "Okay Okay";
        QTest::newRow("no full stop") << "abcd"
                                      << "http://localhost"
                                      << "Okay NotOkay";
    }
    void urlEditorChecksItsFields() {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(QString, pictures);
        Home home;
        QVERIFY(!Launch());
        class Window1b& e = OpenUrlEditor();
        QTest::keyClicks(e.TextField1, name);
        QTest::keyClicks(e.TextField2, url);
        const QStringList expected = pictures.split(u' ');
        // "Okay" pairs with the indicator only when both pass.
        const bool both = expected == QStringList{"Okay", "Okay"};
        QTRY_COMPARE(PictureOf(e.Canvas1) + u' ' + PictureOf(e.Canvas2), pictures);
        QCOMPARE(e.OkayButton1->isEnabled(), both);
    }

    void urlEditorStoresItsEntry() {
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QPointer<class Window1b> e = &OpenUrlEditor();
        QTest::keyClicks(e->TextField1, QStringLiteral("Site "));
        QTest::keyClicks(e->TextField2, QStringLiteral("http://example.com"));
        QTRY_VERIFY(e->OkayButton1->isEnabled());
        QTest::keyClick(e->TextField2, Qt::Key_Return); // presses nothing
        QTest::keyClick(e->TextField2, Qt::Key_Enter);
        QVERIFY(e->isVisible());
        QCOMPARE(Rows(home, "xURLs"), 0);
        QTest::mouseClick(e->OkayButton1, Qt::LeftButton);
        Settle();
        QVERIFY(!e);
        QCOMPARE(w.WinField1b->text(), QStringLiteral("0"));
        QCOMPARE(ReadColumn(home, "xURLs", "uName || '|' || uAddress || '|' || uEnable"),
                 QStringLiteral("Site |http://example.com|0"));
        QVERIFY(!ReadColumn(home, "xURLs", "theDate").isEmpty());
        QCOMPARE(w.ListboxG1->ListCount(), 1);
        QCOMPARE(w.ListboxG1->Cell(0, 3), QStringLiteral("http://example.com"));
        // The next "Add URL" makes a new, empty editor.
        class Window1b& next = OpenUrlEditor();
        QVERIFY(next.TextField1->text().isEmpty() && next.ValidField1->text().isEmpty());
        QVERIFY(!next.OkayButton1->isEnabled());
    }

    // With "Validate URL" on, only an address whose own probe answered 200 can be stored.
    void urlEditorStoresOnlyAProbedAddress() {
        Home home;
        HttpStub server;
        UrlProbe::SetLimits({1000, 20000});
        QVERIFY(!Launch());
        WindowP().CheckBoxA10->setChecked(true);
        class Window1b& e = OpenUrlEditor();
        e.TextField1->setText(QStringLiteral("Site"));
        e.TextField2->setText(server.Url("/moved"));
        QTRY_COMPARE_WITH_TIMEOUT(e.ValidField1->text(), QStringLiteral("1"), kWaitMs);
        QTRY_VERIFY(e.OkayButton1->isEnabled());
        // An edit between two ticks: the code belonged to the old text, and "Okay" checks again.
        e.TextField2->setText(server.Url("/missing"));
        QVERIFY(e.ValidField1->text().isEmpty());
        e.OkayButton1_Action();
        QVERIFY(e.isVisible());
        QCOMPARE(Rows(home, "xURLs"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(e.ValidField1->text(), QStringLiteral("0"), kWaitMs);
        QCOMPARE(PictureOf(e.Canvas2), QStringLiteral("NotOkay"));
        QVERIFY(!e.OkayButton1->isEnabled());
        // An answer that began with 200 but never finished is no answer either.
        e.TextField2->setText(server.Url("/unfinished"));
        QTRY_COMPARE_WITH_TIMEOUT(e.ValidField1->text(), QStringLiteral("2"), kWaitMs);
        QVERIFY(QSignalSpy(e.Timer1, &QTimer::timeout).wait(kWaitMs)); // a tick of the field tests
        QCOMPARE(PictureOf(e.Canvas2), QStringLiteral("NotOkay"));
        QVERIFY(!e.OkayButton1->isEnabled());
        e.OkayButton1_Action();
        QCOMPARE(Rows(home, "xURLs"), 0);
        e.TextField2->setText(server.Url("/ok"));
        QTRY_VERIFY_WITH_TIMEOUT(e.OkayButton1->isEnabled(), kWaitMs);
        e.TextField2->clear(); // emptied just before "Okay"
        e.OkayButton1_Action();
        QCOMPARE(Rows(home, "xURLs"), 0);
        e.TextField2->setText(server.Url("/ok"));
        QTRY_VERIFY_WITH_TIMEOUT(e.OkayButton1->isEnabled(), kWaitMs);
        e.OkayButton1_Action();
        QCOMPARE(ReadColumn(home, "xURLs", "uAddress"), server.Url("/ok"));
    }

    void urlEditorProbesOneAtATimeAndEndsWithTheText() {
        // A probe left to itself would hold its connection for a minute: one that is gone within half
        // of it was ended, however slow the machine.
        Home home;
        HttpStub server;
        UrlProbe::SetLimits({60000, 120000});
        QVERIFY(!Launch());
        WindowP().CheckBoxA10->setChecked(true);
        class Window1b& e = OpenUrlEditor();
        e.TextField2->setText(server.Url("/hang"));
        QTRY_COMPARE_WITH_TIMEOUT(server.open, 1, kWaitMs);
        QVERIFY(e.Probe->Running());
        e.Timer2_Action(); // ticks while it runs start nothing
        e.Timer2_Action();
        QTest::qWait(300);
        QCOMPARE(server.connections, 1);
        // A change of the text ends the probe of the old one, whose answer is never taken.
        e.TextField2->setText(server.Url("/hang") + QStringLiteral("?2"));
        QVERIFY(!e.Probe->Running());
        QTRY_COMPARE_WITH_TIMEOUT(server.open, 0, kWaitMs);
        QVERIFY(e.ValidField1->text().isEmpty());
        // Closing the editor ends its probe too.
        QTRY_COMPARE_WITH_TIMEOUT(server.connections, 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(server.open, 1, kWaitMs);
        QPointer<class Window1b> editor = &e;
        e.close();
        QTRY_COMPARE_WITH_TIMEOUT(server.open, 0, kWaitMs);
        Settle();
        QVERIFY(!editor);
    }

    void urlEditorNameFieldTakesDroppedText() {
        Home home;
        QVERIFY(!Launch());
        class Window1b& e = OpenUrlEditor();
        QTest::keyClicks(e.TextField1, QStringLiteral("typed"));
        e.TextField2->setText(QStringLiteral("http://x.org"));
        QMimeData data;
        data.setText(QStringLiteral(" \t Example Site \n"));
        const QPoint at(20, 10);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.TextField1, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.TextField1, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.TextField1, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(e.TextField1->text(), QStringLiteral("Example Site"));
        QCOMPARE(e.TextField2->text(), QStringLiteral("http://x.org"));
        // A contextual click on it pops up the Edit menu.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, e.TextField1->mapToGlobal(at));
        QApplication::sendEvent(e.TextField1, &click);
        QMenu* edit = MenuItem(QStringLiteral("EditMenu"))->menu();
        QTRY_VERIFY(edit->isVisible());
        edit->hide();
    }

    void menusWhileAnEditorIsFrontmost_data() {
        QTest::addColumn<bool>("urlEditor");
        QTest::newRow("label editor") << false;
        QTest::newRow("URL editor") << true;
    }
    void menusWhileAnEditorIsFrontmost() {
        QFETCH(bool, urlEditor);
        Home home;
        QVERIFY(!Launch());
        QWidget* editor = nullptr;
        if (urlEditor) {
            editor = &OpenUrlEditor();
        } else {
            OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
            editor = &Window1a();
        }
        QTRY_COMPARE(QApplication::activeWindow(), editor);
        OpenAndClose("EditMenu");
        QStringList states;
        for (const char* item : {"HelpMenu", "HelpPrefs", "FileMenu", "FileNew", "FileQuit", "EditMenu",
                                 "System1Menu", "List1Menu", "List2Menu", "List3Menu", "List4Menu"}) {
            QAction* action = MenuItem(QString::fromLatin1(item));
            states << QString::fromLatin1(item) + (!action->isVisible()  ? "=hidden"
                                                   : action->isEnabled() ? "=on"
                                                                         : "=off");
        }
        QCOMPARE(states, QStringList({"HelpMenu=off", "HelpPrefs=off", "FileMenu=off", "FileNew=off",
                                      "FileQuit=off", "EditMenu=on", "System1Menu=on", "List1Menu=hidden",
                                      "List2Menu=hidden", "List3Menu=hidden", "List4Menu=hidden"}));
    }

    // Six seconds after a launch with "Auto run" on, the run gets both editors out of its way: they
    // close as by their close button, and nothing of what they hold is stored.
    void autoRunClosesTheEditors() {
        Home home;
        home.WritePreferences("\n\n\n\n\n\n\n\n1\n");
        QVERIFY(!Launch());
        class Window1& w = Window1();
        QVERIFY(w.ThreadA1->IsRunning());
        OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
        QPointer<class Window1a> label = &Window1a();
        QPointer<class Window1b> url = &Window1b();
        url->TextField1->setText(QStringLiteral("Site"));
        url->TextField2->setText(QStringLiteral("http://example.com"));
        QTRY_VERIFY(url->OkayButton1->isEnabled());
        QCOMPARE(w.WinField1a->text() + w.WinField1b->text(), QStringLiteral("11"));
        QTRY_VERIFY_WITH_TIMEOUT(!w.ThreadA1->IsRunning(), 60000);
        QCOMPARE(w.WinField1a->text() + w.WinField1b->text(), QStringLiteral("00"));
        Settle();
        QVERIFY(!label && !url);
        QCOMPARE(Rows(home, "xLabels") + Rows(home, "xURLs"), 0);
    }

    // ---- The deletion questions ----

    // The question before a deletion is a caution dialog whose default answer is "Yes": Return deletes,
    // Escape keeps the entry.
    void deletionQuestionIsACautionDialogThatDefaultsToYes_data() {
        QTest::addColumn<bool>("removeAll");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete key, Escape") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Delete key, Return") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Remove All, Escape") << true << int(Qt::Key_Escape) << false;
        QTest::newRow("Remove All, Return") << true << int(Qt::Key_Return) << true;
    }
    void deletionQuestionIsACautionDialogThatDefaultsToYes() {
        QFETCH(bool, removeAll);
        QFETCH(int, key);
        QFETCH(bool, deleted);
        Home home;
        QVERIFY(!Launch());
        class Window1& w = Window1();
        WindowP().CheckBoxA8->setChecked(true);                  // "Confirm deletion for URLs"
        AddUrlRow(home, QStringLiteral("http://example.com/a")); // and selects it
        Activate(w);
        RealDialogs dialogs({Qt::Key(key)});
        if (removeAll) {
            QTRY_VERIFY(w.RemoveButtonG1->isEnabled());
            QTest::mouseClick(w.RemoveButtonG1, Qt::LeftButton);
        } else {
            QTest::keyClick(w.ListboxG1, Qt::Key_Backspace);
        }
        QCOMPARE(dialogs.shown.size(), 1);
        const RealDialogs::Shown& asked = dialogs.shown[0];
        QCOMPARE(asked.icon, QMessageBox::Warning);
        QVERIFY(asked.iconDrawn);
        QCOMPARE(asked.text, removeAll ? QStringLiteral("Delete all URL profiles?")
                                       : QStringLiteral("Delete 'http://example.com/a' ?"));
        QCOMPARE(asked.explanation, removeAll ? QStringLiteral("Once deleted, you cannot recover them.")
                                              : QStringLiteral("Once deleted, you cannot recover it."));
        QCOMPARE(asked.buttons, QStringList({"No", "Yes"}));
        QCOMPARE(asked.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(asked.focused, QStringLiteral("Yes"));
        QCOMPARE(asked.escapeButton, QStringLiteral("No"));
        QCOMPARE(Rows(home, "xURLs"), deleted ? 0 : 1);
        QCOMPARE(w.ListboxG1->ListCount(), deleted ? 0 : 1);
    }

    // A database that refuses the row: one report, and the editor stays open with what it holds.
    void failedInsertIsReportedOnce_data() {
        QTest::addColumn<bool>("urlEditor");
        QTest::newRow("label editor") << false;
        QTest::newRow("URL editor") << true;
    }
    void failedInsertIsReportedOnce() {
        QFETCH(bool, urlEditor);
        Home home;
        Dialogs dialogs;
        QVERIFY(!Launch());
        const QString table = urlEditor ? QStringLiteral("xURLs") : QStringLiteral("xLabels");
        QVERIFY(OpenDatabase(home)->SQLExecute("DROP TABLE " + table));
        QPointer<ProfileEditor> editor;
        if (urlEditor) {
            class Window1b& e = OpenUrlEditor();
            e.TextField1->setText(QStringLiteral("Site"));
            e.TextField2->setText(QStringLiteral("http://example.com"));
            QTRY_VERIFY(e.OkayButton1->isEnabled());
            QTest::mouseClick(e.OkayButton1, Qt::LeftButton);
            editor = &e;
        } else {
            OpenLabelEditor(QStringLiteral("Notes"), QStringLiteral("/home/u/Notes"));
            QTest::mouseClick(Window1a().BevelButton[3], Qt::LeftButton);
            editor = &Window1a();
        }
        QCOMPARE(dialogs.Messages(), QStringList{"Database Error: 1\n\nno such table: " + table});
        Settle();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE((urlEditor ? Window1().WinField1b : Window1().WinField1a)->text(), QStringLiteral("1"));
    }
};

TREVINDO_TEST_MAIN(TestEditors)
#include "test_editors.moc"
