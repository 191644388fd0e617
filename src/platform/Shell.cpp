#include "platform/Shell.h"

#include <QProcess>

namespace Shell {

QString Execute(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setInputChannelMode(QProcess::ManagedInputChannel);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        throw ProgramError(QStringLiteral("\"%1\" could not be started: %2")
                               .arg(program, process.errorString())
                               .toStdString());
    }
    process.closeWriteChannel(); // a program that reads its input sees its end at once
    // No time limit: some of the system's own operations (an update, for one) take long, and the
    // caller waits for each step to end before the next.
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace Shell
