// How fast the desktop program shows its window and how much memory it holds then.
//
//   startup_bench              the window in this process: time from the start of main
//                              to the first paint of the main window, resident memory
//   startup_bench --program N  zrconf started N times as a program (--screenshot run):
//                              wall time to exit and peak resident memory
//   startup_bench --second     zrconf started while another instance holds the lock:
//                              how soon the second start gives up
//
// Runs offscreen unless a display is given (QT_QPA_PLATFORM=xcb with DISPLAY set).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/platform/SingleInstance.h"
#include "gui/app/HintStyle.h"
#include "gui/app/TForm1.h"
#include "gui/scripts/TForm2.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// VmRSS or VmHWM of this process, in MB.
double statusMegabytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return 0;
}

class FirstPaint : public QObject {
  public:
    explicit FirstPaint(Clock::time_point start) : start_(start) {}
    double ms = -1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (ms < 0 && event->type() == QEvent::Paint) {
            ms = msSince(start_);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    Clock::time_point start_;
};

int inProcess(int argc, char** argv, Clock::time_point start) {
    auto lock =
        zr::platform::SingleInstance::acquire("ZrStartupBench", zr::platform::kSingleInstanceWait);
    QApplication app(argc, argv);
    QApplication::setStyle(new zr::gui::HintStyle);
    const double appMs = msSince(start);
    zr::gui::TForm1 form({});
    form.setWritesSettingsAtExit(false);
    zr::gui::TForm2 decoder;
    form.setDecoderWindow(&decoder);
    const double createdMs = msSince(start);
    FirstPaint paint(start);
    form.installEventFilter(&paint);
    form.show();
    app.exec();
    std::printf("platform          %s\n", qPrintable(QGuiApplication::platformName()));
    std::printf("application ready %8.1f ms\n", appMs);
    std::printf("windows created   %8.1f ms\n", createdMs);
    std::printf("first paint       %8.1f ms   (target < 500 ms)\n", paint.ms);
    std::printf("resident memory   %8.1f MB   (peak %.1f MB, target < 80 MB)\n",
                statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
    return paint.ms < 0 ? 1 : 0;
}

int asProgram(int runs) {
    QTemporaryDir shots;
    double total = 0, worst = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(ZR_ZRCONF_PATH, "zrconf", "--screenshot", qPrintable(shots.path()), nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const double ms = msSince(start);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "zrconf failed (status %d)\n", status);
            return 1;
        }
        total += ms;
        worst = std::max(worst, ms);
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf(
        "zrconf --screenshot, %d runs: mean %.1f ms, worst %.1f ms to exit "
        "(start, show, 5 pictures, end)\n",
        runs, total / runs, worst);
    std::printf("peak resident memory of a run: %.1f MB (target < 80 MB)\n",
                usage.ru_maxrss / 1024.0);
    return 0;
}

int secondStart() {
    const auto lock =
        zr::platform::SingleInstance::acquire("VRFCPrjBaseMutex", zr::platform::Millis{0});
    if (!lock) return 1;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(ZR_ZRCONF_PATH, "zrconf", nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::printf(
        "second start ended after %.1f ms with exit code %d (it waits 500 ms for the lock)\n",
        msSince(start), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto start = Clock::now();
    QTemporaryDir home;
    qputenv("ZRCONF_HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::string(argv[1]) == "--second") return secondStart();
    if (argc >= 2 && std::string(argv[1]) == "--program")
        return asProgram(argc >= 3 ? std::atoi(argv[2]) : 5);
    return inProcess(argc, argv, start);
}
