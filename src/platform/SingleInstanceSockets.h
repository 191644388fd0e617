#pragma once

// What the two halves of SingleInstance share: the one that claims the lock and listens
// (SingleInstance.cpp), and the one that answers and asks through the socket (SingleInstanceTalk.cpp).

#include "platform/SingleInstance.h"

#include <QByteArray>
#include <cstddef>
#include <sys/socket.h>
#include <sys/un.h>

struct SingleInstance::Address {
    sockaddr_un address;
    socklen_t length;
    bool byName;
    const sockaddr* Generic() const { return reinterpret_cast<const sockaddr*>(&address); }
    // A socket name without its leading zero byte.
    QByteArray Name() const {
        return QByteArray(address.sun_path + 1, int(length - offsetof(sockaddr_un, sun_path) - 1));
    }
};

namespace SingleInstanceSockets {
// The socket and the lock file beside the settings; hidden, as they are no settings of the user.
inline constexpr char kSocketName[] = ".socket";
inline constexpr char kLockName[] = ".lock";

// A stream socket of the Unix domain that no child inherits and that never blocks; -1 on failure.
int MakeSocket();
// Whether the process at the other end of the connected socket is this process's user: neither end
// serves or believes another user.
bool SameUser(int fd);
} // namespace SingleInstanceSockets
