#include "app/Startup.h"
#include "core/BuildSettings.h"
#include "core/Lifetime.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>

namespace {

// With TREVINDO_QUIT_AFTER_PAINT set, the program prints the monotonic time at which the main window's
// first paint has finished and the number of list rows it holds, then quits: the finish line of the
// whole-process start-up benchmark.
class QuitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = event->type() == QEvent::Paint ? qobject_cast<QWidget*>(watched) : nullptr;
        auto* window = widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
        if (!window) return false;
        QCoreApplication::instance()->removeEventFilter(this);
        // Queued, so that it runs once the whole window has been painted and flushed.
        QTimer::singleShot(0, this, [window] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            long long rows = 0;
            for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
                rows += list->topLevelItemCount();
            std::printf("first-paint-ns %lld rows %lld\n",
                        (long long)std::chrono::duration_cast<std::chrono::nanoseconds>(now).count(), rows);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    Startup::OpenDatabaseEarly(); // the key derivation overlaps everything up to the database's first use
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trevindo"));
    QApplication::setApplicationVersion(QStringLiteral(TREVINDO_VERSION));
    QuitAfterFirstPaint quitAfterFirstPaint;
    if (qEnvironmentVariableIsSet("TREVINDO_QUIT_AFTER_PAINT"))
        application.installEventFilter(&quitAfterFirstPaint);
    int status;
    if (const auto failed = Startup::Run())
        status = *failed;
    else
        status = QApplication::exec();
    Lifetime::Teardown();
    return status;
}
