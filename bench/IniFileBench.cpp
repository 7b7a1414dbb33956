// How long a very large "CR.ini" takes to load, to answer the start's reads and to be
// written back, and how much memory it takes. Reports; asserts nothing.
//
//   build/bench/zr_ini_bench [--megabytes N]   (default 50)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/app/Settings.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/IniFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The sections the start reads, each swollen by short keys of no meaning and comment
// lines, with the keys the start reads at their ends: a scan from the top finds them last.
std::string largeFile(std::size_t bytes) {
    static const char* const kSections[][2] = {
        {"COMMON", "MainForm=100,200,955,670,1,0\r\nLanguage=English\r\n"},
        {"COMUNICATION", "COM=COM3\r\nAddr=D0\r\nBaudIndex=2\r\nFormatIndex=1\r\n"},
        {"PATHPAROLE", "Path=/home/user/pass\r\n"},
    };
    std::string text = "; written by a script that ran away\r\n";
    const std::size_t sections = std::size(kSections);
    for (std::size_t i = 0; i < sections; ++i) {
        text += std::string("[") + kSections[i][0] + "]\r\n";
        // Each section fills its share of the size.
        for (int key = 0; text.size() < bytes * (i + 1) / sections; ++key) {
            text += "k" + std::to_string(key) + "=" + std::to_string(key % 10) + "\r\n";
            if (key % 50 == 0) text += ";\r\n";
        }
        text += kSections[i][1];
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t megabytes = 50;
    if (argc == 3 && std::string(argv[1]) == "--megabytes")
        megabytes = std::strtoul(argv[2], nullptr, 10);
    const auto file = std::filesystem::temp_directory_path() / "zr_ini_bench.ini";
    std::size_t bytes = 0;
    std::size_t lines = 0;
    {
        const std::string text = largeFile(megabytes << 20);
        bytes = text.size();
        lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        if (!zr::platform::writeFileAtomically(file, text)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    // The generated text is freed, but the peak it made stays: the figures below are the
    // growth beyond it.
    const long before = peakKilobytes();

    auto start = Clock::now();
    zr::platform::IniFile ini = zr::platform::IniFile::load(file);
    const double loadMs = msSince(start);
    const long afterLoad = peakKilobytes();

    start = Clock::now();
    const zr::app::Settings settings = zr::app::readSettings(ini);
    const double readMs = msSince(start);

    start = Clock::now();
    zr::app::SettingsAtExit now;
    now.language = settings.language;
    now.addr = settings.addr.value_or("");
    now.path = settings.path;
    zr::app::writeSettings(ini, now, settings.mainForm.value_or(zr::app::MainFormValues{}));
    const bool saved = ini.save(file);
    const double saveMs = msSince(start);
    std::filesystem::remove(file);

    std::printf("file            %.1f MB, %zu lines\n", static_cast<double>(bytes) / (1 << 20),
                lines);
    std::printf("load            %.0f ms\n", loadMs);
    std::printf("start's reads   %.3f ms (language %s, address %s)\n", readMs,
                settings.language == zr::app::Language::English ? "English" : "Russian",
                settings.addr.value_or("-").c_str());
    std::printf("write and save  %.0f ms%s\n", saveMs, saved ? "" : " (FAILED)");
    std::printf("memory          %.0f MB peak of the process after the load, %.0f MB before it\n",
                static_cast<double>(afterLoad) / 1024, static_cast<double>(before) / 1024);
    return saved ? 0 : 1;
}
