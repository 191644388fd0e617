#include "app/Startup.h"
#include "core/BuildSettings.h"
#include "core/Lifetime.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    QApplication::setApplicationVersion(QStringLiteral(TREVINDO_VERSION));
    int status;
    if (const auto failed = Startup::Run())
        status = *failed;
    else
        status = QApplication::exec();
    Lifetime::Teardown();
    return status;
}
