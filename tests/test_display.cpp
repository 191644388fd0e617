// Whether a display answers: the displays that the environment names for the platform, and the probe
// against real servers of each kind that this test makes and serves on sockets of its own.

#include "TestKit.h"

#include "DisplayServers.h"
#include "InstancePeers.h"

#include "platform/DisplayProbe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TestKit;
using DisplayProbe::Answer;

namespace {

// Where a server sits: the X server's name outside the file system for the display number, its socket
// file, the X server's TCP port on the loopback address for it, or a socket file in a private folder.
enum class At { XName, XFile, XPort, Path };

// The folder of X servers' socket files is the system's, and the probe looks nowhere else for them:
// where there is none, one is made as an X server makes it (anyone's to write in, sticky), and taken
// away with the object unless something else has been put in it meanwhile.
class XSocketFolder {
public:
    explicit XSocketFolder(bool needed)
        : path_(QFileInfo(QFile::decodeName(XName(0))).path().toLocal8Bit()),
          made_(needed && ::mkdir(path_.constData(), 01777) == 0) {
        if (made_) ::chmod(path_.constData(), 01777); // whatever the process's mask
    }
    ~XSocketFolder() {
        if (made_) ::rmdir(path_.constData());
    }
    XSocketFolder(const XSocketFolder&) = delete;
    XSocketFolder& operator=(const XSocketFolder&) = delete;

private:
    QByteArray path_;
    bool made_;
};

int OwnDescriptors() {
    return OpenDescriptors(QCoreApplication::applicationPid());
}

// An X server's connection setup reply with the status (0 Failed, 1 Success, 2 Authenticate) and
// additional data of that many 4-byte units, in this machine's byte order.
QByteArray XReply(char status, quint16 units) {
    QByteArray reply(8 + 4 * units, 'x');
    const quint16 numbers[3] = {11, 0, units};
    reply[0] = status;
    reply[1] = 0;
    std::memcpy(reply.data() + 2, numbers, sizeof numbers);
    return reply;
}

} // namespace

namespace DisplayProbe {
// How a failed comparison shows an answer.
char* toString(Answer answer) {
    static const char* const names[] = {"Answers", "Nobody", "Silent", "Stopped"};
    return qstrdup(names[int(answer)]);
}
} // namespace DisplayProbe

Q_DECLARE_METATYPE(Serve)
Q_DECLARE_METATYPE(At)
Q_DECLARE_METATYPE(Answer)

class TestDisplay : public QObject {
    Q_OBJECT

    Home home_;

private slots:
    void named_data() {
        QTest::addColumn<QByteArray>("platform"); // null: unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QStringList>("named");
        const QByteArray unset;
        const QStringList both{"DISPLAY=:1", "WAYLAND_DISPLAY=wayland-1"};
        const QStringList x{"DISPLAY=:1"};
        const QStringList wayland{"WAYLAND_DISPLAY=wayland-1"};
        QTest::newRow("unset, both set") << unset << QByteArray(":1") << QByteArray("wayland-1") << both;
        QTest::newRow("empty, both set")
            << QByteArray("") << QByteArray(":1") << QByteArray("wayland-1") << both;
        QTest::newRow("unset, X empty") << unset << QByteArray("") << QByteArray("wayland-1") << wayland;
        QTest::newRow("unset, Wayland unset") << unset << QByteArray(":1") << unset << x;
        QTest::newRow("unset, neither") << unset << unset << unset << QStringList();
        QTest::newRow("xcb") << QByteArray("xcb") << QByteArray(":1") << QByteArray("wayland-1") << x;
        QTest::newRow("XCB") << QByteArray("XCB") << QByteArray(":1") << QByteArray("wayland-1") << x;
        QTest::newRow("xcb, X unset")
            << QByteArray("xcb") << unset << QByteArray("wayland-1") << QStringList();
        QTest::newRow("wayland") << QByteArray("wayland") << QByteArray(":1") << QByteArray("wayland-1")
                                 << wayland;
        QTest::newRow("wayland-egl") << QByteArray("wayland-egl") << QByteArray(":1")
                                     << QByteArray("wayland-1") << wayland;
        QTest::newRow("wayland;xcb") << QByteArray("wayland;xcb") << QByteArray(":1")
                                     << QByteArray("wayland-1")
                                     << QStringList{"WAYLAND_DISPLAY=wayland-1", "DISPLAY=:1"};
        QTest::newRow("xcb;offscreen")
            << QByteArray("xcb;offscreen") << QByteArray(":1") << QByteArray("wayland-1") << x;
        QTest::newRow("xcb with arguments")
            << QByteArray("xcb:arguments") << QByteArray(":1") << QByteArray("wayland-1") << x;
        QTest::newRow("xcb;xcb") << QByteArray("xcb;xcb") << QByteArray(":1") << QByteArray("wayland-1") << x;
        for (const char* platform :
             {"offscreen", "offscreen:enable_fonts", "minimal", "vnc", "linuxfb", "eglfs"})
            QTest::newRow(platform) << QByteArray(platform) << QByteArray(":1") << QByteArray("wayland-1")
                                    << QStringList();
    }

    void named() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, wayland);
        QFETCH(QStringList, named);
        const ScopedVariable platformVariable("QT_QPA_PLATFORM", platform);
        const ScopedVariable displayVariable("DISPLAY", display);
        const ScopedVariable waylandVariable("WAYLAND_DISPLAY", wayland);
        QStringList names;
        for (const DisplayProbe::Display& each : DisplayProbe::Named())
            names << each.Name();
        QCOMPARE(names, named);
    }

    // One display against a server of each kind. In a value, %n is the free display number, %N a number
    // past the last TCP port whose port, cut to 16 bits, would be that display's, %d the private folder.
    void probe_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<At>("at");
        QTest::addColumn<bool>("runtime"); // XDG_RUNTIME_DIR is the private folder, or unset
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QByteArray>("reply"); // empty: the protocol's own in DisplayServers
        const QString x = QStringLiteral("DISPLAY");
        const QString wayland = QStringLiteral("WAYLAND_DISPLAY");
        const auto row = [](const char* name, const QString& variable, const char* value, Serve serve, At at,
                            bool runtime, Answer answer, const QByteArray& reply = {}) {
            QTest::newRow(name) << variable << QString::fromLatin1(value) << serve << at << runtime << answer
                                << reply;
        };
        row("X local, replies", x, ":%n", Serve::Reply, At::XName, true, Answer::Answers);
        row("X local with screen, replies", x, "unix:%n.1", Serve::Reply, At::XName, true, Answer::Answers);
        row("X local by protocol, replies", x, "unix/:%n", Serve::Reply, At::XName, true, Answer::Answers);
        row("X local, never replies", x, ":%n", Serve::Accept, At::XName, true, Answer::Silent);
        row("X local, never accepts", x, ":%n.0", Serve::Listen, At::XName, true, Answer::Silent);
        row("X local, queue full", x, ":%n", Serve::Full, At::XName, true, Answer::Silent);
        row("X local, hangs up", x, ":%n", Serve::HangUp, At::XName, true, Answer::Answers);
        row("X local, nobody", x, ":%n", Serve::Nothing, At::XName, true, Answer::Nobody);
        // A server without the name outside the file system is reached by its socket file.
        row("X local by its socket file alone, replies", x, ":%n", Serve::Reply, At::XFile, true,
            Answer::Answers);
        // A part of the reply is no answer: the client library waits for the rest, as for none.
        row("X local, its first byte and then nothing", x, ":%n", Serve::FirstByte, At::XName, true,
            Answer::Silent);
        row("X local, its header and then nothing", x, ":%n", Serve::Header, At::XName, true, Answer::Silent);
        row("X local, all but its last byte", x, ":%n", Serve::AllButLast, At::XName, true, Answer::Silent);
        row("X local, replies in slow pieces", x, ":%n", Serve::Slowly, At::XName, true, Answer::Answers);
        // Every status is a whole reply, however long; one longer than a read is read whole.
        row("X local, accepts with a long reply", x, ":%n", Serve::Reply, At::XName, true, Answer::Answers,
            XReply(1, 2500));
        row("X local, all but the last byte of a long reply", x, ":%n", Serve::AllButLast, At::XName, true,
            Answer::Silent, XReply(1, 2500));
        row("X local, asks to authenticate", x, ":%n", Serve::Reply, At::XName, true, Answer::Answers,
            XReply(2, 2));
        row("X local, a reply of its header alone", x, ":%n", Serve::Reply, At::XName, true, Answer::Answers,
            XReply(1, 0));
        row("X socket path, replies", x, "%d/socket:0", Serve::Reply, At::Path, true, Answer::Answers);
        row("X socket path, nobody", x, "%d/socket:0", Serve::Nothing, At::Path, true, Answer::Nobody);
        row("X TCP, replies", x, "127.0.0.1:%n", Serve::Reply, At::XPort, true, Answer::Answers);
        row("X TCP by name, replies", x, "tcp/localhost:%n.0", Serve::Reply, At::XPort, true,
            Answer::Answers);
        row("X TCP, never replies", x, "127.0.0.1:%n", Serve::Accept, At::XPort, true, Answer::Silent);
        row("X TCP, nobody", x, "127.0.0.1:%n", Serve::Nothing, At::XPort, true, Answer::Nobody);
        row("X TCP, its header and then nothing", x, "127.0.0.1:%n", Serve::Header, At::XPort, true,
            Answer::Silent);
        row("X TCP, replies in slow pieces", x, "127.0.0.1:%n", Serve::Slowly, At::XPort, true,
            Answer::Answers);
        row("X TCP, unknown host", x, "nowhere.invalid:%n", Serve::Reply, At::XPort, true, Answer::Nobody);
        row("X TCP, past the ports", x, "127.0.0.1:%N", Serve::Reply, At::XPort, true, Answer::Nobody);
        // A server replies where each of these would reach if it were read loosely.
        for (const char* value : {"%n", ":", ":%nx", ":%n.", ":%n.x", ":+%n", ":%n.0.0", "decnet/:%n", ""})
            row(qPrintable(QStringLiteral("X text '%1'").arg(value)), x, value, Serve::Reply, At::XName, true,
                Answer::Nobody);
        row("X text 'decnet/127.0.0.1:%n'", x, "decnet/127.0.0.1:%n", Serve::Reply, At::XPort, true,
            Answer::Nobody);
        row("Wayland by name, replies", wayland, "socket", Serve::Reply, At::Path, true, Answer::Answers);
        row("Wayland by path, replies", wayland, "%d/socket", Serve::Reply, At::Path, false, Answer::Answers);
        row("Wayland, never replies", wayland, "socket", Serve::Accept, At::Path, true, Answer::Silent);
        row("Wayland, nobody", wayland, "socket", Serve::Nothing, At::Path, true, Answer::Nobody);
        row("Wayland, its first byte and then nothing", wayland, "socket", Serve::FirstByte, At::Path, true,
            Answer::Silent);
        row("Wayland, its header and then nothing", wayland, "socket", Serve::Header, At::Path, true,
            Answer::Silent);
        row("Wayland, all but its last byte", wayland, "socket", Serve::AllButLast, At::Path, true,
            Answer::Silent);
        row("Wayland, replies in slow pieces", wayland, "socket", Serve::Slowly, At::Path, true,
            Answer::Answers);
        row("Wayland by name, no runtime folder", wayland, "socket", Serve::Reply, At::Path, false,
            Answer::Nobody);
    }

    void probe() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(Serve, serve);
        QFETCH(At, at);
        QFETCH(bool, runtime);
        QFETCH(Answer, answer);
        QFETCH(QByteArray, reply);
        const QTemporaryDir folder;
        const int display = UnusedDisplay();
        const int descriptors = OwnDescriptors();
        {
            const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                                 runtime ? folder.path().toUtf8() : QByteArray());
            const bool x = variable == QLatin1String("DISPLAY");
            const Address address = at == At::XName   ? UnixAddress(XName(display), true)
                                    : at == At::XFile ? UnixAddress(XName(display), false)
                                    : at == At::XPort
                                        ? LoopbackAddress(6000 + display)
                                        : UnixAddress(QFile::encodeName(folder.filePath("socket")), false);
            const XSocketFolder xFolder(at == At::XFile);
            const Server server(address, serve, !reply.isEmpty() ? reply : x ? kXReply : kWaylandReply);
            // A socket file that the server made (the number was free), and only that, is taken away.
            const auto removeFile = qScopeGuard([&] {
                if (at == At::XFile && server.Bound()) ::unlink(XName(display).constData());
            });
            QVERIFY(server.Bound());
            value.replace("%n", QString::number(display))
                .replace("%N", QString::number(display + 65536))
                .replace("%d", folder.path());
            // Silent comes only from the deadline: a short one is all that such a row is about, save where
            // a part of the reply is sent, which must have come long before it for the row to show
            // anything.
            const bool part =
                serve == Serve::FirstByte || serve == Serve::Header || serve == Serve::AllButLast;
            const QDeadlineTimer deadline(answer != Answer::Silent ? kWaitMs : part ? 2000 : 300);
            QCOMPARE(DisplayProbe::Probe({{variable, value}}, deadline), QList<Answer>{answer});
            // A server that took the connection has the whole opening, and sees the probe hang up unless
            // it hung up first.
            const bool taken = answer != Answer::Nobody && serve != Serve::Listen && serve != Serve::Full;
            if (taken) {
                QTRY_COMPARE_WITH_TIMEOUT(server.Received().size(), qsizetype(12), kWaitMs);
                QCOMPARE(server.Received(), x ? kXRequest : kWaylandRequest);
            }
            if (taken && serve != Serve::HangUp) QTRY_VERIFY_WITH_TIMEOUT(server.HungUp(), kWaitMs);
        }
        QCOMPARE(OwnDescriptors(), descriptors);
    }

    // The same addresses asked again: a display that answered the first ask and then takes the next
    // connection but says nothing is silent at the second.
    void askedAgain_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<At>("at");
        QTest::newRow("X local") << "DISPLAY" << At::XName;
        QTest::newRow("X TCP") << "DISPLAY" << At::XPort;
        QTest::newRow("Wayland") << "WAYLAND_DISPLAY" << At::Path;
    }
    void askedAgain() {
        QFETCH(QString, variable);
        QFETCH(At, at);
        const QTemporaryDir folder;
        const int display = UnusedDisplay();
        const QString path = folder.filePath("socket");
        const Address address = at == At::XName   ? UnixAddress(XName(display), true)
                                : at == At::XPort ? LoopbackAddress(6000 + display)
                                                  : UnixAddress(QFile::encodeName(path), false);
        const bool x = variable == QLatin1String("DISPLAY");
        const Server server(address, {Serve::Reply, Serve::Accept}, x ? kXReply : kWaylandReply);
        QVERIFY(server.Bound());
        const QString value = at == At::XName   ? ':' + QString::number(display)
                              : at == At::XPort ? "127.0.0.1:" + QString::number(display)
                                                : path;
        const DisplayProbe::Addresses addresses({{variable, value}});
        QCOMPARE(addresses.Ask(QDeadlineTimer(kWaitMs)), QList<Answer>{Answer::Answers});
        QTRY_VERIFY_WITH_TIMEOUT(server.HungUp(), kWaitMs);
        QCOMPARE(addresses.Ask(QDeadlineTimer(300)), QList<Answer>{Answer::Silent});
        // Its opening waits in the server's queue for as long as the server takes to take it.
        QTRY_COMPARE_WITH_TIMEOUT(server.Taken(), 2, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(server.Received(), x ? kXRequest : kWaylandRequest, kWaitMs);
    }

    // Several displays at once, and a stop while one of them says nothing: what was found stands, the
    // one still waited for is stopped.
    void stop() {
        const QTemporaryDir folder;
        const int display = UnusedDisplay();
        const Server replying(UnixAddress(XName(display), true), Serve::Reply, kXReply);
        const Server silent(UnixAddress(QFile::encodeName(folder.filePath("socket")), false), Serve::Accept,
                            kWaylandReply);
        const Server nobody(LoopbackAddress(6000 + display), Serve::Nothing, {});
        QVERIFY(replying.Bound() && silent.Bound() && nobody.Bound());
        // Any of the descriptors given stops it: here the second.
        int quiet[2], stop[2];
        QCOMPARE(::pipe2(quiet, O_CLOEXEC), 0);
        QCOMPARE(::pipe2(stop, O_CLOEXEC), 0);
        // Once the reply has been taken and the silent one has the request, the probe only waits.
        std::thread stopper([&] {
            QDeadlineTimer wait(kWaitMs);
            while (!(replying.HungUp() && silent.Received().size() == 12) && !wait.hasExpired())
                QThread::msleep(10);
            const char byte = 0;
            (void)::write(stop[1], &byte, 1);
        });
        const QList<Answer> answers =
            DisplayProbe::Probe({{"DISPLAY", ':' + QString::number(display)},
                                 {"WAYLAND_DISPLAY", folder.filePath("socket")},
                                 {"DISPLAY", "127.0.0.1:" + QString::number(display)}},
                                QDeadlineTimer(kWaitMs), {quiet[0], stop[0]});
        stopper.join();
        for (const int fd : {quiet[0], quiet[1], stop[0], stop[1]})
            ::close(fd);
        QCOMPARE(answers, (QList<Answer>{Answer::Answers, Answer::Stopped, Answer::Nobody}));
        QCOMPARE(replying.Received(), kXRequest);
        QCOMPARE(silent.Received(), kWaylandRequest);
    }
};

TREVINDO_TEST_MAIN(TestDisplay)
#include "test_display.moc"
