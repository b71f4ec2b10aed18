// Preloaded into the program and into the minimal window alike (LD_PRELOAD), so that both are
// measured by the same code: once the first paint of a window has reached the display server, it
// writes "painted" to the descriptor in FIRST_PAINT_FD, then "cpu <UI thread µs> <process µs>", the
// processor time spent until then (which, unlike the wall time, a loaded machine barely moves);
// after IDLE_MS more of an idle event loop it writes "idle <resident KiB>" and quits the
// application, which then leaves the way it always does. Before the first paint nothing is
// touched, so what is measured is what the program does.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

int report_fd() {
    const char* text = std::getenv("FIRST_PAINT_FD");
    return text ? std::atoi(text) : -1;
}

void report(const std::string& line) {
    const int fd = report_fd();
    if (fd < 0) return;
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size()); // the benchmark reads it; nothing to do if it left
}

long long cpu_us(clockid_t clock) {
    timespec spent{};
    if (::clock_gettime(clock, &spent) != 0) return -1;
    return static_cast<long long>(spent.tv_sec) * 1'000'000 + spent.tv_nsec / 1'000;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}

class FirstPaint : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        done_ = true;
        // Queued, so it runs once this paint pass has been flushed; the round trip makes sure
        // that the server has the frame.
        QTimer::singleShot(0, [] {
            QGuiApplication::sync();
            const long long ui_thread = cpu_us(CLOCK_THREAD_CPUTIME_ID);
            const long long process = cpu_us(CLOCK_PROCESS_CPUTIME_ID);
            report("painted");
            report("cpu " + std::to_string(ui_thread) + " " + std::to_string(process));
            const char* idle = std::getenv("IDLE_MS");
            QTimer::singleShot(idle ? std::atoi(idle) : 1000, [] {
                report("idle " + std::to_string(resident_kib()));
                QCoreApplication::quit();
            });
        });
        return false;
    }

  private:
    bool done_ = false;
};

void install() {
    if (report_fd() < 0) return;
    qApp->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
