// Where the tool's start-up goes, for scripts/bench-startup.sh: the program's own start as
// main() does it, with the moments it passes printed in milliseconds since the script's
// clock reading just before the exec (VK35_BENCH_T0_NS, nanoseconds of CLOCK_REALTIME).

#include "app/Main.h"
#include "app/frmSplash.h"
#include "serial/PortMap.h"
#include "serial/QtPortLibrary.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

long long NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

long long StartNs()
{
    const char* text = std::getenv("VK35_BENCH_T0_NS");
    return text ? std::atoll(text) : NowNs();
}

const long long T0 = StartNs();
std::map<std::string, double> moments;

void Mark(const std::string& name)
{
    if (!moments.count(name))
        moments[name] = static_cast<double>(NowNs() - T0) / 1e6;
}

// The first paint of each window, seen on the way to it: when the user first sees it. Showing
// a window may paint it at once, before show() returns.
class FirstPaints : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (qobject_cast<frmSplash*>(watched))
                Mark("splash_painted");
            if (qobject_cast<frmMain*>(watched) && !moments.count("window_painted")) {
                Mark("window_painted");
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    Mark("main");
    QApplication app(argc, argv);
    Mark("application");
    QtPortLibrary library{PortMap::Resolver()};
    FirstPaints painted;
    app.installEventFilter(&painted);
    Module1::MainWindowAhead mainWindow(library, [](const QString&, const QString&, QMessageBox::Icon) {});
    Module1::Main(
        [&mainWindow] {
            Mark("window_asked");
            mainWindow.Show();
            Mark("window_shown");
        },
        [&mainWindow] {
            Mark("window_build");
            const long long start = NowNs();
            if (mainWindow.BuildStep()) {
                moments["window_built"] = static_cast<double>(NowNs() - T0) / 1e6;
                moments["longest_step"] = std::max(moments["longest_step"], static_cast<double>(NowNs() - start) / 1e6);
            }
        });
    Mark("splash_shown");
    QApplication::exec();
    for (const char* name : {"main", "application", "splash_shown", "splash_painted", "window_build", "window_built",
                             "longest_step", "window_asked", "window_shown", "window_painted"})
        std::printf("%s %.1f\n", name, moments.count(name) ? moments[name] : -1.0);
    return 0;
}
