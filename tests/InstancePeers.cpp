#include "InstancePeers.h"

#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

QString SocketPathFor(const QString& name) {
    QString path = SingleInstance::LockPathFor(name);
    path.chop(QStringLiteral(".lock").size());
    return path + ".socket";
}

int ConnectSilently(const QString& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool HungUpOn(int fd, int withinMs) {
    pollfd watched{fd, POLLIN, 0};
    if (::poll(&watched, 1, withinMs) != 1) return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

int OpenDescriptors(qint64 pid) {
    return int(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size());
}

Flood::Flood(const QString& socketPath) {
    address_.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address_.sun_path, path.constData(), size_t(path.size()));
    thread_ = std::thread([this] { Run(); });
    while (!full_ && running_)
        QThread::msleep(10);
}

Flood::~Flood() {
    running_ = false;
    thread_.join();
    for (int fd : peers_)
        ::close(fd);
}

void Flood::Run() {
    // Bounded, so that the instance gets through them all in the end.
    while (running_ && peers_.size() < 200) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0) {
            ::send(fd, "activ", 5, MSG_NOSIGNAL);
            peers_.push_back(fd);
            continue;
        }
        const bool queueFull = errno == EAGAIN;
        ::close(fd);
        if (!queueFull) break;
        full_ = true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    running_ = false;
}

StandardError::StandardError() {
    file_.open();
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

StandardError::~StandardError() {
    Restore();
}

QStringList StandardError::Lines() {
    Restore();
    file_.seek(0);
    return QString::fromLocal8Bit(file_.readAll()).split('\n', Qt::SkipEmptyParts);
}

void StandardError::Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
}

QString ModeOf(const QString& path) {
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return QStringLiteral("missing");
    return QString::number(info.st_mode & 07777, 8);
}
