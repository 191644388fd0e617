#include "app/Program.h"

#include "app/Startup.h"
#include "core/BuildSettings.h"
#include "core/Lifetime.h"
#include "platform/ProgramSelf.h"
#include "platform/SingleInstance.h"
#include "windows/main/Window1.h"
#include "windows/preferences/AboutWindow.h"
#include "windows/preferences/WindowP.h"

#include <QApplication>
#include <cstdio>

namespace Program {

void BringToFront() {
    ProgramSelf::Activate(&Window1());
    ProgramSelf::Activate(&WindowP());
    ProgramSelf::Activate(AboutWindowIfOpen());
}

int Main(int argc, char* argv[], const std::function<void()>& started) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    QApplication::setApplicationVersion(QStringLiteral(TREVINDO_VERSION));

    SingleInstance instance(QApplication::applicationName());
    switch (instance.ClaimOrHandOver()) {
    case SingleInstance::Outcome::Claimed:
        break;
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Unreachable:
        std::fprintf(stderr, "Trevindo is already running (%s is held) but does not answer.\n",
                     qPrintable(instance.LockPath()));
        return 1;
    }
    QObject::connect(&instance, &SingleInstance::Activated, &application, &BringToFront);

    int status;
    if (const auto failed = Startup::Run()) {
        status = *failed;
    } else {
        if (started) started();
        status = QApplication::exec();
    }
    Lifetime::Teardown();
    return status;
}

} // namespace Program
